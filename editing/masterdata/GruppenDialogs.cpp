#include "masterdata/GruppenDialogs.h"

#include "framework/DialogRegistry.h"
#include "framework/Eigenschaften.h"

namespace {

using K = ZControlKind;

const ZDialogDesc kExportGroup{"0021", "DlgExportGroupEigenschaften", "EXPORTGROUP", {}};
const ZDialogDesc kFilmGroup{"0023", "DlgFilmGroupEigenschaften", "FILMGROUP",
                             {{K::Check, "Chk_NoFilms", "Keine Zuweisung an Filme", 101}}};
const ZDialogDesc kDiaGroup{"0024", "DlgDiaGroupEigenschaften", "DIAGROUP", {}};
// The base without additions: the name alone.
const ZDialogDesc kFavourite{"1004", "DlgFavoritEigenschaften", "FAVORIT", {}};

// The gallery kinds until the publishing layer registers their own dialogs at start: this layer
// cannot reach the file choice in a folder that those use.
const ZDialogDesc kInterim[] = {
    {"0044", "DlgGalerieEigenschaften", "GALERIE", {}},
    {"0047", "DlgGalIncludeEigenschaften", "GALINCLUDE", {}},
    {"0045", "DlgGalFolderEigenschaften", "GALFOLDER", {}},
    {"0048", "DlgGalVariableEigenschaften", "GALVARIABLE", {}},
};

} // namespace

void RegisterGruppenDialogs()
{
    RegisterPropertyDialog(kExportGroup);
    RegisterPropertyDialog(kFilmGroup);
    RegisterPropertyDialog(kDiaGroup);
    RegisterPropertyDialog(kFavourite);
}

void RegisterInterimDialogs()
{
    for (const ZDialogDesc &desc : kInterim)
        RegisterPropertyDialog(desc);
}
