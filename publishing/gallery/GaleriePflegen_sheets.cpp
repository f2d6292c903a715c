// The sheets beside the gallery tree: what the selected node shows (paths, previews, picture
// sources, include files and variables) and the actions of its lists.
#include "gallery/GaleriePflegen.h"

#include "framework/ChoiceList.h"
#include "DlgSindSieSicher.h"
#include "framework/Eigenschaften.h"
#include "Format.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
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
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

using namespace columndata;
using namespace entrysupport;

namespace {

// Text numbers for GetLangText: AppendEntryRow puts the first into the "Vererben" column when a
// row's bequeath field is set, the second when it is not.
constexpr int kBequeathText = 690;
constexpr int kNoBequeathText = 691;

// Which of FEntryLists is which.
enum : int { elGalleryIncludes, elGalleryVariables, elFolderIncludes, elFolderVariables, elXslIncludes, elXslVariables };

// The confirmation names RemoveEntry hands to ConfirmAction for one level, one for an include file
// and one for a variable.
struct ZEntryLevel
{
    const char *RemoveInclude;
    const char *RemoveVariable;
};

// Indexed directly by ZEntryList::Level, so the order must stay that of ZGalleryEntryLevel.
// Removing a variable on a gallery page reads index 1 (glFolder) and asks with
// GALLERY_FOLDER_DELETE_VARIABLE. A new level needs its row here at the same place.
constexpr ZEntryLevel kEntryLevels[] = {
    {"GALLERY_DELETE_INC", "GALLERY_DELETE_VAR"},
    {"GALLERY_FOLDER_DELETE_INCLUDE", "GALLERY_FOLDER_DELETE_VARIABLE"},
    {"GALLERY_XSLPAGE_DELETE_INCLUDE", "GALLERY_XSLPAGE_DELETE_VARIABLE"},
};

// A path the gallery's rows name; one they make unsafe (a ".." in a folder) counts as missing.
QString PathOf(const std::function<QString()> &path)
{
    // The path is passed as a callable so that it is computed inside this try. An exception
    // becomes an empty path, which FileExists and FolderExists answer with false, so the label
    // turns red instead of the whole sheet failing to show.
    try {
        return path();
    } catch (const std::exception &) {
        return QString();
    }
}

// The empty path is ruled out first, since it is what PathOf gives for a path that could not be
// built. A folder of that name does not count, as isFile is asked and not mere existence.
bool FileExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool FolderExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// Starts from the parent's palette each time, not from the label's own. The label's palette may
// still hold the red of the node shown before, and a path that exists would then stay red.
void ShowInRed(QLabel *label, bool red)
{
    QPalette palette = label->parentWidget() ? label->parentWidget()->palette() : label->palette();
    if (red)
        palette.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(palette);
}

// A label for catalogue text. Plain text is set because QLabel would otherwise guess the format,
// and a name with markup characters in it could be drawn as rich text.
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

// The label text is read as UTF-8 because captions such as "Größe" hold umlauts; the object names
// are plain Latin-1.
void AddFormRow(QFormLayout *form, QWidget *sheet, const char *labelName, const char *labelText, QWidget *data)
{
    form->addRow(NewFormLabel(sheet, labelName, QString::fromUtf8(labelText)), data);
}

// Creates the list with an empty model and hands the model back through the reference. The model
// is a child of the list and goes with it, so the caller keeps the pointer but must not delete it.
// Editing in place is off: changes go through the property dialog and the actions.
TOrvenaListView *NewSheetList(QWidget *parent, const char *name, const QStringList &columns, QStandardItemModel *&model)
{
    auto *list = new TOrvenaListView(parent);
    list->setObjectName(QString::fromLatin1(name));
    model = new QStandardItemModel(0, static_cast<int>(columns.size()), list);
    model->setHorizontalHeaderLabels(columns);
    list->setModel(model);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->header()->setSectionsMovable(false);
    // The fill methods sort by the first column themselves, so no sort arrow is shown.
    list->header()->setSortIndicatorShown(false);
    return list;
}

QStandardItem *TextItem(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setEditable(false);
    return item;
}

// The selected row numbers in ascending order. The selection model gives no such order, and the
// callers rely on it: UpdateListActions takes front and back as the topmost and the lowest row,
// RemovePictureSources walks the list backwards.
QList<int> SelectedRows(const TOrvenaListView *list)
{
    QList<int> rows;
    if (list->selectionModel())
        for (const QModelIndex &index : list->selectionModel()->selectedRows())
            rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Gives an item only if exactly one row is selected. None and several both give null, so
// "Bearbeiten" and "Entfernen" of an entry list are disabled in both cases.
QStandardItem *SelectedItem(const TOrvenaListView *list, const QStandardItemModel *model)
{
    const QList<int> rows = SelectedRows(list);
    return rows.size() == 1 ? model->item(rows.front()) : nullptr;
}

// Selects by item and not by row number, so that it can follow a sort: the item stays the same
// object while its row changes. ClearAndSelect drops any earlier selection, and Rows extends it
// over the whole row, which SelectedRows needs to find it.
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
    if (auto *include = dynamic_cast<ZGalleryInclude *>(&row))
        include->OfXslPage = ofXslPage;
    else if (auto *variable = dynamic_cast<ZGalleryVariable *>(&row))
        variable->OfXslPage = ofXslPage;
}

// The caption of a picture source: its row found by its type and key.
QString SourceCaption(const QString &sourceType, const QString &sourceKey)
{
    // A type without a table and a key without a row both end as a null row. Both casts then fail
    // and CaptionOf is asked with null.
    ZTable *table = DataBase->TableByTypeCode(sourceType);
    const std::unique_ptr<ZDataRecord> row = table ? table->FindByUkey(sourceKey) : nullptr;
    // A picture dragged from the browser often has no caption yet: its film and position say
    // which it is, as in the tree.
    if (const auto *picture = dynamic_cast<const ZBild *>(row.get()))
        return picture->GetFilmPosCaption();
    // Pictures were handled above; other entries show their display text, and a row that is no
    // entry falls back to CaptionOf.
    const auto *entry = dynamic_cast<const ZEntry *>(row.get());
    return entry ? entry->GetDisplayText() : CaptionOf(row.get());
}

QString SourceTypeName(const QString &sourceType)
{
    // Pictures have no name text of their own, only the heading of their lists.
    TGlobalObjectData type;
    GetObjectTypeData(sourceType, type);
    // The first text number that is not 0 wins, in the order name, list heading, type. With a name
    // of 0 and a list heading of 25, text 25 is shown. If all three are 0, the raw type code is
    // returned.
    for (const int text : {type.NameText, type.ListText, type.TypeText})
        if (text)
            return GetLangText(text);
    return sourceType;
}

} // namespace

// Maps the kind of a tree node to the sheet that shows it. Several kinds share one: the base
// object and a gallery page use the folder sheet, resources and HTML pages the resource sheet. The
// result is also the index ShowSheet gives to PageControl, so it is tied to the order in which
// BuildSheets adds the sheets.
int GallerySheetOf(int kind)
{
    switch (kind) {
    case gnGallery: return gsGallery;
    case gnBase:
    case gnPage: return gsXslFolder;
    case gnPicture: return gsImage;
    case gnResource:
    case gnHtmlPage: return gsResource;
    case gnXslPage: return gsXslPage;
    case gnFolder: return gsEmpty;
    default: ShowInternalError("5587A6792278443BB6F17D7D49E01565");
    }
}

ZGalleryListStates GalleryEntryListStatesOf(bool readOnly, bool itemSelected)
{
    ZGalleryListStates states;
    states.Add = !readOnly;
    states.Edit = itemSelected && !readOnly;
    states.Remove = itemSelected && !readOnly;
    return states;
}

// With one source selected in the middle of the list all three are on. With the top one selected
// Up is off, with two selected only Remove is left, and read only turns off everything. If the
// list has a single row it is first and last at once, so it can be removed but not moved.
ZGalleryListStates GallerySourceListStatesOf(bool readOnly, int selectedCount, bool firstSelected, bool lastSelected)
{
    ZGalleryListStates states;
    states.Up = selectedCount == 1 && !firstSelected && !readOnly;
    states.Down = selectedCount == 1 && !lastSelected && !readOnly;
    states.Remove = selectedCount > 0 && !readOnly;
    return states;
}

ZPathLabel::ZPathLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    // The path is shortened to the width the layout gives, never the other way round.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // With the Ignored policy the text no longer sets a lower limit for the width, so one is given
    // here.
    setMinimumWidth(40);
}

// Keeps the full path and shows only a shortened text. Callers that need the path must ask Path()
// and not text(), which may have lost a part of it.
void ZPathLabel::SetPath(const QString &path, bool missing)
{
    FPath = path;
    FMissing = missing;
    ShowInRed(this, missing);
    setText(FitPathToLabel(FPath, this));
}

// Shortens again from the full FPath, not from the text on show. Otherwise a label made narrow and
// then wide again could not get back the part it had dropped. The base class runs first.
void ZPathLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    setText(FitPathToLabel(FPath, this));
}

// Puts an entry list and its three actions into a titled box. BuildSheets must have created both
// before. The list was made as a child of PageControl; adding it to this layout gives it to the
// box.
QWidget *TDlgGaleriePflegen::BuildEntryBox(QWidget *sheet, ZEntryList &list, const char *boxName, const char *boxTitle)
{
    auto *box = new QGroupBox(QString::fromUtf8(boxTitle), sheet);
    box->setObjectName(QString::fromLatin1(boxName));
    auto *layout = new QVBoxLayout(box);
    auto *bar = new QToolBar(box);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->setIconSize(QSize(0, 0));
    for (QAction *action : {list.Add, list.Edit, list.Remove})
        bar->addAction(action);
    layout->addWidget(bar);
    layout->addWidget(list.List, 1);
    // The slot refreshes the actions of all lists, not only of this one, so each list can share
    // it.
    connect(list.List, &TOrvenaListView::OnChange, this, [this] { UpdateListActions(); });
    return box;
}

// Builds the sheets once, in three steps that depend on each other: first the six entry lists with
// their actions, then the members that name them one by one, then the sheets that take the lists
// in. ShowSheet later only fills and switches what is created here.
QWidget *TDlgGaleriePflegen::BuildSheets()
{
    const auto action = [this](const char *name, const char *text, const char *hint, const std::function<void()> &run) {
        return NewFormAction(this, name, QString::fromUtf8(text), QString::fromUtf8(hint), {}, run);
    };
    const QString bequeath = QStringLiteral("Vererben");
    const QStringList includeColumns{QStringLiteral("Dateiname")};
    const QStringList variableColumns{QStringLiteral("Name"), QStringLiteral("Wert")};
    struct ZListDesc
    {
        const char *List;
        const char *Add, *Edit, *Remove;
        bool Variables;
        int Level;
    };
    // The order must match the enum of FEntryLists: row i describes list i, and the constants such
    // as elFolderVariables are used as indexes below. Two rows swapped here would put a list on
    // the wrong sheet.
    const ZListDesc lists[] = {
        {"Lv_Galerie_Includes", "Action_Galerie_AddInclude", "Action_Galerie_EditInclude", "Action_Galerie_RemInclude", false, glGallery},
        {"Lv_Galerie_Variablen", "Action_Galerie_AddVariable", "Action_Galerie_EditVariable", "Action_Galerie_RemVariable", true, glGallery},
        {"Lv_Folder_Includes", "Action_Folder_AddInclude", "Action_Folder_EditInclude", "Action_Folder_RemInclude", false, glFolder},
        {"Lv_Folder_Variablen", "Action_Folder_AddVariable", "Action_Folder_EditVariable", "Action_Folder_RemVariable", true, glFolder},
        {"Lv_XSLPage_Includes", "Action_XSLPage_AddInclude", "Action_XSLPage_EditInclude", "Action_XSLPage_RemInclude", false, glXslPage},
        {"Lv_XSLPage_Variablen", "Action_XSLPage_AddVariable", "Action_XSLPage_EditVariable", "Action_XSLPage_RemVariable", true, glXslPage},
    };

    PageControl = new QStackedWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl_"));
    for (int i = 0; i < 6; ++i) {
        // A reference to the element itself, which the action handlers below capture and use as
        // long as the dialog lives. FEntryLists must therefore not move its elements after this
        // loop.
        ZEntryList &list = FEntryLists[static_cast<size_t>(i)];
        const ZListDesc &desc = lists[i];
        list.Variables = desc.Variables;
        list.Level = desc.Level;
        QStringList columns = desc.Variables ? variableColumns : includeColumns;
        // Only pages have the "Vererben" column. AppendEntryRow makes the same distinction by
        // level, and the two must agree, or the cells do not fit the headers.
        if (desc.Level == glFolder)
            columns.append(bequeath);
        list.List = NewSheetList(PageControl, desc.List, columns, list.Model);
        if (desc.Level == glFolder) {
            // The narrow check column keeps its header whole; the one before it takes the room.
            QHeaderView *header = list.List->header();
            // Must be off, as the header would otherwise stretch the last section whatever its
            // resize mode says. For variables (three columns) column 1 then takes the room and
            // column 2 fits its contents; for include files (two columns) these are columns 0 and
            // 1.
            header->setStretchLastSection(false);
            header->setSectionResizeMode(int(columns.size()) - 2, QHeaderView::Stretch);
            header->setSectionResizeMode(int(columns.size()) - 1, QHeaderView::ResizeToContents);
        }
        list.Add = action(desc.Add, "Hinzufügen", desc.Variables ? "Variable hinzufügen" : "Include-Datei hinzufügen",
                          [this, &list] { AddEntry(list); });
        list.Edit = action(desc.Edit, "Bearbeiten", desc.Variables ? "Variable bearbeiten" : "Include-Datei bearbeiten",
                           [this, &list] { EditEntry(list); });
        list.Remove = action(desc.Remove, "Entfernen", desc.Variables ? "Variable entfernen" : "Include-Datei entfernen",
                             [this, &list] { RemoveEntry(list); });
    }
    // These members are second names for the same objects, not copies. They can be set only now
    // that the loop has created the lists and actions.
    Lv_Galerie_Includes = FEntryLists[elGalleryIncludes].List;
    Lv_Galerie_Variablen = FEntryLists[elGalleryVariables].List;
    Lv_Folder_Includes = FEntryLists[elFolderIncludes].List;
    Lv_Folder_Variablen = FEntryLists[elFolderVariables].List;
    Lv_XSLPage_Includes = FEntryLists[elXslIncludes].List;
    Lv_XSLPage_Variablen = FEntryLists[elXslVariables].List;
    Action_Galerie_AddInclude = FEntryLists[elGalleryIncludes].Add;
    Action_Galerie_EditInclude = FEntryLists[elGalleryIncludes].Edit;
    Action_Galerie_RemInclude = FEntryLists[elGalleryIncludes].Remove;
    Action_Galerie_AddVariable = FEntryLists[elGalleryVariables].Add;
    Action_Galerie_EditVariable = FEntryLists[elGalleryVariables].Edit;
    Action_Galerie_RemVariable = FEntryLists[elGalleryVariables].Remove;
    Action_Folder_AddInclude = FEntryLists[elFolderIncludes].Add;
    Action_Folder_EditInclude = FEntryLists[elFolderIncludes].Edit;
    Action_Folder_RemInclude = FEntryLists[elFolderIncludes].Remove;
    Action_Folder_AddVariable = FEntryLists[elFolderVariables].Add;
    Action_Folder_EditVariable = FEntryLists[elFolderVariables].Edit;
    Action_Folder_RemVariable = FEntryLists[elFolderVariables].Remove;
    Action_XSLPage_AddInclude = FEntryLists[elXslIncludes].Add;
    Action_XSLPage_EditInclude = FEntryLists[elXslIncludes].Edit;
    Action_XSLPage_RemInclude = FEntryLists[elXslIncludes].Remove;
    Action_XSLPage_AddVariable = FEntryLists[elXslVariables].Add;
    Action_XSLPage_EditVariable = FEntryLists[elXslVariables].Edit;
    Action_XSLPage_RemVariable = FEntryLists[elXslVariables].Remove;

    // Each call appends the next page of PageControl, so the order of the calls gives the page
    // numbers. They must match the gs constants that GallerySheetOf returns; a sheet added in
    // between shifts those behind it.
    const auto newSheet = [this](const char *name) {
        auto *sheet = new QWidget(PageControl);
        sheet->setObjectName(QString::fromLatin1(name));
        PageControl->addWidget(sheet);
        return sheet;
    };
    // Places the include files and the variables side by side below the form. The two int
    // arguments are indexes into FEntryLists.
    const auto entryBoxes = [this](QWidget *sheet, QBoxLayout *layout, int includes, int variables, const char *includeBox,
                                   const char *variableBox) {
        auto *row = new QHBoxLayout;
        row->addWidget(BuildEntryBox(sheet, FEntryLists[static_cast<size_t>(includes)], includeBox, "Include-Dateien"));
        row->addWidget(BuildEntryBox(sheet, FEntryLists[static_cast<size_t>(variables)], variableBox, "Variablen"));
        layout->addLayout(row, 1);
    };

    // gallery
    QWidget *sheet = newSheet("Sheet_Galerie_");
    auto *layout = new QVBoxLayout(sheet);
    Lbl_Galerie_Caption = CaptionLabel(sheet, "Lbl_Galerie_Caption");
    layout->addWidget(Lbl_Galerie_Caption);
    auto *form = new QFormLayout;
    Lbl_OutputDir = PathLabel(sheet, "Lbl_OutputDir");
    AddFormRow(form, sheet, "Label_OutputDir", "Ausgabeverzeichnis", Lbl_OutputDir);
    Lbl_ResourceDir = PathLabel(sheet, "Lbl_ResourceDir");
    AddFormRow(form, sheet, "Label_ResourceDir", "Resourceverzeichnis", Lbl_ResourceDir);
    Lbl_StyleSheet = PathLabel(sheet, "Lbl_StyleSheet");
    AddFormRow(form, sheet, "Label_StyleSheet", "CSS-Stylesheet", Lbl_StyleSheet);
    layout->addLayout(form);
    entryBoxes(sheet, layout, elGalleryIncludes, elGalleryVariables, "Gb_Galerie_Includes", "Gb_Galerie_Variablen");

    // base object and gallery page
    sheet = newSheet("Sheet_XSLFolder_");
    layout = new QVBoxLayout(sheet);
    Lbl_Folder_Caption = CaptionLabel(sheet, "Lbl_Folder_Caption");
    layout->addWidget(Lbl_Folder_Caption);
    form = new QFormLayout;
    Lbl_Folder_Directory = DataLabel(sheet, "Lbl_Folder_Directory");
    AddFormRow(form, sheet, "Label_Folder_Directory", "Verzeichnis", Lbl_Folder_Directory);
    Lbl_XSL_IndexFile = PathLabel(sheet, "Lbl_XSL_IndexFile");
    AddFormRow(form, sheet, "Label_XSL_IndexFile", "XSL - Vorlage Index", Lbl_XSL_IndexFile);
    Lbl_XSL_ImageFile = PathLabel(sheet, "Lbl_XSL_ImageFile");
    AddFormRow(form, sheet, "Label_XSL_ImageFile", "XSL - Vorlage Bilder", Lbl_XSL_ImageFile);
    Lbl_PixPerPage = DataLabel(sheet, "Lbl_PixPerPage");
    AddFormRow(form, sheet, "Label_PixPerPage", "Bilder pro Seite", Lbl_PixPerPage);
    layout->addLayout(form);
    auto *sources = new QGroupBox(QStringLiteral("Bildquellen"), sheet);
    sources->setObjectName(QStringLiteral("Gb_Bilder"));
    auto *sourceLayout = new QVBoxLayout(sources);
    auto *sourceBar = new QToolBar(sources);
    sourceBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The same method serves both directions; the sign of the step also tells it which of the two
    // actions must be enabled.
    Action_PictureUp = action("Action_PictureUp", "Hoch", "Bildquelle nach oben", [this] { MovePictureSource(-1); });
    Action_PictureDown = action("Action_PictureDown", "Runter", "Bildquelle nach unten", [this] { MovePictureSource(1); });
    Action_RemPicture = action("Action_RemPicture", "Entfernen", "Bildquellen entfernen", [this] { RemovePictureSources(); });
    for (QAction *entry : {Action_PictureUp, Action_PictureDown, Action_RemPicture})
        sourceBar->addAction(entry);
    sourceLayout->addWidget(sourceBar);
    Lv_Bilder = NewSheetList(sources, "Lv_Bilder", {QStringLiteral("Position"), QStringLiteral("Typ"), QStringLiteral("Bezeichnung")},
                             FSources);
    // Several sources can be selected to remove them in one go. Moving still needs exactly one,
    // which GallerySourceListStatesOf checks.
    Lv_Bilder->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(Lv_Bilder, &TOrvenaListView::OnChange, this, [this] { UpdateListActions(); });
    sourceLayout->addWidget(Lv_Bilder, 1);
    layout->addWidget(sources, 1);
    entryBoxes(sheet, layout, elFolderIncludes, elFolderVariables, "Gb_Folder_Includes", "Gb_Folder_Variablen");

    // picture
    sheet = newSheet("Sheet_Image_");
    layout = new QVBoxLayout(sheet);
    Image = new ZPictureView(sheet);
    Image->setObjectName(QStringLiteral("Image"));
    layout->addWidget(Image, 1);

    // resource and HTML page
    sheet = newSheet("Sheet_Resource_");
    layout = new QVBoxLayout(sheet);
    form = new QFormLayout;
    Lbl_Resource_FileName = PathLabel(sheet, "Lbl_Resource_FileName");
    AddFormRow(form, sheet, "Label_Resource_FileName", "Datei", Lbl_Resource_FileName);
    Lbl_Resource_Size = DataLabel(sheet, "Lbl_Resource_Size");
    AddFormRow(form, sheet, "Label_Resource_Size", "Größe", Lbl_Resource_Size);
    layout->addLayout(form);
    Image_Resource = new ZPictureView(sheet);
    Image_Resource->setObjectName(QStringLiteral("Image_Resource"));
    layout->addWidget(Image_Resource, 1);
    // Takes up the free space when Image_Resource is hidden, so that the form stays at the top.
    // While the picture is shown, its stretch factor of 1 gives it the room.
    layout->addStretch();

    // XSL page
    sheet = newSheet("Sheet_XSLPage_");
    layout = new QVBoxLayout(sheet);
    Lbl_XSLPage_Caption = CaptionLabel(sheet, "Lbl_XSLPage_Caption");
    layout->addWidget(Lbl_XSLPage_Caption);
    form = new QFormLayout;
    Lbl_XSLPage_FileName = DataLabel(sheet, "Lbl_XSLPage_FileName");
    AddFormRow(form, sheet, "Label_XSLPage_FileName", "Dateiname", Lbl_XSLPage_FileName);
    Lbl_XSLPage_Template = DataLabel(sheet, "Lbl_XSLPage_Template");
    AddFormRow(form, sheet, "Label_XSLPage_Template", "XSL - Vorlage", Lbl_XSLPage_Template);
    layout->addLayout(form);
    entryBoxes(sheet, layout, elXslIncludes, elXslVariables, "Gb_XSLPage_Includes", "Gb_XSLPage_Variablen");

    // The page for no selection, for folder nodes and for a node whose row can no longer be found.
    newSheet("Sheet_Empty_");

    // Both picture views take the form's colour.
    for (ZPictureView *view : {Image, Image_Resource})
        view->SetBackgroundColor(palette().color(QPalette::Window));
    return PageControl;
}

void TDlgGaleriePflegen::VTreeChange()
{
    // During a drag the current node may change without being meant as a choice, so neither the
    // commands nor the sheet follow it.
    if (FDragging)
        return;
    UpdateActions();
    ShowSheet(VTree->currentItem());
}

// Fills the sheet of the node from its catalogue row and only then brings it to the front. The
// gallery node has no row among the gallery objects and is shown from FGallery instead. The list
// actions are updated on each way out, since the filling has replaced the rows and with them the
// selection.
void TDlgGaleriePflegen::ShowSheet(QTreeWidgetItem *node)
{
    if (!node) {
        PageControl->setCurrentIndex(gsEmpty);
        UpdateListActions();
        return;
    }
    const int kind = KindOf(node);
    const int sheet = GallerySheetOf(kind);
    if (kind == gnGallery) {
        ShowGallerySheet();
    } else {
        // The row is read anew at each change of node and lives only until this block ends. The
        // sheet methods get it as a reference and must not keep it.
        const std::unique_ptr<ZDataRecord> row = DataBase->GetTable(tGalleryobjects)->FindByUkey(KeyOf(node));
        const auto *object = dynamic_cast<const ZGalleryObject *>(row.get());
        // The row may have been deleted since the tree was built; the empty sheet then replaces
        // the one of the node before.
        if (!object) {
            PageControl->setCurrentIndex(gsEmpty);
            UpdateListActions();
            return;
        }
        switch (sheet) {
        case gsXslFolder: ShowFolderSheet(*object); break;
        case gsImage: ShowPictureSheet(*object); break;
        case gsResource: ShowResourceSheet(*object, kind); break;
        case gsXslPage: ShowXslPageSheet(*object); break;
        default: break;
        }
    }
    PageControl->setCurrentIndex(sheet);
    UpdateListActions();
}

void TDlgGaleriePflegen::ShowGallerySheet()
{
    // The lists need nothing but the key, so they are filled before the check for the gallery's
    // row.
    FillEntryList(FEntryLists[elGalleryIncludes], FGalleryKey);
    FillEntryList(FEntryLists[elGalleryVariables], FGalleryKey);
    if (!FGallery)
        return;
    const ZGallery &gallery = *FGallery;
    Lbl_Galerie_Caption->setText(CaptionOf(&gallery));
    // The path is fetched once and used both for display and for the check. If it cannot be built,
    // the label is empty and counts as missing.
    const QString output = PathOf([&] { return gallery.GetOutputFolder(); });
    Lbl_OutputDir->SetPath(output, !FolderExists(output));
    const QString resources = PathOf([&] { return gallery.GetResourceFolder(); });
    Lbl_ResourceDir->SetPath(resources, !FolderExists(resources));
    const QString css = PathOf([&] { return gallery.GetCssFileName(); });
    Lbl_StyleSheet->SetPath(css, !FileExists(css));
}

// Fills the sheet for the base object as well as for a page. The object's key is the owner of the
// entries and also selects the picture sources.
void TDlgGaleriePflegen::ShowFolderSheet(const ZGalleryObject &object)
{
    FillSources(object.Ukey());
    FillEntryList(FEntryLists[elFolderIncludes], object.Ukey());
    FillEntryList(FEntryLists[elFolderVariables], object.Ukey());
    Lbl_Folder_Caption->setText(CaptionOf(&object));
    Lbl_Folder_Directory->setText(object.FieldByID(ZGalleryObject::FieldDirectory)->AsString());
    // The label shows the file name as stored in the row, while the check uses the path the object
    // makes of it. A red label therefore speaks of the resolved file, not of the text on show.
    Lbl_XSL_IndexFile->SetPath(object.FieldByID(ZGalleryObject::FieldXslIndexFile)->AsString(),
                               !FileExists(PathOf([&] { return object.GetXslIndexFile(); })));
    Lbl_XSL_ImageFile->SetPath(object.FieldByID(ZGalleryObject::FieldXslImageFile)->AsString(),
                               !FileExists(PathOf([&] { return object.GetXslImageFile(); })));
    // Total first, then lines and images per line: the values 20, 4 and 5 give "20 (4 x 5)".
    Lbl_PixPerPage->setText(FormatText(QStringLiteral("%d (%d x %d)"),
                                       {object.ImagesPerPage(), object.FieldByID(ZGalleryObject::FieldLinesPerPage)->AsInteger(),
                                        object.FieldByID(ZGalleryObject::FieldImagesPerLine)->AsInteger()}));
}

void TDlgGaleriePflegen::ShowPictureSheet(const ZGalleryObject &object)
{
    // Stays empty if the object refers to no picture that can be found. It is handed to the view
    // all the same, so that the preview of the node before does not remain.
    ZBitmap preview;
    const std::unique_ptr<ZDataRecord> row =
        DataBase->GetTable(tBilder)->FindByUkey(ReferenceKey(object, ZGalleryObject::FieldPicture));
    if (auto *picture = dynamic_cast<ZBild *>(row.get()))
        DataBase->LoadPreview(*picture, preview, 0);
    Image->SetBitmap(preview);
    Image->show();
}

void TDlgGaleriePflegen::ShowResourceSheet(const ZGalleryObject &object, int kind)
{
    const QString name = object.FieldByID(ZGalleryObject::FieldResName)->AsString();
    // The stored name is taken as the full path if the gallery keeps its resources outside or if
    // there is no gallery row. Otherwise the source folder is put in front of it, with no
    // separator added here.
    QString source = name;
    if (FGallery && !FGallery->Fields().FieldByName(QStringLiteral("resoutside"))->AsBoolean())
        source = PathOf([&] { return FGallery->GetSourceFolder(); }) + name;
    const bool exists = FileExists(source);
    Lbl_Resource_FileName->SetPath(name, !exists);
    // The size is asked only for a file that exists; otherwise a question mark stands in its
    // place. It is passed as a double because %.0n is a floating-point format.
    Lbl_Resource_Size->setText(exists ? FormatText(QStringLiteral("%.0n Byte"), {double(FileSizeOf(source))}) : QStringLiteral("?"));
    // Hidden first, so that each of the returns below leaves no picture of an earlier node on
    // show. Only a bitmap that was loaded and has a size brings the view back.
    Image_Resource->hide();
    // Cheap checks come before loading: HTML pages never show a picture, and a file whose
    // extension belongs to no known image format is not opened.
    if (kind != gnResource || !exists || !FindFormatByExtension(source))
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

void TDlgGaleriePflegen::ShowXslPageSheet(const ZGalleryObject &object)
{
    FillEntryList(FEntryLists[elXslIncludes], object.Ukey());
    FillEntryList(FEntryLists[elXslVariables], object.Ukey());
    Lbl_XSLPage_Caption->setText(CaptionOf(&object));
    Lbl_XSLPage_FileName->setText(FormatText(QStringLiteral("%s.%s"), {object.FieldByID(ZGalleryObject::FieldFileName)->AsString(),
                                                                       object.GetFileExtension()}));
    // An XSL page keeps its template in the same field in which a gallery page keeps the template
    // of its index.
    Lbl_XSLPage_Template->setText(object.FieldByID(ZGalleryObject::FieldXslIndexFile)->AsString());
}

// Replaces the rows of a list by those of the given owner. The owner is remembered because
// AddEntry writes it into new rows; until the first fill it is empty and AddEntry does nothing.
void TDlgGaleriePflegen::FillEntryList(ZEntryList &list, const QString &owner)
{
    list.Owner = owner;
    list.Model->removeRows(0, list.Model->rowCount());
    ZTable *table = DataBase->GetTable(list.Variables ? tGalleryvariables : tGalleryincludes);
    const std::unique_ptr<ZResultSet> rows = table->SelectWhere(QStringLiteral("galowner = ?"), false, {owner});
    while (rows->Next())
        AppendEntryRow(list, std::unique_ptr<ZDataRecord>(rows->Current()));
    list.Model->sort(0);
}

// Adds one row at the end, unsorted; the callers sort afterwards. The fields must be read before
// the record is moved into its item, as row is empty from then on. That is why the first column is
// made last and put in front: a page's variable collects value and "Vererben" first, then gets its
// name prepended.
void TDlgGaleriePflegen::AppendEntryRow(ZEntryList &list, std::unique_ptr<ZDataRecord> row)
{
    QList<QStandardItem *> items;
    if (list.Variables) {
        const QString name = row->FieldByID(ZGalleryVariable::FieldVarName)->AsString();
        items.append(TextItem(row->FieldByID(ZGalleryVariable::FieldVarValue)->AsString()));
        if (list.Level == glFolder)
            items.append(TextItem(GetLangText(row->FieldByID(ZGalleryVariable::FieldBequeath)->AsBoolean() ? kBequeathText
                                                                                                          : kNoBequeathText)));
        items.prepend(new ZRecordListItem(std::move(row), name));
    } else {
        const QString name = row->FieldByID(ZGalleryInclude::FieldFileName)->AsString();
        if (list.Level == glFolder)
            items.append(TextItem(GetLangText(row->FieldByID(ZGalleryInclude::FieldBequeath)->AsBoolean() ? kBequeathText
                                                                                                         : kNoBequeathText)));
        items.prepend(new ZRecordListItem(std::move(row), name));
    }
    list.Model->appendRow(items);
}

void TDlgGaleriePflegen::FillSources(const QString &objectKey)
{
    FSources->removeRows(0, FSources->rowCount());
    const std::unique_ptr<ZResultSet> rows =
        DataBase->GetTable(tGalleryimages)->SelectWhere(QStringLiteral("galobject = ?"), false, {objectKey});
    while (rows->Next()) {
        std::unique_ptr<ZDataRecord> row(rows->Current());
        const int position = row->FieldByID(ZGalleryImage::FieldPosition)->AsInteger();
        const QString type = row->FieldByID(ZGalleryImage::FieldSourceType)->AsString();
        const QString caption = SourceCaption(type, row->FieldByID(ZGalleryImage::FieldSource)->AsString());
        // The position is passed as a number besides its text, since by text "10" would come
        // before "2". Type and caption were read above because the record is moved away here.
        FSources->appendRow({new ZRecordListItem(std::move(row), QString::number(position), position), TextItem(SourceTypeName(type)),
                             TextItem(caption)});
    }
    // The query asks for no order, so this sort is what puts the sources into their sequence.
    // MovePictureSource relies on it when it takes the adjacent row as the neighbour by position.
    FSources->sort(0);
}

// Sets the actions of all lists, also of those on sheets not on show, from the current selection.
// It must run after each change of rows or selection, because MovePictureSource and
// RemovePictureSources take the enabled state of their action as their permission.
void TDlgGaleriePflegen::UpdateListActions()
{
    for (ZEntryList &list : FEntryLists) {
        const ZGalleryListStates states = GalleryEntryListStatesOf(FReadOnly, SelectedItem(list.List, list.Model) != nullptr);
        list.Add->setEnabled(states.Add);
        list.Edit->setEnabled(states.Edit);
        list.Remove->setEnabled(states.Remove);
    }
    const QList<int> selected = SelectedRows(Lv_Bilder);
    const ZGalleryListStates states =
        GallerySourceListStatesOf(FReadOnly, static_cast<int>(selected.size()), !selected.isEmpty() && selected.front() == 0,
                                  !selected.isEmpty() && selected.back() == FSources->rowCount() - 1);
    Action_PictureUp->setEnabled(states.Up);
    Action_PictureDown->setEnabled(states.Down);
    Action_RemPicture->setEnabled(states.Remove);
}

// Prepares a new row and leaves saving it to the dialog. The row carries two keys: the gallery it
// belongs to and its owner within it. On the gallery sheet both are the same key.
void TDlgGaleriePflegen::AddEntry(ZEntryList &list)
{
    if (FReadOnly || list.Owner.isEmpty())
        return;
    const int table = list.Variables ? tGalleryvariables : tGalleryincludes;
    std::unique_ptr<ZDataRecord> row = DataBase->GetTable(table)->CreateRecord();
    row->FieldByID(list.Variables ? ZGalleryVariable::FieldGallery : ZGalleryInclude::FieldGallery)->LoadStorageText(FGalleryKey);
    row->FieldByID(list.Variables ? ZGalleryVariable::FieldGalOwner : ZGalleryInclude::FieldGalOwner)->LoadStorageText(list.Owner);
    RunEntryDialog(list, std::move(row), nullptr);
}

void TDlgGaleriePflegen::EditEntry(ZEntryList &list)
{
    QStandardItem *item = SelectedItem(list.List, list.Model);
    const ZDataRecord *shown = RecordOfRow(item);
    if (FReadOnly || !shown)
        return;
    // The dialog gets a row of its own, read anew from the catalogue, because it takes the row
    // over while the list goes on holding the one shown. If the row has been deleted meanwhile, no
    // dialog opens.
    std::unique_ptr<ZDataRecord> row = DataBase->GetTable(list.Variables ? tGalleryvariables : tGalleryincludes)->FindByUkey(shown->Ukey());
    if (row)
        RunEntryDialog(list, std::move(row), item);
}

void TDlgGaleriePflegen::RunEntryDialog(ZEntryList &list, std::unique_ptr<ZDataRecord> row, QStandardItem *shown)
{
    // Must come before the next line, which moves the row into the dialog.
    MarkOfXslPage(*row, list.Level == glXslPage);
    const QString key = RunPropertyDialog(AsEntry(std::move(row)));
    if (key.isEmpty())
        return;
    // Read back so that the list shows what the catalogue holds now. An empty key or a row that is
    // not found leaves the list as it was.
    std::unique_ptr<ZDataRecord> saved = DataBase->GetTable(list.Variables ? tGalleryvariables : tGalleryincludes)->FindByUkey(key);
    if (!saved)
        return;
    // The old item goes only once its successor is at hand. Its record is destroyed with it, so
    // shown must not be used after this.
    if (shown)
        list.Model->removeRow(shown->row());
    AppendEntryRow(list, std::move(saved));
    // The new row is the last one only until the sort. The item is fetched here, and its pointer
    // then leads SelectRow to wherever the sort has put it.
    QStandardItem *added = list.Model->item(list.Model->rowCount() - 1);
    list.Model->sort(0);
    SelectRow(list.List, added);
    UpdateListActions();
}

void TDlgGaleriePflegen::RemoveEntry(ZEntryList &list)
{
    QStandardItem *item = SelectedItem(list.List, list.Model);
    ZDataRecord *row = RecordOfRow(item);
    if (FReadOnly || !row)
        return;
    const ZEntryLevel &level = kEntryLevels[list.Level];
    if (!ConfirmAction(QString::fromLatin1(list.Variables ? level.RemoveVariable : level.RemoveInclude)))
        return;
    // The catalogue is changed and committed before the list. If deleting throws, the entry stays
    // on show. The removal of the list row comes last because it destroys the item together with
    // the record that row points to.
    ZWriteLevel write(*DataBase);
    row->DeleteRecord();
    write.Commit();
    list.Model->removeRow(item->row());
    UpdateListActions();
}

// Swaps the positions of the selected source and its neighbour in the list. With positions 3 and 7
// in adjacent rows, moving the lower one up gives it 3 and the other 7; gaps in the numbering stay
// and no further row is written.
void TDlgGaleriePflegen::MovePictureSource(int step)
{
    if (!(step < 0 ? Action_PictureUp : Action_PictureDown)->isEnabled())
        return;
    const QList<int> selected = SelectedRows(Lv_Bilder);
    if (selected.size() != 1)
        return;
    auto *mine = dynamic_cast<ZRecordListItem *>(FSources->item(selected.front()));
    // Step -1 is the row above, 1 the row below. Beyond either end the model has no item, the cast
    // gives null and nothing is moved.
    auto *theirs = dynamic_cast<ZRecordListItem *>(FSources->item(selected.front() + step));
    if (!mine || !theirs || !mine->Record() || !theirs->Record())
        return;
    ZField *minePosition = mine->Record()->FieldByID(ZGalleryImage::FieldPosition);
    ZField *theirPosition = theirs->Record()->FieldByID(ZGalleryImage::FieldPosition);
    const int before = minePosition->AsInteger();
    const int after = theirPosition->AsInteger();
    {
        // Both updates belong to one write level. If only one were kept, two sources would share a
        // position and their order would be open.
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
    // Done only after the commit. The rank is what counts for the sort below, the text is what the
    // user sees, so both must change together.
    mine->SetRank(after);
    mine->setText(QString::number(after));
    theirs->SetRank(before);
    theirs->setText(QString::number(before));
    FSources->sort(0);
    // The same source stays selected at its new row, so that "Hoch" or "Runter" can be pressed
    // repeatedly.
    SelectRow(Lv_Bilder, mine);
    UpdateListActions();
}

void TDlgGaleriePflegen::RemovePictureSources()
{
    // The state of the action already covers read only and an empty selection; the question is
    // asked only if there is something to remove.
    if (!Action_RemPicture->isEnabled() || !ConfirmAction(QStringLiteral("GALLERY_DELETE_IMAGESOURCE")))
        return;
    const QList<int> selected = SelectedRows(Lv_Bilder);
    {
        // All selected sources are deleted in one write level, and the list is touched only after
        // the commit. If one of them fails, none has left the list.
        ZWriteLevel write(*DataBase);
        for (const int row : selected)
            if (ZDataRecord *source = RecordOfRow(FSources->item(row)))
                source->DeleteRecord();
        write.Commit();
    }
    // From the bottom up, as each removal moves the rows below it. With rows 1 and 3 selected,
    // removing 1 first would turn row 3 into row 2, and the wrong source would vanish from the
    // list.
    for (auto row = selected.crbegin(); row != selected.crend(); ++row)
        FSources->removeRow(*row);
    UpdateListActions();
}
