#pragma once
// The rows of the picture search's lists and the key sets they collect: one record type for
// every node of every list, and sets of picture keys kept as sorted vectors without duplicates.
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// The category numbers; 0 is the total list.
enum ZSearchType : uint8_t {
    stTotal = 0,
    stAttributes = 1,
    stPersons = 2,
    stAnimals = 3,
    stObjects = 4,
    stQualities = 5,
    stUserQueries = 6,
    stExports = 7,
    stFavourites = 8,
    stFilmkinds = 9,
    stFilms = 10,
    stFilmtypes = 11,
    stManufacturer = 12,
    stSlideTrays = 13,
    stProcesses = 14,
    stHardware = 15,
    stTopics = 16,
    stLocations = 17,
    stVolumes = 18,
    stKeywords = 19,
};
constexpr int kSearchCategoryCount = 20;

// The link of a row to the next row of its list.
enum ZLogicOperator : uint8_t { loNone = 0, loAnd = 1, loOr = 2 };

// The order of a result row: it sorts after every other row.
constexpr int32_t kResultRowOrder = 2147483647;

// Picture keys, sorted and free of duplicates.
using ZKeySet = std::vector<QString>;

// Sorts and drops duplicates.
void NormalizeKeySet(ZKeySet &keys);
// The keys of every set; each set must be normalised.
ZKeySet UniteKeySets(const std::vector<ZKeySet> &sets);
// The keys that every set holds; empty for no sets.
ZKeySet IntersectKeySets(const std::vector<ZKeySet> &sets);

enum class ZCheckKind : uint8_t { None, Plain, TriState };

struct ZSearchRow
{
    int32_t Order = 0;
    uint8_t SearchType = stTotal;
    bool Result = false;
    bool Group = false;
    bool ThreeLevel = false;
    QString Key;
    QString Caption;
    uint8_t Operator = loNone;
    QString Value1;
    QString Value2;
    // Absent until the row was evaluated.
    std::optional<ZKeySet> Keys;
    bool ProcessType1 = false;
    bool ProcessType0 = false;

    ZCheckKind CheckKind = ZCheckKind::None;
    // Qt::CheckState values: 0 unchecked, 1 mixed, 2 checked.
    int CheckState = 0;
    bool Checked() const { return CheckState == 2; }
    bool HasPlainCheckBox() const { return CheckKind == ZCheckKind::Plain; }

    ZSearchRow *Parent = nullptr;
    std::vector<std::unique_ptr<ZSearchRow>> Children;

    ZSearchRow *AddChild(std::unique_ptr<ZSearchRow> child);
    // The row's keys emptied, created when absent.
    ZKeySet &ResetKeys();
};

using ZSearchRows = std::vector<std::unique_ptr<ZSearchRow>>;
