// Users, roles, rights, connection rows and lock rows.
#include "ColumnTable.h"
#include "ObjectTypes.h"
#include "Session.h"
#include "Users.h"

namespace {
constexpr uint32_t kConnectionSession = 102;
constexpr uint32_t kConnectionHost = 103;
} // namespace

// Only fills the new row's fields; nothing is inserted here. Without a Session the session key and
// the computer name stay unset, while the row's own key is given in any case.
ZVerbindung::ZVerbindung(ZRecordContext *database) : ZEntry(database, QStringLiteral("0018"))
{
    FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    if (Session) {
        FieldByID(kConnectionSession)->SetAsString(Session->SessionKey);
        FieldByID(kConnectionHost)->SetAsString(Session->ComputerName);
    }
}

void RegisterUserEntities()
{
    // Each name is tied to the factory of its class. A new entity class of this group needs its
    // line here.
    RegisterEntityClass(QStringLiteral("ZBenutzer"), CreateEntryOf<ZBenutzer>);
    RegisterEntityClass(QStringLiteral("ZRolle"), CreateEntryOf<ZRolle>);
    RegisterEntityClass(QStringLiteral("ZRecht"), CreateEntryOf<ZRecht>);
    RegisterEntityClass(QStringLiteral("ZVerbindung"), CreateEntryOf<ZVerbindung>);
    RegisterEntityClass(QStringLiteral("ZSperre"), CreateEntryOf<ZSperre>);
}
