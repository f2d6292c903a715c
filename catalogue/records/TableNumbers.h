#pragma once
// The registry's table numbers by name, so that a reference or a test names its table readably.

namespace columndata {

// Registry indexes, so that a reference names its target table readably.
enum Table : int {
    tUserdata = 1, tFilme, tBilder, tFilmtypen, tFilmarten, tDiamagazine, tFavoriten, tGattungen,
    tTiere, tPersonengruppen, tPersonen, tObjekte, tObjektarten, tHersteller, tThemen,
    tThemengruppen, tHardware, tHardwaretypen, tQualitaeten, tExportdefs, tVolumes, tLagerorte,
    tLagerplaetze, tLaender, tRegionen, tStaedte, tBaeder, tRezepturen, tChemikalien, tProzesse,
    tProzessbaeder, tFavbilder, tConfig, tBildobjekte, tBildpersonen, tBildtiere, tBildhardware,
    tExportdefentries, tBildthemen, tUserqueries, tSperren, tBenutzer, tVerbindungen, tRollen,
    tRechte, tExportgroups, tBildwoerter, tFilmgroups, tDiagroups, tExifdata, tExifimport,
    tGeoobjekte, tLandkarten, tCustomising, tGeoprojektionen, tGeogroups, tStichworte,
    tDateiformate, tGalleries, tGalleryobjects, tGalleryimages, tGalleryincludes,
    tGalleryvariables, tAttributes, tAttrvalues, tAttrgroups, tAttrgrpobj, tAttrgrpattr,
    tAttrobjgroups, tAttrobjdata, tInquiries, tInquirydata,
};
static_assert(tInquirydata == 72, "the registry has 72 tables");

} // namespace columndata
