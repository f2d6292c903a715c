#include "search/SearchRows.h"

#include "SortKeys.h"

#include <algorithm>
#include <iterator>

namespace {

// A key's first eight units packed: record keys differ within them, so the sort rarely reads a
// key's text, which lies elsewhere on the heap for every key.
struct ZSortEntry
{
    ZPackedSortKey Packed;
    size_t Index;
};

} // namespace

void NormalizeKeySet(ZKeySet &keys)
{
    if (keys.size() < 2)
        return;
    std::vector<ZSortEntry> entries;
    entries.reserve(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        entries.push_back({PackFirstUnits(keys[i]), i});
    // Equal numbers leave the order to the whole texts.
    const auto before = [&keys](const ZSortEntry &a, const ZSortEntry &b) {
        const int packed = ComparePackedSortKeys(a.Packed, b.Packed);
        return packed != 0 ? packed < 0 : keys[a.Index] < keys[b.Index];
    };
    std::sort(entries.begin(), entries.end(), before);
    ZKeySet sorted;
    sorted.reserve(keys.size());
    const ZSortEntry *last = nullptr;
    for (const ZSortEntry &entry : entries) {
        // The last key taken now lives in the result and is compared there.
        if (last && last->Packed == entry.Packed && sorted.back() == keys[entry.Index])
            continue;
        last = &entry;
        sorted.push_back(std::move(keys[entry.Index]));
    }
    keys.swap(sorted);
}

ZKeySet UniteKeySets(const std::vector<ZKeySet> &sets)
{
    if (sets.size() == 1)
        return sets.front();
    size_t total = 0;
    for (const ZKeySet &set : sets)
        total += set.size();
    // One sort over all runs: merging them pairwise walks the growing result once per set, which
    // two hundred checked films turn into millions of compares.
    ZKeySet result;
    result.reserve(total);
    for (const ZKeySet &set : sets)
        result.insert(result.end(), set.begin(), set.end());
    NormalizeKeySet(result);
    return result;
}

ZKeySet IntersectKeySets(const std::vector<ZKeySet> &sets)
{
    if (sets.empty())
        return {};
    // The smallest set first: the result never grows beyond it.
    std::vector<const ZKeySet *> order;
    for (const ZKeySet &set : sets)
        order.push_back(&set);
    std::sort(order.begin(), order.end(), [](const ZKeySet *a, const ZKeySet *b) { return a->size() < b->size(); });
    ZKeySet result = *order.front();
    for (size_t i = 1; i < order.size() && !result.empty(); ++i) {
        ZKeySet kept;
        std::set_intersection(result.begin(), result.end(), order[i]->begin(), order[i]->end(), std::back_inserter(kept));
        result.swap(kept);
    }
    return result;
}

ZSearchRow *ZSearchRow::AddChild(std::unique_ptr<ZSearchRow> child)
{
    child->Parent = this;
    Children.push_back(std::move(child));
    return Children.back().get();
}

ZKeySet &ZSearchRow::ResetKeys()
{
    if (Keys)
        Keys->clear();
    else
        Keys.emplace();
    return *Keys;
}
