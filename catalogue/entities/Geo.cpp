// Geo styles, groups and objects: menus and the clean-up of a deleted style.
#include "entities/Geo.h"

#include "ObjectTypes.h"
#include "records/ColumnTable.h"

namespace {


} // namespace

// The style's key is swapped for '-' in the rows that used it, so those rows stay and only lose
// their style. The style's own row goes last, through the base class.
void ZGeoProjektion::DeleteRecord()
{
    Execute({QStringLiteral("update geoobjekte set projektion = '-' where projektion = ?"), {Ukey()}});
    Execute({QStringLiteral("update geogroups set projektion = '-' where projektion = ?"), {Ukey()}});
    Execute({QStringLiteral("update staedte set projektion = '-' where projektion = ?"), {Ukey()}});
    ZEntry::DeleteRecord();
}

void ZGeoGroup::PrepareExplorerMenu(ZExplorerMenu &menu)
{
    ZEntry::PrepareExplorerMenu(menu);
    // The right asked for is the one for "0037", the number ZGeoObjekt passes to its base, and not
    // the group's own "0041": the item creates an object, not a group.
    menu.SetCommandVisible(QStringLiteral("Pop_NeuesGeoObjekt"), HasRight(QStringLiteral("0037"), kRightCreate));
}

void ZGeoObjekt::PrepareExplorerMenu(ZExplorerMenu &menu)
{
    ZEntry::PrepareExplorerMenu(menu);
    // No right is checked here, unlike the item in ZGeoGroup's menu that creates something.
    menu.SetCommandVisible(QStringLiteral("Pop_Umkreissuche"), true);
}

void RegisterGeoEntities()
{
    RegisterEntityClass(QStringLiteral("ZGeoProjektion"), CreateEntryOf<ZGeoProjektion>);
    RegisterEntityClass(QStringLiteral("ZGeoGroup"), CreateEntryOf<ZGeoGroup>);
    RegisterEntityClass(QStringLiteral("ZGeoObjekt"), CreateEntryOf<ZGeoObjekt>);
    RegisterEntityClass(QStringLiteral("ZLandkarte"), CreateEntryOf<ZLandkarte>);
}
