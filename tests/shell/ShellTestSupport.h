#pragma once
// What every main-window test needs: a settings store of its own (XDG_CONFIG_HOME in a
// temporary folder, so the registry file and the layouts start empty), the shipped texts,
// fresh command-line parameters and the start and end flags as at program start.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "GloVar.h"
#include "Language.h"
#include "LanguageSource.h"
#include "window/Main.h"
#include "ObjectTypes.h"
#include "PrgConfig.h"
#include "RegistryStore.h"
#include "ShippedLanguage.h"

class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FConfigDir.isValid());
        ASSERT_TRUE(FTextDir.isValid());
        FHadXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        FOldXdg = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", FConfigDir.path().toLocal8Bit());
        ProgramParameters = ZProgramParameters();
        Starting = true;
        Closing = false;
        const QString lng = FTextDir.filePath(QStringLiteral("orvena.lng"));
        ASSERT_TRUE(WriteProgramLanguageFile(lng));
        ASSERT_TRUE(LoadLanguageFileFrom(lng));
        // The main window builds its menus from the program folder's "orvena.xml".
        ASSERT_TRUE(FProgramDir.isValid());
        FOldProgramDir = ProgramDir;
        ProgramDir = FProgramDir.path() + QLatin1Char('/');
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORVENA_SOURCE_DIR "/resources/orvena.xml"),
                                ProgramDir + QStringLiteral("orvena.xml")));
    }

    void TearDown() override
    {
        ProgramDir = FOldProgramDir;
        FreeLanguageFile();
        ProgramParameters = ZProgramParameters();
        Starting = true;
        Closing = false;
        if (FHadXdg)
            qputenv("XDG_CONFIG_HOME", FOldXdg);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    // The registry file the program writes in this test.
    ZRegistryStore Registry() const { return ZRegistryStore(); }
    QString ConfigPath(const QString &name) const { return FConfigDir.filePath(name); }

private:
    QTemporaryDir FConfigDir;
    QTemporaryDir FTextDir;
    QTemporaryDir FProgramDir;
    QString FOldProgramDir;
    bool FHadXdg = false;
    QByteArray FOldXdg;
};

// The rights of a role of the test's own while it lives; a session without all rights.
class ZRightsScope : public ZRoleRightsSource
{
public:
    explicit ZRightsScope(QList<ZRoleRight> rights) : FRights(std::move(rights))
    {
        SetAllRightsReader([] { return false; });
        LoadRoleRights(*this, QStringLiteral("MM"));
    }
    ~ZRightsScope() override
    {
        ClearRights();
        SetAllRightsReader({});
    }
    bool FindUserRole(const QString &, QString &roleKey) override
    {
        roleKey = QStringLiteral("ROLLE");
        return true;
    }
    QList<ZRoleRight> RoleRights(const QString &) override { return FRights; }

private:
    QList<ZRoleRight> FRights;
};

// The session of a user with every right, until a rights scope or the test's end takes it away.
inline void GrantAllRights()
{
    SetAllRightsReader([] { return true; });
}
