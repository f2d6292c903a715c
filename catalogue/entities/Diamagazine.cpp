// Slide trays: texts, menus, placing and removing pictures with the tray's counter, and the
// clean-ups of deleting.
#include "entities/Diamagazine.h"

#include "ObjectTypes.h"
#include "records/ColumnTable.h"
#include "entities/Bild.h"
#include "entities/EntrySupport.h"

using namespace entrysupport;

namespace {

constexpr int kNewSlideTrayText = 27;

} // namespace

void ZDiaGroup::PrepareExplorerMenu(ZExplorerMenu &menu)
{
    ZEntry::PrepareExplorerMenu(menu);
    ShowNewObjectItem(menu, QStringLiteral("0600"), kNewSlideTrayText);
}

void ZDiaGroup::DeleteRecord()
{
    Execute({QStringLiteral("update diamagazine set diagroup = '-' where diagroup = ?"), {Ukey()}});
    ZEntry::DeleteRecord();
}

QString ZDiaMagazin::GetDisplayText() const
{
    return QStringLiteral("(%1) %2")
        .arg(FieldByID(FieldNummer)->AsInteger(), 4, 10, QLatin1Char('0'))
        .arg(FieldByID(FieldIdCaption)->AsString());
}

void ZDiaMagazin::PrepareExplorerMenu(ZExplorerMenu &menu)
{
    ZEntry::PrepareExplorerMenu(menu);
    menu.SetCommandVisible(QStringLiteral("Pop_DiamagazinBestuecken"), HasRight(QStringLiteral("0600"), kRightEdit));
}

bool ZDiaMagazin::LockForEdit()
{
    return LockWithReferences();
}

void ZDiaMagazin::CopyFrom(const ZDataRecord *other)
{
    ZEntry::CopyFrom(other);
    if (other && other->GetTypeCode() == GetTypeCode())
        FieldByID(FieldBilder)->SetAsInteger(0);
}

void ZDiaMagazin::DeleteRecord()
{
    Execute({QStringLiteral("update bilder set diamagazin = '-', diamagazinpos = 0 where diamagazin = ?"), {Ukey()}});
    ZEntry::DeleteRecord();
}

bool ZDiaMagazin::PlacePicture(ZBild &picture, int slot)
{
    if (!ReferenceKey(picture, ZBild::FieldDiaMagazin).isEmpty())
        return false;
    picture.FieldByID(ZBild::FieldDiaMagazin)->SetAsDataRecord(this);
    picture.FieldByID(ZBild::FieldDiaMagazinPos)->SetAsInteger(slot);
    ZField *count = FieldByID(FieldBilder);
    count->SetAsInteger(count->AsInteger() + 1);
    return true;
}

bool ZDiaMagazin::RemovePicture(ZBild &picture)
{
    // A picture of another tray (or of none) would take one off this tray's count that it never added.
    if (ReferenceKey(picture, ZBild::FieldDiaMagazin) != Ukey())
        return false;
    picture.FieldByID(ZBild::FieldDiaMagazin)->SetAsDataRecord(nullptr);
    picture.FieldByID(ZBild::FieldDiaMagazinPos)->SetAsInteger(0);
    ZField *count = FieldByID(FieldBilder);
    count->SetAsInteger(count->AsInteger() - 1);
    return true;
}

void ZDiaMagazin::SavePlacement(ZBild &picture)
{
    ZWriteLevel level(DataBaseOf(*this, "8E3A1C5F0B7D4962A4C8E1F3B6D9A027"));
    // Written whether or not memory saw a change: after a save whose rollback took the picture's
    // row back, placing and clearing it again changes nothing here, yet the row needs it.
    picture.SetSaveAnyway(true);
    SetSaveAnyway(true);
    picture.UpdateRecord();
    UpdateRecord();
    level.Commit();
}

void RegisterDiamagazineEntities()
{
    RegisterEntityClass(QStringLiteral("ZDiaGroup"), CreateEntryOf<ZDiaGroup>);
    RegisterEntityClass(QStringLiteral("ZDiaMagazin"), CreateEntryOf<ZDiaMagazin>);
}
