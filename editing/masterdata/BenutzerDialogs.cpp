/*
 * Holds the property dialogs for roles, their rights and users, which share one cycle:
 * LoadFromRecord fills the widgets from the edited record and SaveToRecord writes them back, with
 * ValidateInput refusing bad input in the right and user dialogs. The role dialog also lists its
 * rights, and each change there opens the right dialog on a separate record and then reads the
 * stored row again. The user dialog guards the catalogue against losing its last active
 * administrator, first by locking boxes on loading and again on validation.
 * RegisterBenutzerDialogs hands the three descriptions and their factories to the dialog registry.
 */
#include "masterdata/BenutzerDialogs.h"

#include "framework/NamedWidgets.h"
#include "framework/ChoiceList.h"
#include "framework/DialogRegistry.h"
#include "DlgSindSieSicher.h"
#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "OrvenaEdit.h"
#include "OrvenaListView.h"
#include "OrvenaLists.h"
#include "Passwords.h"
#include "PrgConfig.h"
#include "Prompter.h"
#include "Tools.h"
#include "database/DataBase.h"
#include "entities/Users.h"
#include "records/ColumnTable.h"
#include "records/Query.h"
#include "records/TableNumbers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

using columndata::tBenutzer;
using columndata::tRechte;

namespace benutzerdialogs {

constexpr int kNoRoleText = 395;
constexpr int kNoShortSignText = 396;
constexpr int kNoPasswordText = 397;
constexpr int kShortSignTakenText = 398;
constexpr int kLastAdministratorText = 399;
constexpr int kKindTakenText = 406;
constexpr int kNoRightText = 408;
constexpr int kMenuFileKiB = 512;
const QString kSavedSearches = QStringLiteral("0057");

// Typed text shows in the one letter case; the caret stays where it was.
void KeepCase(QLineEdit *edit, bool upper)
{
    // textEdited reports only the user's typing, so the setText inside does not call this handler
    // again. The other side of that is that text set by code is not converted here and its caller
    // has to do it.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, upper](const QString &typed) {
        // setText moves the caret to the end; without saving it, a letter typed in the middle of a
        // word would throw the user out of place.
        const int caret = edit->cursorPosition();
        edit->setText(upper ? typed.toUpper() : typed.toLower());
        edit->setCursorPosition(caret);
    });
}

// A short sign and a password take letters, digits and "_" only.
void AcceptSignCharacters(QLineEdit *edit)
{
    // Both letter cases must pass, since the validator sees the typed character before KeepCase
    // raises it. The empty text passes too, so a required field needs its own check in
    // ValidateInput.
    static const QRegularExpression allowed(QStringLiteral("[A-Za-z0-9_]*"));
    edit->setValidator(new QRegularExpressionValidator(allowed, edit));
    KeepCase(edit, true);
}

// Returns a pointer into the global table, which the caller must not delete, or null for an
// unknown code. The comparison is exact, so codes read from a record are trimmed before they get
// here.
const TGlobalObjectData *ObjectEntry(const QString &code)
{
    for (const TGlobalObjectData &entry : GlobalObjectTable)
        if (entry.Code == code)
            return &entry;
    return nullptr;
}

// Falls back to the bare code when the kind is unknown or has no text number, so a row of the
// rights list still shows what it refers to.
QString KindName(const QString &code)
{
    const TGlobalObjectData *entry = ObjectEntry(code);
    return entry && entry->TypeText ? GetLangText(entry->TypeText) : code;
}

// The four booleans go in the order view, create, edit, delete that RightLetters expects; a swap
// would compile and show wrong letters.
QString LettersOf(const ZDataRecord &right)
{
    return RightLetters(right.FieldByID(ZRecht::FieldAnzeigen)->AsBoolean(),
                        right.FieldByID(ZRecht::FieldErzeugen)->AsBoolean(),
                        right.FieldByID(ZRecht::FieldBearbeiten)->AsBoolean(),
                        right.FieldByID(ZRecht::FieldLoeschen)->AsBoolean());
}

// Reads the right afresh from the table and returns null when the key finds nothing or the record
// is not a ZEntry.
std::unique_ptr<ZEntry> ReadRight(const QString &key)
{
    std::unique_ptr<ZDataRecord> record = DataBase->GetTable(tRechte)->FindByUkey(key);
    // The cast is tested on the borrowed pointer while record still owns the object, so a failed
    // test frees it. Ownership moves only in the release() below.
    if (!dynamic_cast<ZEntry *>(record.get()))
        return nullptr;
    return std::unique_ptr<ZEntry>(static_cast<ZEntry *>(record.release()));
}

// The active administrators of the catalogue, whatever their role.
int ActiveAdministrators(const QString &exceptKey = QString())
{
    // The name of the administrator column is asked of the database, so it goes into the condition
    // as text, while the key is bound as a value.
    const QString admin = DataBase->SpezialFields().AdminColumnName();
    QString condition = admin + QStringLiteral(" = 1 and aktiv = 1");
    QVariantList values;
    // With a key the count covers the other administrators only. For a sole administrator the call
    // without a key gives 1, and the call with that user's key gives 0.
    if (!exceptKey.isEmpty()) {
        condition += QStringLiteral(" and ukey <> ?");
        values.append(exceptKey);
    }
    return DataBase->GetTable(tBenutzer)->CountWhere(condition, values);
}

// Delete pressed alone in the watched edit empties it and its companions.
class ZClearOnDelete : public QObject
{
public:
    ZClearOnDelete(QList<QLineEdit *> edits, QObject *parent) : QObject(parent), FEdits(std::move(edits)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only Shift, Ctrl and Alt are looked at. The keypad flag is masked out, so Delete on the
        // numeric keypad works as well.
        const Qt::KeyboardModifiers held = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (key->key() != Qt::Key_Delete || held != Qt::NoModifier)
            return QObject::eventFilter(watched, event);
        for (QLineEdit *edit : FEdits)
            edit->clear();
        // True ends the handling of the key here, so the edit itself does not see it.
        return true;
    }

private:
    QList<QLineEdit *> FEdits;
};

// Gives each dialog class a plain function of one common signature, which is what
// RegisterPropertyDialog takes. The caller gets a new dialog.
template <class T> TDlgEigenschaften *MakeDialog(const ZDialogDesc &desc, QWidget *parent)
{
    return new T(desc, parent);
}

const ZDialogDesc kRolle{"0019", "DlgRolleEigenschaften", "ROLLE", {}};
const ZDialogDesc kRecht{"0020", "DlgRechtEigenschaften", "RECHT", {}, true};
const ZDialogDesc kBenutzer{"0017", "DlgBenutzerEigenschaften", "BENUTZER", {}, false, "Name"};

} // namespace benutzerdialogs

namespace bd = benutzerdialogs;

// Builds the short text of the activity column, one letter for each right granted, in fixed order.
// View and delete alone give "VD" in English and "AL" in any other language; no right at all gives
// an empty text.
QString RightLetters(bool view, bool create, bool edit, bool del)
{
    const bool english = GetLanguageCode().compare(QLatin1String("EN"), Qt::CaseInsensitive) == 0;
    // The letters stand in the same order as flags below, since one index reads both.
    const char *letters = english ? "VCED" : "AEBL";
    const bool flags[] = {view, create, edit, del};
    QString text;
    for (int i = 0; i < 4; ++i)
        if (flags[i])
            text += QLatin1Char(letters[i]);
    return text;
}

// Reads the preset password from the configuration. Without a configuration or an entry it is
// empty, and the user dialog then insists on a typed one for a new user.
QString InitialUserPassword()
{
    if (!Config)
        return QString();
    return Config->ReadString(QStringLiteral("Dialogs\\DlgBenutzerEigenschaften"), QStringLiteral("InitialPassword"),
                              QString());
}

// ---- role ----

TDlgRolleEigenschaften::TDlgRolleEigenschaften(const ZDialogDesc &desc, QWidget *parent)
    : TDlgEigenschaften(desc, parent)
{
    Chk_Aktive = NewNamedCheck(Sheet_Allgemein, "Chk_Aktive", "Aktiv");
    AddGeneralRow(nullptr, Chk_Aktive);
    Edit_XMLMenu = NewNamedEdit(Sheet_Allgemein, "Edit_XMLMenu", 50);
    // Name and checksum come from the chosen file together: a typed name would not match.
    ShowAsChosenOnly(Edit_XMLMenu);
    Label_XMLMenu = NewNamedLabel(Sheet_Allgemein, "Label_XMLMenu", "XML - Menü", Edit_XMLMenu);
    constexpr int kBrowseButtonText = 9271;
    Btn_GetXMLMenu = new QPushButton(GetLangText(kBrowseButtonText), Sheet_Allgemein);
    Btn_GetXMLMenu->setObjectName(QStringLiteral("Btn_GetXMLMenu"));
    AddGeneralRow(Label_XMLMenu, Edit_XMLMenu, Btn_GetXMLMenu);
    Edit_XMLMenuCrc = NewNamedEdit(Sheet_Allgemein, "Edit_XMLMenuCrc", 8);
    ShowAsChosenOnly(Edit_XMLMenuCrc);
    Label_XMLMenuCrc = NewNamedLabel(Sheet_Allgemein, "Label_XMLMenuCrc", "XML Checksumme", Edit_XMLMenuCrc);
    AddGeneralRow(Label_XMLMenuCrc, Edit_XMLMenuCrc);
    // Delete, without Shift, Ctrl or Alt, forgets the menu file: the edits themselves are read-only.
    Edit_XMLMenu->installEventFilter(new bd::ZClearOnDelete({Edit_XMLMenu, Edit_XMLMenuCrc}, this));

    Sheet_Rechte = AddSheet(QStringLiteral("Sheet_Rechte"), QStringLiteral("Rechte"));
    auto *layout = new QVBoxLayout(Sheet_Rechte);
    Bar_Rechte = new QToolBar(Sheet_Rechte);
    Bar_Rechte->setObjectName(QStringLiteral("Bar_Rechte"));
    Bar_Rechte->setMovable(false);
    Bar_Rechte->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Action_New = NewFormAction(this, "Action_New", QStringLiteral("Neu"), QString(), {}, [this] { Action_NewExecute(); });
    Action_Edit = NewFormAction(this, "Action_Edit", QStringLiteral("Bearbeiten"), QString(), {},
                                [this] { Action_EditExecute(); });
    Action_Delete = NewFormAction(this, "Action_Delete", QStringLiteral("Löschen"), QString(), {},
                                  [this] { Action_DeleteExecute(); });
    for (QAction *action : {Action_New, Action_Edit, Action_Delete})
        Bar_Rechte->addAction(action);
    ListRechte = new TOrvenaListView(Sheet_Rechte);
    ListRechte->setObjectName(QStringLiteral("ListRechte"));
    // The dialog owns the model; the view only shows it. Column 0 holds the ZRecordListItem with
    // the record of the row, columns 1 and 2 hold plain text made from that record.
    FRights = new QStandardItemModel(0, 3, this);
    FRights->setHorizontalHeaderLabels({QStringLiteral("Bezeichnung"), QStringLiteral("Objekt"), QStringLiteral("Aktivität")});
    ListRechte->setModel(FRights);
    ListRechte->setRootIsDecorated(false);
    ListRechte->setSelectionMode(QAbstractItemView::SingleSelection);
    ListRechte->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListRechte->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListRechte->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    ListRechte->setMinimumSize(420, 220);
    layout->addWidget(Bar_Rechte);
    layout->addWidget(ListRechte);

    connect(Btn_GetXMLMenu, &QPushButton::clicked, this, [this] { Btn_GetXMLMenuClick(); });
    connect(ListRechte, &QAbstractItemView::doubleClicked, this, [this] { Action_EditExecute(); });
}

void TDlgRolleEigenschaften::LoadFromRecord()
{
    ZEntry &role = *EditedRecord();
    // ListRights only appends, so without this a second load would list the rights twice.
    FRights->removeRows(0, FRights->rowCount());
    // Rights can be given only to a stored role: they refer to its key.
    const bool stored = !IsNewRecord();
    MainPageControl->setTabVisible(MainPageControl->indexOf(Sheet_Rechte), stored);
    if (stored)
        ListRights();
    TDlgEigenschaften::LoadFromRecord();
    Edit_XMLMenu->setText(role.FieldByID(ZRolle::FieldXmlMenu)->AsString());
    Edit_XMLMenuCrc->setText(role.FieldByID(ZRolle::FieldXmlMenuCrc)->AsString());
    Chk_Aktive->setChecked(role.FieldByID(ZRolle::FieldAktiv)->AsBoolean());
}

// Fills the list with the rights whose rolle is this role's key and selects the first. The role
// must be stored, which LoadFromRecord checks before the call.
void TDlgRolleEigenschaften::ListRights()
{
    const std::unique_ptr<ZResultSet> rows =
        DataBase->GetTable(tRechte)->SelectWhere(QStringLiteral("rolle = ?"), false, {EditedRecord()->Ukey()});
    // Each record from Current() is taken into a unique_ptr and passed on, so it ends up owned by
    // its row.
    while (rows->Next())
        AppendRight(std::unique_ptr<ZDataRecord>(rows->Current()));
    SetCurrentRightRow(0);
}

// Adds a row that keeps the record. A null record is skipped, so callers may pass the result of
// ReadRight unchecked.
void TDlgRolleEigenschaften::AppendRight(std::unique_ptr<ZDataRecord> right)
{
    if (!right)
        return;
    auto *name = new ZRecordListItem(std::move(right), QString());
    auto *kind = new QStandardItem;
    auto *letters = new QStandardItem;
    kind->setEditable(false);
    letters->setEditable(false);
    FRights->appendRow({name, kind, letters});
    // Comes after appendRow because FillRow finds its items through the model. The name item was
    // created with an empty text for the same reason.
    FillRow(FRights->rowCount() - 1);
}

// Derives the three texts from the record in column 0, for new rows and replaced ones alike.
// Whoever swaps that record must call this again, or columns 1 and 2 keep the old texts.
void TDlgRolleEigenschaften::FillRow(int row)
{
    const ZDataRecord *right = RecordOfRow(FRights->item(row, 0));
    if (!right)
        return;
    FRights->item(row, 0)->setText(right->FieldByID(FieldIdCaption)->AsString());
    FRights->item(row, 1)->setText(bd::KindName(right->FieldByID(ZRecht::FieldObjekt)->AsString().trimmed()));
    FRights->item(row, 2)->setText(bd::LettersOf(*right));
}

int TDlgRolleEigenschaften::RightCount() const
{
    return FRights->rowCount();
}

// Gives an empty key for a row without a record.
QString TDlgRolleEigenschaften::RightKey(int row) const
{
    const ZDataRecord *right = RecordOfRow(FRights->item(row, 0));
    return right ? right->Ukey() : QString();
}

QStringList TDlgRolleEigenschaften::RowTexts(int row) const
{
    QStringList texts;
    for (int column = 0; column < FRights->columnCount(); ++column)
        texts.append(FRights->item(row, column) ? FRights->item(row, column)->text() : QString());
    return texts;
}

// Gives -1 when nothing is current; the edit and delete actions stop on that.
int TDlgRolleEigenschaften::CurrentRightRow() const
{
    const QModelIndex current = ListRechte->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Ignores a row outside the list. Callers rely on it: ListRights asks for row 0 even of an empty
// list, and deleting the only right asks for row -1.
void TDlgRolleEigenschaften::SetCurrentRightRow(int row)
{
    if (row >= 0 && row < FRights->rowCount())
        ListRechte->setCurrentIndex(FRights->index(row, 0));
}

void TDlgRolleEigenschaften::SaveToRecord()
{
    TDlgEigenschaften::SaveToRecord();
    ZEntry &role = *EditedRecord();
    role.FieldByID(ZRolle::FieldXmlMenu)->SetAsString(Edit_XMLMenu->text());
    role.FieldByID(ZRolle::FieldXmlMenuCrc)->SetAsString(Edit_XMLMenuCrc->text());
    role.FieldByID(ZRolle::FieldAktiv)->SetAsBoolean(Chk_Aktive->isChecked());
}

void TDlgRolleEigenschaften::Btn_GetXMLMenuClick()
{
    ZOpenFileRequest request;
    request.FormName = QStringLiteral("OpenXMLFile");
    request.Filter = QStringLiteral("XML-Files (*.xml)|*.xml");
    request.StartFolder = ProgramDir;
    // An empty name means no file was chosen, and the edits keep what they show.
    const QString file = Prompter().openFile(request).FileName;
    if (file.isEmpty())
        return;
    QString crc;
    QString error;
    // The checksum is computed before either edit changes, so an unreadable file leaves the old
    // name and checksum standing as a matching pair.
    if (!GetFileCrc32(bd::kMenuFileKiB, file, crc, error)) {
        constexpr int kMenuFileUnreadableText = 9269;
        ShowLangLibraryErrorFmt(kMenuFileUnreadableText, {QDir::toNativeSeparators(file)}, error);
        return;
    }
    // Only the file name is kept, without its folder and in small letters: Menu.XML in any folder
    // becomes menu.xml.
    Edit_XMLMenu->setText(QFileInfo(file).fileName().toLower());
    Edit_XMLMenuCrc->setText(crc.toUpper());
}

// Creates a right for this role in its own dialog and, once it is saved, appends it and makes it
// current.
void TDlgRolleEigenschaften::Action_NewExecute()
{
    if (IsNewRecord())
        return;
    std::unique_ptr<ZEntry> right = NewEntityRecord(QStringLiteral("0020"));
    if (!right)
        return;
    // Set before the dialog opens, because the right dialog has no field for the role and its
    // ValidateInput searches for duplicates within this one.
    right->FieldByID(ZRecht::FieldRolle)->SetAsString(EditedRecord()->Ukey());
    // The record is handed over here and must not be used afterwards. An empty key means nothing
    // was saved.
    const QString key = RunPropertyDialog(std::move(right));
    if (key.isEmpty())
        return;
    // The stored row is read again, so the list shows what the table holds and not what was handed
    // to the dialog.
    AppendRight(bd::ReadRight(key));
    SetCurrentRightRow(FRights->rowCount() - 1);
}

// Edits the current right, also on a double click in the list.
void TDlgRolleEigenschaften::Action_EditExecute()
{
    const int row = CurrentRightRow();
    if (row < 0)
        return;
    // The dialog works on a fresh copy, not on the record in the list, so cancelling leaves the
    // row as it was. If the right is no longer in the table, nothing opens.
    std::unique_ptr<ZEntry> right = bd::ReadRight(RightKey(row));
    if (!right)
        return;
    const QString key = RunPropertyDialog(std::move(right));
    if (key.isEmpty())
        return;
    std::unique_ptr<ZEntry> saved = bd::ReadRight(key);
    if (!saved)
        return;
    auto *name = new ZRecordListItem(std::move(saved), QString());
    // The model deletes the item it replaces, and with it the old record; pointers to either are
    // invalid from here on.
    FRights->setItem(row, 0, name);
    FillRow(row);
    SetCurrentRightRow(row);
}

void TDlgRolleEigenschaften::Action_DeleteExecute()
{
    const int row = CurrentRightRow();
    if (row < 0)
        return;
    // The pointer is only borrowed from the row. The record has to be deleted before removeRow
    // destroys the item that holds it.
    ZDataRecord *right = RecordOfRow(FRights->item(row, 0));
    if (!right || !ConfirmAction(QStringLiteral("DELETE_RIGHT")))
        return;
    // Deleted at once: cancelling the role's dialog does not bring the right back.
    right->DeleteRecord();
    // Worked out while the row still exists. Of three rows, deleting row 0 keeps 0, where the next
    // right moves up; deleting row 2 gives 1; deleting the only row gives -1, which selects
    // nothing.
    const int next = row + 1 < FRights->rowCount() ? row : row - 1;
    FRights->removeRow(row);
    SetCurrentRightRow(next);
}

// ---- right ----

TDlgRechtEigenschaften::TDlgRechtEigenschaften(const ZDialogDesc &desc, QWidget *parent)
    : TDlgEigenschaften(desc, parent)
{
    Cb_Objekt = new QComboBox(Sheet_Allgemein);
    Cb_Objekt->setObjectName(QStringLiteral("Cb_Objekt"));
    Cb_Objekt->setEditable(false);
    Label_Objekt = NewNamedLabel(Sheet_Allgemein, "Label_Objekt", "Objekt", Cb_Objekt);
    AddGeneralRow(Label_Objekt, Cb_Objekt);
    Gb_Rechte = new QGroupBox(QStringLiteral("Rechte auf das Objekt"), Sheet_Allgemein);
    Gb_Rechte->setObjectName(QStringLiteral("Gb_Rechte"));
    auto *rights = new QGridLayout(Gb_Rechte);
    Chk_Anzeigen = NewNamedCheck(Gb_Rechte, "Chk_Anzeigen", "Anzeigen");
    Chk_Erzeugen = NewNamedCheck(Gb_Rechte, "Chk_Erzeugen", "Erzeugen");
    Chk_Bearbeiten = NewNamedCheck(Gb_Rechte, "Chk_Bearbeiten", "Bearbeiten");
    Chk_Loeschen = NewNamedCheck(Gb_Rechte, "Chk_Loeschen", "Löschen");
    rights->addWidget(Chk_Anzeigen, 0, 0);
    rights->addWidget(Chk_Erzeugen, 0, 1);
    rights->addWidget(Chk_Bearbeiten, 1, 0);
    rights->addWidget(Chk_Loeschen, 1, 1);
    AddGeneralRow(nullptr, Gb_Rechte);
    // activated fires when the user picks an entry but not on setCurrentIndex, so code that
    // changes the kind must call Cb_ObjektClick itself.
    connect(Cb_Objekt, &QComboBox::activated, this, [this] { Cb_ObjektClick(); });
}

void TDlgRechtEigenschaften::LoadFromRecord()
{
    ZEntry &right = *EditedRecord();
    // Offers only the kinds whose table entry says that rights apply. The combo must be filled
    // before findData below can find the stored code.
    FillObjectKindCombo(Cb_Objekt, [](const TGlobalObjectData &entry) { return entry.RightsApply; });
    TDlgEigenschaften::LoadFromRecord();
    const QString code = right.FieldByID(ZRecht::FieldObjekt)->AsString().trimmed();
    int stored = Cb_Objekt->findData(code);
    // A stored right of a kind no longer offered keeps its kind unless the user picks another.
    if (stored < 0 && !IsNewRecord() && !code.isEmpty()) {
        Cb_Objekt->addItem(bd::KindName(code), code);
        stored = Cb_Objekt->count() - 1;
    }
    if (stored >= 0)
        Cb_Objekt->setCurrentIndex(stored);
    Chk_Anzeigen->setChecked(right.FieldByID(ZRecht::FieldAnzeigen)->AsBoolean());
    Chk_Erzeugen->setChecked(right.FieldByID(ZRecht::FieldErzeugen)->AsBoolean());
    Chk_Bearbeiten->setChecked(right.FieldByID(ZRecht::FieldBearbeiten)->AsBoolean());
    Chk_Loeschen->setChecked(right.FieldByID(ZRecht::FieldLoeschen)->AsBoolean());
    Cb_Objekt->setFocus();
}

QString TDlgRechtEigenschaften::ChosenCode() const
{
    return ChosenObjectKind(Cb_Objekt);
}

// Picks a kind from code as if the user had done it. A code that is not offered changes nothing.
void TDlgRechtEigenschaften::ChooseKind(const QString &code)
{
    const int index = Cb_Objekt->findData(code);
    if (index < 0)
        return;
    Cb_Objekt->setCurrentIndex(index);
    Cb_ObjektClick();
}

void TDlgRechtEigenschaften::Cb_ObjektClick()
{
    // Everything is enabled first, since the kind chosen before may have locked a box. Its tick
    // does not come back: going to the saved searches and away again leaves Chk_Bearbeiten free
    // but empty.
    for (QCheckBox *box : {Chk_Anzeigen, Chk_Erzeugen, Chk_Bearbeiten, Chk_Loeschen})
        box->setEnabled(true);
    // The saved searches ask only for the view, create and delete rights.
    if (ChosenCode() == bd::kSavedSearches) {
        // Unticked as well as disabled, because ValidateInput and SaveToRecord read the tick
        // whether or not the box is enabled.
        Chk_Bearbeiten->setChecked(false);
        Chk_Bearbeiten->setEnabled(false);
    }
}

// Checks the name, then that the role has no other right for this kind, then that at least one box
// is ticked. The first failure shows its message and ends the check.
bool TDlgRechtEigenschaften::ValidateInput()
{
    if (!CheckRequiredEdit(Edit_Bezeichnung))
        return false;
    const ZEntry &right = *EditedRecord();
    const QString role = right.FieldByID(ZRecht::FieldRolle)->AsString();
    // The record's own key is left out of the count; otherwise a stored right would collide with
    // itself each time it is saved.
    if (DataBase->GetTable(tRechte)->CountWhere(QStringLiteral("ukey <> ? and rolle = ? and objekt = ?"),
                                                {right.Ukey(), role, ChosenCode()})
        > 0) {
        ShowLangError(bd::kKindTakenText);
        Cb_Objekt->setFocus();
        return false;
    }
    if (!Chk_Anzeigen->isChecked() && !Chk_Erzeugen->isChecked() && !Chk_Bearbeiten->isChecked()
        && !Chk_Loeschen->isChecked()) {
        ShowLangError(bd::kNoRightText);
        Chk_Anzeigen->setFocus();
        return false;
    }
    return true;
}

// The role is not written here: Action_NewExecute put it into the record before the dialog opened.
void TDlgRechtEigenschaften::SaveToRecord()
{
    TDlgEigenschaften::SaveToRecord();
    ZEntry &right = *EditedRecord();
    right.FieldByID(ZRecht::FieldObjekt)->SetAsString(ChosenCode());
    right.FieldByID(ZRecht::FieldAnzeigen)->SetAsBoolean(Chk_Anzeigen->isChecked());
    right.FieldByID(ZRecht::FieldErzeugen)->SetAsBoolean(Chk_Erzeugen->isChecked());
    right.FieldByID(ZRecht::FieldBearbeiten)->SetAsBoolean(Chk_Bearbeiten->isChecked());
    right.FieldByID(ZRecht::FieldLoeschen)->SetAsBoolean(Chk_Loeschen->isChecked());
}

// ---- user ----

TDlgBenutzerEigenschaften::TDlgBenutzerEigenschaften(const ZDialogDesc &desc, QWidget *parent)
    : TDlgEigenschaften(desc, parent)
{
    Edit_Kurzzeichen = NewNamedEdit(Sheet_Allgemein, "Edit_Kurzzeichen", 12);
    bd::AcceptSignCharacters(Edit_Kurzzeichen);
    Label_Kurzzeichen = NewNamedLabel(Sheet_Allgemein, "Label_Kurzzeichen", "Kurzzeichen", Edit_Kurzzeichen);
    AddGeneralRow(Label_Kurzzeichen, Edit_Kurzzeichen);
    RollenCombo_ = new TRecordComboBox(Sheet_Allgemein);
    RollenCombo_->setObjectName(QStringLiteral("RollenCombo_"));
    RollenCombo_->setEditable(false);
    Label_RollenCombo = NewNamedLabel(Sheet_Allgemein, "Label_RollenCombo", "Rolle", RollenCombo_);
    AddGeneralRow(Label_RollenCombo, RollenCombo_);
    Chk_Admin = NewNamedCheck(Sheet_Allgemein, "Chk_Admin", "Administrator");
    AddGeneralRow(nullptr, Chk_Admin);
    Chk_Aktive = NewNamedCheck(Sheet_Allgemein, "Chk_Aktive", "Aktiv");
    AddGeneralRow(nullptr, Chk_Aktive);
    Edit_AktivBis = new TBDBDateEdit(Sheet_Allgemein);
    Edit_AktivBis->setObjectName(QStringLiteral("Edit_AktivBis"));
    Edit_AktivBis->SetNullable(true);
    Label_AktivBis = NewNamedLabel(Sheet_Allgemein, "Label_AktivBis", "Aktiv bis", Edit_AktivBis);
    AddGeneralRow(Label_AktivBis, Edit_AktivBis);
    Edit_Passwort = NewNamedEdit(Sheet_Allgemein, "Edit_Passwort", 30);
    Edit_Passwort->setEchoMode(QLineEdit::Password);
    bd::AcceptSignCharacters(Edit_Passwort);
    Label_Passwort = NewNamedLabel(Sheet_Allgemein, "Label_Passwort", "Initial Passwort", Edit_Passwort);
    AddGeneralRow(Label_Passwort, Edit_Passwort);
    Edit_EMail = NewNamedEdit(Sheet_Allgemein, "Edit_EMail", 100);
    bd::KeepCase(Edit_EMail, false);
    Label_EMail = NewNamedLabel(Sheet_Allgemein, "Label_EMail", "EMail", Edit_EMail);
    AddGeneralRow(Label_EMail, Edit_EMail);
    // toggled also fires when code changes the tick, so setChecked in LoadFromRecord passes
    // through Chk_AdminClick too.
    connect(Chk_Admin, &QCheckBox::toggled, this, [this] { Chk_AdminClick(); });
}

// An administrator has no end date: ticking empties and locks the date edit. Unticking unlocks it,
// but the former date does not return.
void TDlgBenutzerEigenschaften::Chk_AdminClick()
{
    if (Chk_Admin->isChecked())
        Edit_AktivBis->clear();
    Edit_AktivBis->setEnabled(!Chk_Admin->isChecked());
}

// Asks whether the stored user is an active administrator and no other one exists. It goes by the
// table and not by the boxes, which already show the change being checked. A new record can't be
// the last one, as it isn't stored yet.
bool TDlgBenutzerEigenschaften::IsLastActiveAdministrator() const
{
    if (IsNewRecord())
        return false;
    std::unique_ptr<ZDataRecord> stored = DataBase->GetTable(tBenutzer)->FindByUkey(EditedRecord()->Ukey());
    if (!stored || !stored->FieldByID(ZBenutzer::FieldAdmin)->AsBoolean()
        || !stored->FieldByID(ZBenutzer::FieldAktiv)->AsBoolean())
        return false;
    return bd::ActiveAdministrators(EditedRecord()->Ukey()) == 0;
}

void TDlgBenutzerEigenschaften::LoadFromRecord()
{
    ZEntry &user = *EditedRecord();
    // An earlier load may have locked the boxes, so each load starts with both free.
    Chk_Admin->setEnabled(true);
    Chk_Aktive->setEnabled(true);
    // The edit stays empty for a stored user; the password held in the record is not shown.
    Edit_Passwort->clear();
    TDlgEigenschaften::LoadFromRecord();
    Edit_Kurzzeichen->setText(user.FieldByID(ZBenutzer::FieldKurzzeichen)->AsString());
    Edit_EMail->setText(user.FieldByID(ZBenutzer::FieldEmail)->AsString());
    SelectComboKey(RollenCombo_, user.FieldByID(ZBenutzer::FieldRolle)->AsString());
    Chk_Admin->setChecked(user.FieldByID(ZBenutzer::FieldAdmin)->AsBoolean());
    // Called directly because toggled stays silent when the tick does not change, and the date
    // edit would keep its state from an earlier load.
    Chk_AdminClick();
    Chk_Aktive->setChecked(user.FieldByID(ZBenutzer::FieldAktiv)->AsBoolean());
    const ZField *until = user.FieldByID(ZBenutzer::FieldAktivBis);
    Edit_AktivBis->SetValue(until->IsNull() ? QVariant() : QVariant(until->AsDate()));
    // SetValue above may have put a stored date back after Chk_AdminClick emptied the edit, so it
    // is emptied again for an administrator.
    if (Chk_Admin->isChecked())
        Edit_AktivBis->clear();

    if (IsNewRecord()) {
        Chk_Aktive->setChecked(true);
        // Raised here because KeepCase acts on typing only. The field then holds the same form a
        // typed password would have.
        Edit_Passwort->setText(InitialUserPassword().toUpper());
        // The first user of a catalogue administers it: whoever comes later needs one.
        if (DataBase->GetTable(tBenutzer)->CountAll() == 0) {
            // Ticked and locked, so the first user can't be saved as anything but an active
            // administrator.
            Chk_Admin->setChecked(true);
            Chk_Admin->setEnabled(false);
            Chk_Aktive->setChecked(true);
            Chk_Aktive->setEnabled(false);
            Edit_AktivBis->setEnabled(false);
        }
    } else if (Chk_Admin->isChecked() && Chk_Aktive->isChecked() && bd::ActiveAdministrators() == 1) {
        // The count of 1 includes this user, who is therefore the only active administrator:
        // neither box may be unticked, and no end date can be entered.
        Chk_Admin->setEnabled(false);
        Chk_Aktive->setEnabled(false);
        Edit_AktivBis->clear();
        Edit_AktivBis->setEnabled(false);
    }
    Edit_Kurzzeichen->setFocus();
}

// Compares short signs first, then asks for role, short sign and password, and last protects the
// final administrator. It only reads, so a refusal leaves the record unchanged.
bool TDlgBenutzerEigenschaften::ValidateInput()
{
    // Brought into the form SaveToRecord stores, so the search compares like with like: " ab1 " is
    // looked up as "AB1".
    const QString sign = Edit_Kurzzeichen->text().trimmed().toUpper();
    if (!sign.isEmpty())
        if (std::unique_ptr<ZEntry> owner = DataBase->FindUserByShortCode(sign);
            owner && owner->Ukey() != EditedRecord()->Ukey()) {
            ShowLangError(bd::kShortSignTakenText);
            return false;
        }
    // Brings the general page to the front before focusing, since a field on a hidden page could
    // not take the focus. Returning false lets a check report and refuse in one statement.
    auto fail = [this](int text, QWidget *field) {
        ShowLangError(text);
        MainPageControl->setCurrentWidget(Sheet_Allgemein);
        field->setFocus();
        return false;
    };
    if (!SelectedComboRecord(RollenCombo_))
        return fail(bd::kNoRoleText, RollenCombo_);
    if (sign.isEmpty())
        return fail(bd::kNoShortSignText, Edit_Kurzzeichen);
    // A user without a password could never log in: on a catalogue with users the login asks
    // for one, and an empty one never passes.
    const bool passwordStored = !IsNewRecord() && !EditedRecord()->FieldByID(ZBenutzer::FieldPasswort)->AsString().isEmpty();
    // For a user with a stored password an empty edit is allowed and means that it stays, as
    // SaveToRecord shows.
    if (!passwordStored && Edit_Passwort->text().trimmed().isEmpty())
        return fail(bd::kNoPasswordText, Edit_Passwort);
    // Checked against the stored row: the boxes are locked on loading, but another session may
    // have demoted the other administrators since.
    if ((!Chk_Admin->isChecked() || !Chk_Aktive->isChecked()) && IsLastActiveAdministrator()) {
        ShowLangError(bd::kLastAdministratorText);
        return false;
    }
    return true;
}

void TDlgBenutzerEigenschaften::SaveToRecord()
{
    // The name is not required, and no other name rule applies.
    ZEntry &user = *EditedRecord();
    // Written directly, without the base class's SaveToRecord that the role and right dialogs call
    // first.
    user.FieldByID(FieldIdCaption)->SetAsString(Edit_Bezeichnung->text().trimmed());
    user.FieldByID(ZBenutzer::FieldKurzzeichen)->SetAsString(Edit_Kurzzeichen->text().trimmed().toUpper());
    user.FieldByID(ZBenutzer::FieldEmail)->SetAsString(Edit_EMail->text().trimmed().toLower());
    QString role;
    GetComboKey(RollenCombo_, role);
    user.FieldByID(ZBenutzer::FieldRolle)->SetAsString(role);
    user.FieldByID(ZBenutzer::FieldAdmin)->SetAsBoolean(Chk_Admin->isChecked());
    user.FieldByID(ZBenutzer::FieldAktiv)->SetAsBoolean(Chk_Aktive->isChecked());
    // An administrator gets an invalid date whatever the edit holds, which leads to the clearing
    // branch below.
    const QDate until = Chk_Admin->isChecked() ? QDate() : Edit_AktivBis->GetDate();
    // A valid date is stored, and an emptied one clears a stored date. A field that is already
    // null is left untouched.
    if (until.isValid())
        user.FieldByID(ZBenutzer::FieldAktivBis)->SetAsDate(until);
    else if (!user.FieldByID(ZBenutzer::FieldAktivBis)->IsNull())
        user.FieldByID(ZBenutzer::FieldAktivBis)->Clear();
    const QString password = Edit_Passwort->text().trimmed();
    // An empty edit changes neither the stored password nor the flag, so saving another field does
    // not force the user to choose a new one.
    if (!password.isEmpty()) {
        // Every password set here is an initial one: the user changes it at the next login.
        user.FieldByID(ZBenutzer::FieldPasswort)->SetAsString(HashPassword(password));
        // Set together with the password: without it the user could go on working with the one
        // chosen here.
        user.FieldByID(ZBenutzer::FieldPassAendern)->SetAsBoolean(true);
    }
}

// Pairs each description with the factory for its dialog class. The rights list opens its right
// dialog through RunPropertyDialog, so kRecht is registered along with the role.
void RegisterBenutzerDialogs()
{
    RegisterPropertyDialog(bd::kRolle, &bd::MakeDialog<TDlgRolleEigenschaften>);
    RegisterPropertyDialog(bd::kRecht, &bd::MakeDialog<TDlgRechtEigenschaften>);
    RegisterPropertyDialog(bd::kBenutzer, &bd::MakeDialog<TDlgBenutzerEigenschaften>);
}
