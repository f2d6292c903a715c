/*
 * Checks the paths SpecialFolderPath gives for the CSIDL numbers. The first test walks a table of
 * HOME and XDG_CONFIG_HOME values, puts each pair into the environment through ScopedEnv and then
 * asks for the profile or application data folder. The second moves HOME to a temporary folder and
 * compares documents and desktop with what QStandardPaths answers at the same moment.
 */
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "SpecialFolders.h"
#include "ScopedEnv.h"

namespace special_folders_test {

TEST(SpecialFolders, EnvironmentFolders)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString root = temp.path();
    struct Case
    {
        const char *Name;
        // Null and empty differ here: null removes the variable, while QStringLiteral("") sets it
        // to an empty text, as one application data row needs.
        QString Home;   // null: unset
        QString Config; // null: unset
        int Folder;
        QString Expected;
    };
    const Case cases[] = {
        {"ProfileIsHome", root + "/home", QString(), CSIDL_PROFILE, root + "/home"},
        {"ProfileWithoutTrailingSeparator", root + "/home/", QString(), CSIDL_PROFILE, root + "/home"},
        {"NoHomeNoProfile", QString(), QString(), CSIDL_PROFILE, QString()},
        {"AppDataIsConfigHome", root + "/home", root + "/cfg", CSIDL_APPDATA, root + "/cfg"},
        {"AppDataConfigHomeCleaned", root + "/home", root + "/cfg//", CSIDL_APPDATA, root + "/cfg"},
        {"AppDataDefaultsToDotConfig", root + "/home", QString(), CSIDL_APPDATA, root + "/home/.config"},
        {"AppDataEmptyConfigHomeCountsAsUnset", root + "/home", QStringLiteral(""), CSIDL_APPDATA, root + "/home/.config"},
        {"AppDataConfigHomeWithoutHome", QString(), root + "/cfg", CSIDL_APPDATA, root + "/cfg"},
        {"NoHomeNoAppData", QString(), QString(), CSIDL_APPDATA, QString()},
        {"UnknownId", root + "/home", root + "/cfg", 0x7777, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ScopedEnv home("HOME", c.Home);
        ScopedEnv config("XDG_CONFIG_HOME", c.Config);
        // QString compares null and empty as equal, so a row that expects QString() accepts
        // either.
        EXPECT_EQ(SpecialFolderPath(c.Folder), c.Expected);
    }
}

TEST(SpecialFolders, DocumentsAndDesktopFollowTheDesktopsFolders)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    ScopedEnv home("HOME", temp.path());
    // Read at the call, so a changed home moves them along.
    EXPECT_EQ(SpecialFolderPath(CSIDL_PERSONAL), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // The comparison above would also hold if both sides ignored HOME; the prefix shows that the
    // temporary home is in use.
    EXPECT_TRUE(SpecialFolderPath(CSIDL_PERSONAL).startsWith(temp.path()));
    EXPECT_EQ(SpecialFolderPath(CSIDL_DESKTOP), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    EXPECT_EQ(SpecialFolderPath(CSIDL_DESKTOPDIRECTORY), SpecialFolderPath(CSIDL_DESKTOP));
    EXPECT_TRUE(SpecialFolderPath(CSIDL_DESKTOP).startsWith(temp.path()));
}

} // namespace special_folders_test
