#pragma once
// The property dialogs of the master data: the base form every member dialog derives from, the
// description a simple member is built from, and the entry routines that create, copy and edit
// a record through its dialog.
//
// A member dialog is a list of control descriptions (component name, label, kind, field id);
// the base builds the controls, moves them between the record and the form, and wires combos
// and add buttons by their component names. A member that needs more subclasses the base,
// adds its own controls in its constructor and overrides LoadFromRecord, ValidateInput and
// SaveToRecord, calling the base's versions for the described part.
#include "OrvenaBaseDialog.h"
#include "OrvenaLists.h"
#include "entities/Entry.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QTabWidget;
class QToolBar;
class QToolButton;
class TBDBEdit;
struct TGlobalObjectData;
class TRecordComboBox;
class ZVolume;

// The colours the family's colour boxes offer, as stored colour numbers with their names.
void AddColourChoices(QComboBox *box);
// Selects the stored colour number; one the box lacks is added, named by its number or as "no
// colour".
void SelectColourNumber(QComboBox *box, int64_t value);

// The object kinds a combo offers (the rights' and the user fields' "Objekt"): each item holds
// its kind's type code as its data, which the combo owns, in place of an item object of its own.
// Fills the box with the kinds of GlobalObjectTable that offered() takes, by their type names,
// sorted, the first chosen.
void FillObjectKindCombo(QComboBox *box, bool (*offered)(const TGlobalObjectData &));
// The chosen kind's type code; empty when none is chosen.
QString ChosenObjectKind(const QComboBox *box);

// What the dialogs need of the main window, which installs it at start; tests install a fake.
class ZPropertyDialogHost
{
public:
    virtual ~ZPropertyDialogHost() = default;
    // Master data the pictures show has changed: the browser empties its list.
    virtual void ClearPictures() = 0;
    // A new volume's folder gets its mark in the system folder tree.
    virtual void AddVolumeMark(ZVolume &volume) = 0;
    // The values of a user query's placeholders are put into its lines; true when it may run.
    // Without a dialog to ask, only a statement without placeholders runs.
    virtual bool AskSQLParameters(QStringList &lines, const QString &captionSuffix);
};
// Not owned; nullptr removes it.
void SetPropertyDialogHost(ZPropertyDialogHost *host);
ZPropertyDialogHost *PropertyDialogHost();
// Through the installed host; without one as its default does.
bool AskQueryParameters(QStringList &lines, const QString &captionSuffix);

// A catalogue record as the item of a record combo, which owns it: its key and its caption.
class ZRecordItem : public ZKeyedItem
{
public:
    explicit ZRecordItem(std::unique_ptr<ZDataRecord> record) : FRecord(std::move(record)) {}
    QString ItemKey() const override;
    QString ItemText() const override;
    ZDataRecord *Record() const { return FRecord.get(); }

private:
    std::unique_ptr<ZDataRecord> FRecord;
};
// The record of the combo's selected item; nullptr when none is selected.
ZDataRecord *SelectedComboRecord(const TRecordComboBox *combo);
// Clears the combo and lists the rows of the table (all, or those the condition selects), each
// item owning its record, sorted by caption, none selected; keep, when given, decides on each
// row. The picture dialogs fill their combos this way too.
void FillComboFromTable(TRecordComboBox *combo, int tableIndex, const QString &condition = QString(),
                        const QVariantList &values = {}, const std::function<bool(ZDataRecord &)> &keep = {});
// A storage location is offered only while it has a storage place to choose.
bool HasStoragePlaces(const ZDataRecord &location);

// ---- descriptions ----

enum class ZControlKind : uint8_t {
    Edit,        // QLineEdit: a text field
    Check,       // QCheckBox: a yes/no field
    Number,      // QSpinBox: an integer field within Min..Max
    RecordCombo, // TRecordComboBox: a reference field, "-" for no selection
    Memo,        // QPlainTextEdit on a tab of its own: a memo field
    Colour,      // QComboBox of colours: a colour number field
};

struct ZControlDesc
{
    ZControlKind Kind;
    const char *Name;      // the component name, as the texts and the wiring know it
    const char *LabelText; // German design text; for a check box its own text, for a memo its tab's
    uint32_t FieldId;
    int MaxLength = 0;              // Edit, Memo: 0 for no limit
    int Min = 0;                    // Number
    int Max = 0;                    // Number
    const char *AddButton = nullptr; // RecordCombo: the add button beside it
    int AddTag = 0;                  // its tag: the type code of what it creates, as a number
    bool LowerCase = false;          // Edit: shown and stored in lower case
    bool Untrimmed = false;          // Edit: stored as typed
};

struct ZDialogDesc
{
    const char *TypeCode;
    const char *FormName;      // objectName of the form: the context of its texts
    const char *DesignCaption; // always replaced before the form is shown
    std::vector<ZControlDesc> Controls;
    bool CaptionUntrimmed = false;       // the name is stored as typed
    const char *NameLabelText = nullptr; // replaces "Bezeichnung" as the name's label
};

// The component names of the controls a description builds, in order: the label of each
// control that has one ("Label_" + its name without a trailing "_") before the control, then
// its add button; a memo's tab instead of a label.
QStringList DescribedComponentNames(const ZDialogDesc &desc);

// ---- the base form ----

class TDlgEigenschaftenBase : public TDlgOrvena
{
    Q_OBJECT
public:
    using TDlgOrvena::TDlgOrvena;
};

class TDlgEigenschaften : public TDlgEigenschaftenBase
{
    Q_OBJECT
public:
    // Builds the base's components and the described controls; FormCreate wires them once the
    // most derived constructor is done (see Make).
    explicit TDlgEigenschaften(const ZDialogDesc &desc, QWidget *parent = nullptr);
    ~TDlgEigenschaften() override;

    // Creates a member, translates it and wires its components by name.
    template <class T, class... Args> static T *Make(Args &&...args)
    {
        T *form = new T(std::forward<Args>(args)...);
        form->translate();
        form->FormCreate();
        return form;
    }

    // ---- components ----
    QToolBar *dxBarManager = nullptr;
    QToolButton *Button_Okay = nullptr;
    QToolButton *Button_Apply = nullptr;
    QToolButton *Button_Cancel = nullptr;
    QAction *Action_Okay = nullptr;
    QAction *Action_Apply = nullptr;
    QAction *Action_Cancel = nullptr;
    QTabWidget *MainPageControl = nullptr;
    QWidget *Sheet_Allgemein = nullptr;
    QLabel *Label_Bezeichnung = nullptr;
    QLineEdit *Edit_Bezeichnung = nullptr;
    QWidget *Sheet_Benutzerdaten = nullptr;
    QScrollArea *ScrollBox_Benutzerdaten = nullptr;

    // ---- state ----
    bool Applied = false;
    // Borrowed from the location combo's item.
    ZDataRecord *CurrentStorageLocation = nullptr;
    ZEntry *EditedRecord() const { return FEditedRecord.get(); }
    // From the moment EditEntity hands it over, the dialog owns the record.
    void SetEditedRecord(std::unique_ptr<ZEntry> record);
    const ZDialogDesc &Description() const { return FDesc; }

    // ---- what members override ----
    virtual void LoadFromRecord();
    virtual bool ValidateInput();
    virtual void SaveToRecord();

    // ---- the base's handlers ----
    void FormCreate();
    // False when nothing was written (focus held, invalid input, a database error shown).
    bool Action_OkayExecute();
    bool Action_ApplyExecute();
    void Action_CancelExecute();
    void AddObject(QToolButton *button);
    void AddHawaHerstButtonClick();
    void LagerOrtComboChange();
    void MinMaxError(TBDBEdit *sender, const QString &min, const QString &max);
    // The combo of the wiring table's name is filled as its filler does it; false for a name
    // the table does not know.
    bool FillComboByName(TRecordComboBox *combo);
    void FillLagerPlatzCombo(TRecordComboBox *combo);
    // Clears the combo and lists the rows of the table (all, or those the condition selects),
    // sorted by caption, with the Delete key wired; keep, when given, decides on each row.
    void FillRecordCombo(TRecordComboBox *combo, int tableIndex, const QString &condition = QString(),
                         const QVariantList &values = {},
                         const std::function<bool(ZDataRecord &)> &keep = {});

    // The record is new until a save went through: its key is null.
    bool IsNewRecord() const;
    // Whether the user-data tab shows (the kind allows user fields and the kind has some).
    bool UserFieldsShown() const;
    // The save actions are off: the role may only look.
    void SetViewOnly();
    // EditEntity's steps 5 to 7: the user-data tab and the load.
    void PrepareForRecord();
    // A member that cannot edit the record says so in LoadFromRecord: the dialog is not shown.
    void AbortLoad() { FLoadAborted = true; }
    bool LoadAborted() const { return FLoadAborted; }

    // The described control of the component name; nullptr when the form has none.
    QWidget *Control(const QString &name) const;
    template <class T> T *Control(const QString &name) const { return qobject_cast<T *>(Control(name)); }

protected:
    // A member's own row on the general tab: label, field and an optional button after it.
    void AddGeneralRow(QLabel *label, QWidget *field, QWidget *button = nullptr);
    // A further tab before the user-data tab.
    QWidget *AddSheet(const QString &name, const QString &text);
    // The number in the spin box the description built for the field, as a member proposes it.
    void SetNumber(const QString &name, int value);
    // The colour in the colour box of the name; one outside its list is added.
    void SetColour(const QString &name, int64_t value);
    int Number(const QString &name) const;
    // Controls from the record and back, for the described part; the caption is the base's.
    void LoadDescribed();
    void SaveDescribed();
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    struct ZBoundControl
    {
        const ZControlDesc *Desc;
        QWidget *Widget;
    };
    void BuildBase();
    void BuildDescribed();
    // OK and Apply share it; closing marks OK's extra steps.
    bool Save(bool closing);
    // After the server dropped the session of the edit's transaction: a new transaction, the
    // record locked and read again. True when the save may go on; false when the server is still
    // out of reach, the record is held elsewhere, or another user changed it meanwhile (the form
    // then shows the newer values beside what was typed, and says so).
    bool RegainLostEdit();
    // A range edit that still has the focus with an invalid text keeps it: OK does nothing.
    bool FocusLeavesCurrentControl();
    void WireCombo(TRecordComboBox *combo, bool location);
    void WireAddButton(QToolButton *button, const QString &name);
    void WireMemo(QWidget *memo);
    void ClearStoragePlaces();
    TRecordComboBox *ComboByName(const QString &upperName) const;
    void ChooseInCombo(TRecordComboBox *combo, std::unique_ptr<ZDataRecord> record);
    bool eventFilter(QObject *watched, QEvent *event) override;

    const ZDialogDesc &FDesc;
    std::unique_ptr<ZEntry> FEditedRecord;
    std::vector<ZBoundControl> FBound;
    QGridLayout *FGeneralGrid = nullptr;
    int FGeneralRows = 0;
    // A save that failed after the record took the form's values: the next one writes it even
    // though the record no longer counts its fields as changed.
    bool FWriteAgain = false;
    // The server dropped the session the edit's lock was held on; the next save takes it again.
    bool FEditLost = false;
    bool FUserFieldsAllowed = false;
    bool FLoadAborted = false;
};

// ---- entry routines ----

// A new, empty record of the entity class of the code's table on the open database; none for a
// code without a table.
std::unique_ptr<ZEntry> NewEntityRecord(const QString &typeCode);

// A new record of the type code's table goes to EditEntity and is read back once saved; none when
// the code has no table, the user cancelled or the row is gone.
std::unique_ptr<ZDataRecord> NewSavedEntity(const QString &typeCode);

// A new record of the class goes to EditEntity; the key when it was saved, else empty.
void NewEntity(ZEntryClass entityClass, QString &ukey);
// The same for the table of the type code, with the references a caller presets (field id and
// the referenced key), as the explorer's "new" entries give them.
void NewEntityOfType(const QString &typeCode, QString &ukey, const QList<QPair<uint32_t, QString>> &presets = {});
// A copy of the source as a new record of the class goes to EditEntity.
void CopyEntity(ZEntryClass entityClass, const ZDataRecord &source, QString &ukey);
// Runs the record's dialog; consumes the record. The key when the user confirmed, else empty.
QString RunPropertyDialog(std::unique_ptr<ZEntry> record);

// The explorer's "Eigenschaften": the record of the key in the code's table, edited under its
// row lock inside a transaction that a confirmed dialog commits and any other end rolls back.
// The key when confirmed; empty when the record is gone, locked or the dialog was cancelled.
QString EditRecordProperties(const QString &typeCode, const QString &key);

// Fills the registry of the dialogs and installs the dialog factory of the entities and the
// catalogue's entity editor; the program calls it once at start.
void InstallPropertyDialogs();
