/*
 * Builds the simple master-data dialogs from constant descriptions, each naming a dialog's code,
 * title and bound controls, and hands them to the dialog registry. Where a description is not
 * enough, a subclass of the base dialog wraps load, check and save: it calls the base and then
 * adds proposals or rules that need the database. Load fills the controls from the edited record,
 * the check refuses duplicates, and save puts the controls back into the record. Registration has
 * to run before one of these dialogs can be opened through the registry.
 */
#include "masterdata/StammdatenDialogs.h"

#include "framework/DialogRegistry.h"
#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "Tools.h"
#include "database/Customising.h"
#include "database/DataBase.h"
#include "entities/Stammdaten.h"
#include "records/ColumnTable.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

namespace {

using K = ZControlKind;

// Numbers of language texts; the checks pass them to ShowLangError when they refuse the input.
constexpr int kNameRequiredText = 88;
constexpr int kNoSlotsText = 89;
constexpr int kTrayNumberUsedText = 90;
constexpr int kQualityLevelUsedText = 170;
// Per-database setting: how a person's display name is made of the two names.
constexpr int kPersonDisplayNameSetting = 10011;
constexpr int tDiagroups = 49;

// In each control the number after the label is the record field it is bound to. Such a number is
// used directly further down: fields 106 and 107 of the slide tray are set by hand in its
// SaveToRecord, so both places have to change together.
const ZDialogDesc kFilmart{"0101", "DlgFilmartEigenschaften", "FILMART",
                           {{K::Check, "Chk_Rahmbar", "Kann gerahmt werden", 101}}};

const ZDialogDesc kHersteller{"0001", "DlgHerstellerEigenschaften", "HERSTELLER",
                              {{K::Check, "Chk_AuchFilme", "Stellt auch Filme her", 101},
                               {K::Check, "Chk_NurFilme", "Stellt nur Filme her", 102}}};

const ZDialogDesc kGattung{"0201", "DlgGattungEigenschaften", "GATTUNG", {}};

// A record combo may name a button and, after it, the kind of record that button adds: 201 goes
// with the description coded "0201", 500 with "0500".
const ZDialogDesc kTier{"0200", "DlgTierEigenschaften", "TIER",
                        {{K::RecordCombo, "GattungenCombo_", "Gattung", 101, 0, 0, 0, "AddGattungButton", 201},
                         {K::RecordCombo, "PersonenCombo_", "Besitzer", 102, 0, 0, 0, "AddPersonButton", 500}}};

const ZDialogDesc kObjektart{"0301", "DlgObjektartEigenschaften", "OBJEKTART", {}};

const ZDialogDesc kObjekt{"0300", "DlgObjektEigenschaften", "OBJEKT",
                          {{K::RecordCombo, "ObjektArtenCombo_", "Objektart", 101, 0, 0, 0, "AddObjektArtButton", 301},
                           {K::RecordCombo, "PersonenCombo_", "Besitzer", 102, 0, 0, 0, "AddPersonButton", 500}}};

// The last two numbers of a Number control are its smallest and largest value, here 1 to 99.
const ZDialogDesc kQualitaet{"1002", "DlgQualitaetsstufeEigenschaften", "QUALITÄTSSTUFE",
                             {{K::Number, "Edit_Stufe", "Stufe", 101, 0, 1, 99},
                              {K::Colour, "Cb_ThumbColor", "ThumbNail - Farbe", 102}}};

const ZDialogDesc kLagerort{"0700", "DlgLagerortEigenschaften", "LAGERORT", {}};

const ZDialogDesc kLagerPlatz{"0701", "DlgLagerPlatzEigenschaften", "LAGERPLATZ", {}};

const ZDialogDesc kExportDef{
    "1005", "DlgExportDefEigenschaften", "EXPORTDEF",
    {{K::RecordCombo, "ExportGroupsCombo_", "Exportgruppe", 157, 0, 0, 0, "AddExportGroupButton", 21},
     {K::Check, "Chk_NoPictures", "Keine Bilder hinzufügbar", 158}}};

// With CaptionUntrimmed set, the name is kept as typed, blanks at its ends included.
const ZDialogDesc kThemengruppe{"1003", "DlgThemengruppeEigenschaften", "THEMENGRUPPE",
                                {{K::Memo, "Memo_Beschreibung", "Beschreibung", 102}},
                                /*CaptionUntrimmed*/ true};

// The numbers after the field are length limits here, 50 characters for the code and 1900 for the
// memo. LowerCase concerns the code alone.
const ZDialogDesc kThema{"1001", "DlgThemaEigenschaften", "THEMA",
                         {{K::Edit, "Edit_IPTCCode", "IPTC - Code", 102, 50, 0, 0, nullptr, 0, /*LowerCase*/ true},
                          {K::Memo, "Memo_Beschreibung", "Beschreibung", 103, 1900}},
                         /*CaptionUntrimmed*/ true};

const ZDialogDesc kPersonengruppe{"0501", "DlgPersonengruppeEigenschaften", "PERSONENGRUPPE", {}};

// The false is CaptionUntrimmed at its default, written out only because the member after it is
// given a value.
const ZDialogDesc kPerson{
    "0500", "DlgPersonEigenschaften", "PERSON",
    {{K::Edit, "Edit_Name1", "Name", 101, 50},
     {K::Edit, "Edit_Name2", "Vorname", 102, 50},
     {K::RecordCombo, "PersonengruppenCombo_", "Personengruppe", 103, 0, 0, 0, "AddPersonengruppeButton", 501},
     {K::Edit, "Edit_Copyrigth", "Copyright", 104, 50},
     {K::Check, "Chk_ForCopyright", "Anzeigen bei Copyrightauswahl", 105}},
    false, "Anzeige"};

// The slot count starts at the entity's 0, which the check refuses, so the user has to choose one.
const ZDialogDesc kDiamagazin{"0600", "DlgDiamagazinEigenschaften", "DIAMAGAZIN",
                              {{K::Number, "Edit_Nummer", "Nummer", 101, 0, 1, 9999},
                               {K::RecordCombo, "Cb_DiaGroups_", "Diamagazingruppe", 109},
                               {K::Edit, "Edit_Typ", "Typ", 103, 30},
                               {K::Number, "Edit_Steckplaetze", "Steckplätze", 102, 0, 0, 999},
                               {K::RecordCombo, "HawaHerstCombo_", "Hersteller", 104, 0, 0, 0, "AddHawaHerstButton", 0},
                               {K::Check, "Chk_KeineBestueckung", "Keine Bestückung", 105},
                               {K::RecordCombo, "LagerOrtCombo_", "Lagerort", 106},
                               {K::RecordCombo, "LagerPlatzCombo_", "Lagerplatz", 107}}};

// Gives each subclass a plain function of one signature, which is what the registry takes as a
// factory. The descriptions are constants at namespace scope and so outlive any dialog built from
// them.
template <class T> TDlgEigenschaften *Make(const ZDialogDesc &desc, QWidget *parent)
{
    return new T(desc, parent);
}

// Whether the record found by a unique number is another one than the edited record: a new
// record has no key, so any row found is another's.
bool IsAnother(const ZEntry *found, const ZEntry &edited)
{
    // The test for null comes first, so a number nobody uses is never another's. When a stored
    // record keeps its own number, the lookup finds that record itself, the keys are equal and the
    // result is false.
    return found && (edited.FieldByID(FieldIdUkey)->IsNull() || found->Ukey() != edited.Ukey());
}

} // namespace

// ---- quality level ----

void TDlgQualitaetsstufeEigenschaften::LoadFromRecord()
{
    // The base load comes first because the proposal and the colour below replace what it put into
    // the controls.
    TDlgEigenschaften::LoadFromRecord();
    if (IsNewRecord())
        SetNumber(QStringLiteral("Edit_Stufe"), DataBase->MaxQualityLevel() + 1);
    // An unset colour shows as the entity's default, silver, and is saved so.
    if (auto *quality = dynamic_cast<ZQualitaet *>(EditedRecord())) {
        // GetThumbColor returns the record's own field or, with no colour stored, a different
        // field object holding the default. The pointer comparison below relies on that to tell a
        // stored silver from an unset one.
        SetColour(QStringLiteral("Cb_ThumbColor"), quality->GetThumbColor()->AsInt64());
        // A stored level without a colour keeps none while the user leaves the default.
        if (!IsNewRecord() && quality->GetThumbColor() != quality->FieldByID(ZQualitaet::FieldThumbColor))
            Control(QStringLiteral("Cb_ThumbColor"))->setProperty("UnsetShows", QVariant::fromValue<qlonglong>(ZQualitaet::DefaultThumbColor));
    }
    Control(QStringLiteral("Edit_Stufe"))->setFocus();
}

bool TDlgQualitaetsstufeEigenschaften::ValidateInput()
{
    if (!CheckRequiredEdit(Edit_Bezeichnung))
        return false;
    // Example: another record has level 3. Saving this one with 3 finds that record, whose key
    // differs, and is refused; saving the other record itself with 3 passes.
    if (IsAnother(DataBase->FindQualityByLevel(Number(QStringLiteral("Edit_Stufe"))).get(), *EditedRecord())) {
        ShowLangError(kQualityLevelUsedText);
        return false;
    }
    return true;
}

// ---- person ----

TDlgPersonEigenschaften::TDlgPersonEigenschaften(const ZDialogDesc &desc, QWidget *parent)
    : TDlgEigenschaften(desc, parent)
{
    // The base constructor has already built both edits from the description. textChanged also
    // fires when the program sets a text, so names filled in by a load run NameInput just as
    // typing does.
    for (const char *name : {"Edit_Name1", "Edit_Name2"})
        connect(Control<QLineEdit>(QString::fromLatin1(name)), &QLineEdit::textChanged, this,
                &TDlgPersonEigenschaften::NameInput);
}

// Without a Customising object the rule is 0, which leaves the display name to the user.
int TDlgPersonEigenschaften::DisplayNameRule() const
{
    return Customising ? Customising->GetInteger(kPersonDisplayNameSetting) : 0;
}

void TDlgPersonEigenschaften::LoadFromRecord()
{
    TDlgEigenschaften::LoadFromRecord();
    // A derived name would be overwritten at the next keystroke in either name, so its edit is
    // locked and the focus goes to the first edit that can be typed in.
    const bool derived = DisplayNameRule() > 0;
    Edit_Bezeichnung->setReadOnly(derived);
    if (derived)
        Control(QStringLiteral("Edit_Name1"))->setFocus();
}

void TDlgPersonEigenschaften::NameInput()
{
    const QString name1 = Control<QLineEdit>(QStringLiteral("Edit_Name1"))->text();
    const QString name2 = Control<QLineEdit>(QStringLiteral("Edit_Name2"))->text();
    // With "Name" and "Vorname" as the two texts, rule 1 gives "Name, Vorname" and rule 2 "Vorname
    // Name". Rule 0 leaves the display name alone.
    switch (DisplayNameRule()) {
    case 1: Edit_Bezeichnung->setText(name1 + QStringLiteral(", ") + name2); break;
    case 2: Edit_Bezeichnung->setText(name2 + QLatin1Char(' ') + name1); break;
    default: break;
    }
}

// ---- slide tray ----

void TDlgDiamagazinEigenschaften::FillSlideTrayGroupCombo()
{
    FillRecordCombo(Control<TRecordComboBox>(QStringLiteral("Cb_DiaGroups_")), tDiagroups);
}

void TDlgDiamagazinEigenschaften::LoadFromRecord()
{
    // The groups have to be in the combo before the base load, which can select the record's group
    // only among entries that exist.
    FillSlideTrayGroupCombo();
    TDlgEigenschaften::LoadFromRecord();
    if (IsNewRecord())
        SetNumber(QStringLiteral("Edit_Nummer"), DataBase->MaxSlideTrayNumber() + 1);
}

bool TDlgDiamagazinEigenschaften::ValidateInput()
{
    if (Edit_Bezeichnung->text().isEmpty()) {
        ShowLangError(kNameRequiredText);
        return false;
    }
    // The control allows 0 to 999, so a count left at 0 gets as far as this check and is stopped
    // here.
    if (Number(QStringLiteral("Edit_Steckplaetze")) <= 0) {
        ShowLangError(kNoSlotsText);
        return false;
    }
    if (IsAnother(DataBase->FindSlideTrayByNumber(Number(QStringLiteral("Edit_Nummer"))).get(), *EditedRecord())) {
        ShowLangError(kTrayNumberUsedText);
        return false;
    }
    return true;
}

void TDlgDiamagazinEigenschaften::SaveToRecord()
{
    const bool wasModified = EditedRecord()->Modified();
    // Cleared so that Modified tells, after the base save, whether this save changed a field. The
    // earlier state is kept in wasModified and put back at the end.
    EditedRecord()->SetModified(false);
    TDlgEigenschaften::SaveToRecord();
    const bool located = SelectedComboRecord(Control<TRecordComboBox>(QStringLiteral("LagerOrtCombo_"))) != nullptr;
    if (!located) {
        // Without a location the place goes too, even if one was selected. This has to follow the
        // base save, which writes the combos into the same two fields.
        EditedRecord()->FieldByID(106)->SetAsString(QStringLiteral("-"));
        EditedRecord()->FieldByID(107)->SetAsString(QStringLiteral("-"));
    }
    // The tray's storage is in force for its pictures now. Only a save that writes the tray
    // touches them: an OK without changes writes nothing at all.
    if (located && (IsNewRecord() || EditedRecord()->Modified()))
        DataBase->ExecSql(QStringLiteral("update bilder set lagerort = '-', lagerplatz = '-', ablage = '' "
                                         "where diamagazin = ?"),
                          {}, {EditedRecord()->Ukey()});
    // A change made before this save must still count as one, even if the dialog itself changed
    // nothing.
    if (wasModified)
        EditedRecord()->SetModified(true);
}

// The descriptions are visible in this source alone, so this call is their one way into the
// registry. Three pass a factory for their subclass; the others need no class of their own.
void RegisterStammdatenDialogs()
{
    RegisterPropertyDialog(kFilmart);
    RegisterPropertyDialog(kHersteller);
    RegisterPropertyDialog(kGattung);
    RegisterPropertyDialog(kTier);
    RegisterPropertyDialog(kObjektart);
    RegisterPropertyDialog(kObjekt);
    RegisterPropertyDialog(kQualitaet, &Make<TDlgQualitaetsstufeEigenschaften>);
    RegisterPropertyDialog(kLagerort);
    RegisterPropertyDialog(kLagerPlatz);
    RegisterPropertyDialog(kExportDef);
    RegisterPropertyDialog(kThemengruppe);
    RegisterPropertyDialog(kThema);
    RegisterPropertyDialog(kPersonengruppe);
    RegisterPropertyDialog(kPerson, &Make<TDlgPersonEigenschaften>);
    RegisterPropertyDialog(kDiamagazin, &Make<TDlgDiamagazinEigenschaften>);
}
