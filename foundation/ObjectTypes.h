#pragma once
// Object type codes: what each kind of catalogue row is called, what its entities may do, which
// columns refer to it, and what the logged-in role may do with it. Also the record keys.
#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

struct TGlobalObjectData
{
    QString Code;                  // four-digit object type code
    int32_t NameText = 0;          // language text of the type's name, 0 = none
    int32_t TypeText = 0;          // language text naming the type among objects of mixed types
    int32_t ListText = 0;          // language text heading lists of the type, 0 = none
    bool AcceptsDrop = false;      // explorer nodes take pictures dropped on them
    bool NoBrowserRefresh = false; // saving an entity leaves the picture browser alone
    bool UserColumns = false;      // may carry user-defined columns
    bool Attributes = false;       // may carry attributes
    bool CanCopy = false;          // the explorer offers to copy entities
    bool RightsApply = false;      // a role's rights can name the type
    bool RightView = false;        // rights of the logged-in role (LoadRoleRights)
    bool RightCreate = false;
    bool RightEdit = false;
    bool RightDelete = false;
};

struct TObjectDependency
{
    QString ReferencedType;  // type code of the rows referred to
    QString ReferencingType; // type code of the table that holds the reference
    QString Column;          // column of that table holding the referred row's key
};

constexpr int GlobalObjectCount = 78;
constexpr int ObjectDependencyCount = 60;

// Searched from the front; the first entry of a code counts. Only the rights change at run time.
extern std::array<TGlobalObjectData, GlobalObjectCount> GlobalObjectTable;
extern const std::array<TObjectDependency, ObjectDependencyCount> ObjectDependencyTable;

// Copies the entry of the code into data; an unknown code leaves data as it was.
void GetObjectTypeData(const QString &code, TGlobalObjectData &data);

// The levels of HasRight.
constexpr int kRightView = 0;
constexpr int kRightCreate = 1;
constexpr int kRightEdit = 2;
constexpr int kRightDelete = 3;

// Levels: 0 view, 1 create, 2 edit, 3 delete; any other level is refused. A session with all
// rights passes every check; the gallery part types are checked as galleries.
bool HasRight(const QString &code, int level, bool allRights);
// As above with the session's all-rights flag, read through the installed reader.
bool HasRight(const QString &code, int level);

// The session lives in the catalogue layer, so it installs the reader of its all-rights flag
// when it is created. Without a reader every check passes: a fresh session holds all rights.
using ZAllRightsReader = std::function<bool()>;
void SetAllRightsReader(ZAllRightsReader reader);

// One row of the rights table: the role's four rights on one object type code.
struct ZRoleRight
{
    QString Code;
    bool View = false;
    bool Create = false;
    bool Edit = false;
    bool Delete = false;
};

// Where the rights come from; the catalogue implements it over its users and rights tables.
class ZRoleRightsSource
{
public:
    virtual ~ZRoleRightsSource() = default;
    // The role key of the user with the short sign; false when there is no such user.
    virtual bool FindUserRole(const QString &userShortSign, QString &roleKey) = 0;
    // The rights rows of the role.
    virtual QList<ZRoleRight> RoleRights(const QString &roleKey) = 0;
};

// Clears the rights of every object type.
void ClearRights();
// Replaces the rights with those of the user's role; a user without a row keeps none.
void LoadRoleRights(ZRoleRightsSource &source, const QString &userShortSign);

// A new record key: a GUID as 32 upper-case hexadecimal digits, no braces or dashes.
QString NewRecordKey();
void NewRecordKey(QString &key);
// True for exactly 32 characters of 0-9 and A-F.
bool IsRecordKey(const QString &text);
