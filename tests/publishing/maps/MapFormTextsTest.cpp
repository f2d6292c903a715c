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
    const auto check = [](std::unique_ptr<QWidget> design, std::unique_ptr<TDlgOrvena> shown) {
        shown->translate();
        return MissingFormLines(*design, *shown);
    };
    QStringList missing;
    missing += check(std::make_unique<TDlgCalibrateMap>(QString()), std::make_unique<TDlgCalibrateMap>(QString()));
    missing += check(std::make_unique<TDlgLandkarten>(QString()), std::make_unique<TDlgLandkarten>(QString()));
    missing += check(std::make_unique<TDlgViewMap>(), std::make_unique<TDlgViewMap>());
    missing += check(std::make_unique<TDlgBerechneEntfernungen>(), std::make_unique<TDlgBerechneEntfernungen>());
    missing += check(std::make_unique<TDlgProjektionsParameter>(), std::make_unique<TDlgProjektionsParameter>());
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}
