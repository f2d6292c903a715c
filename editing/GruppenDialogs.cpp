/*
 * Describes the property dialogs of eight kinds as constant descriptors and passes them to
 * RegisterPropertyDialog with no factory of their own, in two batches that are registered by
 * separate calls.
 */
#include "GruppenDialogs.h"

#include "DialogRegistry.h"
#include "Eigenschaften.h"

namespace {

using K = ZControlKind;

const ZDialogDesc kExportGroup{"0021", "DlgExportGroupEigenschaften", "EXPORTGROUP", {}};
// The inner braces hold the dialog's extra controls: this one adds a check box, while the
// neighbouring groups leave the list empty.
const ZDialogDesc kFilmGroup{"0023", "DlgFilmGroupEigenschaften", "FILMGROUP",
                             {{K::Check, "Chk_NoFilms", "Keine Zuweisung an Filme", 101}}};
const ZDialogDesc kDiaGroup{"0024", "DlgDiaGroupEigenschaften", "DIAGROUP", {}};

// The family's kinds whose own controls come with their own dialogs.
const ZDialogDesc kInterim[] = {
    {"1004", "DlgFavoritEigenschaften", "FAVORIT", {}},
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
}

void RegisterInterimDialogs()
{
    for (const ZDialogDesc &desc : kInterim)
        RegisterPropertyDialog(desc);
}
