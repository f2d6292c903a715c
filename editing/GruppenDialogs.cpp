#include "GruppenDialogs.h"

#include "DialogRegistry.h"
#include "Eigenschaften.h"

namespace {

using K = ZControlKind;

const ZDialogDesc kExportGroup{"0021", "DlgExportGroupEigenschaften", "EXPORTGROUP", {}};
const ZDialogDesc kFilmGroup{"0023", "DlgFilmGroupEigenschaften", "FILMGROUP",
                             {{K::Check, "Chk_NoFilms", "Keine Zuweisung an Filme", 101}}};
const ZDialogDesc kDiaGroup{"0024", "DlgDiaGroupEigenschaften", "DIAGROUP", {}};

// The family's kinds whose own controls come with their own dialogs.
const ZDialogDesc kInterim[] = {
    {"0420", "DlgBadEigenschaften", "BAD", {}},
    {"0017", "DlgBenutzerEigenschaften", "BENUTZER", {}},
    {"1004", "DlgFavoritEigenschaften", "FAVORIT", {}},
    {"0100", "DlgFilmEigenschaften", "FILM", {}},
    {"0102", "DlgFilmtypEigenschaften", "FILMTYP", {}},
    {"0044", "DlgGalerieEigenschaften", "GALERIE", {}},
    {"0047", "DlgGalIncludeEigenschaften", "GALINCLUDE", {}},
    {"0045", "DlgGalFolderEigenschaften", "GALFOLDER", {}},
    {"0048", "DlgGalVariableEigenschaften", "GALVARIABLE", {}},
    {"0400", "DlgHardwareEigenschaften", "HARDWARE", {}},
    {"0401", "DlgHardwaretypEigenschaften", "HARDWARETYP", {}},
    {"0430", "DlgProzessEigenschaften", "PROZESS", {}},
    {"0020", "DlgRechtEigenschaften", "RECHT", {}},
    {"0410", "DlgRezepturEigenschaften", "REZEPTUR", {}},
    {"0019", "DlgRolleEigenschaften", "ROLLE", {}},
    {"8888", "DlgUserDataEigenschaften", "USERDATA", {}},
    {"0011", "DlgUserQueryEigenschaften", "USERQUERY", {}},
    {"2100", "DlgVolumeEigenschaften", "VOLUME", {}},
};

} // namespace

void RegisterGruppenDialogs()
{
    RegisterPropertyDialog(kExportGroup);
    RegisterPropertyDialog(kFilmGroup);
    RegisterPropertyDialog(kDiaGroup);
}

void RegisterInterimDialogs()
{
    for (const ZDialogDesc &desc : kInterim)
        RegisterPropertyDialog(desc);
}
