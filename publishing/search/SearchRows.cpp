#include "search/SearchRows.h"

#include <algorithm>
#include <iterator>

void NormalizeKeySet(ZKeySet &keys)
{
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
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
