/*
 * Checks how the thumbnail cache counts its bytes, evicts and hands out bitmaps. KeyOf and Thumb
 * supply numbered keys and grey bitmaps of known size, so the expected counts can be worked out by
 * hand. AddThumb stores a copy and may evict from the old end, while GetThumb returns a pointer
 * into the cache and moves the entry to the young end. The tests use a cache of their own, except
 * the last one, which works on the global ThumbnailCache.
 */
#include "browser/ThumbCache.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

// 64 bits wide, so that products such as 5000 * kMiB, about 5.2 billion, do not overflow.
constexpr int64_t kMiB = 1024 * 1024;

// Pads the number to five digits, so KeyOf(7) is K00007 and the keys have equal length.
QString KeyOf(int n)
{
    return QStringLiteral("K%1").arg(n, 5, 10, QLatin1Char('0'));
}

// Three bytes per pixel without row padding: the default size takes 120 x 120 x 3 = 43200 bytes.
// All three channels get the same shade, so one pixel is enough to recognise a bitmap.
ZBitmap Thumb(int width = 120, int height = 120, uint8_t shade = 0)
{
    ZBitmap bitmap(width, height);
    bitmap.Fill(shade, shade, shade);
    return bitmap;
}

} // namespace

// The budget is passed by the 486th thumbnail of 43200 bytes; the cache then shrinks to 70 % of
// 20 MiB, which 339 thumbnails fill, and the first ones added are the ones that go.
TEST(ThumbCacheTest, PassingTheBudgetEvictsTheOldestDownToSeventyPercent)
{
    ZThumbCache cache;
    const ZBitmap bitmap = Thumb();
    // 485 x 43200 is 20952000 bytes, just under the 20971520 of 20 MiB; one more makes 20995200
    // and passes it.
    for (int n = 0; n < 485; ++n)
        cache.AddThumb(KeyOf(n), bitmap);
    EXPECT_EQ(cache.EntryCount(), 485) << "485 thumbnails stay within the budget";
    cache.AddThumb(KeyOf(485), bitmap);
    EXPECT_EQ(cache.EntryCount(), 339);
    EXPECT_EQ(cache.UsedBytes(), 339 * 43200);
    // 70 % of 20 MiB. 339 thumbnails take 14644800 bytes, and a 340th would go over.
    EXPECT_LE(cache.UsedBytes(), 14680064);
    // 486 added less 339 kept leaves 147 evicted, the keys 0 to 146.
    for (int n = 0; n < 147; ++n)
        EXPECT_FALSE(cache.Contains(KeyOf(n))) << "kept " << n;
    for (int n = 147; n < 486; ++n)
        EXPECT_TRUE(cache.Contains(KeyOf(n))) << "evicted " << n;
}

// A lookup counts as use: the order of eviction follows the last GetThumb or AddThumb, not only
// the order of adding.
TEST(ThumbCacheTest, AThumbnailLookedUpJustBeforeTheEvictionSurvives)
{
    ZThumbCache cache;
    const ZBitmap bitmap = Thumb();
    for (int n = 0; n < 485; ++n)
        cache.AddThumb(KeyOf(n), bitmap);
    const ZBitmap *found = nullptr;
    ASSERT_TRUE(cache.GetThumb(KeyOf(0), found));
    ASSERT_TRUE(cache.GetThumb(KeyOf(5), found));
    cache.AddThumb(KeyOf(485), bitmap);
    EXPECT_EQ(cache.EntryCount(), 339);
    EXPECT_TRUE(cache.Contains(KeyOf(0)));
    EXPECT_TRUE(cache.Contains(KeyOf(5)));
    // The two looked-up ones moved to the young end, so two more of the old ones had to go.
    for (int n = 1; n <= 148; ++n) {
        if (n != 5) {
            EXPECT_FALSE(cache.Contains(KeyOf(n))) << "kept " << n;
        }
    }
    // Again 147 have to go: the keys 1 to 148 without 5. That makes 149 the oldest one kept.
    EXPECT_TRUE(cache.Contains(KeyOf(149)));
}

// Smaller requests, zero and negative ones included, are raised to 20 MiB; larger ones are taken
// as they are, even beyond 32 bits.
TEST(ThumbCacheTest, BudgetNeverBelowTwentyMiB)
{
    struct Case
    {
        const char *name;
        int64_t requested;
        int64_t expected;
    };
    const Case cases[] = {
        {"zero", 0, 20 * kMiB},
        {"negative", -5, 20 * kMiB},
        {"ten MiB", 10 * kMiB, 20 * kMiB},
        {"one byte short", 20 * kMiB - 1, 20 * kMiB},
        {"twenty MiB", 20 * kMiB, 20 * kMiB},
        {"three hundred MiB", 300 * kMiB, 300 * kMiB},
        {"beyond 32 bits", 5000 * kMiB, 5000 * kMiB},
    };
    for (const Case &c : cases) {
        ZThumbCache cache;
        cache.SetBudget(c.requested);
        EXPECT_EQ(cache.Budget(), c.expected) << c.name;
    }
}

TEST(ThumbCacheTest, LoweringTheBudgetEvictsToSeventyPercentOfTheNewOne)
{
    ZThumbCache cache;
    cache.SetBudget(100 * kMiB);
    const ZBitmap bitmap = Thumb();
    for (int n = 0; n < 1000; ++n)
        cache.AddThumb(KeyOf(n), bitmap);
    ASSERT_EQ(cache.EntryCount(), 1000);
    // Evicts at once, without waiting for the next AddThumb. Of the 1000 entries 339 fit into 70 %
    // of 20 MiB, so the keys 0 to 660 go and 661 is the first one kept.
    cache.SetBudget(20 * kMiB);
    EXPECT_EQ(cache.EntryCount(), 339);
    EXPECT_TRUE(cache.Contains(KeyOf(999)));
    EXPECT_FALSE(cache.Contains(KeyOf(660)));
    EXPECT_TRUE(cache.Contains(KeyOf(661)));
}

// The used bytes times 100 pass 32 bits long before a 300 MiB budget is full.
TEST(ThumbCacheTest, FillPercentOfLargeBudgetsDoesNotOverflow)
{
    ZThumbCache cache;
    cache.SetBudget(300 * kMiB);
    // 3000 x 2500 x 3 is 22500000 bytes; times 100 that is 2250000000, above the largest signed
    // 32-bit number. Of the 314572800 bytes in the budget it is 7.15 %, reported as 7.
    cache.AddThumb(QStringLiteral("big"), Thumb(3000, 2500));
    EXPECT_EQ(cache.UsedBytes(), int64_t(3000) * 2500 * 3);
    EXPECT_EQ(cache.FillPercent(), 7);
}

TEST(ThumbCacheTest, ClearCacheEmptiesButKeepsTheBudget)
{
    ZThumbCache cache;
    cache.SetBudget(50 * kMiB);
    for (int n = 0; n < 200; ++n)
        cache.AddThumb(KeyOf(n), Thumb());
    // 8640000 of 52428800 bytes is 16.48 %, reported without the fraction.
    EXPECT_EQ(cache.FillPercent(), 16) << "200 x 43200 bytes of 50 MiB";
    cache.ClearCache();
    EXPECT_EQ(cache.FillPercent(), 0);
    EXPECT_EQ(cache.EntryCount(), 0);
    EXPECT_EQ(cache.UsedBytes(), 0);
    EXPECT_EQ(cache.Budget(), 50 * kMiB);
    const ZBitmap *found = nullptr;
    EXPECT_FALSE(cache.GetThumb(KeyOf(3), found));
}

TEST(ThumbCacheTest, RemoveEntry)
{
    ZThumbCache cache;
    cache.AddThumb(QStringLiteral("a"), Thumb(10, 10));
    cache.AddThumb(QStringLiteral("b"), Thumb(20, 10));
    cache.RemoveEntry(QStringLiteral("missing"));
    EXPECT_EQ(cache.EntryCount(), 2) << "an unknown key changes nothing";
    // 10 x 10 x 3 and 20 x 10 x 3 bytes; removing an entry must take off exactly its own share.
    EXPECT_EQ(cache.UsedBytes(), 300 + 600);
    cache.RemoveEntry(QStringLiteral("b"));
    EXPECT_EQ(cache.EntryCount(), 1);
    EXPECT_EQ(cache.UsedBytes(), 300);
    EXPECT_FALSE(cache.Contains(QStringLiteral("b")));
    EXPECT_TRUE(cache.Contains(QStringLiteral("a")));
}

// Both the bitmap and its byte count are replaced: 1800 bytes remain, not 300 + 1800.
TEST(ThumbCacheTest, AddingAKeyAgainReplacesItsEntry)
{
    ZThumbCache cache;
    cache.AddThumb(QStringLiteral("a"), Thumb(10, 10, 1));
    cache.AddThumb(QStringLiteral("a"), Thumb(30, 20, 200));
    EXPECT_EQ(cache.EntryCount(), 1);
    EXPECT_EQ(cache.UsedBytes(), 30 * 20 * 3) << "the old size is subtracted";
    const ZBitmap *found = nullptr;
    ASSERT_TRUE(cache.GetThumb(QStringLiteral("a"), found));
    EXPECT_EQ(found->Width(), 30);
    EXPECT_EQ(found->Pixel(0, 0), qRgb(200, 200, 200));
}

TEST(ThumbCacheTest, TheCacheKeepsItsOwnCopy)
{
    ZThumbCache cache;
    ZBitmap bitmap = Thumb(8, 8, 10);
    cache.AddThumb(QStringLiteral("a"), bitmap);
    // Painting over the caller's bitmap after the add must not show in the cached one.
    bitmap.Fill(250, 0, 0);
    const ZBitmap *found = nullptr;
    ASSERT_TRUE(cache.GetThumb(QStringLiteral("a"), found));
    EXPECT_NE(found, &bitmap);
    EXPECT_EQ(found->Pixel(3, 3), qRgb(10, 10, 10));
}

// What GetThumb gave out stays in place while other keys come in and the key store grows.
TEST(ThumbCacheTest, ABitmapGivenOutStaysValidWhileOthersAreAdded)
{
    ZThumbCache cache;
    cache.SetBudget(300 * kMiB);
    cache.AddThumb(QStringLiteral("first"), Thumb(16, 16, 77));
    const ZBitmap *found = nullptr;
    ASSERT_TRUE(cache.GetThumb(QStringLiteral("first"), found));
    const ZBitmap *before = found;
    // 2000 thumbnails of 48 bytes stay far below 300 MiB, so nothing is evicted and only the
    // growth of the store could move the first bitmap.
    for (int n = 0; n < 2000; ++n)
        cache.AddThumb(KeyOf(n), Thumb(4, 4));
    ASSERT_TRUE(cache.GetThumb(QStringLiteral("first"), found));
    EXPECT_EQ(found, before);
    EXPECT_EQ(before->Pixel(15, 15), qRgb(77, 77, 77));
}

TEST(ThumbCacheTest, KeysAreExact)
{
    ZThumbCache cache;
    cache.AddThumb(QStringLiteral("ABC"), Thumb(4, 4));
    const ZBitmap *found = nullptr;
    EXPECT_FALSE(cache.GetThumb(QStringLiteral("ABD"), found));
    // A miss leaves the caller's pointer as it was, here null.
    EXPECT_EQ(found, nullptr);
    EXPECT_TRUE(cache.GetThumb(QStringLiteral("ABC"), found));
}

// Works on the global cache. The argument of CreateThumbnailCache is in MiB, and a second call
// returns the same object with the new budget, so pointers to the cache stay good.
TEST(ThumbCacheTest, ChangedDisplaySettingsEmptyTheGlobalCache)
{
    ZThumbCache *cache = CreateThumbnailCache(40);
    ASSERT_EQ(cache, ThumbnailCache);
    EXPECT_EQ(cache->Budget(), 40 * kMiB);
    cache->AddThumb(QStringLiteral("x"), Thumb(4, 4));
    ThumbnailDisplaySettingsChanged();
    EXPECT_EQ(ThumbnailCache->EntryCount(), 0);
    EXPECT_EQ(CreateThumbnailCache(20), cache) << "one cache for the run";
    EXPECT_EQ(cache->Budget(), 20 * kMiB);
}
