/*
 * Turns an insert command into a new record, fills its references from the key of the explorer's
 * focused node, and either opens the property dialog or shows an error. A key does not tell which
 * table it belongs to, so the command's rule lists tables to try in order, and finding the key in
 * one decides which field it fills. InstallInsertCommands attaches RunInsertCommand to the window;
 * PrepareInsert makes the decision on the global DataBase and leaves dialog and error box to its
 * caller.
 */
#include "window/InsertCommands.h"

#include "window/Actions.h"
#include "framework/Eigenschaften.h"
#include "explorer/Explorer.h"
#include "GloVar.h"
#include "window/Main.h"
#include "MessageBoxes.h"
#include "database/DataBase.h"

#include <initializer_list>

namespace {

// Registry numbers of the tables a focused node may come from.
constexpr int tblGattungen = 8;
constexpr int tblPersonengruppen = 10;
constexpr int tblPersonen = 11;
constexpr int tblObjektarten = 13;
constexpr int tblHersteller = 14;
constexpr int tblThemengruppen = 16;
constexpr int tblHardwaretypen = 18;
constexpr int tblLagerorte = 22;
constexpr int tblLagerplaetze = 23;
constexpr int tblLaender = 24;
constexpr int tblRegionen = 25;
constexpr int tblStaedte = 26;
constexpr int tblFilmarten = 5;

// The focused key found in the table goes into Field; a found record's CarriedFrom field goes
// into CarriedTo as well (a storage place brings its location, a region its country).
struct ZLookup
{
    int Table;
    uint32_t Field;
    uint32_t CarriedFrom = 0;
    uint32_t CarriedTo = 0;
};

enum class ZMissing {
    // The dialog opens even when no lookup matched, with the references left as the new record had
    // them.
    OpenDialog,
    // The error box whenever the checked field stays empty.
    Refuse,
    // The error box only when a node had the focus and gave nothing.
    RefuseWithFocus,
};

struct ZPrefillRule
{
    ZAppAction Command;
    std::initializer_list<ZLookup> Lookups;
    ZMissing Missing = ZMissing::OpenDialog;
    // Has to be non-zero for the two refusing modes: RunInsertCommand takes 0 as no error and
    // would then show nothing.
    int ErrorText = 0;
};

// The order of the lookups matters, as a filled field ends the search. For a slide tray, a key
// found in table 23 goes into field 107 and that record's field 101 into 106.
const ZPrefillRule kPrefillRules[] = {
    {actInsertTopic, {{tblThemengruppen, 101}}},
    {actInsertTopicGroup, {{tblThemengruppen, 101}}},
    {actInsertPerson, {{tblPersonengruppen, 103}}},
    {actInsertObject, {{tblObjektarten, 101}, {tblPersonen, 102}}},
    {actInsertAnimal, {{tblGattungen, 101}, {tblPersonen, 102}}},
    {actInsertFilmType, {{tblFilmarten, 102}, {tblHersteller, 101}}},
    {actInsertHardware, {{tblPersonen, 101}, {tblHersteller, 104}, {tblHardwaretypen, 103}}},
    {actInsertSlideTray, {{tblHersteller, 104}, {tblLagerorte, 106}, {tblLagerplaetze, 107, 101, 106}}},
    {actInsertStoragePlace, {{tblLagerorte, 101}}, ZMissing::Refuse, 3},
    {actInsertRegion, {{tblLaender, 101}}, ZMissing::Refuse, 5},
    {actInsertTown, {{tblRegionen, 102, 101, 101}}, ZMissing::Refuse, 4},
    {actInsertGeoObject, {{tblLaender, 102}, {tblRegionen, 103}, {tblStaedte, 104}}, ZMissing::RefuseWithFocus, 595},
};

const ZPrefillRule *PrefillRuleOf(ZAppAction command)
{
    for (const ZPrefillRule &rule : kPrefillRules)
        if (rule.Command == command)
            return &rule;
    return nullptr;
}

// A new record's references read "-" until they are set.
bool FieldEmpty(const ZEntry &record, uint32_t fieldId)
{
    // A record without the field counts as empty, so the lookups go on and a refusal can apply.
    const ZField *field = record.FieldByID(fieldId);
    if (!field)
        return true;
    const QString key = field->AsString();
    return key.isEmpty() || key == QLatin1String("-");
}

void SetField(ZEntry &record, uint32_t fieldId, const QString &value)
{
    if (ZField *field = record.FieldByID(fieldId))
        field->SetAsString(value);
}

// Each later lookup only while the field of the one before is still empty.
void ApplyLookups(ZEntry &record, const ZPrefillRule &rule, const QString &key)
{
    const ZLookup *previous = nullptr;
    for (const ZLookup &lookup : rule.Lookups) {
        // For an object, a key found in table 13 fills 101 and table 11 is not searched; if it is
        // not there, 101 stays empty and 102 gets its chance.
        if (previous && !FieldEmpty(record, previous->Field))
            return;
        previous = &lookup;
        ZTable *table = DataBase->GetTable(lookup.Table);
        std::unique_ptr<ZDataRecord> found = table ? table->FindByUkey(key) : nullptr;
        if (!found)
            continue;
        SetField(record, lookup.Field, key);
        if (lookup.CarriedFrom != 0)
            if (const ZField *carried = found->FieldByID(lookup.CarriedFrom))
                SetField(record, lookup.CarriedTo, carried->AsString());
    }
}

bool AnyLookupFilled(const ZEntry &record, const ZPrefillRule &rule)
{
    for (const ZLookup &lookup : rule.Lookups)
        if (!FieldEmpty(record, lookup.Field))
            return true;
    return false;
}

} // namespace

ZPreparedInsert PrepareInsert(ZAppAction command, const std::optional<QString> &focusedKey)
{
    ZPreparedInsert prepared;
    const QString typeCode = InsertActionTypeCode(command);
    // The result then has neither record nor error, and RunInsertCommand does nothing.
    if (typeCode.isEmpty() || !DataBase)
        return prepared;
    prepared.Record = NewEntityRecord(typeCode);
    const ZPrefillRule *rule = PrefillRuleOf(command);
    // A command without a rule gets its record with no pre-fill.
    if (!prepared.Record || !rule)
        return prepared;
    if (focusedKey && !focusedKey->isEmpty())
        ApplyLookups(*prepared.Record, *rule, *focusedKey);
    // Refuse checks just the first lookup's field and applies without a focus too: a region whose
    // 101 stays empty gives text 5. A geo object opens blank without a focus, but a focused node
    // whose key is empty or unmatched gives 595.
    const bool refused = (rule->Missing == ZMissing::Refuse && FieldEmpty(*prepared.Record, rule->Lookups.begin()->Field))
        || (rule->Missing == ZMissing::RefuseWithFocus && focusedKey && !AnyLookupFilled(*prepared.Record, *rule));
    if (refused) {
        prepared.Record.reset();
        prepared.ErrorText = rule->ErrorText;
    }
    return prepared;
}

void RunInsertCommand(ZAppAction command, const std::optional<QString> &focusedKey)
{
    ZPreparedInsert prepared = PrepareInsert(command, focusedKey);
    if (prepared.ErrorText != 0)
        ShowLangError(prepared.ErrorText);
    else if (prepared.Record)
        RunPropertyDialog(std::move(prepared.Record));
}

void InstallInsertCommands(TMainForm &form)
{
    for (int i = 1; i < AppActionCount; ++i) {
        const auto command = static_cast<ZAppAction>(i);
        if (InsertActionTypeCode(command).isEmpty())
            continue;
        form.SetActionHandler(command, [command] {
            // Filled when the command runs, so the focus of that moment counts. It stays unset
            // without a focused node, which PrepareInsert treats differently from a node with an
            // empty key.
            std::optional<QString> focusedKey;
            if (DlgExplorer)
                if (const ExplorerNodeData *node = DlgExplorer->FocusedNodeData())
                    focusedKey = node->Key;
            RunInsertCommand(command, focusedKey);
        });
    }
}
