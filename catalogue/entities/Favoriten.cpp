// Favourites: membership rows, their clean-up, and the flags of the old settings record.
#include "entities/Favoriten.h"

#include "entities/EntrySupport.h"
#include "records/ColumnTable.h"
#include "records/RecordLock.h"
#include "records/TableNumbers.h"

using namespace columndata;

using namespace entrysupport;

namespace {


// Positions count from 1. For "0101", position 2 looks at index 1 and gives true, while 0 and 5
// give false. The range tests must stand before at(), which does not accept an index outside the
// text.
bool FlagAt(const ZDataRecord &record, uint32_t field, int position)
{
    const QString text = record.FieldByID(field)->AsString();
    return position >= 1 && position <= text.size() && text.at(position - 1) == QLatin1Char('1');
}

} // namespace

bool ZFavorit::AddPicture(const QString &pictureKey)
{
    // This count keeps a picture from getting a second membership row; the caller learns from
    // false that nothing was inserted.
    if (DataBase()->CountWhere(tFavbilder, QStringLiteral("(favorit = ?) and (bild = ?)"), {Ukey(), pictureKey}) > 0)
        return false;
    std::unique_ptr<ZDataRecord> row = NewRow(DataBase(), tFavbilder);
    row->FieldByID(ZFavoritenBilder::FieldFavorit)->LoadStorageText(Ukey());
    row->FieldByID(ZFavoritenBilder::FieldBild)->LoadStorageText(pictureKey);
    row->InsertRecord();
    return true;
}

void ZFavorit::RemovePicture(const QString &pictureKey)
{
    // Only the membership row goes. A picture that is not a member matches no row, and nothing
    // changes.
    Execute({QStringLiteral("delete from favbilder where favorit = ? and bild = ?"), {Ukey(), pictureKey}});
}

bool ZFavorit::TryLockForPictures()
{
    return TryLockForEdit(*this);
}

void ZFavorit::DeleteRecord()
{
    // Memberships are found through the favourite's key and go first, so none outlives it.
    Execute({QStringLiteral("delete from favbilder where favorit = ?"), {Ukey()}});
    ZEntry::DeleteRecord();
}

bool ZConfig::GetBool1Flag(int position) const
{
    // The two flag getters read separate texts, so the same position can be set in one and clear
    // in the other.
    return FlagAt(*this, FieldBool1, position);
}

bool ZConfig::GetMandatory1Flag(int position) const
{
    return FlagAt(*this, FieldMandatory1, position);
}

void RegisterFavoritenEntities()
{
    RegisterEntityClass(QStringLiteral("ZFavorit"), CreateEntryOf<ZFavorit>);
    RegisterEntityClass(QStringLiteral("ZFavoritenBilder"), CreateEntryOf<ZFavoritenBilder>);
    RegisterEntityClass(QStringLiteral("ZConfig"), CreateEntryOf<ZConfig>);
}
