// What the picture store takes from the settings and volume rows: the resample filters of the
// per-database anti-aliasing levels, and the store roots after the user changed an internal
// volume in its dialog.
#include <gtest/gtest.h>

#include "StoreTestSupport.h"

#include "MessageBoxes.h"

namespace {

// One level and the filter it must select. Both the preview and the thumbnail setting are tested
// against this same table.
struct ZFilterCase
{
    const char *Name;
    int Level;
    ZResampleFilter Filter;
};

const ZFilterCase kFilters[] = {
    {"none", 0, ZResampleFilter::None},
    {"fast", 1, ZResampleFilter::Linear},
    {"high quality", 2, ZResampleFilter::Lanczos3},
};

// Runs all nine pairs of the three levels. In six of them the two levels differ, so a getter that
// read the other one's setting would fail there; equal pairs could not show that.
TEST(StoreSettings, PreviewAndThumbnailFiltersFollowTheirOwnLevels)
{
    ZStoreCatalogue store;
    ASSERT_NE(store.Db, nullptr);
    for (const ZFilterCase &preview : kFilters)
        for (const ZFilterCase &thumbnail : kFilters) {
            SCOPED_TRACE(std::string(preview.Name) + " / " + thumbnail.Name);
            store.Settings->SetInteger(10009, preview.Level);
            store.Settings->SetInteger(10010, thumbnail.Level);
            EXPECT_EQ(store.Settings->GetPreviewFilter(), preview.Filter);
            EXPECT_EQ(store.Settings->GetThumbnailFilter(), thumbnail.Filter);
        }
}

TEST(StoreSettings, ALevelOutsideTheListIsAnInternalError)
{
    ZStoreCatalogue store;
    ASSERT_NE(store.Db, nullptr);
    ZScriptedPrompter prompter;
    // The accepted levels run from 0 to 2, so -1 and 3 are the nearest misses at either end.
    for (const int level : {-1, 3}) {
        SCOPED_TRACE(level);
        store.Settings->SetInteger(10009, level);
        store.Settings->SetInteger(10010, level);
        EXPECT_THROW(store.Settings->GetPreviewFilter(), EInternalError);
        EXPECT_THROW(store.Settings->GetThumbnailFilter(), EInternalError);
    }
}

// Plays the volume dialog: moves the volume to another absolute folder and confirms.
class ZMovingVolumeDialog : public ZEntityEditor
{
public:
    // Registers itself as the entity editor for its lifetime. The destructor sets null, not an
    // earlier editor, so the dialogs are used one after another and never nested.
    explicit ZMovingVolumeDialog(QString path) : FPath(std::move(path)) { SetEntityEditor(this); }
    ~ZMovingVolumeDialog() override { SetEntityEditor(nullptr); }
    ZMovingVolumeDialog(const ZMovingVolumeDialog &) = delete;
    ZMovingVolumeDialog &operator=(const ZMovingVolumeDialog &) = delete;

    QString EditEntity(std::unique_ptr<ZEntry> record) override
    {
        // The record arrives by value and does not outlive the call, so the change lasts only
        // because the row is saved here; the caller gets just the key.
        record->FieldByID(ZVolume::FieldPath)->SetAsString(FPath);
        record->FieldByID(ZVolume::FieldPathType)->SetAsInteger(ZVolume::PathAbsolute);
        record->UpdateRecord();
        return record->Ukey();
    }

private:
    QString FPath;
};

struct ZRootCase
{
    const char *Name;
    const QString &Key;
    // A pointer to the getter. It is called through Db.get(), because unique_ptr has no ->*
    // operator.
    QString (ZDataBase::*Root)();
};

const ZRootCase kRoots[] = {
    {"copies", InternalPictureVolumeKey, &ZDataBase::GetPicturesDir},
    {"previews", InternalPreviewVolumeKey, &ZDataBase::GetPreviewsDir},
    {"thumbnails", InternalThumbVolumeKey, &ZDataBase::GetThumbnailsDir},
};

TEST(StoreSettings, AStoreVolumeChangedInItsDialogMovesTheStoreRootAtOnce)
{
    for (const ZRootCase &row : kRoots) {
        SCOPED_TRACE(row.Name);
        // A new catalogue for each root, so a volume moved for one row cannot affect the next.
        ZStoreCatalogue store;
        ASSERT_NE(store.Db, nullptr);
        const QString before = (store.Db.get()->*row.Root)();
        ASSERT_FALSE(before.isEmpty());
        // The trailing slash is part of the expected value, as the path and the root are compared
        // as plain text.
        const QString moved = store.Path(QStringLiteral("moved/"));
        ZMovingVolumeDialog dialog(moved);
        QString path;
        GetInternalVolumePath(row.Key, path);
        EXPECT_EQ(path, moved);
        // The store read its row before the dialog; it must not go on with the old folder.
        EXPECT_EQ((store.Db.get()->*row.Root)(), moved);
    }
}

// ZStoreCatalogue adds no volume for maps, so the first dialog gives the map volume its path and
// GetMapsDir reads it. Only the second dialog moves a root that was read before.
TEST(StoreSettings, TheMapVolumeChangedInItsDialogMovesTheMapRootAtOnce)
{
    ZStoreCatalogue store;
    ASSERT_NE(store.Db, nullptr);
    const QString first = store.Path(QStringLiteral("karten/"));
    {
        ZMovingVolumeDialog dialog(first);
        QString path;
        GetInternalMapVolumePath(path);
        ASSERT_EQ(path, first);
    }
    EXPECT_EQ(store.Db->GetMapsDir(), first);
    const QString second = store.Path(QStringLiteral("andere-karten/"));
    ZMovingVolumeDialog dialog(second);
    QString path;
    GetInternalMapVolumePath(path);
    EXPECT_EQ(path, second);
    EXPECT_EQ(store.Db->GetMapsDir(), second);
}

} // namespace
