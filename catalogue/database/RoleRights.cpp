// The rights source over the users and rights tables.
#include "database/RoleRights.h"

#include "GloVar.h"
#include "database/DataBase.h"
#include "records/Session.h"
#include "records/TableNumbers.h"

using namespace columndata;

namespace {


// benutzer
constexpr uint32_t kUserRole = 101;
// rechte
constexpr uint32_t kRightObject = 102;
// The four flags of a rights row, in the order RoleRights hands them to ZRoleRight: view, create,
// edit, delete.
constexpr uint32_t kRightsFieldView = 103;
constexpr uint32_t kRightsFieldCreate = 104;
constexpr uint32_t kRightsFieldEdit = 105;
constexpr uint32_t kRightsFieldDelete = 106;

// A row without the column counts as false, so a missing flag never grants a right.
bool FlagOf(const ZDataRecord &record, uint32_t id)
{
    const ZField *field = record.FieldByID(id);
    return field && field->AsBoolean();
}

} // namespace

// False means only that no user row was found, and roleKey is then left as it was. A user row
// without the role column still gives true, with an empty key.
bool ZCatalogueRoleRights::FindUserRole(const QString &userShortSign, QString &roleKey)
{
    const std::unique_ptr<ZEntry> user = FDataBase.FindUserByShortCode(userShortSign);
    if (!user)
        return false;
    const ZField *role = user->FieldByID(kUserRole);
    roleKey = role ? role->AsString() : QString();
    return true;
}

QList<ZRoleRight> ZCatalogueRoleRights::RoleRights(const QString &roleKey)
{
    QList<ZRoleRight> rights;
    ZTable *table = FDataBase.GetTable(tRechte);
    // The key is bound to the placeholder and not written into the condition, so its characters
    // cannot change the statement.
    const std::unique_ptr<ZResultSet> rows = table->SelectWhere(QStringLiteral("rolle = ?"), true, {roleKey});
    while (rows->Next()) {
        const ZDataRecord &row = *rows->Current();
        const ZField *code = row.FieldByID(kRightObject);
        rights.append({code ? code->AsString() : QString(), FlagOf(row, kRightsFieldView), FlagOf(row, kRightsFieldCreate),
                       FlagOf(row, kRightsFieldEdit), FlagOf(row, kRightsFieldDelete)});
    }
    return rights;
}

void LoadRoleRights(ZDataBase &database, const QString &userShortSign)
{
    ZCatalogueRoleRights source(database);
    LoadRoleRights(source, userShortSign);
}

void LoadRoleRights()
{
    // Both pointers are dereferenced below. Clearing here also keeps the rights of an earlier
    // login from staying in force.
    if (!DataBase || !Session) {
        ClearRights();
        return;
    }
    LoadRoleRights(*DataBase, Session->UserShortSign);
}
