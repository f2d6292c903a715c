// The value an attribute criterion looks for, in the stored form of its data type: numbers with
// a decimal point whatever the locale, a date range whose end may be open, yes/no with the
// chosen caption, trimmed texts that must not be empty, and the choices of a selection.
#include "SearchTestSupport.h"

#include "DialogTestSupport.h"
#include "OrvenaEdit.h"
#include "QtPrinters.h"
#include "search/AttributeValue.h"
#include "entities/Attribute.h"
#include "fields/Fields.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace attributevaluetest {

using R = ZCatalogueRows;

// Runs the value dialog on a test catalogue, once per backend named at the instantiation. German
// is made the default locale, so typed numbers carry a decimal comma and the stored form can be
// told from the displayed one.
class AttributeValue : public SearchCatalogueTest
{
protected:
    void SetUp() override
    {
        SearchCatalogueTest::SetUp();
        // Keeps the default locale before it is replaced; it applies to the whole process, so
        // tests that follow would inherit the German one if TearDown did not restore it.
        FLocale = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void TearDown() override
    {
        QLocale::setDefault(FLocale);
        SearchCatalogueTest::TearDown();
    }

    // Adds an attribute of the given data type with one decimal and a unit. Tests on numbers
    // depend on that single decimal. The returned reference leads to the row that Rows added.
    ZDataRecord &Attribute(int dataType)
    {
        return Rows->Add("attributes", QStringLiteral("Merkmal"), [&](ZDataRecord &r) {
            r.FieldByID(ZAttribute::FieldDataType)->SetAsInteger(dataType);
            r.FieldByID(ZAttribute::FieldDezimals)->SetAsInteger(1);
            r.FieldByID(ZAttribute::FieldEinheit)->SetAsString(QStringLiteral("cm"));
        });
    }

    // The two values the dialog returns after act, or none when it was not confirmed.
    std::optional<std::pair<QString, QString>> Ask(const ZDataRecord &attribute, std::function<void(TDlgAttributeValue &)> act)
    {
        // The script must exist before the dialog is opened, because AskAttributeValue returns
        // only once the dialog is closed. Each act therefore has to end with Okay or Cancel.
        // Fired() then shows that the dialog really appeared.
        ZModalScript<TDlgAttributeValue> script(std::move(act));
        QString value1, value2;
        const bool ok = AskAttributeValue(attribute, value1, value2);
        EXPECT_TRUE(script.Fired());
        if (!ok)
            return std::nullopt;
        return std::pair{value1, value2};
    }

    QLocale FLocale;
};

TEST_P(AttributeValue, EachDataTypeGivesItsStoredForm)
{
    using V = std::optional<std::pair<QString, QString>>;
    const auto pair = [](const char *a, const char *b) { return V(std::pair{QString::fromUtf8(a), QString::fromUtf8(b)}); };
    // Typed with a German comma, stored with a point and three decimals: "12,5" becomes "12.500".
    // The upper value is left out and stays an empty text.
    EXPECT_EQ(Ask(Attribute(atDigit), [](TDlgAttributeValue &d) {
                  d.Edit_atDigit_v1->setText(QStringLiteral("12,5"));
                  d.Edit_atDigit_v1->IsValid(false);
                  d.Action_Okay->trigger();
              }),
              pair("12.500", ""));
    EXPECT_EQ(Ask(Attribute(atDigit), [](TDlgAttributeValue &d) {
                  d.Edit_atDigit_v1->SetValue(-3.0);
                  // 1200.25 is rounded to the attribute's one decimal, 1200.3, and then written
                  // with three, without a thousands separator: "1200.300".
                  d.Edit_atDigit_v2->SetValue(1200.25); // one decimal: rounded as shown
                  d.Action_Okay->trigger();
              }),
              pair("-3.000", "1200.300"));
    EXPECT_EQ(Ask(Attribute(atDate), [](TDlgAttributeValue &d) {
                  // Only the start is set; the open end is returned as eight zeros and not as an
                  // empty text.
                  d.Edit_atDate_v1->SetValue(QDate(2025, 7, 14));
                  d.Action_Okay->trigger();
              }),
              pair("20250714", "00000000"));
    EXPECT_EQ(Ask(Attribute(atBoolean), [](TDlgAttributeValue &d) {
                  // The first value is what the criterion compares, the second the caption of the
                  // chosen button in the dialog's language.
                  d.Rb_atBoolean_No->setChecked(true);
                  d.Action_Okay->trigger();
              }),
              pair("0", "Nein"));
    EXPECT_EQ(Ask(Attribute(atString), [](TDlgAttributeValue &d) {
                  d.Combo_atString_v1->setEditText(QStringLiteral("  Rot  "));
                  d.Action_Okay->trigger();
              }),
              pair("Rot", ""));
}

TEST_P(AttributeValue, ARequiredFirstValueKeepsTheDialogOpen)
{
    for (const int type : {atString, atExif, atDate}) {
        SCOPED_TRACE(type);
        // Emptied for each type, so that exactly one warning can be expected per round.
        Boxes.Clear();
        EXPECT_FALSE(Ask(Attribute(type), [](TDlgAttributeValue &d) {
            // The action's handler runs before trigger() returns, so the next line already sees
            // whether the dialog closed. Cancel then ends it, and Ask returns no value.
            d.Action_Okay->trigger();
            EXPECT_TRUE(d.isVisible());
            d.Action_Cancel->trigger();
        }));
        ASSERT_EQ(Boxes.Messages().size(), 1);
        EXPECT_EQ(Boxes.Messages().front().Kind, ZMessageKind::Warning);
    }
}

TEST_P(AttributeValue, ASelectionOffersItsValuesByCaption)
{
    ZDataRecord &attribute = Attribute(atSelection);
    // Added out of alphabetical order, so the sorted list expected below cannot come from the
    // order of insertion. Each value is tied to the attribute by its key.
    for (const char *caption : {"Grün", "Blau", "Rot"})
        Rows->Add("attrvalues", QString::fromUtf8(caption), [&](ZDataRecord &r) { R::Text(r, "attribute", attribute.Ukey()); });
    QString rotKey;
    const auto chosen = Ask(attribute, [&](TDlgAttributeValue &d) {
        QStringList captions;
        for (int i = 0; i < d.List_atSelection->count(); ++i)
            captions.append(d.List_atSelection->item(i)->text());
        EXPECT_EQ(captions, (QStringList{QStringLiteral("Blau"), QStringLiteral("Grün"), QStringLiteral("Rot")}));
        // The first row is preselected, so a selection has a value even if the user just confirms.
        EXPECT_EQ(d.List_atSelection->currentRow(), 0);
        d.List_atSelection->setCurrentRow(2);
        // Read before Okay, while the list still exists; the key is stored with the item and
        // compared with the returned value afterwards.
        rotKey = d.List_atSelection->item(2)->data(Qt::UserRole).toString();
        d.Action_Okay->trigger();
    });
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->first, rotKey);
    EXPECT_EQ(chosen->second, QStringLiteral("Rot"));
}

INSTANTIATE_TEST_SUITE_P(Backends, AttributeValue, ::testing::Values(uint8_t(sqlFirebird)), BackendName);

// The values offered are those the criterion tells apart: a server that folds letter case and
// accents once offered one of "Müller", "Muller" and "MULLER", and the others could not be
// chosen though they find other pictures.
class AttributeKnownValues : public AttributeValue
{
};

TEST_P(AttributeKnownValues, AreDistinctAsTheCriterionCompares)
{
    ZDataRecord &attribute = Attribute(atString);
    // Four values, "Müller" twice: the duplicate must go, while the spellings that differ only in
    // case or accent must stay, which leaves three.
    const QStringList stored{QStringLiteral("MULLER"), QStringLiteral("Muller"), QStringLiteral("Müller"), QStringLiteral("Müller")};
    for (const QString &value : stored)
        AddAttributeValue(attribute, QStringLiteral("-"), value);
    EXPECT_FALSE(Ask(attribute, [](TDlgAttributeValue &d) {
        // The known values are offered once this button has been clicked; the click is handled
        // before the loop below reads the list.
        QTest::mouseClick(d.Btn_atString_Loaddata, Qt::LeftButton);
        QStringList offered;
        for (int i = 0; i < d.Combo_atString_v1->count(); ++i)
            offered.append(d.Combo_atString_v1->itemText(i));
        // Sorted here because the order of the offer is not under test. The comparison goes by
        // character code, so capitals come before small letters and "ü" comes last.
        offered.sort();
        EXPECT_EQ(offered, (QStringList{QStringLiteral("MULLER"), QStringLiteral("Muller"), QStringLiteral("Müller")}));
        d.Action_Cancel->trigger();
    }));
}

// A class of its own allows a longer list of backends than the other tests use: MySQL's usual
// collations treat case and accents as equal, so the distinct values have to be checked there as
// well.
INSTANTIATE_TEST_SUITE_P(Backends, AttributeKnownValues, ::testing::Values(uint8_t(sqlFirebird), uint8_t(sqlMySql)), BackendName);

} // namespace attributevaluetest
