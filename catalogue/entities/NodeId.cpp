/*
 * Translates between explorer node kinds and their names, in both directions, through one table
 * indexed by the enumeration value. NodeIdName reads the table directly, while NodeIdByName
 * searches it from the start. The table and the enumeration therefore have to be changed together.
 */
#include "entities/NodeId.h"

#include <iterator>

namespace {

// In value order: the explorer definition names the kinds by these names.
constexpr const char *kNodeIdNames[] = {
    "niNone",          "niUserQueries",    "niUserQuery",        "niUserDatas",       "niUserdata",
    "niFilms",         "niFilmGroup",      "niFilm",             "niFilmKind",        "niFilmType",
    "niExports",       "niExport",         "niExportGroup",      "niFavorites",       "niFavorit",
    "niManufacturers", "niManufacturer",   "niSlideTrays",       "niSlideTrayGroup",  "niSlideTray",
    "niRecipes",       "niRecipe",         "niBathes",           "niBath",            "niProcesses",
    "niProcess",       "niStorageLocations", "niStorageLocation", "niStoragePlace",   "niHardwareTypes",
    "niHardwareType",  "niHardware",       "niObjects",          "niObjectKind",      "niObject",
    "niPersons",       "niPersonGroup",    "niPerson",           "niAnimals",         "niSpecies",
    "niAnimal",        "niQualities",      "niQuality",          "niTopics",          "niTopicGroup",
    "niTopic",         "niLocations",      "niCountry",          "niRegion",          "niTown",
    "niGeoGroup",      "niGeoObject",      "niGalleries",        "niGallery",         "niGalleryObject",
    "niVolumes",       "niVolume",
};
// This catches a missing or extra name, but not two names in the wrong order, which would still
// compile and give wrong answers.
static_assert(std::size(kNodeIdNames) == NodeIdCount);

} // namespace

QString NodeIdName(ZNodeId id)
{
    const int index = static_cast<int>(id);
    // ZNodeId is unsigned, so only the upper bound needs a test.
    return index < NodeIdCount ? QString::fromLatin1(kNodeIdNames[index]) : QString();
}

int NodeIdByName(const QString &name)
{
    // The caller passes the name without its prefix: "film" becomes "nifilm", matches "niFilm" and
    // gives 7. A name that already has the prefix finds nothing.
    const QString valueName = QStringLiteral("ni") + name;
    for (int i = 0; i < NodeIdCount; ++i)
        if (valueName.compare(QLatin1String(kNodeIdNames[i]), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
