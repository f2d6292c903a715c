// The controls of user-defined columns on a property dialog's page, built from real column
// definitions and filled from and stored into real records on both backends.
#include <gtest/gtest.h>

#include "CatalogueFixture.h"
#include "GloVar.h"
#include "ObjectTypes.h"
#include "OrvenaEdit.h"
#include "ScriptedPrompter.h"
#include "database/UserFieldControls.h"
#include "records/ColumnTable.h"

#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>
#include "records/TableNumbers.h"

namespace {

using columndata::tUserdata;
using columndata::tTiere;

void Set(ZDataRecord &record, const char *column, const QVariant &value)
{
    ZField *field = record.Fields().FieldByName(QString::fromLatin1(column));
    ASSERT_NE(field, nullptr) << column;
    field->SetAsVariant(value);
}

struct ZColumnDef
{
    const char *caption;
    int number;
    int kind; // 0 text, 1 number, 2 yes/no, 3 long text
    int length = 0;
    int decimals = 0;
    double minimum = 0;
    double maximum = 0;
    const char *unit = "";
};

// A property dialog's last page: a tab widget page holding the scroll box.
struct ZUserPage
{
    ZUserPage()
    {
        Tabs = new QTabWidget(&Form);
        Tabs->addTab(new QWidget, QStringLiteral("Allgemein"));
        Page = new QWidget;
        auto *layout = new QVBoxLayout(Page);
        ScrollBox = new QScrollArea(Page);
        layout->addWidget(ScrollBox);
        Tabs->addTab(Page, QStringLiteral("Benutzerfelder"));
    }
    template <class T> T *Control(const char *name) const { return Page->findChild<T *>(QString::fromLatin1(name)); }
    bool PageShown() const { return Tabs->isTabVisible(Tabs->indexOf(Page)); }

    QWidget Form;
    QTabWidget *Tabs;
    QWidget *Page;
    QScrollArea *ScrollBox;
};

class UserFieldsOnBackend : public ::testing::TestWithParam<uint8_t>
{
protected:
    void SetUp() override
    {
        if (GetParam() == sqlMySql) {
            ORVENA_REQUIRE_MARIADB();
            FServer = std::make_unique<ZMariaDbTestDatabase>();
            ASSERT_TRUE(FServer->Ok()) << FServer->Error().toStdString();
            FDataBase = OpenMariaDbCatalogue(*FServer);
        } else {
            FDataBase = OpenFirebirdCatalogue(QStringLiteral("userfields"));
        }
        ASSERT_NE(FDataBase, nullptr);
        DataBase = FDataBase.get();
    }
    void TearDown() override { DataBase = nullptr; }

    // The definition row, the column in the table and the definition the records take their
    // fields from, as the user-data dialog makes them.
    void DefineColumn(const QString &typeCode, const ZColumnDef &def)
    {
        std::unique_ptr<ZDataRecord> row = FDataBase->GetTable(tUserdata)->CreateRecord();
        row->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
        Set(*row, "caption", QString::fromUtf8(def.caption));
        Set(*row, "nummer", def.number);
        Set(*row, "objekt", typeCode);
        Set(*row, "datatyp", def.kind);
        Set(*row, "groesse", def.length);
        Set(*row, "dezimal", def.decimals);
        Set(*row, "minvalue", def.minimum);
        Set(*row, "maxvalue", def.maximum);
        Set(*row, "einheit", QString::fromUtf8(def.unit));
        row->InsertRecord();
        FDataBase->AddUserColumn(*row);
        FDataBase->AddUserDataDef(*row);
    }

    // Zeta, Alpha and Mitte, defined in that order; Alpha's number has four digits.
    void DefineThreeAnimalColumns()
    {
        DefineColumn(QStringLiteral("0200"), {"Zeta", 7, 0, 30});
        DefineColumn(QStringLiteral("0200"), {"Alpha", 1234, 1, 0, 2, 0, 0, "kg"});
        DefineColumn(QStringLiteral("0200"), {"Mitte", 12, 2});
    }

    ZScriptedPrompter FPrompter;
    std::unique_ptr<ZMariaDbTestDatabase> FServer;
    std::unique_ptr<ZDataBase> FDataBase;
};

TEST_P(UserFieldsOnBackend, ThreeColumnsAreLaidOutByCaption)
{
    DefineThreeAnimalColumns();
    ZUserPage page;
    BuildUserFieldControls(QStringLiteral("0200"), &page.Form, page.Page, {}, page.ScrollBox);
    EXPECT_TRUE(page.PageShown());

    auto *alpha = page.Control<TBDBFloatEdit>("UD1234");
    auto *mitte = page.Control<QCheckBox>("UD12");
    auto *zeta = page.Control<TBDBStringEdit>("UD7");
    ASSERT_NE(alpha, nullptr) << "a number of four digits names its control whole";
    ASSERT_NE(mitte, nullptr);
    ASSERT_NE(zeta, nullptr);
    EXPECT_EQ(alpha->geometry(), QRect(120, 5, 75, 21));
    EXPECT_EQ(mitte->geometry(), QRect(120, 30, 200, 21));
    EXPECT_EQ(zeta->geometry(), QRect(120, 55, 200, 21));
    EXPECT_EQ(mitte->text(), QStringLiteral("Mitte"));
    EXPECT_EQ(zeta->GetMaxLength(), 30);
    EXPECT_EQ(alpha->GetDecimals(), 2);

    QStringList labels;
    for (QLabel *label : page.Page->findChildren<QLabel *>())
        labels << QStringLiteral("%1@%2,%3,%4,%5")
                      .arg(label->text())
                      .arg(label->x())
                      .arg(label->y())
                      .arg(label->width())
                      .arg(label->height());
    labels.sort();
    // The yes/no column carries its caption on the check box, not on a label.
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Alpha@5,9,110,13"), QStringLiteral("Zeta@5,59,110,13"),
                                   QStringLiteral("kg@200,9,500,13")}));
    EXPECT_GE(page.ScrollBox->widget()->minimumHeight(), 55 + 21) << "the scroll box reaches the last control";

    // Both bounds 0 mean the widest range.
    EXPECT_DOUBLE_EQ(alpha->GetMin(), -9999999.999);
    EXPECT_DOUBLE_EQ(alpha->GetMax(), 9999999.999);
    for (const char *text : {"-5000", "5000"}) {
        alpha->setText(QString::fromLatin1(text));
        EXPECT_TRUE(alpha->IsValid(false)) << text;
    }
}

TEST_P(UserFieldsOnBackend, ARangeBelowZeroIsKeptAndReportedToTheDialog)
{
    DefineColumn(QStringLiteral("0300"), {"Temperatur", 3, 1, 0, 1, -50, -10, "°C"});
    ZUserPage page;
    QStringList reported;
    BuildUserFieldControls(
        QStringLiteral("0300"), &page.Form, page.Page,
        [&](TBDBEdit *, const QString &min, const QString &max) { reported << min + QStringLiteral("..") + max; },
        page.ScrollBox);
    auto *edit = page.Control<TBDBFloatEdit>("UD3");
    ASSERT_NE(edit, nullptr);
    EXPECT_DOUBLE_EQ(edit->GetMin(), -50);
    EXPECT_DOUBLE_EQ(edit->GetMax(), -10);
    edit->setText(QStringLiteral("-20"));
    EXPECT_TRUE(edit->IsValid(true));
    edit->setText(QStringLiteral("-5"));
    EXPECT_FALSE(edit->IsValid(true));
    EXPECT_EQ(reported.size(), 1);
}

TEST_P(UserFieldsOnBackend, ATypeWithoutColumnsHidesThePage)
{
    DefineThreeAnimalColumns();
    ZUserPage page;
    BuildUserFieldControls(QStringLiteral("0400"), &page.Form, page.Page, {}, page.ScrollBox);
    EXPECT_FALSE(page.PageShown());
    EXPECT_EQ(page.ScrollBox->widget(), nullptr);
}

TEST_P(UserFieldsOnBackend, ValuesGoFromTheRecordToTheControlsAndBack)
{
    DefineThreeAnimalColumns();
    ZTable &animals = *FDataBase->GetTable(tTiere);
    std::unique_ptr<ZDataRecord> stored = animals.CreateRecord();
    const QString key = NewRecordKey();
    stored->FieldByID(FieldIdUkey)->SetAsString(key);
    Set(*stored, "caption", QStringLiteral("Luchs"));
    Set(*stored, "user7", QStringLiteral("Wüste „Süd“"));
    Set(*stored, "user1234", 12.5);
    Set(*stored, "user12", true);
    stored->InsertRecord();

    ZUserPage page;
    BuildUserFieldControls(QStringLiteral("0200"), &page.Form, page.Page, {}, page.ScrollBox);
    // A control whose column is gone from the table stays as it is.
    auto *orphan = new TBDBStringEdit(page.ScrollBox->widget());
    orphan->setObjectName(QStringLiteral("UD999"));
    orphan->SetValue(QStringLiteral("bleibt"));

    std::unique_ptr<ZDataRecord> record = animals.FindByUkey(key);
    ASSERT_NE(record, nullptr);
    LoadUserFieldValues(record.get(), page.Page);
    auto *zeta = page.Control<TBDBStringEdit>("UD7");
    auto *alpha = page.Control<TBDBFloatEdit>("UD1234");
    auto *mitte = page.Control<QCheckBox>("UD12");
    ASSERT_TRUE(zeta && alpha && mitte);
    EXPECT_EQ(zeta->GetValue(), QStringLiteral("Wüste „Süd“"));
    EXPECT_DOUBLE_EQ(alpha->GetValue().toDouble(), 12.5);
    EXPECT_TRUE(mitte->isChecked());
    EXPECT_EQ(orphan->GetValue(), QStringLiteral("bleibt"));

    zeta->SetValue(QStringLiteral("Steppe"));
    alpha->SetValue(-5000.25);
    mitte->setChecked(false);
    SaveUserFieldValues(*record, page.Page);
    EXPECT_EQ(record->FieldByID(999), nullptr);
    record->UpdateRecord();

    const std::unique_ptr<ZDataRecord> back = animals.FindByUkey(key);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->FieldByID(7)->AsString(), QStringLiteral("Steppe"));
    EXPECT_DOUBLE_EQ(back->FieldByID(1234)->AsFloat(), -5000.25);
    EXPECT_FALSE(back->FieldByID(12)->AsBoolean());
    EXPECT_EQ(orphan->GetValue(), QStringLiteral("bleibt"));

    // An unsaved copy has no key yet, but its values are the source's.
    std::unique_ptr<ZDataRecord> copy = animals.CreateRecord();
    copy->CopyFrom(back.get());
    zeta->SetValue(QString());
    LoadUserFieldValues(copy.get(), page.Page);
    EXPECT_EQ(zeta->GetValue(), QStringLiteral("Steppe"));

    // A new record, and none, start from empty controls.
    const std::unique_ptr<ZDataRecord> fresh = animals.CreateRecord();
    const ZDataRecord *const sources[] = {fresh.get(), nullptr};
    for (const ZDataRecord *source : sources) {
        LoadUserFieldValues(back.get(), page.Page);
        mitte->setChecked(true);
        LoadUserFieldValues(source, page.Page);
        EXPECT_EQ(zeta->GetValue(), QString());
        EXPECT_DOUBLE_EQ(alpha->GetValue().toDouble(), 0);
        EXPECT_FALSE(mitte->isChecked());
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, UserFieldsOnBackend, ::testing::Values(uint8_t(sqlFirebird), uint8_t(sqlMySql)),
                         [](const ::testing::TestParamInfo<uint8_t> &info) {
                             return info.param == sqlFirebird ? std::string("Firebird") : std::string("MariaDb");
                         });

} // namespace
