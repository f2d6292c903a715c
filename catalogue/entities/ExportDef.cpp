// Export definitions: their entries (adding, positions, renumbering), menus and clean-ups.
#include "entities/ExportDef.h"

#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "records/ColumnTable.h"
#include "database/DataBase.h"
#include "entities/EntrySupport.h"
#include "records/Query.h"
#include "records/RecordLock.h"
#include "records/TableNumbers.h"

using namespace columndata;

using namespace entrysupport;

namespace {

// Number of the menu text that ZExportGroup hands to ShowNewObjectItem together with type code
// 1005, the same code the ZExportDef constructor uses.
constexpr int kNewExportDefText = 435;

} // namespace

// ---- export groups ----

void ZExportGroup::PrepareExplorerMenu(ZExplorerMenu &menu)
{
    ZEntry::PrepareExplorerMenu(menu);
    ShowNewObjectItem(menu, QStringLiteral("1005"), kNewExportDefText);
}

void ZExportGroup::DeleteRecord()
{
    // '-' is stored where a reference is empty. The definitions are released before the group's
    // row goes, so that none of them is left pointing at a deleted group.
    Execute({QStringLiteral("update exportdefs set exportgroup = '-' where exportgroup = ?"), {Ukey()}});
    ZEntry::DeleteRecord();
}

// ---- entries ----

std::unique_ptr<ZExportDefEntry> ZExportDefEntry::CreateFrom(ZRecordContext *database, const ZDataRecord &record)
{
    return ZEntry::CreateCopy<ZExportDefEntry>(database, record);
}

void ZExportDefEntry::GetPositionText(QString &text) const
{
    // Three digits is a minimum width, not a limit: 7 gives "007" and 1234 stays "1234".
    text = QStringLiteral("%1").arg(FieldByID(FieldPosition)->AsInteger(), 3, 10, QLatin1Char('0'));
}

// ---- definitions ----

void ZExportDef::PrepareExplorerMenu(ZExplorerMenu &menu)
{
    ZEntry::PrepareExplorerMenu(menu);
    const QString code = QStringLiteral("1005");
    // Either right on the definitions is enough to show the command, so a user who may only view
    // them can still run an export.
    menu.SetCommandVisible(QStringLiteral("Pop_ExportAusfuehren"), HasRight(code, kRightView) || HasRight(code, kRightEdit));
}

bool ZExportDef::LockForEdit()
{
    return LockWithReferences();
}

void ZExportDef::DeleteRecord()
{
    // The entries are found through this definition's key, so they go first; the other order would
    // leave rows that name a missing definition.
    DeleteEntries();
    ZEntry::DeleteRecord();
}

// Only picture entries are checked for duplicates; entries of another type may repeat. Nothing is
// set between the copy and the insert, so the entry passed in must already carry this definition's
// key and its position.
void ZExportDef::AddEntry(const ZDataRecord &entry)
{
    const ZField *type = entry.FieldByID(ZExportDefEntry::FieldTyp);
    if (type && type->AsString() == PictureEntryType
        && DataBase()->CountWhere(tExportdefentries, QStringLiteral("(exportdef = ?) and (bild = ?)"),
                                  {Ukey(), entry.FieldByID(ZExportDefEntry::FieldBild)->AsString()})
               > 0)
        return;
    ZExportDefEntry::CreateFrom(DataBase(), entry)->InsertRecord();
}

// Positions continue after the highest one and gaps are not filled: entries at 1, 2 and 5 give 6.
// The column's name is asked from the database and put into the statement as text, because a
// column name cannot be a bound value.
int ZExportDef::NextPosition()
{
    if (DataBase()->SqlDialect() > sqlOracle)
        ShowInternalError("6D2F8B0E4A1C47359E7B2D5F8A0C3E61");
    const QString column = DataBase()->SpezialFields().PositionColumnName();
    const QStringList next = SelectColumn(
        DataBase(), QStringLiteral("exportdefentries"),
        QStringLiteral("select max(%1) + 1 from exportdefentries where exportdef = ?").arg(column), {Ukey()});
    // Without entries max() is null, which reads as 0 here, and the first position becomes 1.
    const int position = next.isEmpty() ? 0 : next.first().toInt();
    return position > 0 ? position : 1;
}

bool ZExportDef::AddPicture(const QString &pictureKey)
{
    if (FieldByID(FieldNoPictures)->AsBoolean())
        return false;
    // The check goes by picture key alone, whatever the entry's type, and counts only entries of
    // this definition; other definitions may hold the same picture.
    if (DataBase()->CountWhere(tExportdefentries, QStringLiteral("(exportdef = ?) and (bild = ?)"), {Ukey(), pictureKey}) > 0)
        return false;
    std::unique_ptr<ZDataRecord> entry = NewRow(DataBase(), tExportdefentries);
    entry->FieldByID(ZExportDefEntry::FieldExportDef)->LoadStorageText(Ukey());
    // The position is asked for before the new row is inserted, so the row does not count itself.
    entry->FieldByID(ZExportDefEntry::FieldPosition)->SetAsInteger(NextPosition());
    entry->FieldByID(ZExportDefEntry::FieldTyp)->SetAsString(PictureEntryType);
    entry->FieldByID(ZExportDefEntry::FieldBild)->LoadStorageText(pictureKey);
    entry->InsertRecord();
    return true;
}

bool ZExportDef::TryLockForPictures()
{
    return TryLockForEdit(*this);
}

// Deleting leaves a gap that the loop closes: with the picture at 2 of 1, 2, 3, 4, the remaining
// 1, 3, 4 become 1, 2, 3. Both steps share one write level, so the gap is not committed on its
// own.
void ZExportDef::RemovePicture(const QString &pictureKey)
{
    ZWriteLevel level(DataBaseOf(*this, "1B8D4F2A6C0E43979A5C1E8B3D6F0A24"));
    Execute({QStringLiteral("delete from exportdefentries where exportdef = ? and bild = ?"), {Ukey(), pictureKey}});
    const QString column = DataBase()->SpezialFields().PositionColumnName();
    int position = 0;
    // Rows arrive in their old order. With distinct positions from 1 upwards the new number is
    // never above the old one, so a rewritten row does not move behind rows still to be read.
    ForEachRow(DataBase(), tExportdefentries, QStringLiteral("(exportdef = ?) order by %1").arg(column), {Ukey()},
               [&position](ZDataRecord &entry) {
                   entry.FieldByID(ZExportDefEntry::FieldPosition)->SetAsInteger(++position);
                   entry.UpdateRecord();
               });
    level.Commit();
}

void ZExportDef::DeleteEntries()
{
    ZWriteLevel level(DataBaseOf(*this, "C5A0E7B3D9F1426E8B4A0C6E2D8F5A13"));
    DeleteEach(DataBase(), tExportdefentries, QStringLiteral("exportdef = ?"), {Ukey()});
    level.Commit();
}

void RegisterExportDefEntities()
{
    // The text and the template argument must name the same class in each call; the compiler does
    // not compare them.
    RegisterEntityClass(QStringLiteral("ZExportGroup"), CreateEntryOf<ZExportGroup>);
    RegisterEntityClass(QStringLiteral("ZExportDef"), CreateEntryOf<ZExportDef>);
    RegisterEntityClass(QStringLiteral("ZExportDefEntry"), CreateEntryOf<ZExportDefEntry>);
}
