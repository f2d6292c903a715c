// Opening a Firebird connection file the user may not read, or one that names a catalogue file
// the user may not read: both say that there is no access to that file, not that the server is
// unreachable or the file damaged.
#include <gtest/gtest.h>

#include "CatalogueFixture.h"
#include "IniFile.h"
#include "Language.h"
#include "ScriptedPrompter.h"
#include "ShippedLanguage.h"
#include "database/DataBase.h"
#include "records/Session.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

namespace open_access_test {

// Root reads every file whatever its rights: while this lives the process acts as "nobody", so a
// file without rights for others is one it may not read. An ordinary user is refused by the
// rights alone.
class ZActAsOtherUser
{
public:
    ZActAsOtherUser()
    {
        if (geteuid() == 0)
            FDropped = seteuid(65534) == 0;
    }
    ~ZActAsOtherUser()
    {
        if (FDropped) {
            EXPECT_EQ(seteuid(0), 0);
        }
    }
    ZActAsOtherUser(const ZActAsOtherUser &) = delete;
    ZActAsOtherUser &operator=(const ZActAsOtherUser &) = delete;
    bool Ok() const { return geteuid() != 0; }

private:
    bool FDropped = false;
};

constexpr QFileDevice::Permissions kEveryoneReads =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;

void WriteFirebirdConnectionFile(const QString &path, const QString &catalogue)
{
    ZIniFile ini(path);
    ini.WriteString(QStringLiteral("database"), QStringLiteral("host"), QString());
    ini.WriteString(QStringLiteral("database"), QStringLiteral("database"), catalogue);
    ini.WriteString(QStringLiteral("database"), QStringLiteral("user"), QStringLiteral("SYSDBA"));
    ASSERT_TRUE(ini.UpdateFile());
}

TEST(OpenAccess, AnUnreadableConnectionFileOrCatalogueFileSaysThereIsNoAccessToIt)
{
    const ZShippedTexts texts;
    SetEmbeddedFirebirdFolder(FirebirdTestFolder());
    QTemporaryDir dir;
    // The folder may be entered by anyone: only the files' own rights keep them from being read.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), kEveryoneReads | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                                      QFileDevice::ExeOther));
    const QString catalogue = dir.filePath(QStringLiteral("archiv.fdb"));
    {
        QFile file(catalogue);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    ASSERT_TRUE(QFile::setPermissions(catalogue, QFileDevice::Permissions()));
    const QString pointing = dir.filePath(QStringLiteral("archiv.fbc"));
    WriteFirebirdConnectionFile(pointing, catalogue);
    ASSERT_TRUE(QFile::setPermissions(pointing, kEveryoneReads));
    const QString unreadable = dir.filePath(QStringLiteral("gesperrt.fbc"));
    WriteFirebirdConnectionFile(unreadable, catalogue);
    ASSERT_TRUE(QFile::setPermissions(unreadable, QFileDevice::Permissions()));

    struct Case
    {
        const char *Name;
        QString Opened;
        QString Named; // the file the message names
    };
    const Case cases[] = {
        {"the connection file cannot be read", unreadable, unreadable},
        {"the catalogue file it names cannot be read", pointing, catalogue},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ZScriptedPrompter prompter;
        ZDataBase db;
        db.SetFileName(c.Opened);
        bool opened = true;
        {
            const ZActAsOtherUser other;
            ASSERT_TRUE(other.Ok());
            opened = db.OpenDatabase();
        }
        EXPECT_FALSE(opened);
        ASSERT_EQ(prompter.Messages().size(), 1) << prompter.Texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(prompter.Messages()[0].Kind, ZMessageKind::Error);
        const QString expected =
            FormatLangText(9553, {QDir::toNativeSeparators(c.Named), QStringLiteral("-")}).section(QLatin1Char('\n'), 0, 0);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_TRUE(prompter.Messages()[0].Text.startsWith(expected)) << prompter.Messages()[0].Text.toStdString();
        EXPECT_EQ(db.Backend(), nullptr);
    }
}

} // namespace open_access_test
