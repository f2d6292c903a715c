// The conversion of old user data into attributes on both backends: exactly the attributes,
// groups and values the user columns held, emptiness per type, the object groups' positions,
// empty user data afterwards with the columns left in place, an unknown type skipped, and a run
// after an error that duplicates nothing.
#include <gtest/gtest.h>

#include "Language.h"
#include "LanguageSource.h"
#include "ScriptedPrompter.h"
#include "StoreTestSupport.h"
#include "DlgUserDataConvert.h"
#include "UserDataConvert.h"
#include "entities/Attribute.h"
#include "entities/UserData.h"

#include <QAction>
#include <QFile>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSet>
#include <QTemporaryDir>

namespace {

// Texts the conversion writes, with the names of pictures ("1000": 293, 62) and objects
// ("0300": 306, 21).
class ZConvertTexts
{
public:
    ZConvertTexts()
    {
        const QByteArray source = "constant,00792,\"%d Objekttypen\"\n"
                                  "constant,00793,\"Objekttyp %s\"\n"
                                  "constant,00794,\"Benutzerdaten %s\"\n"
                                  "constant,00795,\"Werte lesen\"\n"
                                  "constant,00796,\"Werte schreiben\"\n"
                                  "constant,00769,\"Attribute\"\n"
                                  "constant,00293,\"Bild\"\n"
                                  "constant,00062,\"Bilder\"\n"
                                  "constant,00306,\"Objekt\"\n"
                                  "constant,00021,\"Objekte\"\n"
                                  "constant,09861,\"Objekttyp %s unbekannt\"\n";
        QByteArray lng;
        QString error;
        EXPECT_TRUE(BuildLanguageFile(source, lng, error)) << error.toStdString();
        QFile file(FDir.filePath(QStringLiteral("orvena.lng")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(lng) == lng.size());
        file.close();
        EXPECT_TRUE(LoadLanguageFileFrom(file.fileName()));
    }
    ~ZConvertTexts() { FreeLanguageFile(); }

private:
    QTemporaryDir FDir;
};

QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

class ZRecordedFeedback : public ZUserDataConvertFeedback
{
public:
    void Log(const QString &line) override { Lines.append(line); }
    void ObjectTypesFound(int count) override { Types = count; }
    void ObjectTypeStep() override { ++TypeSteps; }
    void ValuesFound(int count) override { Values += count; }
    void ValueStep() override { ++ValueSteps; }
    QStringList Lines;
    int Types = 0;
    int TypeSteps = 0;
    int Values = 0;
    int ValueSteps = 0;
};

class UserDataConvertOnBackend : public ZStoreOnBackend
{
protected:
    void SetUp() override
    {
        ZStoreOnBackend::SetUp();
        FTexts = std::make_unique<ZConvertTexts>();
    }

    // A user-data definition with its column.
    QString Define(const char *type, int number, int dataType, const QString &caption,
                   const std::function<void(ZDataRecord &)> &fill = {})
    {
        std::unique_ptr<ZUserData> field = Store->Create<ZUserData>();
        field->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
        field->FieldByID(FieldIdCaption)->SetAsString(caption);
        field->FieldByID(ZUserData::FieldNummer)->SetAsInteger(number);
        field->FieldByID(ZUserData::FieldObjekt)->SetAsString(QString::fromLatin1(type));
        field->FieldByID(ZUserData::FieldDataTyp)->SetAsInteger(dataType);
        if (fill)
            fill(*field);
        field->InsertRecord();
        Store->Db->AddUserColumn(*field);
        return field->Ukey();
    }

    int Count(const char *table, const QString &condition = QString(), const QVariantList &values = {})
    {
        ZTable *rows = Store->Db->GetTable(TableIndex(table));
        return condition.isEmpty() ? rows->CountAll() : rows->CountWhere(condition, values);
    }

    // Every value as "object: attribute caption = value", sorted.
    QStringList Values()
    {
        QStringList values;
        Store->Db->RunSelect(QStringLiteral("test"),
                             {QStringLiteral("select g.objekt, a.caption, d.attrdata from attrobjgroups g, attrobjdata d, "
                                             "attributes a where d.objgroup = g.ukey and d.attribute = a.ukey"),
                              {}},
                             [&values](const ZDataRow &row) {
                                 values.append(QStringLiteral("%1: %2 = %3")
                                                   .arg(row.ColumnText(0).value_or(QString()).trimmed(),
                                                        row.ColumnText(1).value_or(QString()).trimmed(),
                                                        row.ColumnText(2).value_or(QString()).trimmed()));
                                 return true;
                             });
        values.sort();
        return values;
    }

    // The attributes as "caption|datatype|datasize|allchars|dezimals|einheit|min|max|exifcode|forsearch|sortpos".
    QStringList Attributes()
    {
        QStringList attributes;
        const std::unique_ptr<ZResultSet> rows = Store->Db->GetTable(TableIndex("attributes"))->SelectAll(true);
        while (rows->Next()) {
            ZDataRecord &a = *rows->Current();
            const std::unique_ptr<ZResultSet> member = Store->Db->GetTable(TableIndex("attrgrpattr"))
                                                           ->SelectWhere(QStringLiteral("attribute = ?"), true, {a.Ukey()});
            QStringList parts{a.FieldByID(FieldIdCaption)->AsString()};
            for (const uint32_t id : {ZAttribute::FieldDataType, ZAttribute::FieldDataSize, ZAttribute::FieldAllChars,
                                      ZAttribute::FieldDezimals, ZAttribute::FieldEinheit, ZAttribute::FieldMinValue,
                                      ZAttribute::FieldMaxValue, ZAttribute::FieldExifCode, ZAttribute::FieldForSearch})
                parts.append(a.FieldByID(id)->AsStorageText());
            parts.append(member->Count() == 1 && member->Next()
                             ? member->Current()->FieldByID(ZAttrGroupAttr::FieldSortPos)->AsStorageText()
                             : QStringLiteral("none"));
            attributes.append(parts.join(QLatin1Char('|')));
        }
        attributes.sort();
        return attributes;
    }

    std::unique_ptr<ZConvertTexts> FTexts;
};

TEST_P(UserDataConvertOnBackend, GivesExactlyTheAttributesGroupsAndValuesAndEmptiesTheUserData)
{
    Define("1000", 901, 0, QStringLiteral("Blende"), [](ZDataRecord &r) { r.FieldByID(ZUserData::FieldGroesse)->SetAsInteger(20); });
    Define("1000", 902, 1, QStringLiteral("Gewicht"), [](ZDataRecord &r) {
        r.FieldByID(ZUserData::FieldDezimal)->SetAsInteger(2);
        r.FieldByID(ZUserData::FieldEinheit)->SetAsString(QStringLiteral("kg"));
        r.FieldByID(ZUserData::FieldMinValue)->SetAsFloat(-5);
        r.FieldByID(ZUserData::FieldMaxValue)->SetAsFloat(100);
    });
    Define("1000", 903, 2, QStringLiteral("Gerahmt"));
    Define("1000", 904, 3, QStringLiteral("Kamera"),
           [](ZDataRecord &r) { r.FieldByID(ZUserData::FieldExifCode)->SetAsString(QStringLiteral("Exif.Image.Model")); });
    Define("0300", 905, 0, QStringLiteral("Farbe"), [](ZDataRecord &r) { r.FieldByID(ZUserData::FieldGroesse)->SetAsInteger(10); });

    const QString film = Store->AddFilm(1);
    // Text "0" is a value; a number 0 and a yes/no "0" are none.
    const QString zeros = Store->AddPicture(film, 1, [](ZBild &p) {
        p.FieldByID(901)->SetAsString(QStringLiteral("0"));
        p.FieldByID(902)->SetAsFloat(0);
        p.FieldByID(903)->SetAsBoolean(false);
    });
    const QString empty = Store->AddPicture(film, 2);
    const QString full = Store->AddPicture(film, 3, [](ZBild &p) {
        p.FieldByID(901)->SetAsString(QStringLiteral("f/8 'offen'"));
        p.FieldByID(902)->SetAsFloat(12.5);
        p.FieldByID(903)->SetAsBoolean(true);
        p.FieldByID(904)->SetAsString(QStringLiteral("Canon"));
    });
    const QString object = Store->AddRow(TableIndex("objekte"), QStringLiteral("Vase"),
                                         [](ZDataRecord &r) { r.FieldByID(905)->SetAsString(QStringLiteral("rot")); });
    // A group the picture had already: the new one comes after it.
    Store->AddRow(TableIndex("attrobjgroups"), QString(), [&](ZDataRecord &r) {
        r.FieldByID(ZAttrObjGroup::FieldObjekt)->SetAsString(full);
        r.FieldByID(ZAttrObjGroup::FieldObjType)->SetAsString(QStringLiteral("1000"));
        r.FieldByID(ZAttrObjGroup::FieldSortPos)->SetAsInteger(1);
    });
    const int groupsBefore = Count("attrgroups");

    ZRecordedFeedback feedback;
    ConvertUserData(*Store->Db, feedback);
    EXPECT_FALSE(Store->Db->InTransaction());

    EXPECT_EQ(Count("userdata"), 0);
    EXPECT_TRUE(Store->Db->UserDataDefs(QStringLiteral("1000")).isEmpty());
    // The columns and what they hold stay.
    EXPECT_EQ(Count("bilder", QStringLiteral("user904 = ?"), {QStringLiteral("Canon")}), 1);

    EXPECT_EQ(Count("attrgroups") - groupsBefore, 2);
    for (const auto &[code, caption] : {std::pair{"1000", "Benutzerdaten Bild"}, std::pair{"0300", "Benutzerdaten Objekt"}}) {
        SCOPED_TRACE(code);
        const std::unique_ptr<ZResultSet> offered = Store->Db->GetTable(TableIndex("attrgrpobj"))
                                                        ->SelectWhere(QStringLiteral("objekt = ?"), true, {QString::fromLatin1(code)});
        ASSERT_EQ(offered->Count(), 1);
        offered->Next();
        const std::unique_ptr<ZDataRecord> group = Store->Db->GetTable(TableIndex("attrgroups"))
                                                       ->FindByUkey(offered->Current()->FieldByID(ZAttrGroupObject::FieldAttrGroup)->AsString());
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->FieldByID(FieldIdCaption)->AsString(), QString::fromUtf8(caption));
        EXPECT_TRUE(group->FieldByID(ZAttrGroup::FieldEnabled)->AsBoolean());
    }

    EXPECT_EQ(Attributes(), (QStringList{
                                QStringLiteral("Bild: 01 - Blende|1|20|1|0||0.000|0.000||1|1"),
                                QStringLiteral("Bild: 02 - Gewicht|5|0|0|2|kg|-5.000|100.000||1|2"),
                                QStringLiteral("Bild: 03 - Gerahmt|3|0|0|0||0.000|0.000||1|3"),
                                QStringLiteral("Bild: 04 - Kamera|6|0|0|0||0.000|0.000|Exif.Image.Model|1|4"),
                                QStringLiteral("Objekt: 05 - Farbe|1|10|1|0||0.000|0.000||1|1"),
                            }));
    EXPECT_EQ(Values(), Sorted(QStringList{
                            zeros + QStringLiteral(": Bild: 01 - Blende = 0"),
                            full + QStringLiteral(": Bild: 01 - Blende = f/8 'offen'"),
                            full + QStringLiteral(": Bild: 02 - Gewicht = 12.500"),
                            full + QStringLiteral(": Bild: 03 - Gerahmt = 1"),
                            full + QStringLiteral(": Bild: 04 - Kamera = Canon"),
                            object + QStringLiteral(": Objekt: 05 - Farbe = rot"),
                        }));
    EXPECT_EQ(Count("attrobjgroups", QStringLiteral("objekt = ?"), {empty}), 0);
    EXPECT_EQ(Count("attrobjgroups", QStringLiteral("objekt = ? and sortpos = 1"), {zeros}), 1);
    EXPECT_EQ(Count("attrobjgroups", QStringLiteral("objekt = ? and sortpos = 2"), {full}), 1);
    EXPECT_EQ(feedback.Types, 2);
    EXPECT_EQ(feedback.TypeSteps, 2);
    EXPECT_EQ(feedback.ValueSteps, feedback.Values);
}

TEST_P(UserDataConvertOnBackend, AnUnknownTypeIsSkippedAndARunAfterAnErrorDuplicatesNothing)
{
    Define("1000", 901, 0, QStringLiteral("Blende"));
    Define("0300", 902, 0, QStringLiteral("Farbe"));
    const QString picture = Store->AddPicture(Store->AddFilm(1), 1, [](ZBild &p) { p.FieldByID(901)->SetAsString(QStringLiteral("f/8")); });
    const QString object = Store->AddRow(TableIndex("objekte"), QStringLiteral("Vase"),
                                         [](ZDataRecord &r) { r.FieldByID(902)->SetAsString(QStringLiteral("rot")); });
    // A definition of a type without a table, and one of the objects' with a type no attribute has.
    Store->AddRow(TableIndex("userdata"), QStringLiteral("Alt"), [](ZDataRecord &r) {
        r.FieldByID(ZUserData::FieldNummer)->SetAsInteger(903);
        r.FieldByID(ZUserData::FieldObjekt)->SetAsString(QStringLiteral("7777"));
    });
    const QString broken = Store->AddRow(TableIndex("userdata"), QStringLiteral("Kaputt"), [](ZDataRecord &r) {
        r.FieldByID(ZUserData::FieldNummer)->SetAsInteger(902);
        r.FieldByID(ZUserData::FieldObjekt)->SetAsString(QStringLiteral("0300"));
        r.FieldByID(ZUserData::FieldDataTyp)->SetAsInteger(9);
    });

    ZScriptedPrompter prompter;
    ZRecordedFeedback first;
    EXPECT_ANY_THROW(ConvertUserData(*Store->Db, first));
    EXPECT_FALSE(Store->Db->InTransaction());
    // The failed type left nothing behind and keeps its definitions.
    EXPECT_EQ(Count("attrgrpobj", QStringLiteral("objekt = '0300'")), 0);
    EXPECT_EQ(Count("attrobjgroups", QStringLiteral("objekt = ?"), {object}), 0);
    EXPECT_EQ(Count("userdata", QStringLiteral("objekt = '0300'")), 2);

    Store->Db->ExecSql(QStringLiteral("update userdata set datatyp = 0, nummer = 904 where ukey = ?"), {}, {broken});
    Store->Db->AddUserColumn(*Store->Db->GetTable(TableIndex("userdata"))->FindByUkey(broken));
    ZRecordedFeedback second;
    ConvertUserData(*Store->Db, second);
    EXPECT_TRUE(second.Lines.contains(QStringLiteral("Objekttyp 7777 unbekannt")));
    for (const char *code : {"1000", "0300"})
        EXPECT_EQ(Count("attrgrpobj", QStringLiteral("objekt = ?"), {QString::fromLatin1(code)}), 1) << code;
    EXPECT_EQ(Count("attrobjgroups", QStringLiteral("objekt = ?"), {picture}), 1);
    EXPECT_EQ(Count("attrobjgroups", QStringLiteral("objekt = ?"), {object}), 1);
    EXPECT_EQ(Count("attrobjdata"), 2);
    EXPECT_EQ(Count("attributes"), 3);
    // Only the definition of the unknown type is left.
    EXPECT_EQ(Count("userdata"), 1);
    EXPECT_EQ(Count("userdata", QStringLiteral("objekt = '7777'")), 1);
}

TEST_P(UserDataConvertOnBackend, TheDialogAsksFirstThenConvertsAndCloses)
{
    Define("1000", 901, 0, QStringLiteral("Blende"));
    Store->AddPicture(Store->AddFilm(1), 1, [](ZBild &p) { p.FieldByID(901)->SetAsString(QStringLiteral("f/8")); });
    ZScriptedPrompter prompter;
    prompter.AnswerConfirm({mrNo});
    prompter.AnswerConfirm({mrYes});
    TDlgUserDataConvert *form = TDlgOrvena::create<TDlgUserDataConvert>(*Store->Db);
    form->Action_Execute->trigger();
    EXPECT_EQ(Count("userdata"), 1);
    EXPECT_TRUE(form->Memo_->toPlainText().isEmpty());
    form->Action_Execute->trigger();
    ASSERT_EQ(prompter.Confirmations().size(), 2);
    EXPECT_EQ(prompter.Confirmations().first().Key, QStringLiteral("CONVERT_USERDATA"));
    EXPECT_EQ(Count("userdata"), 0);
    EXPECT_EQ(Count("attrobjdata"), 1);
    EXPECT_EQ(form->result(), int(QDialog::Accepted));
    EXPECT_TRUE(form->Memo_->toPlainText().contains(QStringLiteral("1 Objekttypen")));
    EXPECT_EQ(form->Pb_Objects->value(), 1);
    EXPECT_EQ(form->Pb_Attributes->value(), form->Pb_Attributes->maximum());
    EXPECT_TRUE(form->isEnabled());
    delete form;
}

INSTANTIATE_TEST_SUITE_P(Backends, UserDataConvertOnBackend, ::testing::Values(uint8_t(sqlFirebird), uint8_t(sqlMySql)),
                         StoreBackendName);

} // namespace
