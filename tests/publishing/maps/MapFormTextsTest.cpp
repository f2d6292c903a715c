#include "maps/BerechneEntfernungen.h"
#include "maps/CalibrateMap.h"
#include "maps/Landkarten.h"
#include "maps/ViewMap.h"

#include "FormTexts.h"
#include "ShippedLanguage.h"

#include "masterdata/GeoDialogs.h"

#include <gtest/gtest.h>
#include <memory>

// A component the language file does not name shows an empty text in the translated form.
TEST(MapFormTexts, EveryTextShownComesFromTheLanguageFile)
{
    ZShippedTexts texts;
    ExpectFormTextsOfEach({
        {"calibration", FormMaker<TDlgCalibrateMap>(QString())},
        {"maps", FormMaker<TDlgLandkarten>(QString())},
        {"map view", FormMaker<TDlgViewMap>()},
        {"distances", FormMaker<TDlgBerechneEntfernungen>()},
        {"projection", FormMaker<TDlgProjektionsParameter>()},
    });
}
