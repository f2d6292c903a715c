#pragma once
// What the property-dialog tests share: a catalogue on the embedded Firebird as the open
// database, the shipped texts, a session whose rights the test sets, and a script that acts on
// a dialog once its modal loop runs.
#include "CatalogueFixture.h"
#include "DialogScript.h"
#include "Eigenschaften.h"
#include "GloVar.h"
#include "ObjectTypes.h"
#include "ScriptedPrompter.h"
#include "ShippedLanguage.h"
#include "records/ColumnTable.h"
#include "records/Session.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Table numbers of the registry.
constexpr int tFilmarten = 5;
constexpr int tDiamagazine = 6;
constexpr int tGattungen = 8;
constexpr int tTiere = 9;
constexpr int tPersonengruppen = 10;
constexpr int tPersonen = 11;
constexpr int tObjekte = 12;
constexpr int tObjektarten = 13;
constexpr int tHersteller = 14;
constexpr int tThemen = 15;
constexpr int tThemengruppen = 16;
constexpr int tQualitaeten = 19;
constexpr int tExportdefs = 20;
constexpr int tLagerorte = 22;
constexpr int tLagerplaetze = 23;
constexpr int tExportgroups = 46;
constexpr int tFilmgroups = 48;
constexpr int tDiagroups = 49;

class PropertyDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallPropertyDialogs();
        FPreviousSession = Session;
        Session = &FSession;
        FDb = OpenFirebirdCatalogue(QStringLiteral("dialogs"));
        ASSERT_NE(FDb, nullptr);
        DataBase = FDb.get();
    }
    void TearDown() override
    {
        DataBase = nullptr;
        Session = FPreviousSession;
        ClearRights();
    }

    // The role's rights on one code, with the all-rights flag off.
    void GrantOnly(const QString &code, bool view, bool create, bool edit)
    {
        FSession.AllRights = false;
        for (TGlobalObjectData &type : GlobalObjectTable)
            if (type.Code == code) {
                type.RightView = view;
                type.RightCreate = create;
                type.RightEdit = edit;
            }
    }

    // Every field of the row as text, by column.
    QMap<QString, QString> StoredRow(int table, const QString &key)
    {
        QMap<QString, QString> row;
        std::unique_ptr<ZDataRecord> record = FDb->GetTable(table)->FindByUkey(key);
        if (!record)
            return row;
        for (int i = 0; i < record->Fields().Count(); ++i)
            row.insert(record->Fields().GetField(i)->ColumnName(), record->Fields().GetField(i)->AsString());
        return row;
    }

    std::unique_ptr<ZEntry> ReadEntry(int table, const QString &key)
    {
        std::unique_ptr<ZDataRecord> record = FDb->GetTable(table)->FindByUkey(key);
        auto *entry = dynamic_cast<ZEntry *>(record.get());
        if (entry)
            record.release();
        return std::unique_ptr<ZEntry>(entry);
    }

    QString Column(int table, const QString &key, const QString &column)
    {
        return StoredRow(table, key).value(column);
    }

    int Rows(int table)
    {
        return FDb->GetTable(table)->CountAll();
    }

    ZShippedTexts FTexts;
    ZSession FSession;
    ZSession *FPreviousSession = nullptr;
    std::unique_ptr<ZDataBase> FDb;
};
