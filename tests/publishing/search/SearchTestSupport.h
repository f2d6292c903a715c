#pragma once
// What the search tests share: a catalogue on Firebird or on the test MariaDB as the open
// database, a session whose rights the test sets, settings of the test's own, the shipped
// texts, and rows written through the program's records.
#include "CatalogueFixture.h"
#include "CatalogueRows.h"
#include "GloVar.h"
#include "ObjectTypes.h"
#include "PrgConfig.h"
#include "ScriptedPrompter.h"
#include "ShippedLanguage.h"
#include "records/Session.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

class SearchCatalogueTest : public ::testing::TestWithParam<uint8_t>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FConfigDir.isValid());
        FOldXdg = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", FConfigDir.path().toLocal8Bit());
        Config = new TPrgConfig();
        FPreviousSession = Session;
        Session = &FSession;
        if (GetParam() == sqlMySql) {
            ORVENA_REQUIRE_MARIADB();
            FServer = std::make_unique<ZMariaDbTestDatabase>();
            ASSERT_TRUE(FServer->Ok()) << FServer->Error().toStdString();
            FDb = OpenMariaDbCatalogue(*FServer);
        } else {
            FDb = OpenFirebirdCatalogue(QStringLiteral("search"));
        }
        ASSERT_NE(FDb, nullptr);
        DataBase = FDb.get();
        Rows = std::make_unique<ZCatalogueRows>(*FDb);
    }

    void TearDown() override
    {
        Rows.reset();
        DataBase = nullptr;
        FDb.reset();
        FServer.reset();
        Session = FPreviousSession;
        ClearRights();
        delete Config;
        Config = nullptr;
        qputenv("XDG_CONFIG_HOME", FOldXdg);
    }

    // The role's rights on one code, with the all-rights flag off.
    void GrantOnly(const QString &code, bool view, bool create, bool remove)
    {
        FSession.AllRights = false;
        for (TGlobalObjectData &type : GlobalObjectTable)
            if (type.Code == code) {
                type.RightView = view;
                type.RightCreate = create;
                type.RightDelete = remove;
            }
    }

    using R = ZCatalogueRows;

    // A value of the attribute stored for a picture, in a group of its own as the editor writes it.
    void AddAttributeValue(const ZDataRecord &attribute, const QString &pictureKey, const QString &stored)
    {
        ZDataRecord &group = Rows->Add("attrobjgroups", QString(), [&](ZDataRecord &r) {
            R::Text(r, "objekt", pictureKey);
            R::Text(r, "objtype", QStringLiteral("1000"));
            R::Int(r, "sortpos", 1);
        });
        Rows->Add("attrobjdata", QString(), [&](ZDataRecord &r) {
            R::Text(r, "objgroup", group.Ukey());
            R::Text(r, "attribute", attribute.Ukey());
            R::Text(r, "attrdata", stored);
        });
    }

    QTemporaryDir FConfigDir;
    QByteArray FOldXdg;
    ZShippedTexts FTexts;
    ZSession FSession;
    ZSession *FPreviousSession = nullptr;
    std::unique_ptr<ZMariaDbTestDatabase> FServer;
    std::unique_ptr<ZDataBase> FDb;
    std::unique_ptr<ZCatalogueRows> Rows;
    ZScriptedPrompter Boxes;
};

inline std::string BackendName(const ::testing::TestParamInfo<uint8_t> &info)
{
    return info.param == sqlMySql ? "MariaDB" : "Firebird";
}
