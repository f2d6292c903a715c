/*
 * Builds the tab pages of the picture export dialog and moves values between their controls and
 * ZExportOptions. An option page creates its controls in the constructor, is filled by Load, read
 * back by Save, and has dependent controls or texts refreshed by UpdateEnabling, which does not
 * run by itself and has to be called after a change. The main and preview output pages share
 * ZExportPassWidgets for size, frame and compression. The pictures page holds the export list
 * instead: its tree rows own the entries, and the row order and the position stored in an entry
 * are changed together when rows are inserted or moved.
 */
#include "export/ListeExportierenPages.h"

#include "framework/NamedWidgets.h"
#include "ActionButtons.h"
#include "Language.h"
#include "PictureView.h"
#include "Tools.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "entities/ExportDef.h"
#include "export/ExportNames.h"
#include "records/TableNumbers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using columndata::tBilder;

namespace {

// Numbers of the language texts fetched with GetLangText or FormatLangText. The four format texts
// belong to the cases told apart in ZExportOutputPage::UpdateEnabling.
constexpr int kHeaderText = 144;
constexpr int kTableText = 145;
constexpr int kTableCaptionText = 146;
constexpr int kTransparencyText = 165;
constexpr int kFormatCopyAndPreviewText = 272;
constexpr int kFormatCopyText = 271;
constexpr int kFormatPreviewText = 274;
constexpr int kFormatText = 273;
constexpr int kFolderLinkHint = 8760;

// A row of the list: it owns its entry.
class ZExportRow : public QTreeWidgetItem
{
public:
    // Takes the entry over, so it lives exactly as long as its row. Deleting the row, or the tree
    // with it, destroys the entry, and pointers handed out by EntryOfRow or Entries dangle from
    // then on.
    explicit ZExportRow(std::unique_ptr<ZExportDefEntry> entry) : Entry(std::move(entry)) {}
    std::unique_ptr<ZExportDefEntry> Entry;
};

// Items are added in the given order and carry no data. Where a caller stores currentIndex as the
// option value, as for resizing or file names, reordering the texts would change the meaning of
// saved settings.
QComboBox *NewExportCombo(QWidget *parent, const char *name, const QStringList &items)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->addItems(items);
    return combo;
}

// The colour itself is kept as item data, which is what SelectExportColor searches for and
// ZExportPassWidgets::Save reads. The text and the little swatch are only for display, so a text
// can change without touching stored options.
QComboBox *NewExportColorCombo(QWidget *parent, const char *name)
{
    const struct
    {
        const char *text;
        QRgb rgb;
    } colors[] = {{"Weiß", qRgb(255, 255, 255)}, {"Schwarz", qRgb(0, 0, 0)},     {"Grau", qRgb(128, 128, 128)},
                  {"Silber", qRgb(192, 192, 192)}, {"Rot", qRgb(255, 0, 0)},     {"Grün", qRgb(0, 128, 0)},
                  {"Blau", qRgb(0, 0, 255)},       {"Gelb", qRgb(255, 255, 0)}};
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    for (const auto &c : colors) {
        QPixmap swatch(12, 12);
        swatch.fill(QColor(c.rgb));
        combo->addItem(QIcon(swatch), QString::fromUtf8(c.text), QColor(c.rgb));
    }
    return combo;
}

// Selects the item holding this colour. A colour outside the fixed list gets an item of its own,
// labelled with its hex name such as #ff8000, so that loading and saving again returns the same
// colour. The next call with that colour finds the added item and adds no second one.
void SelectExportColor(QComboBox *combo, const QColor &color)
{
    int index = combo->findData(color);
    if (index < 0) {
        QPixmap swatch(12, 12);
        swatch.fill(color);
        combo->addItem(QIcon(swatch), color.name(), color);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}

// Puts a field and its button side by side in one widget, so that they fill a single cell of a
// form or grid. The stretch of 1 gives spare width to the field; the layout makes box the parent
// of both.
QWidget *WithExportButton(QWidget *parent, QWidget *field, QWidget *button)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(field, 1);
    row->addWidget(button);
    return box;
}

QToolButton *NewExportFileButton(QWidget *parent, const char *name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QStringLiteral("..."));
    return button;
}

// A folder is chosen with its button and opened by a click: the label shows it as a link, not
// in a frame that looks like a field to type into.
QLabel *NewExportFolderLabel(QWidget *parent, const char *name)
{
    // The label starts empty; the Load of its page puts the folder in, and Save reads it back from
    // the label text. The label is therefore also the place where the chosen folder is kept.
    QLabel *label = NewFormLabel(parent, name, QString());
    // Plain text keeps a folder name containing characters such as < or & from being taken for
    // markup, so text() and display agree.
    label->setTextFormat(Qt::PlainText);
    label->setFrameShape(QFrame::NoFrame);
    label->setFocusPolicy(Qt::NoFocus);
    // Text interaction is off, so the label neither selects text nor handles links itself. The
    // link look is made by the cursor, the underline and the palette below.
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setCursor(Qt::PointingHandCursor);
    label->setToolTip(GetLangText(kFolderLinkHint));
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colours.color(QPalette::Link));
    label->setPalette(colours);
    return label;
}

// A page named and added at the end of the tabs, as NewTabPage makes its plain pages.
void AddExportPage(QWidget *page, QTabWidget *tabs, const char *name, const QString &text)
{
    // The object name is what findChild and the tests' lookups by name depend on, while the
    // visible tab title is separate and can be changed freely.
    page->setObjectName(QString::fromLatin1(name));
    tabs->addTab(page, text);
}

// None of the widgets may be null. Disabling keeps a control's value, so a later Save still reads
// it.
void EnableAll(std::initializer_list<QWidget *> widgets, bool enabled)
{
    for (QWidget *w : widgets)
        w->setEnabled(enabled);
}

// The index of an item is the stored resizing mode and is compared with the er... constants in
// UpdateResizing, so the order here must stay in step with them. A fifth item would also need the
// clamp in ZExportPassWidgets::Load widened.
const QStringList kResizeItems{QString::fromUtf8("Größe nicht begrenzen"), QStringLiteral("Maximalwerte"),
                               QStringLiteral("Lange Seite"), QStringLiteral("Kurze Seite")};
// The index is the stored value, 0 to 2. ApplyCopyOrgs picks index 2, the last item, so the order
// matters there as well.
const QStringList kAntiAliasItems{QStringLiteral("Ohne"), QStringLiteral("Schnell"), QStringLiteral("Hochwertig")};

} // namespace

// Gives a page that has no controls of its own a second row of tabs. It installs a layout on the
// page, so the page must not have one yet.
QTabWidget *NewExportInnerTabs(QWidget *page, const char *name)
{
    auto *outer = new QVBoxLayout(page);
    auto *tabs = new QTabWidget(page);
    tabs->setObjectName(QString::fromLatin1(name));
    outer->addWidget(tabs);
    return tabs;
}

// ----------------------------------------------------------------------------------------------
// the rendering of a pass

void ZExportPassWidgets::Build(QGridLayout *grid, int row, const char *infix)
{
    // The preview's components carry "Prv" behind their kind: Chk_PrvDoFrame for Chk_DoFrame.
    QWidget *p = grid->parentWidget();
    // Joins kind, underscore, infix and base, so Edit, Prv and FrameSize make Edit_PrvFrameSize.
    // The QByteArray returned is a temporary that lives until the end of the full expression,
    // which is why constData() may be used inside the call but must not be stored in a pointer.
    auto name = [infix](const char *kind, const char *base) {
        return QByteArray(kind) + '_' + infix + base;
    };
    Frame = NewNamedCheck(p, name("Chk", "DoFrame").constData(), QStringLiteral("Rahmen"));
    FrameSize = NewNamedSpin(p, name("Edit", "FrameSize").constData(), 2, 20);
    FrameColor = NewExportColorCombo(p, name("Cb", "FrameColor").constData());
    Resizing = NewExportCombo(p, name("Cb", "Resizing").constData(), kResizeItems);
    MaxWidth = NewNamedSpin(p, name("Edit", "Maxbreite").constData(), 10, 9999);
    MaxHeight = NewNamedSpin(p, name("Edit", "MaxHoehe").constData(), 10, 9999);
    AntiAliasing = NewExportCombo(p, name("Cb", "AntiAliasing").constData(), kAntiAliasItems);
    Compression = NewNamedSpin(p, name("Edit", "Compression").constData(), 1, 100);
    // The last widget of a line carries the row++, so inserting a widget after it would land one
    // row lower. Started at row 4, as on the main output page, the frame goes to row 4, size to 5,
    // limits to 6, compression to 7, and row 8 takes the stretch.
    grid->addWidget(Frame, row, 0);
    grid->addWidget(FrameSize, row, 1);
    grid->addWidget(FrameColor, row++, 2);
    grid->addWidget(NewFormLabel(p, name("Lbl", "Resizing").constData(), QString::fromUtf8("Größe")), row, 0);
    grid->addWidget(Resizing, row, 1);
    grid->addWidget(AntiAliasing, row++, 2);
    grid->addWidget(NewFormLabel(p, name("Lbl", "Maxbreite").constData(), QStringLiteral("Maximale Breite")), row, 0);
    grid->addWidget(MaxWidth, row, 1);
    grid->addWidget(NewFormLabel(p, name("Lbl", "MaxHoehe").constData(), QString::fromUtf8("Maximale Höhe")), row, 2);
    grid->addWidget(MaxHeight, row++, 3);
    grid->addWidget(NewFormLabel(p, name("Lbl", "Compression").constData(), QStringLiteral("JPEG-Kompression")), row, 0);
    grid->addWidget(Compression, row++, 1);
    // The empty row after the last control takes the spare height, which keeps the controls
    // together at the top.
    grid->setRowStretch(row, 1);
}

// Writes the stored pass into the controls. It does not touch their enabled state; UpdateResizing
// does that from the index set here, so it has to run afterwards.
void ZExportPassWidgets::Load(const ZExportPass &pass) const
{
    Frame->setChecked(pass.Frame);
    FrameSize->setValue(pass.FrameSize);
    SelectExportColor(FrameColor, pass.FrameColor);
    // An index outside the list would leave the combo without a selection, and Save would then
    // return -1. Clamping turns a stored 7 into 3 and a stored -1 into 0.
    Resizing->setCurrentIndex(std::clamp(pass.Resizing, 0, 3));
    MaxWidth->setValue(pass.MaxWidth);
    MaxHeight->setValue(pass.MaxHeight);
    AntiAliasing->setCurrentIndex(std::clamp(pass.AntiAliasing, 0, 2));
    Compression->setValue(pass.Compression);
}

// Reads the controls whether enabled or not, so the size limits survive while resizing is off. The
// colour comes from the item data, not from the item text.
ZExportPass ZExportPassWidgets::Save() const
{
    ZExportPass pass;
    pass.Frame = Frame->isChecked();
    pass.FrameSize = FrameSize->value();
    pass.FrameColor = FrameColor->currentData().value<QColor>();
    pass.Resizing = Resizing->currentIndex();
    pass.MaxWidth = MaxWidth->value();
    pass.MaxHeight = MaxHeight->value();
    pass.AntiAliasing = AntiAliasing->currentIndex();
    pass.Compression = Compression->value();
    return pass;
}

// Opens only the limits that the chosen mode uses: both for the maximum values, the width field
// alone for the long side, the height field alone for the short side. Without resizing there is
// nothing to smooth, so AntiAliasing is closed too. Passing false closes the three controls
// whatever the mode; the Resizing combo itself is left to the caller.
void ZExportPassWidgets::UpdateResizing(bool enabled) const
{
    const int m = Resizing->currentIndex();
    MaxWidth->setEnabled(enabled && (m == erMaximum || m == erLongSide));
    MaxHeight->setEnabled(enabled && (m == erMaximum || m == erShortSide));
    AntiAliasing->setEnabled(enabled && m != erNone);
}

// ----------------------------------------------------------------------------------------------
// Bilder

ZExportPicturesPage::ZExportPicturesPage(QWidget *dialog, QTabWidget *tabs) : QWidget(tabs)
{
    // The actions are made with the dialog, not this page, as their first argument, while the tool
    // bar that shows them belongs to the page.
    AddExportPage(this, tabs, "Sheet_Bilder", QStringLiteral("Bilder"));
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar_Bilder"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Takes the member by reference, so it is set before the action goes onto the bar. The call
    // order below is the order of the buttons.
    auto action = [&](QAction *&target, const char *name, const QString &text) {
        target = NewDialogAction(dialog, name, text);
        bar->addAction(target);
    };
    action(Action_BildAnzeige, "Action_BildAnzeige", QStringLiteral("Anzeige"));
    action(Action_Aufwaerts, "Action_Aufwaerts", QString::fromUtf8("Aufwärts"));
    action(Action_Abwaerts, "Action_Abwaerts", QString::fromUtf8("Abwärts"));
    action(Action_InsertHeader, "Action_InsertHeader", QString::fromUtf8("Überschrift"));
    action(Action_InsertTable, "Action_InsertTable", QStringLiteral("Tabelle"));
    action(Action_EditEntry, "Action_EditEntry", QStringLiteral("Bearbeiten"));
    action(Action_Entfernen, "Action_Entfernen", QStringLiteral("Entfernen"));
    layout->addWidget(bar);
    Files = new QTreeWidget(this);
    Files->setObjectName(QStringLiteral("Files"));
    // The list is flat: rows are top-level items, and the code counts and indexes nothing below
    // them. Hiding the root decoration removes the useless indent.
    Files->setRootIsDecorated(false);
    // Several rows can be selected, so moving works on a whole selection, while inserting and
    // editing look for exactly one row.
    Files->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Files->setHeaderLabels({QStringLiteral("Position"), QStringLiteral("Bild"), QStringLiteral("Bezeichnung")});
    Files->header()->setStretchLastSection(true);
    Files->setColumnWidth(0, 80);
    Files->setColumnWidth(1, 120);
    layout->addWidget(Files, 1);
}

// The cast is unchecked. It holds because AddEntry and InsertEntry put only ZExportRow items into
// the tree; a plain QTreeWidgetItem added elsewhere, or a null item, would make this undefined
// behaviour. The reference is valid while the row exists.
ZExportDefEntry &ZExportPicturesPage::EntryOf(QTreeWidgetItem *item)
{
    return *static_cast<ZExportRow *>(item)->Entry;
}

// Returns the type text stored in the entry, which is compared with the kExport...Entry constants
// to tell pictures, headers and tables apart.
QString ZExportPicturesPage::TypeOf(const ZExportDefEntry &entry)
{
    return entry.FieldByID(ZExportDefEntry::FieldTyp)->AsString();
}

// Looks the picture up afresh on each call and gives the caller its own record. The result is null
// without a database, for a header or table entry, when the key finds no record, and when the
// record found is not a ZBild, so callers have to check it.
std::unique_ptr<ZBild> ZExportPicturesPage::PictureOf(const ZExportDefEntry &entry)
{
    if (!DataBase || TypeOf(entry) != kExportPictureEntry)
        return nullptr;
    std::unique_ptr<ZDataRecord> record =
        DataBase->GetTable(tBilder)->FindByUkey(entry.FieldByID(ZExportDefEntry::FieldBild)->AsString());
    // The type is tested while record still owns the object, so a record of another class is freed
    // on return. Releasing it first would leak it on that path.
    if (!dynamic_cast<ZBild *>(record.get()))
        return nullptr;
    // After the test above, the static_cast cannot fail, and release hands the one ownership over
    // to the new pointer.
    return std::unique_ptr<ZBild>(static_cast<ZBild *>(record.release()));
}

int ZExportPicturesPage::EntryCount() const
{
    return Files->topLevelItemCount();
}

// A row below 0 or past the end gives null, since topLevelItem does so itself. The entry stays
// owned by its row.
ZExportDefEntry *ZExportPicturesPage::EntryOfRow(int row) const
{
    QTreeWidgetItem *item = Files->topLevelItem(row);
    return item ? &EntryOf(item) : nullptr;
}

// Collects borrowed pointers in list order. They must not be deleted by the caller, nor used after
// rows have been removed.
std::vector<ZExportDefEntry *> ZExportPicturesPage::Entries() const
{
    std::vector<ZExportDefEntry *> entries;
    for (int i = 0; i < Files->topLevelItemCount(); ++i)
        entries.push_back(EntryOfRow(i));
    return entries;
}

// Refreshes the three columns from the entry and has to be called after any change of its
// position, type or parameters, as the row does not follow the entry by itself. If an entry is of
// no known type, or its picture cannot be found, just the position is written and the other two
// texts stay as they were.
void ZExportPicturesPage::RewriteRow(QTreeWidgetItem *item) const
{
    const ZExportDefEntry &entry = EntryOf(item);
    QString position;
    entry.GetPositionText(position);
    item->setText(0, position);
    const QString type = TypeOf(entry);
    if (type == kExportHeaderEntry) {
        item->setText(1, GetLangText(kHeaderText));
        item->setText(2, entry.FieldByID(ZExportDefEntry::FieldParam1)->AsString());
    } else if (type == kExportTableEntry) {
        item->setText(1, GetLangText(kTableText));
        // For a table, Param1 holds a number as text. toInt yields 0 for an empty or non-numeric
        // text, so the caption is then built with 0.
        item->setText(2, FormatLangText(kTableCaptionText, {entry.FieldByID(ZExportDefEntry::FieldParam1)->AsString().toInt()}));
    } else if (const std::unique_ptr<ZBild> picture = PictureOf(entry)) {
        item->setText(1, picture->GetFilmPosText());
        item->setText(2, picture->GetExportCaption());
    }
}

// Appends the entry without changing its position field, so the caller is responsible for bringing
// entries in list order and numbered to match. AddPictures numbers them before calling here.
void ZExportPicturesPage::AddEntry(std::unique_ptr<ZExportDefEntry> entry)
{
    auto *row = new ZExportRow(std::move(entry));
    Files->addTopLevelItem(row);
    RewriteRow(row);
}

// Numbering continues from the row count: with 3 rows in the list, two keys get positions 4 and 5.
// This presumes that the existing rows are numbered 1 to n without gaps. An empty key list changes
// nothing, and a key given twice makes two entries.
void ZExportPicturesPage::AddPictures(const QStringList &keys)
{
    int position = Files->topLevelItemCount();
    for (const QString &key : keys) {
        auto entry = std::make_unique<ZExportDefEntry>(DataBase);
        // The entry gets a new key of its own, while the picture is referred to by the key stored
        // in FieldBild.
        entry->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
        entry->FieldByID(ZExportDefEntry::FieldPosition)->SetAsInteger(++position);
        entry->FieldByID(ZExportDefEntry::FieldTyp)->SetAsString(kExportPictureEntry);
        entry->FieldByID(ZExportDefEntry::FieldBild)->LoadStorageText(key);
        AddEntry(std::move(entry));
    }
}

// Returns null both for no selection and for several rows, so a caller cannot tell the two apart.
// InsertEntry takes null as a request to append.
QTreeWidgetItem *ZExportPicturesPage::SelectedRow() const
{
    // Not the current row, where the focus frame stands: after a Ctrl+click that deselects it,
    // the one selected row is another.
    const QList<QTreeWidgetItem *> selected = Files->selectedItems();
    return selected.size() == 1 ? selected.first() : nullptr;
}

// Inserts before the one selected row, or at the end when there is no single selection. With 5
// rows and row index 2 selected, the new entry gets position 3, and the old rows 2, 3 and 4 get
// positions 4, 5 and 6. Rows above are untouched, so their numbering must already be right.
void ZExportPicturesPage::InsertEntry(std::unique_ptr<ZExportDefEntry> entry)
{
    QTreeWidgetItem *selected = SelectedRow();
    const int at = selected ? Files->indexOfTopLevelItem(selected) : Files->topLevelItemCount();
    entry->FieldByID(ZExportDefEntry::FieldPosition)->SetAsInteger(at + 1);
    // Runs before the new row is in the tree, so i is still the old index: one step for the row
    // pushed in above and one because positions count from 1 make i + 2. After the insertion the
    // same formula would be off by one.
    for (int i = at; i < Files->topLevelItemCount(); ++i) {
        ZExportDefEntry *moved = EntryOfRow(i);
        moved->FieldByID(ZExportDefEntry::FieldPosition)->SetAsInteger(i + 2);
        RewriteRow(Files->topLevelItem(i));
    }
    auto *row = new ZExportRow(std::move(entry));
    Files->insertTopLevelItem(at, row);
    RewriteRow(row);
    // Drops the old selection first, so that the row that was pushed down does not stay selected
    // beside the new one.
    Files->clearSelection();
    Files->setCurrentItem(row);
    Files->scrollToItem(row);
}

// Sets each position to row index plus 1 and redraws the row. This closes the gaps left when rows
// are taken out, which the other methods here rely on when they work out positions from row
// indexes.
void ZExportPicturesPage::RenumberRows() const
{
    for (int i = 0; i < Files->topLevelItemCount(); ++i) {
        EntryOfRow(i)->FieldByID(ZExportDefEntry::FieldPosition)->SetAsInteger(i + 1);
        RewriteRow(Files->topLevelItem(i));
    }
}

// Exchanges row upper with the one below it, along with the positions in their entries. The index
// must lie between 0 and count - 2, as neither item is checked for null. For upper = 1 the former
// row 1 gets position 3 and the former row 2 gets position 2.
void ZExportPicturesPage::SwapRows(int upper) const
{
    QTreeWidgetItem *a = Files->topLevelItem(upper);
    QTreeWidgetItem *b = Files->topLevelItem(upper + 1);
    // Both states are noted first because an item taken out of the tree loses its selection.
    // MoveSelectedUp and MoveSelectedDown look at the selection while they loop, so a lost one
    // would change what they move next.
    const bool aSelected = a->isSelected();
    const bool bSelected = b->isSelected();
    EntryOf(a).FieldByID(ZExportDefEntry::FieldPosition)->SetAsInteger(upper + 2);
    EntryOf(b).FieldByID(ZExportDefEntry::FieldPosition)->SetAsInteger(upper + 1);
    // takeTopLevelItem removes b without deleting it, so its entry lives on. Only b is moved; a
    // slides down by one when b is put back in front of it.
    Files->takeTopLevelItem(upper + 1);
    Files->insertTopLevelItem(upper, b);
    RewriteRow(a);
    RewriteRow(b);
    a->setSelected(aSelected);
    b->setSelected(bSelected);
}

// Sets the current row to the topmost selected one and scrolls there. NoUpdate leaves the
// selection alone; a plain setCurrentItem could reduce several selected rows to one. Nothing
// happens when no row is selected.
void ZExportPicturesPage::MakeFirstSelectedCurrent() const
{
    for (int i = 0; i < Files->topLevelItemCount(); ++i)
        if (Files->topLevelItem(i)->isSelected()) {
            Files->setCurrentItem(Files->topLevelItem(i), 0, QItemSelectionModel::NoUpdate);
            Files->scrollToItem(Files->topLevelItem(i));
            break;
        }
}

// Moves the selected rows up by one, from top to bottom. With A B C D and B, C selected, the list
// goes to B A C D and then B C A D. Running the other way would carry C up twice and leave B
// behind. It expects row 0 to be unselected, the state in which UpdateActions enables the action.
void ZExportPicturesPage::MoveSelectedUp()
{
    for (int i = 1; i < Files->topLevelItemCount(); ++i)
        if (Files->topLevelItem(i)->isSelected())
            SwapRows(i - 1);
    MakeFirstSelectedCurrent();
}

// Mirror of MoveSelectedUp, so it runs from the bottom. With A B C D and B, C selected, the list
// goes to A B D C and then A D B C. The start at count - 2 leaves out the last row, which has none
// below it, and lets the loop end at once for lists of 0 or 1 rows.
void ZExportPicturesPage::MoveSelectedDown()
{
    for (int i = Files->topLevelItemCount() - 2; i >= 0; --i)
        if (Files->topLevelItem(i)->isSelected())
            SwapRows(i);
    MakeFirstSelectedCurrent();
}

// Has to follow each change of the selection, the row order or the index option. Moving is barred
// as soon as the selection touches the edge in that direction, so a block keeps its shape. The
// header, table and edit actions need exactly one selected row and the caller's index flag;
// removal needs only a selection.
void ZExportPicturesPage::UpdateActions(bool index) const
{
    const QList<QTreeWidgetItem *> selected = Files->selectedItems();
    const int count = Files->topLevelItemCount();
    const bool any = !selected.isEmpty();
    const bool one = selected.size() == 1;
    // The test of count comes before topLevelItem, which would return null for an empty list.
    Action_Aufwaerts->setEnabled(any && count > 0 && !Files->topLevelItem(0)->isSelected());
    Action_Abwaerts->setEnabled(any && count > 0 && !Files->topLevelItem(count - 1)->isSelected());
    Action_InsertHeader->setEnabled(one && index);
    Action_InsertTable->setEnabled(one && index);
    Action_EditEntry->setEnabled(one && index);
    Action_Entfernen->setEnabled(any);
}

// ----------------------------------------------------------------------------------------------
// Bild / Ausgabe

ZExportOutputPage::ZExportOutputPage(QTabWidget *tabs) : QWidget(tabs)
{
    AddExportPage(this, tabs, "Sheet_Ausgabe", QStringLiteral("Ausgabe"));
    auto *grid = new QGridLayout(this);
    QWidget *p = this;
    Lbl_Ausgabeverzeichnis = NewExportFolderLabel(p, "Lbl_Ausgabeverzeichnis");
    Btn_Ordner = new QPushButton(QStringLiteral("Ordner..."), p);
    Btn_Ordner->setObjectName(QStringLiteral("Btn_Ordner"));
    // The item index is stored as NameMode, and the macro item has to stay at the index enMacro,
    // since UpdateEnabling opens the macro field by that comparison.
    Cb_FileName = NewExportCombo(p, "Cb_FileName", {QStringLiteral("Film - Nummer"), QStringLiteral("Originalname"),
                                                    QString::fromUtf8("Interner Schlüssel"), QStringLiteral("Makro")});
    Edit_FileNameMacro = NewNamedEdit(p, "Edit_FileNameMacro", 255);
    Cb_FileNameFormat = NewExportCombo(p, "Cb_FileNameFormat",
                                       {QStringLiteral("<ohne>"), QStringLiteral("Kleinbuchstaben"), QString::fromUtf8("Großbuchstaben")});
    Lbl_Ausgabeformat = NewFormLabel(p, "Lbl_Ausgabeformat", QString());
    Cb_OutputFormat_ = new QComboBox(p);
    Cb_OutputFormat_->setObjectName(QStringLiteral("Cb_OutputFormat_"));
    // Sorted by their texts, which is the order of their numbers.
    for (int number = 0; number < kExportFormatCount; ++number)
        Cb_OutputFormat_->addItem(QString::fromLatin1(ExportFormatInfo(number).ListText), number);
    // Since the format number travels as item data, the row a format ends up in does not matter:
    // Load searches by the number and Save reads it from the current item.
    Cb_OutputFormat_->model()->sort(0);
    Chk_CopyOrgs = NewNamedCheck(p, "Chk_CopyOrgs", QStringLiteral("Originale kopieren"));
    Chk_DoExposure = NewNamedCheck(p, "Chk_DoExposure", QStringLiteral("Belichtungskorrektur anwenden"));
    Chk_DoClipping = NewNamedCheck(p, "Chk_DoClipping", QStringLiteral("Ausschnitte verwenden"));
    Chk_DoRotation = NewNamedCheck(p, "Chk_DoRotation", QStringLiteral("Drehung anwenden"));
    Chk_DoGrayScale = NewNamedCheck(p, "Chk_DoGrayScale", QStringLiteral("In Graustufen umwandeln"));
    Chk_DoWaterMark = NewNamedCheck(p, "Chk_DoWaterMark", QStringLiteral("Wasserzeichen"));
    Chk_DoPreview = NewNamedCheck(p, "Chk_DoPreview", QStringLiteral("Vorschaubilder erzeugen"));

    // r is the next free grid row, and the last widget of a line advances it. The four lines above
    // the pass take rows 0 to 3, so Pass.Build starts at 4. The grid has four columns, hence the
    // spans of 3 after a label and of 4 for the check boxes.
    int r = 0;
    grid->addWidget(NewFormLabel(p, "Lbl_Ordner", QStringLiteral("Ausgabeordner")), r, 0);
    grid->addWidget(WithExportButton(p, Lbl_Ausgabeverzeichnis, Btn_Ordner), r++, 1, 1, 3);
    grid->addWidget(NewFormLabel(p, "Lbl_FileName", QStringLiteral("Dateinamen")), r, 0);
    grid->addWidget(Cb_FileName, r, 1);
    grid->addWidget(Edit_FileNameMacro, r, 2);
    grid->addWidget(Cb_FileNameFormat, r++, 3);
    grid->addWidget(Lbl_Ausgabeformat, r, 0);
    grid->addWidget(Cb_OutputFormat_, r++, 1, 1, 3);
    auto *boxes = new QGridLayout;
    boxes->addWidget(Chk_CopyOrgs, 0, 0);
    boxes->addWidget(Chk_DoPreview, 0, 1);
    boxes->addWidget(Chk_DoExposure, 1, 0);
    boxes->addWidget(Chk_DoClipping, 1, 1);
    boxes->addWidget(Chk_DoRotation, 2, 0);
    boxes->addWidget(Chk_DoGrayScale, 2, 1);
    boxes->addWidget(Chk_DoWaterMark, 3, 0);
    grid->addLayout(boxes, r++, 0, 1, 4);
    Pass.Build(grid, r, "");
}

// Fills the page from the options with the exception of Chk_CopyOrgs, which it leaves as it is.
// Enabled states and the format label are not updated here, so UpdateEnabling must follow.
void ZExportOutputPage::Load(const ZExportOptions &o) const
{
    Lbl_Ausgabeverzeichnis->setText(o.Folder);
    Cb_FileName->setCurrentIndex(std::clamp(o.NameMode, 0, 3));
    Edit_FileNameMacro->setText(o.FileNameMacro.trimmed());
    Cb_FileNameFormat->setCurrentIndex(std::clamp(o.NameCase, 0, 2));
    // findData gives -1 for an unknown format number; max turns that into the first item of the
    // sorted list, so that there is always a current format for Save to read.
    Cb_OutputFormat_->setCurrentIndex(std::max(0, Cb_OutputFormat_->findData(o.OutputFormat)));
    Chk_DoExposure->setChecked(o.DoExposure);
    Chk_DoClipping->setChecked(o.DoClipping);
    Chk_DoRotation->setChecked(o.DoRotation);
    Chk_DoGrayScale->setChecked(o.DoGrayScale);
    Chk_DoWaterMark->setChecked(o.DoWaterMark);
    Chk_DoPreview->setChecked(o.DoPreview);
    Pass.Load(o.Main);
}

// Writes only the fields of this page into o and leaves the rest alone, so the pages can fill the
// same options object one after another, in any order.
void ZExportOutputPage::Save(ZExportOptions &o) const
{
    o.Folder = Lbl_Ausgabeverzeichnis->text().trimmed();
    o.NameMode = Cb_FileName->currentIndex();
    o.FileNameMacro = Edit_FileNameMacro->text();
    o.NameCase = Cb_FileNameFormat->currentIndex();
    o.OutputFormat = Cb_OutputFormat_->currentData().toInt();
    o.DoExposure = Chk_DoExposure->isChecked();
    o.DoClipping = Chk_DoClipping->isChecked();
    o.DoRotation = Chk_DoRotation->isChecked();
    o.DoGrayScale = Chk_DoGrayScale->isChecked();
    o.DoWaterMark = Chk_DoWaterMark->isChecked();
    o.CopyOrgs = Chk_CopyOrgs->isChecked();
    o.DoPreview = Chk_DoPreview->isChecked();
    o.Main = Pass.Save();
}

// Copying originals leaves the picture files unprocessed, so ticking the box clears the processing
// options and sets the pass to fixed values. Unticking only opens the controls again: what was set
// before is not remembered and not brought back.
void ZExportOutputPage::ApplyCopyOrgs() const
{
    const bool copy = Chk_CopyOrgs->isChecked();
    if (copy) {
        for (QCheckBox *box : {Chk_DoExposure, Chk_DoClipping, Chk_DoRotation, Chk_DoGrayScale, Pass.Frame, Chk_DoWaterMark})
            box->setChecked(false);
        Pass.Resizing->setCurrentIndex(erNone);
        Pass.MaxWidth->setValue(600);
        Pass.MaxHeight->setValue(400);
        Pass.AntiAliasing->setCurrentIndex(2);
        Pass.FrameSize->setValue(8);
        SelectExportColor(Pass.FrameColor, Qt::white);
        Pass.Compression->setValue(20);
    }
    // The size limits and AntiAliasing are left out on purpose of this list's rule, as they also
    // depend on the resizing mode; UpdateEnabling settles them through Pass.UpdateResizing.
    EnableAll({Chk_DoExposure, Chk_DoClipping, Chk_DoRotation, Chk_DoGrayScale, Pass.Frame, Pass.FrameSize, Pass.FrameColor,
               Chk_DoWaterMark, Pass.Resizing, Pass.Compression},
              !copy);
}

void ZExportOutputPage::UpdateEnabling() const
{
    const bool copy = Chk_CopyOrgs->isChecked();
    const bool preview = Chk_DoPreview->isChecked();
    Edit_FileNameMacro->setEnabled(Cb_FileName->currentIndex() == enMacro);
    // The format is of use unless originals are copied and no previews are made. With copying and
    // previews both on, it stays open because the previews are still rendered, and the label says
    // which files it applies to.
    Cb_OutputFormat_->setEnabled(!copy || preview);
    // The combined case has to be tested first, since copy alone would also match it. Copy without
    // preview gives text 271, preview without copy 274, and neither of them 273.
    Lbl_Ausgabeformat->setText(GetLangText(copy && preview ? kFormatCopyAndPreviewText
                                           : copy          ? kFormatCopyText
                                           : preview       ? kFormatPreviewText
                                                           : kFormatText));
    Pass.UpdateResizing(!copy);
}

// ----------------------------------------------------------------------------------------------
// Bild / HTML

ZExportPictureHtmlPage::ZExportPictureHtmlPage(QTabWidget *tabs) : QWidget(tabs)
{
    // The field lengths given as last argument limit what can be typed, so they bound what Save
    // can hand on.
    AddExportPage(this, tabs, "Sheet_HTML", QStringLiteral("HTML"));
    QWidget *p = this;
    auto *form = new QFormLayout(p);
    Chk_DoHTMLEmbed = NewNamedCheck(p, "Chk_DoHTMLEmbed", QStringLiteral("In HTML-Datei einbetten"));
    Edit_HTMLEmbedFile = NewNamedEdit(p, "Edit_HTMLEmbedFile", 255);
    Btn_HTMLEmbedFile = NewExportFileButton(p, "Btn_HTMLEmbedFile");
    Edit_HTMLEmbedFrame = NewNamedEdit(p, "Edit_HTMLEmbedFrame", 20);
    Chk_ImgAlt = NewNamedCheck(p, "Chk_ImgAlt", QStringLiteral("Bezeichnung als alt-Attribut"));
    Chk_ImgSize = NewNamedCheck(p, "Chk_ImgSize", QString::fromUtf8("Breite und Höhe angeben"));
    Edit_ImgOptions = NewNamedEdit(p, "Edit_ImgOptions", 200);
    Edit_LinkPrevPicture = NewNamedEdit(p, "Edit_LinkPrevPicture", 200);
    Edit_LinkIndex = NewNamedEdit(p, "Edit_LinkIndex", 200);
    Edit_LinkNextPicture = NewNamedEdit(p, "Edit_LinkNextPicture", 200);
    form->addRow(Chk_DoHTMLEmbed);
    form->addRow(NewFormLabel(p, "Lbl_HTMLEmbedFile", QStringLiteral("Vorlage")),
                 WithExportButton(p, Edit_HTMLEmbedFile, Btn_HTMLEmbedFile));
    form->addRow(NewFormLabel(p, "Lbl_HTMLEmbedFrame", QStringLiteral("Index-Zielframe")), Edit_HTMLEmbedFrame);
    form->addRow(Chk_ImgAlt);
    form->addRow(Chk_ImgSize);
    form->addRow(NewFormLabel(p, "Lbl_ImgOptions", QStringLiteral("Weitere Attribute")), Edit_ImgOptions);
    form->addRow(NewFormLabel(p, "Lbl_LinkPrevPicture", QStringLiteral("Verweis zurück")), Edit_LinkPrevPicture);
    form->addRow(NewFormLabel(p, "Lbl_LinkIndex", QStringLiteral("Verweis zum Index")), Edit_LinkIndex);
    form->addRow(NewFormLabel(p, "Lbl_LinkNextPicture", QStringLiteral("Verweis weiter")), Edit_LinkNextPicture);
}

// Counterpart of Save: an option added to this page needs a line in both, or it is lost when the
// dialog is filled and read again.
void ZExportPictureHtmlPage::Load(const ZExportOptions &o) const
{
    Chk_DoHTMLEmbed->setChecked(o.HtmlEmbed);
    Edit_HTMLEmbedFile->setText(o.HtmlEmbedFile);
    Edit_HTMLEmbedFrame->setText(o.HtmlEmbedFrame);
    Chk_ImgAlt->setChecked(o.ImgAlt);
    Chk_ImgSize->setChecked(o.ImgSize);
    Edit_ImgOptions->setText(o.ImgOptions);
    Edit_LinkPrevPicture->setText(o.LinkPrevPicture);
    Edit_LinkIndex->setText(o.LinkIndex);
    Edit_LinkNextPicture->setText(o.LinkNextPicture);
}

void ZExportPictureHtmlPage::Save(ZExportOptions &o) const
{
    o.HtmlEmbed = Chk_DoHTMLEmbed->isChecked();
    o.HtmlEmbedFile = Edit_HTMLEmbedFile->text();
    o.HtmlEmbedFrame = Edit_HTMLEmbedFrame->text();
    o.ImgAlt = Chk_ImgAlt->isChecked();
    o.ImgSize = Chk_ImgSize->isChecked();
    o.ImgOptions = Edit_ImgOptions->text();
    o.LinkPrevPicture = Edit_LinkPrevPicture->text();
    o.LinkIndex = Edit_LinkIndex->text();
    o.LinkNextPicture = Edit_LinkNextPicture->text();
}

// Everything on the page but the check box itself depends on it. The texts stay in the closed
// fields and are still saved.
void ZExportPictureHtmlPage::UpdateEnabling() const
{
    EnableAll({Edit_HTMLEmbedFile, Btn_HTMLEmbedFile, Edit_HTMLEmbedFrame, Chk_ImgAlt, Chk_ImgSize, Edit_ImgOptions,
               Edit_LinkPrevPicture, Edit_LinkIndex, Edit_LinkNextPicture},
              Chk_DoHTMLEmbed->isChecked());
}

// ----------------------------------------------------------------------------------------------
// Wasserzeichen

ZExportWaterMarkPage::ZExportWaterMarkPage(QTabWidget *tabs) : QWidget(tabs)
{
    AddExportPage(this, tabs, "Sheet_Wasserzeichen", QStringLiteral("Wasserzeichen"));
    QWidget *p = this;
    auto *layout = new QHBoxLayout(p);
    auto *left = new QVBoxLayout;
    layout->addLayout(left);
    auto *positions = new QGroupBox(QStringLiteral("Position"), p);
    positions->setObjectName(QStringLiteral("Gb_WaterMarkPos"));
    auto *grid = new QGridLayout(positions);
    // The boxes lie in a 3 by 3 grid, numbered from 1 row by row, while the array and the bits in
    // WaterMarkPositions count from 0. Box 6 is array index 5, sits in grid row 1, column 2, and
    // stands for bit 5, value 32.
    for (int n = 1; n <= 9; ++n) {
        Chk_WaterMarkPos[n - 1] = new QCheckBox(positions);
        Chk_WaterMarkPos[n - 1]->setObjectName(QStringLiteral("Chk_WaterMarkPos%1").arg(n));
        grid->addWidget(Chk_WaterMarkPos[n - 1], (n - 1) / 3, (n - 1) % 3);
    }
    left->addWidget(positions);
    // The group box has no title yet; UpdateEnabling writes it with the current percentage, so it
    // must run once before the page is shown.
    Gb_Transparenz = new QGroupBox(p);
    Gb_Transparenz->setObjectName(QStringLiteral("Gb_Transparenz"));
    auto *strength = new QVBoxLayout(Gb_Transparenz);
    Tb_WaterMarkTransparenz = new QSlider(Qt::Horizontal, Gb_Transparenz);
    Tb_WaterMarkTransparenz->setObjectName(QStringLiteral("Tb_WaterMarkTransparenz"));
    Tb_WaterMarkTransparenz->setRange(0, 100);
    strength->addWidget(Tb_WaterMarkTransparenz);
    left->addWidget(Gb_Transparenz);
    left->addWidget(NewFormLabel(p, "Lbl_WaterMarkText", QStringLiteral("Text")));
    Edit_WaterMarkText = NewNamedEdit(p, "Edit_WaterMarkText", 200);
    Btn_WaterMarkMakros = new QToolButton(p);
    Btn_WaterMarkMakros->setObjectName(QStringLiteral("Btn_WaterMarkMakros"));
    Btn_WaterMarkMakros->setText(QStringLiteral("%"));
    Pop_WaterMarkMakros = new QMenu(this);
    Pop_WaterMarkMakros->setObjectName(QStringLiteral("Pop_WaterMarkMakros"));
    // Upper and lower case differ in meaning: %J is the year with four digits and %j with two, %m
    // the month and %M the month with two digits.
    const struct
    {
        const char *name, *text, *macro;
    } macros[] = {{"Pop_WaterMarkMakroC", "%c Rechteinhaber", "%c"},
                  {"Pop_WaterMarkMakroJ4", "%J Jahr vierstellig", "%J"},
                  {"Pop_WaterMarkMakroJ2", "%j Jahr zweistellig", "%j"},
                  {"Pop_WaterMarkMakroM", "%m Monat", "%m"},
                  {"Pop_WaterMarkMakroM2", "%M Monat zweistellig", "%M"}};
    for (const auto &m : macros) {
        QAction *item = Pop_WaterMarkMakros->addAction(QString::fromUtf8(m.text));
        item->setObjectName(QString::fromLatin1(m.name));
        // Captured by value below, because the connection outlives the constructor and its local
        // table.
        const QString macro = QString::fromLatin1(m.macro);
        connect(item, &QAction::triggered, this, [this, macro] {
            Edit_WaterMarkText->insert(macro); // replaces a selection, caret behind
            emit Edited();
        });
    }
    // Replaces the usual cut and paste menu of the field by the macro menu, which the button
    // beside it opens too. The position comes in the field's own coordinates and popup needs
    // screen coordinates, hence mapToGlobal.
    Edit_WaterMarkText->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Edit_WaterMarkText, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { Pop_WaterMarkMakros->popup(Edit_WaterMarkText->mapToGlobal(at)); });
    // The point (0, height) is the lower left corner of the button, so the menu drops down right
    // below it.
    connect(Btn_WaterMarkMakros, &QToolButton::clicked, this, [this] {
        Pop_WaterMarkMakros->popup(Btn_WaterMarkMakros->mapToGlobal(QPoint(0, Btn_WaterMarkMakros->height())));
    });
    left->addWidget(WithExportButton(p, Edit_WaterMarkText, Btn_WaterMarkMakros));
    // The button also stores the setting: its own font is the watermark font, and its property
    // fontColor holds the colour. Giving the button another font for looks would change the
    // exported watermark.
    Btn_WaterMarkFont = new QPushButton(QStringLiteral("Schrift..."), p);
    Btn_WaterMarkFont->setObjectName(QStringLiteral("Btn_WaterMarkFont"));
    connect(Btn_WaterMarkFont, &QPushButton::clicked, this, [this] { ChooseFont(); });
    left->addWidget(Btn_WaterMarkFont);
    Chk_WaterMarkFitIn = NewNamedCheck(p, "Chk_WaterMarkFitIn", QStringLiteral("Text einpassen"));
    left->addWidget(Chk_WaterMarkFitIn);
    Btn_WaterMarkPreview = new QPushButton(QStringLiteral("Vorschau"), p);
    Btn_WaterMarkPreview->setObjectName(QStringLiteral("Btn_WaterMarkPreview"));
    left->addWidget(Btn_WaterMarkPreview);
    left->addStretch(1);
    ImagePreview = new ZPictureView(p);
    ImagePreview->setObjectName(QStringLiteral("ImagePreview"));
    ImagePreview->SetBackgroundColor(palette().color(QPalette::Window));
    ImagePreview->setMinimumSize(320, 240);
    layout->addWidget(ImagePreview, 1);
}

// Starts from the font the button carries and does nothing on cancel. Only the font is changed
// here; the colour property stays as loaded.
void ZExportWaterMarkPage::ChooseFont()
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, Btn_WaterMarkFont->font(), window());
    if (ok) {
        QFont chosen = font;
        // Keeps the size between 4 and 72 points, so 96 becomes 72. A font given in pixels reports
        // a point size of -1 and ends up at 4.
        chosen.setPointSize(std::clamp(chosen.pointSize(), 4, 72));
        Btn_WaterMarkFont->setFont(chosen);
        emit Edited();
    }
}

// Bit n of WaterMarkPositions stands for box n + 1. The value 257, which is 256 + 1, ticks box 1
// at the top left and box 9 at the bottom right.
void ZExportWaterMarkPage::Load(const ZExportOptions &o) const
{
    for (int n = 0; n < 9; ++n)
        Chk_WaterMarkPos[n]->setChecked(o.WaterMarkPositions & (1 << n));
    Tb_WaterMarkTransparenz->setValue(o.WaterMarkStrength);
    Edit_WaterMarkText->setText(o.WaterMarkText);
    Btn_WaterMarkFont->setFont(o.WaterMarkFont);
    Btn_WaterMarkFont->setProperty("fontColor", o.WaterMarkColor);
    Chk_WaterMarkFitIn->setChecked(o.WaterMarkFitIn);
}

void ZExportWaterMarkPage::Save(ZExportOptions &o) const
{
    // Cleared first, since the loop only adds bits; otherwise a position that was unticked would
    // remain set in an options object that already held it.
    o.WaterMarkPositions = 0;
    for (int n = 0; n < 9; ++n)
        if (Chk_WaterMarkPos[n]->isChecked())
            o.WaterMarkPositions |= 1 << n;
    o.WaterMarkStrength = Tb_WaterMarkTransparenz->value();
    o.WaterMarkText = Edit_WaterMarkText->text();
    o.WaterMarkFont = Btn_WaterMarkFont->font();
    o.WaterMarkColor = Btn_WaterMarkFont->property("fontColor").value<QColor>();
    o.WaterMarkFitIn = Chk_WaterMarkFitIn->isChecked();
}

// The slider holds the strength and the title shows its opposite: a slider value of 30 is
// announced as 70. It only writes the title and enables or disables nothing, so it has to run
// whenever the slider moves.
void ZExportWaterMarkPage::UpdateEnabling() const
{
    Gb_Transparenz->setTitle(FormatLangText(kTransparencyText, {100 - Tb_WaterMarkTransparenz->value()}));
}

// ----------------------------------------------------------------------------------------------
// Vorschaubild / Ausgabe

ZExportPreviewOutputPage::ZExportPreviewOutputPage(QTabWidget *tabs) : QWidget(tabs)
{
    AddExportPage(this, tabs, "Sheet_PrvAusgabe", QStringLiteral("Ausgabe"));
    QWidget *p = this;
    auto *grid = new QGridLayout(p);
    Lbl_PrvAusgabeverzeichnis = NewExportFolderLabel(p, "Lbl_PrvAusgabeverzeichnis");
    Btn_PrvOrdner = new QPushButton(QStringLiteral("Ordner..."), p);
    Btn_PrvOrdner->setObjectName(QStringLiteral("Btn_PrvOrdner"));
    Edit_Prefix = NewNamedEdit(p, "Edit_Prefix", 20);
    Edit_Suffix = NewNamedEdit(p, "Edit_Suffix", 20);
    // As on the main output page, r is the next free row. Folder and prefix take rows 0 and 1, so
    // the shared pass controls start at row 2, with Prv in their names to keep them apart from
    // those of the main picture.
    int r = 0;
    grid->addWidget(NewFormLabel(p, "Lbl_PrvOrdner", QStringLiteral("Ausgabeordner")), r, 0);
    grid->addWidget(WithExportButton(p, Lbl_PrvAusgabeverzeichnis, Btn_PrvOrdner), r++, 1, 1, 3);
    grid->addWidget(NewFormLabel(p, "Lbl_Prefix", QString::fromUtf8("Präfix")), r, 0);
    grid->addWidget(Edit_Prefix, r, 1);
    grid->addWidget(NewFormLabel(p, "Lbl_Suffix", QStringLiteral("Suffix")), r, 2);
    grid->addWidget(Edit_Suffix, r++, 3);
    Pass.Build(grid, r, "Prv");
}

// The pass is loaded with the same code as the main one but from o.Preview, so the two sets of
// sizes are independent of each other.
void ZExportPreviewOutputPage::Load(const ZExportOptions &o) const
{
    Lbl_PrvAusgabeverzeichnis->setText(o.PreviewFolder);
    Pass.Load(o.Preview);
    Edit_Prefix->setText(o.Prefix);
    Edit_Suffix->setText(o.Suffix);
}

void ZExportPreviewOutputPage::Save(ZExportOptions &o) const
{
    // Trimmed like the main folder, so a text of nothing but blanks is stored as empty.
    o.PreviewFolder = Lbl_PrvAusgabeverzeichnis->text().trimmed();
    o.Preview = Pass.Save();
    o.Prefix = Edit_Prefix->text();
    o.Suffix = Edit_Suffix->text();
}

// Copying originals concerns the main pictures alone, so the preview limits depend only on the
// preview's own resizing mode.
void ZExportPreviewOutputPage::UpdateEnabling() const
{
    Pass.UpdateResizing(true);
}

// ----------------------------------------------------------------------------------------------
// Vorschaubild / HTML

ZExportIndexPage::ZExportIndexPage(QTabWidget *tabs) : QWidget(tabs)
{
    AddExportPage(this, tabs, "Sheet_PrvHTML", QStringLiteral("HTML"));
    QWidget *p = this;
    auto *form = new QFormLayout(p);
    // The & marks the letter after it as the keyboard shortcut: Alt+N for the index, Alt+B for the
    // overview box further down. Both letters have to stay distinct on this page.
    Chk_DoHTMLIndex = NewNamedCheck(p, "Chk_DoHTMLIndex", QStringLiteral("I&ndexdatei erzeugen"));
    Edit_HTMLIndexFile = NewNamedEdit(p, "Edit_HTMLIndexFile", 255);
    Btn_HTMLIndexFile = NewExportFileButton(p, "Btn_HTMLIndexFile");
    Edit_HTMLIndexOutFile = NewNamedEdit(p, "Edit_HTMLIndexOutFile", 50);
    Edit_HTMLIndexFrame = NewNamedEdit(p, "Edit_HTMLIndexFrame", 20);
    Chk_PreviewImgAlt = NewNamedCheck(p, "Chk_PreviewImgAlt", QStringLiteral("Bezeichnung als alt-Attribut"));
    Chk_PreviewImgSize = NewNamedCheck(p, "Chk_PreviewImgSize", QString::fromUtf8("Breite und Höhe angeben"));
    Edit_PreviewImgOptions = NewNamedEdit(p, "Edit_PreviewImgOptions", 200);
    Edit_PreviewTableOptions = NewNamedEdit(p, "Edit_PreviewTableOptions", 200);
    Edit_PreviewTableRowOptions = NewNamedEdit(p, "Edit_PreviewTableRowOptions", 200);
    Edit_PreviewTableColOptions = NewNamedEdit(p, "Edit_PreviewTableColOptions", 200);
    Chk_DoHTMLOverview = NewNamedCheck(p, "Chk_DoHTMLOverview", QString::fromUtf8("Ü&bersichtsindex erzeugen"));
    Edit_HTMLOverviewFile = NewNamedEdit(p, "Edit_HTMLOverviewFile", 200);
    Btn_HTMLOverviewFile = NewExportFileButton(p, "Btn_HTMLOverviewFile");
    Edit_HTMLOverviewOutFile = NewNamedEdit(p, "Edit_HTMLOverviewOutFile", 50);
    Edit_HTMLOverviewFrame = NewNamedEdit(p, "Edit_HTMLOverviewFrame", 20);
    form->addRow(Chk_DoHTMLIndex);
    form->addRow(NewFormLabel(p, "Lbl_HTMLIndexFile", QStringLiteral("Vorlage")),
                 WithExportButton(p, Edit_HTMLIndexFile, Btn_HTMLIndexFile));
    form->addRow(NewFormLabel(p, "Lbl_HTMLIndexOutFile", QStringLiteral("Ausgabedatei")), Edit_HTMLIndexOutFile);
    form->addRow(NewFormLabel(p, "Lbl_HTMLIndexFrame", QStringLiteral("Bild-Zielframe")), Edit_HTMLIndexFrame);
    form->addRow(Chk_PreviewImgAlt);
    form->addRow(Chk_PreviewImgSize);
    form->addRow(NewFormLabel(p, "Lbl_PreviewImgOptions", QStringLiteral("Weitere Attribute")), Edit_PreviewImgOptions);
    form->addRow(NewFormLabel(p, "Lbl_PreviewTableOptions", QStringLiteral("Tabelle")), Edit_PreviewTableOptions);
    form->addRow(NewFormLabel(p, "Lbl_PreviewTableRowOptions", QStringLiteral("Zeile")), Edit_PreviewTableRowOptions);
    form->addRow(NewFormLabel(p, "Lbl_PreviewTableColOptions", QStringLiteral("Zelle")), Edit_PreviewTableColOptions);
    form->addRow(Chk_DoHTMLOverview);
    form->addRow(NewFormLabel(p, "Lbl_HTMLOverviewFile", QStringLiteral("Vorlage")),
                 WithExportButton(p, Edit_HTMLOverviewFile, Btn_HTMLOverviewFile));
    form->addRow(NewFormLabel(p, "Lbl_HTMLOverviewOutFile", QStringLiteral("Ausgabedatei")), Edit_HTMLOverviewOutFile);
    form->addRow(NewFormLabel(p, "Lbl_HTMLOverviewFrame", QStringLiteral("Index-Zielframe")), Edit_HTMLOverviewFrame);
}

// Sets values only. The closed and open fields and the tool tips are brought up to date by
// UpdateEnabling, which therefore has to come after it.
void ZExportIndexPage::Load(const ZExportOptions &o) const
{
    Chk_DoHTMLIndex->setChecked(o.HtmlIndex);
    Edit_HTMLIndexFile->setText(o.HtmlIndexFile);
    Edit_HTMLIndexOutFile->setText(o.HtmlIndexOutFile);
    Edit_HTMLIndexFrame->setText(o.HtmlIndexFrame);
    Chk_PreviewImgAlt->setChecked(o.PreviewImgAlt);
    Chk_PreviewImgSize->setChecked(o.PreviewImgSize);
    Edit_PreviewImgOptions->setText(o.PreviewImgOptions);
    Edit_PreviewTableOptions->setText(o.PreviewTableOptions);
    Edit_PreviewTableRowOptions->setText(o.PreviewTableRowOptions);
    Edit_PreviewTableColOptions->setText(o.PreviewTableColOptions);
    Chk_DoHTMLOverview->setChecked(o.HtmlOverview);
    Edit_HTMLOverviewFile->setText(o.HtmlOverviewFile);
    Edit_HTMLOverviewOutFile->setText(o.HtmlOverviewOutFile);
    Edit_HTMLOverviewFrame->setText(o.HtmlOverviewFrame);
}

// Reads closed fields as well, so template names and attributes are kept while the index is
// switched off.
void ZExportIndexPage::Save(ZExportOptions &o) const
{
    o.HtmlIndex = Chk_DoHTMLIndex->isChecked();
    o.HtmlIndexFile = Edit_HTMLIndexFile->text();
    o.HtmlIndexOutFile = Edit_HTMLIndexOutFile->text();
    o.HtmlIndexFrame = Edit_HTMLIndexFrame->text();
    o.PreviewImgAlt = Chk_PreviewImgAlt->isChecked();
    o.PreviewImgSize = Chk_PreviewImgSize->isChecked();
    o.PreviewImgOptions = Edit_PreviewImgOptions->text();
    o.PreviewTableOptions = Edit_PreviewTableOptions->text();
    o.PreviewTableRowOptions = Edit_PreviewTableRowOptions->text();
    o.PreviewTableColOptions = Edit_PreviewTableColOptions->text();
    o.HtmlOverview = Chk_DoHTMLOverview->isChecked();
    o.HtmlOverviewFile = Edit_HTMLOverviewFile->text();
    o.HtmlOverviewOutFile = Edit_HTMLOverviewOutFile->text();
    o.HtmlOverviewFrame = Edit_HTMLOverviewFrame->text();
}

// Works as a chain: previews allow the index, the index allows its fields and the overview box,
// and that box allows the overview fields. The caller passes whether previews are made, as that
// check box is on another page.
void ZExportIndexPage::UpdateEnabling(bool preview) const
{
    // Must come before index is read below, so that the dependent fields close in the same call.
    // Turning previews on again opens the index box but does not tick it.
    if (!preview) {
        Chk_DoHTMLIndex->setChecked(false);
        Chk_DoHTMLOverview->setChecked(false);
    }
    const bool index = Chk_DoHTMLIndex->isChecked();
    Chk_DoHTMLIndex->setEnabled(preview);
    EnableAll({Edit_HTMLIndexFile, Btn_HTMLIndexFile, Edit_HTMLIndexOutFile, Edit_HTMLIndexFrame, Chk_DoHTMLOverview,
               Chk_PreviewImgAlt, Chk_PreviewImgSize, Edit_PreviewImgOptions, Edit_PreviewTableOptions,
               Edit_PreviewTableRowOptions, Edit_PreviewTableColOptions},
              index);
    // Needs both boxes, since the overview box can still be ticked while it is closed because the
    // index is off.
    EnableAll({Edit_HTMLOverviewFile, Btn_HTMLOverviewFile, Edit_HTMLOverviewOutFile, Edit_HTMLOverviewFrame},
              index && Chk_DoHTMLOverview->isChecked());
    // The tool tip shows just the file name, so a long path such as vorlagen/web/index.htm is
    // still recognisable as index.htm in a narrow field. It is worked out from the present text
    // and goes stale unless this method runs after an edit.
    Edit_HTMLIndexFile->setToolTip(QFileInfo(Edit_HTMLIndexFile->text()).fileName());
    Edit_HTMLOverviewFile->setToolTip(QFileInfo(Edit_HTMLOverviewFile->text()).fileName());
}
