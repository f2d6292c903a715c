// The base form's wiring by component name: the combos of referenced master data with their
// fillers, the add buttons beside them, the storage location and place pair, the Delete key of
// the combos and the memos that take Enter.
#include "framework/Eigenschaften.h"

#include "GloVar.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "database/CustomisingLoad.h"
#include "database/DataBase.h"
#include "entities/Stammdaten.h"
#include "records/ColumnTable.h"
#include "records/Session.h"
#include "records/TableRegistry.h"
#include "entities/OrtePersonen.h"

#include <QAction>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QToolButton>

namespace {

// Gives the property form its behaviour by matching upper-cased object names against two tables,
// one for combos and one for add buttons. FormCreate walks the child components once, filling
// combos, connecting buttons and installing the event filter. The combo contents come through
// FillComboFromTable, which hands the loaded records over to the combo. CurrentStorageLocation
// links the location combo to the place combo and has to be set before the places are filled. An
// add button runs a nested dialog and then places the saved record, selected, in its combo.
constexpr int kWiringRightCreate = 1;
constexpr int kMakerOnlyFilmsText = 92;

// The table of a type code's registry row; 0 for a code without one.
int TableOf(const char *typeCode)
{
    const ZTableDecl *decl = TableDeclByTypeCode(QString::fromLatin1(typeCode));
    return decl ? decl->index : 0;
}

struct ZComboFiller
{
    const char *Name; // upper case, with the trailing underscore
    const char *TypeCode;
    // Null becomes an empty condition, which makes FillComboFromTable use SelectAll instead of
    // SelectWhere.
    const char *Condition;
    int PredefinedHardwareType; // 0, or the hardware type a hardware row must have
};

// Names must be upper case, as they are compared with upper-cased object names. Both maker combos
// read 0001 and may overlap: a maker with nurfilme '0' and auchfilme '1' appears in both, one with
// nurfilme '1' only in FILMHERSTCOMBO_.
constexpr ZComboFiller kFillers[] = {
    {"FILMARTENCOMBO_", "0101", nullptr, 0},
    {"FILMHERSTCOMBO_", "0001", "(nurfilme = '1') or (auchfilme = '1')", 0},
    {"FILMTYPENCOMBO_", "0102", nullptr, 0},
    {"FOTOPAPIERCOMBO_", "0400", nullptr, ZHardwareTyp::TypePhotoPaper},
    {"GATTUNGENCOMBO_", "0201", nullptr, 0},
    {"HAWAHERSTCOMBO_", "0001", "nurfilme = '0'", 0},
    {"KAMERASCOMBO_", "0400", nullptr, ZHardwareTyp::TypeCamera},
    {"LAGERORTCOMBO_", "0700", nullptr, 0},
    {"OBJEKTARTENCOMBO_", "0301", nullptr, 0},
    {"PERSONENCOMBO_", "0500", nullptr, 0},
    {"PERSONENGRUPPENCOMBO_", "0501", nullptr, 0},
    {"REZEPTURENCOMBO_", "0410", nullptr, 0},
    {"ROLLENCOMBO_", "0019", nullptr, 0},
    {"EXPORTGROUPSCOMBO_", "0021", nullptr, 0},
    {"GEOPROJEKTIONENCOMBO_", "0040", nullptr, 0},
};

struct ZAddButton
{
    const char *Name;     // upper case
    const char *TypeCode; // the create right asked; the code of what AddObject makes
    const char *Combo;    // the combo that receives the new record
};

// Each combo named here also has a row in kFillers, so it is filled by FormCreate before a new
// record is added to it.
constexpr ZAddButton kAddButtons[] = {
    {"ADDFILMARTBUTTON", "0101", "FILMARTENCOMBO_"},
    {"ADDFILMTYPBUTTON", "0102", "FILMTYPENCOMBO_"},
    {"ADDGATTUNGBUTTON", "0201", "GATTUNGENCOMBO_"},
    {"ADDHAWAHERSTBUTTON", "0001", "HAWAHERSTCOMBO_"},
    {"ADDOBJEKTARTBUTTON", "0301", "OBJEKTARTENCOMBO_"},
    {"ADDPERSONBUTTON", "0500", "PERSONENCOMBO_"},
    {"ADDPERSONENGRUPPEBUTTON", "0501", "PERSONENGRUPPENCOMBO_"},
    {"ADDREZEPTURBUTTON", "0410", "REZEPTURENCOMBO_"},
    {"ADDEXPORTGROUPBUTTON", "0021", "EXPORTGROUPSCOMBO_"},
    {"ADDGEOPROJEKTIONBUTTON", "0040", "GEOPROJEKTIONENCOMBO_"},
};

// Returns null for 0001 although the table has it: that button goes through
// AddHawaHerstButtonClick, so AddObject ignores the code.
const ZAddButton *AddButtonOfCode(const QString &code)
{
    for (const ZAddButton &button : kAddButtons)
        if (code == QLatin1String(button.TypeCode) && code != QLatin1String("0001"))
            return &button;
    return nullptr;
}

const char kLocationCombo[] = "LAGERORTCOMBO_";
const char kPlaceCombo[] = "LAGERPLATZCOMBO_";

// The hidden, disabled dialog comes back whatever the nested dialog did.
class ZHiddenWhileNested
{
public:
    explicit ZHiddenWhileNested(QWidget *dialog) : FDialog(dialog)
    {
        FDialog->setEnabled(false);
        FDialog->hide();
    }
    ~ZHiddenWhileNested()
    {
        if (FDialog) {
            FDialog->show();
            FDialog->setEnabled(true);
        }
    }
    ZHiddenWhileNested(const ZHiddenWhileNested &) = delete;
    ZHiddenWhileNested &operator=(const ZHiddenWhileNested &) = delete;

private:
    // Becomes null if the dialog is destroyed during the nested run, and the destructor then
    // leaves it alone.
    QPointer<QWidget> FDialog;
};

} // namespace

// Must run after the child widgets have been made and named: a component added later gets no
// filling, no connection and no event filter.
void TDlgEigenschaften::FormCreate()
{
    // Creation order: the components as findChildren walks them, which is how they were made.
    for (QObject *component : findChildren<QObject *>()) {
        const QString name = component->objectName().toUpper();
        if (name.isEmpty())
            continue;
        if (auto *button = qobject_cast<QToolButton *>(component)) {
            WireAddButton(button, name);
        } else if (auto *combo = qobject_cast<TRecordComboBox *>(component)) {
            // A member fills the combos the table does not name itself; Delete empties any.
            FillComboByName(combo);
            // Wired after the filling, so a change signalled while rows are loaded does not reach
            // LagerOrtComboChange.
            WireCombo(combo, name == QLatin1String(kLocationCombo));
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(component)) {
            WireMemo(memo);
        }
    }
}

// A button whose name is not in the table keeps its state and gets no connection.
void TDlgEigenschaften::WireAddButton(QToolButton *button, const QString &name)
{
    for (const ZAddButton &add : kAddButtons) {
        if (name != QLatin1String(add.Name))
            continue;
        const QString code = QString::fromLatin1(add.TypeCode);
        // This code is enabled by the session's AllRights instead of the create right; without a
        // session the button is disabled.
        if (code == QLatin1String("0040"))
            button->setEnabled(Session && Session->AllRights);
        else
            button->setEnabled(HasRight(code, kWiringRightCreate));
        if (code == QLatin1String("0001"))
            connect(button, &QToolButton::clicked, this, &TDlgEigenschaften::AddHawaHerstButtonClick);
        else
            connect(button, &QToolButton::clicked, this, [this, button] { AddObject(button); });
        return;
    }
}

void TDlgEigenschaften::WireCombo(TRecordComboBox *combo, bool location)
{
    combo->installEventFilter(this);
    // Marks the location combo with a dynamic property; the other combos get the value false.
    combo->setProperty("OrvenaLocationCombo", location);
    if (location)
        connect(combo, &TRecordComboBox::OnChange, this, &TDlgEigenschaften::LagerOrtComboChange);
}

void TDlgEigenschaften::WireMemo(QWidget *memo)
{
    memo->installEventFilter(this);
}

bool TDlgEigenschaften::eventFilter(QObject *watched, QEvent *event)
{
    if (auto *combo = qobject_cast<TRecordComboBox *>(watched); combo && event->type() == QEvent::KeyPress) {
        // Delete empties the selection: the reference is then stored as "-".
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
            // OnChange is emitted by hand so that listeners learn of the emptied selection. On the
            // location combo this leads to LagerOrtComboChange, which clears and disables the
            // places.
            combo->setCurrentIndex(-1);
            emit combo->OnChange();
            return true;
        }
    } else if (qobject_cast<QPlainTextEdit *>(watched)) {
        // Inside a memo Enter starts a new line; elsewhere it confirms the dialog.
        if (event->type() == QEvent::FocusIn)
            Action_Okay->setShortcuts({});
        else if (event->type() == QEvent::FocusOut)
            Action_Okay->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    }
    // Only Delete in a combo is consumed above; the memo's focus events and all else still reach
    // the base filter.
    return TDlgEigenschaftenBase::eventFilter(watched, event);
}

// ---- fillers ----

void FillComboFromTable(TRecordComboBox *combo, int tableIndex, const QString &condition, const QVariantList &values,
                        const std::function<bool(ZDataRecord &)> &keep)
{
    // Old records go first, so without a database the combo ends up empty and not stale.
    ClearComboRecords(combo);
    if (!DataBase || !DataBase->Backend())
        return;
    ZTable *table = DataBase->GetTable(tableIndex);
    // The values belong to the condition's placeholders and are not used when the condition is
    // empty.
    std::unique_ptr<ZResultSet> rows =
        condition.isEmpty() ? table->SelectAll(false) : table->SelectWhere(condition, false, values);
    rows->Reset();
    while (rows->Next()) {
        // Takes ownership of the current row: a row refused by keep is freed at once, an accepted
        // one moves into the combo.
        std::unique_ptr<ZDataRecord> record(rows->Current());
        if (keep && !keep(*record))
            continue;
        combo->AddRecord(std::make_unique<ZRecordItem>(std::move(record)));
    }
    // Sorted once after loading, then left without a selection. Callers that want one set it
    // afterwards, as FillLagerPlatzCombo does.
    combo->model()->sort(0);
    combo->setCurrentIndex(-1);
}

// Used as the keep test of the location combo, it costs one count query for each location loaded.
bool HasStoragePlaces(const ZDataRecord &location)
{
    return DataBase->CountWhere(TableOf("0701"), QStringLiteral("lagerort = ?"), {location.Ukey()}) >= 1;
}

void TDlgEigenschaften::FillRecordCombo(TRecordComboBox *combo, int tableIndex, const QString &condition,
                                        const QVariantList &values, const std::function<bool(ZDataRecord &)> &keep)
{
    FillComboFromTable(combo, tableIndex, condition, values, keep);
}

// Returns false and leaves the combo untouched if the table has no such name. LAGERPLATZCOMBO_ is
// such a case: its content depends on the chosen location.
bool TDlgEigenschaften::FillComboByName(TRecordComboBox *combo)
{
    const QString name = combo->objectName().toUpper();
    for (const ZComboFiller &filler : kFillers) {
        if (name != QLatin1String(filler.Name))
            continue;
        std::function<bool(ZDataRecord &)> keep;
        if (filler.PredefinedHardwareType) {
            // Several combos share table 0400 and are told apart here: KAMERASCOMBO_ keeps rows
            // whose PredefinedType is TypeCamera, while rows that are not ZHardware are dropped.
            keep = [type = filler.PredefinedHardwareType](ZDataRecord &row) {
                auto *hardware = dynamic_cast<ZHardware *>(&row);
                return hardware && hardware->PredefinedType() == type;
            };
        } else if (name == QLatin1String(kLocationCombo)) {
            // A location without storage places has nothing to choose.
            keep = HasStoragePlaces;
        }
        FillRecordCombo(combo, TableOf(filler.TypeCode),
                        filler.Condition ? QString::fromLatin1(filler.Condition) : QString(), {}, keep);
        return true;
    }
    return false;
}

// ---- storage location and place ----

TRecordComboBox *TDlgEigenschaften::ComboByName(const QString &upperName) const
{
    // The caller must pass the name in upper case. The first match wins, and null means the form
    // has no such combo, which callers have to check before use.
    for (TRecordComboBox *combo : findChildren<TRecordComboBox *>())
        if (combo->objectName().toUpper() == upperName)
            return combo;
    return nullptr;
}

void TDlgEigenschaften::FillLagerPlatzCombo(TRecordComboBox *combo)
{
    // With no location set, the combo keeps whatever it held; emptying it is the job of
    // ClearStoragePlaces.
    if (!CurrentStorageLocation)
        return;
    FillRecordCombo(combo, TableOf("0701"), QStringLiteral("lagerort = ?"), {CurrentStorageLocation->Ukey()});
    // The fill leaves nothing selected, so the first place in sort order is chosen here; a
    // location without places leaves the index at -1.
    if (combo->count() > 0)
        combo->setCurrentIndex(0);
}

void TDlgEigenschaften::ClearStoragePlaces()
{
    // Reset even if the form has no place combo, so no pointer to a deselected location remains.
    CurrentStorageLocation = nullptr;
    if (TRecordComboBox *places = ComboByName(QLatin1String(kPlaceCombo))) {
        ClearComboRecords(places);
        places->setEnabled(false);
    }
}

void TDlgEigenschaften::LagerOrtComboChange()
{
    TRecordComboBox *locations = ComboByName(QLatin1String(kLocationCombo));
    ZDataRecord *location = SelectedComboRecord(locations);
    if (!location) {
        ClearStoragePlaces();
        return;
    }
    // Set before the fill, because FillLagerPlatzCombo reads its key; the other order would list
    // the places of the previous location.
    CurrentStorageLocation = location;
    if (TRecordComboBox *places = ComboByName(QLatin1String(kPlaceCombo))) {
        FillLagerPlatzCombo(places);
        places->setEnabled(true);
    }
}

// ---- add buttons ----

void TDlgEigenschaften::ChooseInCombo(TRecordComboBox *combo, std::unique_ptr<ZDataRecord> record)
{
    // The key is read before the record moves into the combo. Selection goes by key after sorting,
    // since sorting can shift the new row.
    const QString key = record->Ukey();
    combo->AddRecord(std::make_unique<ZRecordItem>(std::move(record)));
    combo->model()->sort(0);
    SelectComboKey(combo, key);
    combo->setFocus();
}

void TDlgEigenschaften::AddObject(QToolButton *button)
{
    if (!button)
        return;
    // Pads the button's tag to a four-digit type code: 101 gives "0101" and 21 gives "0021". A
    // missing tag gives "0000", which has no table row, so the click does nothing.
    const QString code = QStringLiteral("%1").arg(button->property("tag").toInt(), 4, 10, QLatin1Char('0'));
    const ZAddButton *add = AddButtonOfCode(code);
    TRecordComboBox *combo = add ? ComboByName(QLatin1String(add->Combo)) : nullptr;
    // The create right is asked again at the click. For 0040 this comes on top of the AllRights
    // test that enabled the button.
    if (!combo || !HasRight(code, kWiringRightCreate))
        return;
    std::unique_ptr<ZEntry> record = NewEntityRecord(code);
    if (!record)
        return;
    QString key;
    {
        // The block ends before ChooseInCombo, so the dialog is visible and enabled again when the
        // combo takes the focus.
        ZHiddenWhileNested hidden(this);
        ::EditEntity(std::move(record), key);
    }
    if (key.isEmpty())
        return;
    // The saved record is fetched afresh by its key; if it is not found, the combo stays as it
    // was.
    if (std::unique_ptr<ZDataRecord> saved = DataBase->FindRecordByUkey(key))
        ChooseInCombo(combo, std::move(saved));
}

void TDlgEigenschaften::AddHawaHerstButtonClick()
{
    std::unique_ptr<ZDataRecord> saved = NewSavedEntity(QStringLiteral("0001"));
    if (!saved)
        return;
    // A films-only maker stays saved but is not added here, matching the combo's own condition
    // nurfilme = '0'; the user gets a message instead.
    if (saved->FieldByID(ZHersteller::FieldNurFilme)->AsBoolean()) {
        ShowLangError(kMakerOnlyFilmsText);
        return;
    }
    if (TRecordComboBox *combo = ComboByName(QStringLiteral("HAWAHERSTCOMBO_")))
        ChooseInCombo(combo, std::move(saved));
}
