#pragma once
// The tables and columns of users and roles the administration reads and writes, and the two
// reads of a record's field that tolerate a field the record lacks.
#include "records/Records.h"

#include <QString>
#include <cstdint>

namespace usercolumns {

inline constexpr int tBenutzer = 42;
inline constexpr int tRollen = 44;
// benutzer
inline constexpr uint32_t UserRole = 101;
inline constexpr uint32_t UserShortSign = 102;
inline constexpr uint32_t UserActive = 103;
inline constexpr uint32_t UserPassword = 104;
inline constexpr uint32_t UserChangePassword = 105;
inline constexpr uint32_t UserAdmin = 106; // "iadmin" on Firebird, "admin" elsewhere
inline constexpr uint32_t UserActiveUntil = 107;
// rollen
inline constexpr uint32_t RoleActive = 101;
inline constexpr uint32_t RoleMenu = 102;
inline constexpr uint32_t RoleMenuCrc = 103;

} // namespace usercolumns

inline QString FieldText(const ZDataRecord &record, uint32_t id)
{
    const ZField *field = record.FieldByID(id);
    return field ? field->AsString() : QString();
}

inline bool FieldFlag(const ZDataRecord &record, uint32_t id)
{
    const ZField *field = record.FieldByID(id);
    return field && field->AsBoolean();
}
