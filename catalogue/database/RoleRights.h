#pragma once
// The rights of the logged-in user's role, read from the catalogue's users and rights tables
// into the object-type table.
#include "ObjectTypes.h"

class ZDataBase;

// The rights rows of a role as the rights checks of the object-type table take them.
class ZCatalogueRoleRights : public ZRoleRightsSource
{
public:
    explicit ZCatalogueRoleRights(ZDataBase &database) : FDataBase(database) {}

    // The role column of the user row with the short sign; false without such a row.
    bool FindUserRole(const QString &userShortSign, QString &roleKey) override;
    // The rows of table rechte whose role column holds the key.
    QList<ZRoleRight> RoleRights(const QString &roleKey) override;

private:
    ZDataBase &FDataBase;
};

// Replaces the rights with those of the role of the user with the short sign; a user without a
// row, and a role without rights rows, keeps none.
void LoadRoleRights(ZDataBase &database, const QString &userShortSign);
// The same for the session's user on the global DataBase, once after each login; without a
// database or session every right is cleared.
void LoadRoleRights();
