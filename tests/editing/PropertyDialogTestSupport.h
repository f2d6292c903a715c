#pragma once
// What the property-dialog tests share: a catalogue on the embedded Firebird as the open
// database, the shipped texts, a session whose rights the test sets, and a script that acts on
// a dialog once its modal loop runs.
#include "CatalogueFixture.h"
#include "DialogScript.h"
#include "framework/Eigenschaften.h"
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
#include "records/TableNumbers.h"

// Table numbers of the registry.
using columndata::tFilmarten;
using columndata::tDiamagazine;
using columndata::tGattungen;
using columndata::tTiere;
using columndata::tPersonengruppen;
using columndata::tPersonen;
using columndata::tObjekte;
using columndata::tObjektarten;
using columndata::tHersteller;
using columndata::tThemen;
using columndata::tThemengruppen;
using columndata::tQualitaeten;
using columndata::tExportdefs;
using columndata::tLagerorte;
using columndata::tLagerplaetze;
using columndata::tExportgroups;
using columndata::tFilmgroups;
using columndata::tDiagroups;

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
