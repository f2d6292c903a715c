#pragma once
// The page cache of each attachment of the embedded engine, in pages of 8 KiB. The engine fills
// the whole cache at every attach (some 2 ms for each 1,000 pages), so a small catalogue keeps the
// configured 64 MiB; a larger file gets a page for each of its pages up to 128 MiB, which keeps
// in memory the pages of a topic given to every twelfth of 100,000 pictures.
#include <algorithm>
#include <cstdint>

inline constexpr int kEmbeddedPageCachePages = 8192;
inline constexpr int kLargeCataloguePageCachePages = 16384;

constexpr int EmbeddedPageCachePages(int64_t fileBytes)
{
    return static_cast<int>(
        std::clamp<int64_t>(fileBytes / 8192, kEmbeddedPageCachePages, kLargeCataloguePageCachePages));
}
