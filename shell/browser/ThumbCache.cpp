/*
 * Holds decoded thumbnails in a hash map and their keys in a list from least to most recently
 * used. Each map entry keeps its place in that list, so a hit or a removal needs no search through
 * it. Adding counts the used bytes up and Drop counts them down; when they pass the budget, keys
 * go from the front of the list.
 */
#include "browser/ThumbCache.h"

ZThumbCache *ThumbnailCache = nullptr;

bool ZThumbCache::GetThumb(const QString &key, const ZBitmap *&bitmap)
{
    const auto found = FEntries.find(key);
    if (found == FEntries.end()) {
        bitmap = nullptr;
        return false;
    }
    // splice moves the list node itself, so UsePlace stays valid and no key is copied.
    FUseOrder.splice(FUseOrder.end(), FUseOrder, found->second.UsePlace);
    bitmap = found->second.Bitmap.get();
    return true;
}

void ZThumbCache::AddThumb(const QString &key, const ZBitmap &bitmap)
{
    // Replacing keeps the used bytes true to what is held; ignoring the new bitmap would keep a
    // thumbnail the caller has just found to be outdated.
    if (const auto found = FEntries.find(key); found != FEntries.end())
        Drop(found);
    ZCacheEntry entry;
    entry.Bitmap = std::make_unique<ZBitmap>(bitmap);
    entry.Size = EntrySize(bitmap);
    entry.UsePlace = FUseOrder.insert(FUseOrder.end(), key);
    FUsedBytes += entry.Size;
    FEntries.emplace(key, std::move(entry));
    // Evicts down to 70 percent, not just below the budget, so that the next additions do not each
    // evict: 20971520 leaves at most 14680064 bytes. A bitmap larger than that goes out again
    // itself.
    if (FUsedBytes > FBudget)
        SetBudget(FBudget);
}

void ZThumbCache::RemoveEntry(const QString &key)
{
    if (const auto found = FEntries.find(key); found != FEntries.end())
        Drop(found);
}

void ZThumbCache::ClearCache()
{
    FEntries.clear();
    FUseOrder.clear();
    FUsedBytes = 0;
}

void ZThumbCache::SetBudget(int64_t bytes)
{
    const int64_t budget = bytes >= MinimumBudget ? bytes : MinimumBudget;
    Evict(budget * 70 / 100);
    FBudget = budget;
}

int ZThumbCache::FillPercent() const
{
    return static_cast<int>(FUsedBytes * 100 / FBudget);
}

bool ZThumbCache::Contains(const QString &key) const
{
    return FEntries.find(key) != FEntries.end();
}

void ZThumbCache::Evict(int64_t target)
{
    while (FUsedBytes > target && !FUseOrder.empty())
        Drop(FEntries.find(FUseOrder.front()));
}

void ZThumbCache::Drop(ZEntryMap::iterator entry)
{
    // The map entry goes last: it holds the size and the list place the two steps before it need.
    FUsedBytes -= entry->second.Size;
    FUseOrder.erase(entry->second.UsePlace);
    FEntries.erase(entry);
}

ZThumbCache *CreateThumbnailCache(int64_t budgetMiB)
{
    if (!ThumbnailCache)
        ThumbnailCache = new ZThumbCache(); // lives to the end of the run, as the panels expect
    ThumbnailCache->SetBudget(budgetMiB * 1024 * 1024);
    return ThumbnailCache;
}

void ThumbnailDisplaySettingsChanged()
{
    if (ThumbnailCache)
        ThumbnailCache->ClearCache();
}
