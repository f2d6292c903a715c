#pragma once
// The kinds of explorer nodes. The entities answer which kind shows them, so the enumeration
// lives below the explorer; the explorer definition file names the kinds by these value names
// without the "ni" prefix, so names and order are part of that file format.
#include <QString>
#include <cstdint>

enum ZNodeId : uint8_t {
    niNone,
    niUserQueries,
    niUserQuery,
    niUserDatas,
    niUserdata,
    niFilms,
    niFilmGroup,
    niFilm,
    niFilmKind,
    niFilmType,
    niExports,
    niExport,
    niExportGroup,
    niFavorites,
    niFavorit,
    niManufacturers,
    niManufacturer,
    niSlideTrays,
    niSlideTrayGroup,
    niSlideTray,
    niRecipes,
    niRecipe,
    niBathes,
    niBath,
    niProcesses,
    niProcess,
    niStorageLocations,
    niStorageLocation,
    niStoragePlace,
    niHardwareTypes,
    niHardwareType,
    niHardware,
    niObjects,
    niObjectKind,
    niObject,
    niPersons,
    niPersonGroup,
    niPerson,
    niAnimals,
    niSpecies,
    niAnimal,
    niQualities,
    niQuality,
    niTopics,
    niTopicGroup,
    niTopic,
    niLocations,
    niCountry,
    niRegion,
    niTown,
    niGeoGroup,
    niGeoObject,
    niGalleries,
    niGallery,
    niGalleryObject,
    niVolumes,
    niVolume,
};

constexpr int NodeIdCount = 57;
static_assert(niVolume + 1 == NodeIdCount);

// The value name with its prefix, as "niFilm"; empty for a number outside the enumeration.
QString NodeIdName(ZNodeId id);
// The value named "ni" + name, letter case ignored; -1 when there is none.
int NodeIdByName(const QString &name);
