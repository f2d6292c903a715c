// Every text the search's forms show comes from the language file: a component the file has no
// line for would show empty.
#include <gtest/gtest.h>

#include "FormTexts.h"
#include "QtPrinters.h"
#include "ShippedLanguage.h"
#include "search/AttributeValue.h"
#include "search/BildRecherche.h"
#include "search/SearchParameterDialogs.h"
#include "search/SqlParameters.h"
#include "entities/Attribute.h"
#include "fields/Fields.h"

#include <functional>
#include <memory>

namespace searchformtextstest {

// Builds the search's six forms on demand and hands them to ExpectFormTextsOfEach as named
// callbacks. The flag passed to a callback says whether the new form is translated before it is
// returned, so the same form can be had with and without the language file's texts. The callbacks
// capture the attribute, fields and statement by reference and are therefore usable only while
// this test runs.
TEST(SearchFormTexts, EveryShownTextHasItsLine)
{
    ZShippedTexts texts;
    ZAttribute attribute(nullptr);
    attribute.FieldByID(ZAttribute::FieldDataType)->SetAsInteger(atDigit);
    ZCoordField latitude(nullptr, QStringLiteral("latitude"), 0);
    ZCoordField longitude(nullptr, QStringLiteral("longitude"), 0);
    // The one placeholder gives the parameter dialog a value to ask for.
    const QStringList statement{QStringLiteral("select * from bilder where caption = '@text@'")};
    // translate() is called on the concrete dialog type, before the form is returned as a plain
    // QWidget pointer.
    auto make = [](auto *form, bool translated) -> QWidget * {
        if (translated)
            form->translate();
        return form;
    };
    ExpectFormTextsOfEach({
        {"search", [&](bool t) { return make(new TDlgBildRecherche, t); }},
        {"parameters", [&](bool t) { return make(new TDlgProcessSQLParameters(statement, QString()), t); }},
        {"attribute value", [&](bool t) { return make(new TDlgAttributeValue(attribute), t); }},
        {"full text", [&](bool t) { return make(new TDlgVolltextSuche, t); }},
        {"import date", [&](bool t) { return make(new TDlgSucheImportdatum, t); }},
        {"radius", [&](bool t) { return make(new TDlgSucheUmkreis(10000, latitude, longitude), t); }},
    });
}

} // namespace searchformtextstest
