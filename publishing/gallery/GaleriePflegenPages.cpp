/*
 * Builds the sheets that show one gallery node and keeps their lists in step with the database. A
 * sheet's Load takes the node's object, fills the lists with rows found by its key and writes
 * captions and paths into labels, red where the file or folder is missing. The first item of a
 * list row holds the row's record, so editing, moving and removing begin from the selected row.
 * Changes go to the database first and reach the list model only once stored. UpdateActions then
 * works out from the selection and the read-only flag which actions are enabled, and some methods
 * rely on that state as their own check.
 */
#include "gallery/GaleriePflegenPages.h"

#include "framework/ChoiceList.h"
#include "DlgSindSieSicher.h"
#include "framework/Eigenschaften.h"
#include "Format.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "OrvenaBaseDialog.h"
#include "OrvenaListView.h"
#include "PictureView.h"
#include "Tools.h"
#include "database/DataBase.h"
#include "entities/EntrySupport.h"
#include "entities/Galerie.h"
#include "imaging/FormatRegistry.h"
#include "records/TableNumbers.h"
#include "records/Tables.h"

#include <QAction>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

using namespace columndata;
using namespace entrysupport;

namespace {

// Text numbers for the "Vererben" column, which only lists of the folder level have: 690 is shown
// when the row's bequeath field is set, 691 when it is not.
constexpr int kBequeathText = 690;
constexpr int kNoBequeathText = 691;

// The component names of a list of include files or variables and its confirmation of removal.
struct ZEntryNames
{
    const char *Box;
    const char *List;
    const char *Add;
    const char *Edit;
    const char *Remove;
    // Goes to ConfirmAction as the key of the question, unlike the entries above, which become
    // object names.
    const char *ConfirmRemove;
};

// By level, the include files then the variables.
constexpr ZEntryNames kEntryNames[3][2] = {
    {{"Gb_Galerie_Includes", "Lv_Galerie_Includes", "Action_Galerie_AddInclude", "Action_Galerie_EditInclude",
      "Action_Galerie_RemInclude", "GALLERY_DELETE_INC"},
     {"Gb_Galerie_Variablen", "Lv_Galerie_Variablen", "Action_Galerie_AddVariable", "Action_Galerie_EditVariable",
      "Action_Galerie_RemVariable", "GALLERY_DELETE_VAR"}},
    {{"Gb_Folder_Includes", "Lv_Folder_Includes", "Action_Folder_AddInclude", "Action_Folder_EditInclude", "Action_Folder_RemInclude",
      "GALLERY_FOLDER_DELETE_INCLUDE"},
     {"Gb_Folder_Variablen", "Lv_Folder_Variablen", "Action_Folder_AddVariable", "Action_Folder_EditVariable",
      "Action_Folder_RemVariable", "GALLERY_FOLDER_DELETE_VARIABLE"}},
    {{"Gb_XSLPage_Includes", "Lv_XSLPage_Includes", "Action_XSLPage_AddInclude", "Action_XSLPage_EditInclude",
      "Action_XSLPage_RemInclude", "GALLERY_XSLPAGE_DELETE_INCLUDE"},
     {"Gb_XSLPage_Variablen", "Lv_XSLPage_Variablen", "Action_XSLPage_AddVariable", "Action_XSLPage_EditVariable",
      "Action_XSLPage_RemVariable", "GALLERY_XSLPAGE_DELETE_VARIABLE"}},
};

// The level is used directly as an index, so it has to lie in 0 to 2 and follow the order of the
// table. Level 1 with variables set reads kEntryNames[1][1], the names beginning with
// "Gb_Folder_Variablen".
const ZEntryNames &EntryNamesOf(int level, bool variables)
{
    return kEntryNames[level][variables ? 1 : 0];
}

// A path the gallery's rows name; one they make unsafe (a ".." in a folder) counts as missing.
QString PathOf(const std::function<QString()> &path)
{
    // The path comes as a function so that its evaluation happens inside this try; passed as a
    // finished string, the exception would reach the caller before the call. The empty result
    // makes FileExists and FolderExists answer false.
    try {
        return path();
    } catch (const std::exception &) {
        return QString();
    }
}

// A folder of that name does not count, and an empty path is missing rather than the current
// directory.
bool FileExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// The counterpart for directories: a plain file in the folder's place counts as missing.
bool FolderExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

void ShowInRed(QLabel *label, bool red)
{
    // Starting from the parent's palette drops the red of an earlier call. With the label's own
    // palette, a path once missing would stay red after a valid one was set.
    QPalette palette = label->parentWidget() ? label->parentWidget()->palette() : label->palette();
    if (red)
        palette.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(palette);
}

// Plain text keeps Qt from guessing at rich text, so a caption such as "<b>x</b>" is shown with
// its tags and not in bold.
QLabel *DataLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel *CaptionLabel(QWidget *parent, const char *name)
{
    QLabel *label = DataLabel(parent, name);
    // Only the weight is changed on a copy of the label's font, so family and size stay those of
    // the dialog.
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

ZPathLabel *PathLabel(QWidget *parent, const char *name)
{
    auto *label = new ZPathLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

void AddFormRow(QFormLayout *form, QWidget *sheet, const char *labelName, const char *labelText, QWidget *data)
{
    form->addRow(NewFormLabel(sheet, labelName, QString::fromUtf8(labelText)), data);
}

// Hands back the list and, through the reference, its model. The model is a child of the list and
// is deleted with it, so the caller keeps a plain pointer.
TOrvenaListView *NewSheetList(QWidget *parent, const char *name, const QStringList &columns, QStandardItemModel *&model)
{
    auto *list = new TOrvenaListView(parent);
    list->setObjectName(QString::fromLatin1(name));
    // Starts with no rows but a fixed column count; the code that appends rows has to deliver one
    // item per heading, in the same order.
    model = new QStandardItemModel(0, static_cast<int>(columns.size()), list);
    model->setHorizontalHeaderLabels(columns);
    list->setModel(model);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->header()->setSectionsMovable(false);
    // The order of the rows is set by the code through sort(0) after filling or changing, so the
    // header shows no sort arrow.
    list->header()->setSortIndicatorShown(false);
    return list;
}

// The visible texts hold umlauts ("Hinzufügen", "Größe") and are read as UTF-8; object names are
// plain ASCII and pass as they are.
QAction *SheetAction(QWidget *dialog, const char *name, const char *text, const char *hint, const std::function<void()> &run)
{
    return NewFormAction(dialog, name, QString::fromUtf8(text), QString::fromUtf8(hint), {}, run);
}

// A sheet of the dialog, in the order of the sheets.
void AddGallerySheet(QWidget *sheet, QStackedWidget *sheets, const char *name)
{
    sheet->setObjectName(QString::fromLatin1(name));
    // addWidget gives the sheet the next free index, so the order in which the sheets are
    // constructed decides their index. It has to match ZGallerySheet: the gallery sheet made first
    // gets 0 (gsGallery), the folder sheet 1 (gsXslFolder). Swapping two constructions would swap
    // the sheets behind those numbers.
    sheets->addWidget(sheet);
}

// The include files beside the variables of the level, below the rest of the sheet.
void AddEntryBoxes(QWidget *dialog, QWidget *sheet, QBoxLayout *layout, int level, const QString &galleryKey, bool readOnly,
                   ZGalleryEntryBox *&includes, ZGalleryEntryBox *&variables)
{
    // Both references are members of the calling sheet and are set here, so the sheet may use
    // Includes and Variables only after this call.
    includes = new ZGalleryEntryBox(dialog, sheet, false, level, galleryKey, readOnly);
    variables = new ZGalleryEntryBox(dialog, sheet, true, level, galleryKey, readOnly);
    auto *row = new QHBoxLayout;
    row->addWidget(includes);
    row->addWidget(variables);
    layout->addLayout(row, 1);
}

// The text cells beside the first item carry no record; whoever needs the row's data has to ask
// the item in column 0.
QStandardItem *TextItem(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setEditable(false);
    return item;
}

// Row numbers in ascending order. The selection model reports them in no promised order, while
// callers read the lowest from the front, the highest from the back and delete from the end.
QList<int> SelectedRows(const TOrvenaListView *list)
{
    QList<int> rows;
    // selectedRows counts a row only when its whole width is selected, which is why SelectRow
    // selects with the Rows flag. A list without a model has no selection model and yields an
    // empty result.
    if (list->selectionModel())
        for (const QModelIndex &index : list->selectionModel()->selectedRows())
            rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Null for no selection and also for several rows, so the actions on a single row are off in both
// cases. The result is the item of column 0, the one with the record.
QStandardItem *SelectedItem(const TOrvenaListView *list, const QStandardItemModel *model)
{
    const QList<int> rows = SelectedRows(list);
    return rows.size() == 1 ? model->item(rows.front()) : nullptr;
}

// Takes the item and not a row number, because the index is asked for only now: after a sort the
// item may stand in another row than the one it was added to. Null leaves the selection as it is.
void SelectRow(TOrvenaListView *list, const QStandardItem *item)
{
    if (item) {
        list->setCurrentIndex(item->index());
        list->selectionModel()->select(item->index(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

// The flag an XSL page's rows carry into their property dialog.
void MarkOfXslPage(ZDataRecord &row, bool ofXslPage)
{
    // Include files and variables are separate record classes that each have the flag, so both are
    // tried; a record of another class passes unchanged.
    if (auto *include = dynamic_cast<ZGalleryInclude *>(&row))
        include->OfXslPage = ofXslPage;
    else if (auto *variable = dynamic_cast<ZGalleryVariable *>(&row))
        variable->OfXslPage = ofXslPage;
}

// The caption of a picture source: its row found by its type and key.
QString SourceCaption(const QString &sourceType, const QString &sourceKey)
{
    // A type code without a table leaves the row null, as does a key that is no longer found. The
    // casts below turn null into null, so such a source falls through to the last line.
    ZTable *table = DataBase->TableByTypeCode(sourceType);
    const std::unique_ptr<ZDataRecord> row = table ? table->FindByUkey(sourceKey) : nullptr;
    // A picture dragged from the browser often has no caption yet: its film and position say
    // which it is, as in the tree.
    if (const auto *picture = dynamic_cast<const ZBild *>(row.get()))
        return picture->GetFilmPosCaption();
    const auto *entry = dynamic_cast<const ZEntry *>(row.get());
    return entry ? entry->GetDisplayText() : CaptionOf(row.get());
}

QString SourceTypeName(const QString &sourceType)
{
    // Pictures have no name text of their own, only the heading of their lists.
    TGlobalObjectData type;
    GetObjectTypeData(sourceType, type);
    // The first text number other than 0 wins. With NameText 0 and ListText 120 the result is text
    // 120; with three zeros the type code itself is shown, so the cell is not left blank.
    for (const int text : {type.NameText, type.ListText, type.TypeText})
        if (text)
            return GetLangText(text);
    return sourceType;
}

} // namespace

// Adding needs no selection, only the right to change; editing and removing need one selected row
// as well.
ZGalleryListStates GalleryEntryListStatesOf(bool readOnly, bool itemSelected)
{
    ZGalleryListStates states;
    states.Add = !readOnly;
    states.Edit = itemSelected && !readOnly;
    states.Remove = itemSelected && !readOnly;
    return states;
}

// Moving works on one row, removing on several. Of three rows with the first selected, Up is off,
// Down and Remove are on; with two rows selected only Remove is on. A single row in the list is
// both first and last and cannot move at all. Read-only switches off all three.
ZGalleryListStates GallerySourceListStatesOf(bool readOnly, int selectedCount, bool firstSelected, bool lastSelected)
{
    ZGalleryListStates states;
    states.Up = selectedCount == 1 && !firstSelected && !readOnly;
    states.Down = selectedCount == 1 && !lastSelected && !readOnly;
    states.Remove = selectedCount > 0 && !readOnly;
    return states;
}

// Keeps the full path apart from the shown text, so the path can be fitted anew whenever the width
// changes.
ZPathLabel::ZPathLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    // The path is shortened to the width the layout gives, never the other way round.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // With the text's width ignored, the layout could squeeze the label down to nothing; this
    // leaves it 40 pixels.
    setMinimumWidth(40);
}

// The caller decides whether the path is missing, because the shown path need not be the one
// tested: the folder sheet shows the stored name but looks for the resolved file.
void ZPathLabel::SetPath(const QString &path, bool missing)
{
    FPath = path;
    FMissing = missing;
    ShowInRed(this, missing);
    setText(FitPathToLabel(FPath, this));
}

void ZPathLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // Fits from FPath and not from text(): a text once shortened could not grow back when the
    // label becomes wider.
    setText(FitPathToLabel(FPath, this));
}

// One box serves both kinds of entry and the three levels. The flag chooses table, fields and
// wording, the level the names and whether there is a "Vererben" column.
ZGalleryEntryBox::ZGalleryEntryBox(QWidget *dialog, QWidget *sheet, bool variables, int level, const QString &galleryKey,
                                   bool readOnly)
    : QGroupBox(variables ? QStringLiteral("Variablen") : QStringLiteral("Include-Dateien"), sheet), FGalleryKey(galleryKey),
      FReadOnly(readOnly), FVariables(variables), FLevel(level)
{
    const ZEntryNames &names = EntryNamesOf(level, variables);
    setObjectName(QString::fromLatin1(names.Box));
    QStringList columns = variables ? QStringList{QStringLiteral("Name"), QStringLiteral("Wert")} : QStringList{QStringLiteral("Dateiname")};
    if (level == glFolder)
        columns.append(QStringLiteral("Vererben"));
    List = NewSheetList(this, names.List, columns, Model);
    if (level == glFolder) {
        // The narrow check column keeps its header whole; the one before it takes the room.
        QHeaderView *header = List->header();
        header->setStretchLastSection(false);
        // The column indexes count from the end because the lists differ: variables have three
        // columns, so 1 ("Wert") stretches and 2 fits its contents; include files have two, so 0
        // stretches and 1 fits. Stretching of the last section has to be off, or it would claim
        // the spare width for the check column.
        header->setSectionResizeMode(int(columns.size()) - 2, QHeaderView::Stretch);
        header->setSectionResizeMode(int(columns.size()) - 1, QHeaderView::ResizeToContents);
    }
    // The actions are made for the dialog and not for the box, while their handlers run on this
    // box.
    Add = SheetAction(dialog, names.Add, "Hinzufügen", variables ? "Variable hinzufügen" : "Include-Datei hinzufügen",
                      [this] { AddEntry(); });
    Edit = SheetAction(dialog, names.Edit, "Bearbeiten", variables ? "Variable bearbeiten" : "Include-Datei bearbeiten",
                       [this] { EditEntry(); });
    Remove = SheetAction(dialog, names.Remove, "Entfernen", variables ? "Variable entfernen" : "Include-Datei entfernen",
                         [this] { RemoveEntry(); });
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->setIconSize(QSize(0, 0));
    for (QAction *action : {Add, Edit, Remove})
        bar->addAction(action);
    layout->addWidget(bar);
    layout->addWidget(List, 1);
    // Connected last, because UpdateActions uses the list, the model and the three actions.
    connect(List, &TOrvenaListView::OnChange, this, [this] { UpdateActions(); });
}

// The one place that maps the flag to a table; filling, creating and finding rows go through it,
// so they cannot disagree.
int ZGalleryEntryBox::Table() const
{
    return FVariables ? tGalleryvariables : tGalleryincludes;
}

// Replaces the content with the rows of the given owner and remembers it, because AddEntry writes
// new rows for the owner last filled. The enabled states are not set here.
void ZGalleryEntryBox::Fill(const QString &owner)
{
    FOwner = owner;
    Model->removeRows(0, Model->rowCount());
    const std::unique_ptr<ZResultSet> rows = DataBase->GetTable(Table())->SelectWhere(QStringLiteral("galowner = ?"), false, {owner});
    // Each current row is wrapped at once, so the record has an owner until its list item takes it
    // over.
    while (rows->Next())
        AppendRow(std::unique_ptr<ZDataRecord>(rows->Current()));
    Model->sort(0);
}

// Takes over the record and appends one row without sorting, so that Fill sorts once at the end
// and RunEntryDialog can still find the new item in the last row.
void ZGalleryEntryBox::AppendRow(std::unique_ptr<ZDataRecord> row)
{
    QList<QStandardItem *> items;
    if (FVariables) {
        // The name and the other cells are read before the record moves into the first item; after
        // the move row is null. That is why the record item is made last and put in front with
        // prepend.
        const QString name = row->FieldByID(ZGalleryVariable::FieldVarName)->AsString();
        items.append(TextItem(row->FieldByID(ZGalleryVariable::FieldVarValue)->AsString()));
        if (FLevel == glFolder)
            items.append(TextItem(GetLangText(row->FieldByID(ZGalleryVariable::FieldBequeath)->AsBoolean() ? kBequeathText
                                                                                                          : kNoBequeathText)));
        items.prepend(new ZRecordListItem(std::move(row), name));
    } else {
        const QString name = row->FieldByID(ZGalleryInclude::FieldFileName)->AsString();
        if (FLevel == glFolder)
            items.append(TextItem(GetLangText(row->FieldByID(ZGalleryInclude::FieldBequeath)->AsBoolean() ? kBequeathText
                                                                                                         : kNoBequeathText)));
        items.prepend(new ZRecordListItem(std::move(row), name));
    }
    Model->appendRow(items);
}

// Asks for one selected item, so several selected rows leave editing and removing disabled.
void ZGalleryEntryBox::UpdateActions() const
{
    const ZGalleryListStates states = GalleryEntryListStatesOf(FReadOnly, SelectedItem(List, Model) != nullptr);
    Add->setEnabled(states.Add);
    Edit->setEnabled(states.Edit);
    Remove->setEnabled(states.Remove);
}

void ZGalleryEntryBox::AddEntry()
{
    // Without an owner, that is before the first Fill, a new row would belong to no node.
    if (FReadOnly || FOwner.isEmpty())
        return;
    std::unique_ptr<ZDataRecord> row = DataBase->GetTable(Table())->CreateRecord();
    // A new row names both the gallery and its owner. For the gallery's own entries these are the
    // same key, since the main sheet fills with the gallery key; for a page or folder the owner is
    // that object's key.
    row->FieldByID(FVariables ? ZGalleryVariable::FieldGallery : ZGalleryInclude::FieldGallery)->LoadStorageText(FGalleryKey);
    row->FieldByID(FVariables ? ZGalleryVariable::FieldGalOwner : ZGalleryInclude::FieldGalOwner)->LoadStorageText(FOwner);
    RunEntryDialog(std::move(row), nullptr);
}

void ZGalleryEntryBox::EditEntry()
{
    QStandardItem *item = SelectedItem(List, Model);
    const ZDataRecord *shown = RecordOfRow(item);
    if (FReadOnly || !shown)
        return;
    // The dialog gets a fresh copy from the table and not the record shown in the list, so
    // cancelled input leaves the list unchanged and changes stored since filling are seen. If the
    // row is gone, nothing opens.
    std::unique_ptr<ZDataRecord> row = DataBase->GetTable(Table())->FindByUkey(shown->Ukey());
    if (row)
        RunEntryDialog(std::move(row), item);
}

// The common end of adding and editing: shown is the item to replace, or null for a new entry.
// Ownership of the row goes to the dialog, so afterwards only the returned key leads back to it.
void ZGalleryEntryBox::RunEntryDialog(std::unique_ptr<ZDataRecord> row, QStandardItem *shown)
{
    MarkOfXslPage(*row, FLevel == glXslPage);
    const QString key = RunPropertyDialog(AsEntry(std::move(row)));
    // An empty key means there is no stored entry to show; the list and its selection stay as they
    // were.
    if (key.isEmpty())
        return;
    // Reads the row back so that the list shows what was stored and not what was typed.
    std::unique_ptr<ZDataRecord> saved = DataBase->GetTable(Table())->FindByUkey(key);
    if (!saved)
        return;
    if (shown)
        Model->removeRow(shown->row());
    AppendRow(std::move(saved));
    // The new row is last only until the sort. The item pointer stays valid while sorting moves
    // it, so it can still be selected afterwards; a remembered row number could point to another
    // entry.
    QStandardItem *added = Model->item(Model->rowCount() - 1);
    Model->sort(0);
    SelectRow(List, added);
    UpdateActions();
}

void ZGalleryEntryBox::RemoveEntry()
{
    QStandardItem *item = SelectedItem(List, Model);
    ZDataRecord *row = RecordOfRow(item);
    if (FReadOnly || !row)
        return;
    // The question depends on level and kind, so removing a variable of a page asks something else
    // than removing one of the gallery.
    if (!ConfirmAction(QString::fromLatin1(EntryNamesOf(FLevel, FVariables).ConfirmRemove)))
        return;
    // The delete is committed before the list row goes. If it throws, the entry stays visible, and
    // the record, which belongs to the item, is not destroyed while still in use.
    ZWriteLevel write(*DataBase);
    row->DeleteRecord();
    write.Commit();
    Model->removeRow(item->row());
    UpdateActions();
}

// The sheet for the gallery itself. It keeps the key because its lists belong to the gallery and
// not to an object passed to Load.
ZGalleryMainSheet::ZGalleryMainSheet(QWidget *dialog, QStackedWidget *sheets, const QString &galleryKey, bool readOnly)
    : QWidget(sheets), FGalleryKey(galleryKey)
{
    AddGallerySheet(this, sheets, "Sheet_Galerie_");
    auto *layout = new QVBoxLayout(this);
    Lbl_Galerie_Caption = CaptionLabel(this, "Lbl_Galerie_Caption");
    layout->addWidget(Lbl_Galerie_Caption);
    auto *form = new QFormLayout;
    Lbl_OutputDir = PathLabel(this, "Lbl_OutputDir");
    AddFormRow(form, this, "Label_OutputDir", "Ausgabeverzeichnis", Lbl_OutputDir);
    Lbl_ResourceDir = PathLabel(this, "Lbl_ResourceDir");
    AddFormRow(form, this, "Label_ResourceDir", "Resourceverzeichnis", Lbl_ResourceDir);
    Lbl_StyleSheet = PathLabel(this, "Lbl_StyleSheet");
    AddFormRow(form, this, "Label_StyleSheet", "CSS-Stylesheet", Lbl_StyleSheet);
    layout->addLayout(form);
    AddEntryBoxes(dialog, this, layout, glGallery, galleryKey, readOnly, Includes, Variables);
}

void ZGalleryMainSheet::Load(const ZGallery *gallery)
{
    // The lists need only the key, so they are filled before the test for a gallery; with null the
    // labels keep their previous content.
    Includes->Fill(FGalleryKey);
    Variables->Fill(FGalleryKey);
    if (!gallery)
        return;
    Lbl_Galerie_Caption->setText(CaptionOf(gallery));
    const QString output = PathOf([&] { return gallery->GetOutputFolder(); });
    // A path that cannot be formed arrives here empty and is therefore marked as missing too.
    Lbl_OutputDir->SetPath(output, !FolderExists(output));
    const QString resources = PathOf([&] { return gallery->GetResourceFolder(); });
    Lbl_ResourceDir->SetPath(resources, !FolderExists(resources));
    const QString css = PathOf([&] { return gallery->GetCssFileName(); });
    Lbl_StyleSheet->SetPath(css, !FileExists(css));
}

void ZGalleryMainSheet::UpdateActions() const
{
    Includes->UpdateActions();
    Variables->UpdateActions();
}

ZGalleryFolderSheet::ZGalleryFolderSheet(QWidget *dialog, QStackedWidget *sheets, const QString &galleryKey, bool readOnly)
    : QWidget(sheets), FReadOnly(readOnly)
{
    AddGallerySheet(this, sheets, "Sheet_XSLFolder_");
    auto *layout = new QVBoxLayout(this);
    Lbl_Folder_Caption = CaptionLabel(this, "Lbl_Folder_Caption");
    layout->addWidget(Lbl_Folder_Caption);
    auto *form = new QFormLayout;
    Lbl_Folder_Directory = DataLabel(this, "Lbl_Folder_Directory");
    AddFormRow(form, this, "Label_Folder_Directory", "Verzeichnis", Lbl_Folder_Directory);
    Lbl_XSL_IndexFile = PathLabel(this, "Lbl_XSL_IndexFile");
    AddFormRow(form, this, "Label_XSL_IndexFile", "XSL - Vorlage Index", Lbl_XSL_IndexFile);
    Lbl_XSL_ImageFile = PathLabel(this, "Lbl_XSL_ImageFile");
    AddFormRow(form, this, "Label_XSL_ImageFile", "XSL - Vorlage Bilder", Lbl_XSL_ImageFile);
    Lbl_PixPerPage = DataLabel(this, "Lbl_PixPerPage");
    AddFormRow(form, this, "Label_PixPerPage", "Bilder pro Seite", Lbl_PixPerPage);
    layout->addLayout(form);
    auto *sources = new QGroupBox(QStringLiteral("Bildquellen"), this);
    sources->setObjectName(QStringLiteral("Gb_Bilder"));
    auto *sourceLayout = new QVBoxLayout(sources);
    auto *sourceBar = new QToolBar(sources);
    sourceBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Action_PictureUp = SheetAction(dialog, "Action_PictureUp", "Hoch", "Bildquelle nach oben", [this] { MovePictureSource(-1); });
    Action_PictureDown = SheetAction(dialog, "Action_PictureDown", "Runter", "Bildquelle nach unten", [this] { MovePictureSource(1); });
    // Buttons and direct calls from the dialog end in the same methods, so the checks sit there
    // and not in these handlers.
    Action_RemPicture = SheetAction(dialog, "Action_RemPicture", "Entfernen", "Bildquellen entfernen", [this] { RemovePictureSources(); });
    for (QAction *entry : {Action_PictureUp, Action_PictureDown, Action_RemPicture})
        sourceBar->addAction(entry);
    sourceLayout->addWidget(sourceBar);
    Lv_Bilder = NewSheetList(sources, "Lv_Bilder", {QStringLiteral("Position"), QStringLiteral("Typ"), QStringLiteral("Bezeichnung")},
                             FSources);
    // Several picture sources can be selected for removal at once; moving still demands exactly
    // one.
    Lv_Bilder->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(Lv_Bilder, &TOrvenaListView::OnChange, this, [this] { UpdateActions(); });
    sourceLayout->addWidget(Lv_Bilder, 1);
    layout->addWidget(sources, 1);
    AddEntryBoxes(dialog, this, layout, glFolder, galleryKey, readOnly, Includes, Variables);
}

// Shows one object that has picture sources, include files and variables. All three lists are read
// by the object's key and replace those of the node shown before.
void ZGalleryFolderSheet::Load(const ZGalleryObject &object)
{
    FillSources(object.Ukey());
    Includes->Fill(object.Ukey());
    Variables->Fill(object.Ukey());
    Lbl_Folder_Caption->setText(CaptionOf(&object));
    Lbl_Folder_Directory->setText(object.FieldByID(ZGalleryObject::FieldDirectory)->AsString());
    // Shown is the file name as stored, while the colour depends on the resolved path. A template
    // may therefore read as a short name and be red because the file it leads to does not exist.
    Lbl_XSL_IndexFile->SetPath(object.FieldByID(ZGalleryObject::FieldXslIndexFile)->AsString(),
                               !FileExists(PathOf([&] { return object.GetXslIndexFile(); })));
    Lbl_XSL_ImageFile->SetPath(object.FieldByID(ZGalleryObject::FieldXslImageFile)->AsString(),
                               !FileExists(PathOf([&] { return object.GetXslImageFile(); })));
    // With 12 images per page, 3 lines and 4 images per line the label reads "12 (3 x 4)".
    Lbl_PixPerPage->setText(FormatText(QStringLiteral("%d (%d x %d)"),
                                       {object.ImagesPerPage(), object.FieldByID(ZGalleryObject::FieldLinesPerPage)->AsInteger(),
                                        object.FieldByID(ZGalleryObject::FieldImagesPerLine)->AsInteger()}));
}

void ZGalleryFolderSheet::FillSources(const QString &objectKey)
{
    FSources->removeRows(0, FSources->rowCount());
    const std::unique_ptr<ZResultSet> rows =
        DataBase->GetTable(tGalleryimages)->SelectWhere(QStringLiteral("galobject = ?"), false, {objectKey});
    while (rows->Next()) {
        std::unique_ptr<ZDataRecord> row(rows->Current());
        // Position, type and caption are taken out first because the record moves into the first
        // item of the row. The position goes in both as text and as a number, the number being the
        // rank that MovePictureSource later changes.
        const int position = row->FieldByID(ZGalleryImage::FieldPosition)->AsInteger();
        const QString type = row->FieldByID(ZGalleryImage::FieldSourceType)->AsString();
        const QString caption = SourceCaption(type, row->FieldByID(ZGalleryImage::FieldSource)->AsString());
        FSources->appendRow({new ZRecordListItem(std::move(row), QString::number(position), position), TextItem(SourceTypeName(type)),
                             TextItem(caption)});
    }
    FSources->sort(0);
}

void ZGalleryFolderSheet::UpdateActions() const
{
    Includes->UpdateActions();
    Variables->UpdateActions();
    const QList<int> selected = SelectedRows(Lv_Bilder);
    // The rows are sorted, so front is the lowest and back the highest; both are read only if
    // something is selected. With 4 rows and row 3 selected, back equals 4 - 1 and Down is off.
    const ZGalleryListStates states =
        GallerySourceListStatesOf(FReadOnly, static_cast<int>(selected.size()), !selected.isEmpty() && selected.front() == 0,
                                  !selected.isEmpty() && selected.back() == FSources->rowCount() - 1);
    Action_PictureUp->setEnabled(states.Up);
    Action_PictureDown->setEnabled(states.Down);
    Action_RemPicture->setEnabled(states.Remove);
}

// Swaps the positions of the selected source and its neighbour, above for -1 and below for 1. No
// other rows are renumbered, so gaps between positions remain.
void ZGalleryFolderSheet::MovePictureSource(int step)
{
    // The enabled state stands for the whole rule: not read-only, one row selected and a neighbour
    // on that side. This keeps the index with step added below inside the list, provided
    // UpdateActions ran after the last change.
    if (!(step < 0 ? Action_PictureUp : Action_PictureDown)->isEnabled())
        return;
    const QList<int> selected = SelectedRows(Lv_Bilder);
    if (selected.size() != 1)
        return;
    auto *mine = dynamic_cast<ZRecordListItem *>(FSources->item(selected.front()));
    auto *theirs = dynamic_cast<ZRecordListItem *>(FSources->item(selected.front() + step));
    if (!mine || !theirs || !mine->Record() || !theirs->Record())
        return;
    ZField *minePosition = mine->Record()->FieldByID(ZGalleryImage::FieldPosition);
    ZField *theirPosition = theirs->Record()->FieldByID(ZGalleryImage::FieldPosition);
    // Moving up a source at 2000 whose neighbour is at 1000 gives before 2000 and after 1000; mine
    // is then stored with 1000 and theirs with 2000.
    const int before = minePosition->AsInteger();
    const int after = theirPosition->AsInteger();
    {
        // Both updates belong to one write level. If only the first were kept, two sources would
        // share a position, in the example 1000, and their order would be open.
        ZWriteLevel write(*DataBase);
        minePosition->SetAsInteger(after);
        theirPosition->SetAsInteger(before);
        try {
            mine->Record()->UpdateRecord();
            theirs->Record()->UpdateRecord();
        } catch (...) {
            // The rows keep what the catalogue keeps: the rollback undid both.
            minePosition->SetAsInteger(before);
            theirPosition->SetAsInteger(after);
            throw;
        }
        write.Commit();
    }
    // The list follows only after the commit. Rank and text are changed together, then the sort
    // brings the rows into the new order and the moved source is selected again, so the same
    // action can be repeated.
    mine->SetRank(after);
    mine->setText(QString::number(after));
    theirs->SetRank(before);
    theirs->setText(QString::number(before));
    FSources->sort(0);
    SelectRow(Lv_Bilder, mine);
    UpdateActions();
}

void ZGalleryFolderSheet::RemovePictureSources()
{
    // The enabled state is tested before the question, so without a selection or in a read-only
    // gallery nobody is asked.
    if (!Action_RemPicture->isEnabled() || !ConfirmAction(QStringLiteral("GALLERY_DELETE_IMAGESOURCE")))
        return;
    const QList<int> selected = SelectedRows(Lv_Bilder);
    {
        // The selected sources are deleted together or not at all; the list is touched only after
        // the commit.
        ZWriteLevel write(*DataBase);
        for (const int row : selected)
            if (ZDataRecord *source = RecordOfRow(FSources->item(row)))
                source->DeleteRecord();
        write.Commit();
    }
    // Goes from the highest row down, because removing a row shifts those below it up. With rows 1
    // and 3 selected, removing 1 first would turn 3 into 2 and the second call would hit the wrong
    // row.
    for (auto row = selected.crbegin(); row != selected.crend(); ++row)
        FSources->removeRow(*row);
    UpdateActions();
}

ZGalleryPictureSheet::ZGalleryPictureSheet(QStackedWidget *sheets) : QWidget(sheets)
{
    AddGallerySheet(this, sheets, "Sheet_Image_");
    auto *layout = new QVBoxLayout(this);
    Image = new ZPictureView(this);
    Image->setObjectName(QStringLiteral("Image"));
    layout->addWidget(Image, 1);
}

// If the picture is not found, the empty bitmap is set all the same, so the preview of the node
// selected before does not remain.
void ZGalleryPictureSheet::Load(const ZGalleryObject &object) const
{
    ZBitmap preview;
    const std::unique_ptr<ZDataRecord> row =
        DataBase->GetTable(tBilder)->FindByUkey(ReferenceKey(object, ZGalleryObject::FieldPicture));
    if (auto *picture = dynamic_cast<ZBild *>(row.get()))
        DataBase->LoadPreview(*picture, preview, 0);
    Image->SetBitmap(preview);
    Image->show();
}

ZGalleryResourceSheet::ZGalleryResourceSheet(QStackedWidget *sheets) : QWidget(sheets)
{
    AddGallerySheet(this, sheets, "Sheet_Resource_");
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    Lbl_Resource_FileName = PathLabel(this, "Lbl_Resource_FileName");
    AddFormRow(form, this, "Label_Resource_FileName", "Datei", Lbl_Resource_FileName);
    Lbl_Resource_Size = DataLabel(this, "Lbl_Resource_Size");
    AddFormRow(form, this, "Label_Resource_Size", "Größe", Lbl_Resource_Size);
    layout->addLayout(form);
    Image_Resource = new ZPictureView(this);
    Image_Resource->setObjectName(QStringLiteral("Image_Resource"));
    layout->addWidget(Image_Resource, 1);
    // Takes up the free height while the preview is hidden and so keeps the form at the top of the
    // sheet.
    layout->addStretch();
}

// Also works without a gallery, the name then being taken as the path. The picture flag says
// whether a preview may be tried; name and size are shown in either case.
void ZGalleryResourceSheet::Load(const ZGalleryObject &object, ZGallery *gallery, bool picture) const
{
    const QString name = object.FieldByID(ZGalleryObject::FieldResName)->AsString();
    QString source = name;
    // With "resoutside" set the name is already the whole path. Otherwise the source folder is put
    // in front without a separator, so the folder has to end with one: "web/" and "a.png" give
    // "web/a.png".
    if (gallery && !gallery->Fields().FieldByName(QStringLiteral("resoutside"))->AsBoolean())
        source = PathOf([&] { return gallery->GetSourceFolder(); }) + name;
    const bool exists = FileExists(source);
    Lbl_Resource_FileName->SetPath(name, !exists);
    Lbl_Resource_Size->setText(exists ? FormatText(QStringLiteral("%.0n Byte"), {double(FileSizeOf(source))}) : QStringLiteral("?"));
    // Hidden first, so that each early return below leaves no preview of an earlier resource. Only
    // a loaded bitmap with a real size brings it back.
    Image_Resource->hide();
    // The cheap tests come before loading: no file is opened unless it exists and its extension
    // belongs to a known format.
    if (!picture || !exists || !FindFormatByExtension(source))
        return;
    ZBitmap bitmap;
    try {
        LoadImageFile(source, bitmap);
    } catch (const std::exception &) {
        // A file that only looks like a picture shows no preview.
        return;
    }
    if (bitmap.Width() > 0 && bitmap.Height() > 0) {
        Image_Resource->SetBitmap(bitmap);
        Image_Resource->show();
    }
}

ZGalleryXslPageSheet::ZGalleryXslPageSheet(QWidget *dialog, QStackedWidget *sheets, const QString &galleryKey, bool readOnly)
    : QWidget(sheets)
{
    AddGallerySheet(this, sheets, "Sheet_XSLPage_");
    auto *layout = new QVBoxLayout(this);
    Lbl_XSLPage_Caption = CaptionLabel(this, "Lbl_XSLPage_Caption");
    layout->addWidget(Lbl_XSLPage_Caption);
    auto *form = new QFormLayout;
    Lbl_XSLPage_FileName = DataLabel(this, "Lbl_XSLPage_FileName");
    AddFormRow(form, this, "Label_XSLPage_FileName", "Dateiname", Lbl_XSLPage_FileName);
    Lbl_XSLPage_Template = DataLabel(this, "Lbl_XSLPage_Template");
    AddFormRow(form, this, "Label_XSLPage_Template", "XSL - Vorlage", Lbl_XSLPage_Template);
    layout->addLayout(form);
    AddEntryBoxes(dialog, this, layout, glXslPage, galleryKey, readOnly, Includes, Variables);
}

// The lists belong to the page's own key. The template label is plain and never turns red, as no
// file is looked for here.
void ZGalleryXslPageSheet::Load(const ZGalleryObject &object)
{
    Includes->Fill(object.Ukey());
    Variables->Fill(object.Ukey());
    Lbl_XSLPage_Caption->setText(CaptionOf(&object));
    // A stored name "index" with the extension "html" is shown as "index.html".
    Lbl_XSLPage_FileName->setText(FormatText(QStringLiteral("%s.%s"), {object.FieldByID(ZGalleryObject::FieldFileName)->AsString(),
                                                                       object.GetFileExtension()}));
    // An XSL page keeps its single template in the field that holds the index template on the
    // folder sheet.
    Lbl_XSLPage_Template->setText(object.FieldByID(ZGalleryObject::FieldXslIndexFile)->AsString());
}

void ZGalleryXslPageSheet::UpdateActions() const
{
    Includes->UpdateActions();
    Variables->UpdateActions();
}
