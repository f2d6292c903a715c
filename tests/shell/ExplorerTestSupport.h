#pragma once
// What the explorer tests share: a browser and a filter panel that record what the explorer does,
// a definition document written by the test, rows for a catalogue, and a fixture with a real
// catalogue as the global DataBase and the explorer installed as the catalogue's tree.
#include "CatalogueFixture.h"
#include "CatalogueRows.h"
#include "explorer/Explorer.h"
#include "GloVar.h"
#include "ObjectTypes.h"
#include "PrgConfig.h"
#include "ScriptedPrompter.h"
#include "ShellTestSupport.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "xmlWrapper.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// The browser's side of the fill protocol, keeping the pictures it was given.
class ZFakeBrowser : public ZPictureSink
{
public:
    void ClearPictures() override
    {
        Pictures.clear();
        ++Clears;
    }
    void BeginFill() override
    {
        EXPECT_FALSE(Filling) << "a fill began inside another";
        Pictures.clear();
        Filling = true;
        ++Fills;
    }
    void AppendPicture(std::unique_ptr<ZBild> picture) override
    {
        EXPECT_TRUE(Filling) << "a picture came outside a fill";
        Pictures.push_back(std::move(picture));
    }
    void EndFill() override
    {
        EXPECT_TRUE(Filling) << "a fill ended that had not begun";
        Filling = false;
        ++Ends;
    }
    int PictureCount() const override { return static_cast<int>(Pictures.size()); }
    int FillCount() const override { return Fills + Clears; }

    QStringList Keys() const
    {
        QStringList keys;
        for (const auto &picture : Pictures)
            keys.append(picture->Ukey());
        return keys;
    }

    std::vector<std::unique_ptr<ZBild>> Pictures;
    bool Filling = false;
    int Fills = 0;
    int Ends = 0;
    int Clears = 0;
};

class ZFakeFilters : public ZPictureFilterSource
{
public:
    bool QualityFilterActive() const override { return QualityActive; }
    QStringList CheckedQualityKeys() const override { return QualityKeys; }
    bool DateFilterActive() const override { return DateActive; }
    QDate DateFrom() const override { return From; }
    QDate DateTo() const override { return To; }

    bool QualityActive = false;
    QStringList QualityKeys;
    bool DateActive = false;
    QDate From;
    QDate To;
};

// A parsed definition, written to a file first so that line numbers are the file's.
class ZDefinition
{
public:
    explicit ZDefinition(const QByteArray &xml)
    {
        const QString path = FDir.filePath(QStringLiteral("definition.xml"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size()) {
            ADD_FAILURE() << "cannot write the definition";
            return;
        }
        file.close();
        FDocument = ParseXmlFile(path);
        EXPECT_NE(FDocument, nullptr) << GetXmlLastError().toStdString();
    }
    static ZDefinition FromFile(const QString &path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return ZDefinition(file.readAll());
    }
    ZDefinition(ZDefinition &&other) noexcept : FDocument(other.FDocument) { other.FDocument = nullptr; }
    ZDefinition(const ZDefinition &) = delete;
    ZDefinition &operator=(const ZDefinition &) = delete;
    ~ZDefinition() { FreeXmlDocument(FDocument); }

    ZXmlDocument Document() const { return FDocument; }

private:
    QTemporaryDir FDir;
    ZXmlDocument FDocument = nullptr;
};

// A catalogue (Firebird unless a test opens another) as the global DataBase, settings of the
// test's own, and the explorer with a fake browser and filter panel.
class ExplorerTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Config = new TPrgConfig();
    }

    void TearDown() override
    {
        Explorer.reset();
        delete Customising;
        Customising = nullptr;
        DataBase = nullptr;
        Rows.reset();
        FDataBase.reset();
        delete Config;
        Config = nullptr;
        ShellTest::TearDown();
    }

    // False (with a failure) when the catalogue cannot be made.
    bool OpenCatalogue(std::unique_ptr<ZDataBase> database)
    {
        FDataBase = std::move(database);
        if (!FDataBase) {
            ADD_FAILURE() << "no catalogue";
            return false;
        }
        DataBase = FDataBase.get();
        Rows = std::make_unique<ZCatalogueRows>(*FDataBase);
        return true;
    }
    bool OpenFirebird() { return OpenCatalogue(OpenFirebirdCatalogue(QStringLiteral("explorer"))); }

    // The explorer over the definition; installed as the catalogue's tree.
    TDlgExplorer &MakeExplorer(const ZDefinition &definition)
    {
        Explorer = std::make_unique<TDlgExplorer>();
        const ZXmlDocument document = definition.Document();
        Explorer->SetDefinitionSource([document] { return document; });
        Explorer->SetPictureSink(&Browser);
        Explorer->SetFilterSource(&Filters);
        SetExplorerTree(Explorer.get());
        return *Explorer;
    }

    ZExplorerNode *Root(int row) const { return Explorer->Model->Root(row); }
    static ZExplorerNode *Child(ZExplorerNode *node, size_t row)
    {
        return row < node->Children.size() ? node->Children[row].get() : nullptr;
    }
    static QStringList Captions(const ZExplorerNode *node)
    {
        QStringList captions;
        for (const auto &child : node->Children)
            captions.append(child->Data.Caption);
        return captions;
    }
    static ZExplorerNode *ChildByCaption(ZExplorerNode *node, const QString &caption)
    {
        for (const auto &child : node->Children)
            if (child->Data.Caption == caption)
                return child.get();
        return nullptr;
    }

    std::unique_ptr<ZDataBase> FDataBase;
    std::unique_ptr<ZCatalogueRows> Rows;
    std::unique_ptr<TDlgExplorer> Explorer;
    ZFakeBrowser Browser;
    ZFakeFilters Filters;
    ZScriptedPrompter Boxes;
};

// An explorer test on each backend the parameter names: a Firebird file, or a database of the
// private MariaDB (skipped without it, failed on CI). A fixture's own SetUp goes on only when
// IsSkipped() and HasFatalFailure() are false.
class ExplorerBackendTest : public ExplorerTest, public ::testing::WithParamInterface<uint8_t>
{
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        if (HasFatalFailure())
            return;
        if (GetParam() == sqlMySql) {
            ORVENA_REQUIRE_MARIADB();
            FServer = std::make_unique<ZMariaDbTestDatabase>();
            ASSERT_TRUE(FServer->Ok()) << FServer->Error().toStdString();
            ASSERT_TRUE(OpenCatalogue(OpenMariaDbCatalogue(*FServer)));
        } else {
            ASSERT_TRUE(OpenFirebird());
        }
    }

    void TearDown() override
    {
        ExplorerTest::TearDown();
        FServer.reset();
    }

    std::unique_ptr<ZMariaDbTestDatabase> FServer;
};
