#pragma once
// Decoded thumbnails in memory by the picture's record key, within a byte budget, so that the
// browser grid, its refreshes and the film order dialog decode each thumbnail file once. Used
// on the user-interface thread only.
#include "imaging/Bitmap.h"

#include <QHashFunctions>
#include <QString>

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

class ZThumbCache
{
public:
    // The budget never goes below 20 MiB.
    static constexpr int64_t MinimumBudget = 20971520;

    ZThumbCache() = default;
    ZThumbCache(const ZThumbCache &) = delete;
    ZThumbCache &operator=(const ZThumbCache &) = delete;

    // True when the key is cached; bitmap is then the cache's own copy, valid until the entry
    // is removed or evicted (use it at once). A hit makes the entry the most recently used.
    bool GetThumb(const QString &key, const ZBitmap *&bitmap);
    // Stores a copy under the key; a key already cached is replaced. Evicts when the used bytes
    // pass the budget.
    void AddThumb(const QString &key, const ZBitmap &bitmap);
    // Nothing happens for a key that is not cached.
    void RemoveEntry(const QString &key);
    // Every entry goes; the budget stays.
    void ClearCache();
    // The budget (at least MinimumBudget); then the least recently used entries go until the
    // used bytes are at most 70 percent of it.
    void SetBudget(int64_t bytes);

    int64_t Budget() const { return FBudget; }
    // Width x height x 3 summed over the entries, whatever the bitmaps' real format.
    int64_t UsedBytes() const { return FUsedBytes; }
    // Used bytes x 100 / budget, truncated.
    int FillPercent() const;
    int EntryCount() const { return static_cast<int>(FEntries.size()); }
    // Whether the key is cached, without touching its place in the use order.
    bool Contains(const QString &key) const;

    static int64_t EntrySize(const ZBitmap &bitmap) { return int64_t(bitmap.Width()) * bitmap.Height() * 3; }

private:
    struct ZCacheEntry
    {
        std::unique_ptr<ZBitmap> Bitmap; // on the heap: rehashing must not move what GetThumb gave out
        int64_t Size = 0;
        std::list<QString>::iterator UsePlace;
    };

    struct ZKeyHash
    {
        size_t operator()(const QString &key) const { return qHash(key); }
    };
    using ZEntryMap = std::unordered_map<QString, ZCacheEntry, ZKeyHash>;

    void Evict(int64_t target);
    void Drop(ZEntryMap::iterator entry);

    ZEntryMap FEntries;
    // Least recently used first. A strict order of use stands in for the performance counter's
    // stamps, so two entries never tie.
    std::list<QString> FUseOrder;
    int64_t FUsedBytes = 0;
    int64_t FBudget = MinimumBudget;
};

// Created with the main window, lives to the end of the run; none before.
extern ZThumbCache *ThumbnailCache;

// Creates ThumbnailCache with the budget of the setting ThumbCacheSize (MiB) when it does not
// exist yet, else sets that budget; the main window calls it at start.
ZThumbCache *CreateThumbnailCache(int64_t budgetMiB);

// The display settings that shape thumbnails changed (exposure, grey scale, thumbnail size):
// what is cached would show the old look, so the cache is emptied. Options and the main window
// call it; nothing happens without a cache.
void ThumbnailDisplaySettingsChanged();
