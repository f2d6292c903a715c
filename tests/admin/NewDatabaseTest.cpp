// The new-database wizard: the creation step on a local file and on the test MariaDB through a
// connection file, the server check for an empty database, and the checks of its pages.
#include "CatalogueFixture.h"
#include "DlgLogin.h"
#include "DlgNewInternalDatabase.h"
#include "IniFile.h"
#include "Language.h"
#include "Passwords.h"
#include "ScriptedPrompter.h"
#include "ShippedLanguage.h"
#include "database/Customising.h"
#include "database/CustomisingLoad.h"
#include "records/ColumnTable.h"
#include "entities/Inquiry.h"
#include "records/Session.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include "records/TableNumbers.h"

namespace {

using columndata::tVolumes;
using columndata::tBenutzer;
using columndata::tRollen;

// The session the program has while the wizard runs, with the user who started it.
class NewDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetEmbeddedFirebirdFolder(FirebirdTestFolder());
        FPrevious = Session;
        Session = &FSession;
        FSession.UserShortSign = QStringLiteral("MM");
    }
    void TearDown() override { Session = FPrevious; }

    ZNewDatabaseRequest LocalRequest(const QString &folder) const
    {
        ZNewDatabaseRequest request;
        request.Folder = folder;
        request.Name = QStringLiteral("Bilder d'Ärger");
        request.Screen = QSize(1280, 1024);
        return request;
    }

    ZSession FSession;
    ZSession *FPrevious = nullptr;
};

} // namespace

TEST_F(NewDatabaseTest, ALocalCatalogueWithAQuoteAndAnUmlautInItsPathIsCreatedWhole)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("O'Brien Ü")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(folder));
    ZScriptedPrompter prompter;
    ZNewDatabaseRequest request = LocalRequest(folder);
    request.UserManagement = true;
    request.ShortSign = QStringLiteral(" adm ");
    request.Password = QStringLiteral(" geheim7 ");
    request.ExternalReference = false;
    request.AntiAliasing = 2;
    CreateNewDatabase(request);
    EXPECT_TRUE(prompter.Messages().isEmpty()) << prompter.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(FSession.UserShortSign, QStringLiteral("MM"));

    const QString path = folder + QStringLiteral("Bilder d'Ärger.fdb");
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("Bilder d'Ärger")).isDir());

    ZDataBase db;
    db.SetFileName(path);
    ASSERT_TRUE(db.OpenDatabase());
    EXPECT_EQ(ReadColumn(*db.Backend(), QStringLiteral("select rdb$relation_name from rdb$relations where rdb$system_flag = 0")).size(), 72);
    for (const QString &key : {InternalPictureVolumeKey, InternalPreviewVolumeKey, InternalThumbVolumeKey}) {
        std::unique_ptr<ZDataRecord> volume = db.GetTable(tVolumes)->FindByUkey(key);
        ASSERT_NE(volume, nullptr) << key.toStdString();
        EXPECT_EQ(volume->Fields().FieldByName(QStringLiteral("path"))->AsString(), QStringLiteral("Bilder d'Ärger/"));
        EXPECT_EQ(volume->FieldByID(FieldIdCreator)->AsString(), QStringLiteral("WIZARD"));
    }

    ZCustomising settings(&db);
    EXPECT_TRUE(settings.GetBool2Flag(1));
    EXPECT_EQ(settings.GetInteger(10002), 81);
    EXPECT_EQ(settings.GetInteger(10005), 1280);
    EXPECT_EQ(settings.GetInteger(10006), 994);
    EXPECT_EQ(settings.GetInteger(10013), 300);
    EXPECT_EQ(settings.GetInteger(10009), 2);
    EXPECT_EQ(settings.GetInteger(10010), 2);
    EXPECT_FALSE(settings.GetBool1Flag(2));
    for (const int flag : {3, 4, 5, 6, 7, 8, 11, 27})
        EXPECT_TRUE(settings.GetBool1Flag(flag)) << flag;

    std::unique_ptr<ZResultSet> roles = db.GetTable(tRollen)->SelectAll(true);
    ASSERT_TRUE(roles->Next());
    EXPECT_TRUE(roles->Current()->Fields().FieldByName(QStringLiteral("aktiv"))->AsBoolean());
    const QString roleKey = roles->Current()->FieldByID(FieldIdUkey)->AsString();
    EXPECT_FALSE(roles->Next());
    std::unique_ptr<ZResultSet> users = db.GetTable(tBenutzer)->SelectAll(true);
    ASSERT_TRUE(users->Next());
    ZDataRecord &user = *users->Current();
    EXPECT_EQ(user.Fields().FieldByName(QStringLiteral("kurzzeichen"))->AsString(), QStringLiteral("ADM"));
    EXPECT_EQ(user.Fields().FieldByName(QStringLiteral("rolle"))->AsString(), roleKey);
    EXPECT_TRUE(user.FieldByID(106)->AsBoolean());
    EXPECT_TRUE(user.Fields().FieldByName(QStringLiteral("aktiv"))->AsBoolean());
    const QString stored = user.Fields().FieldByName(QStringLiteral("passwort"))->AsString();
    EXPECT_TRUE(stored.startsWith(QLatin1String("$2b$")));
    EXPECT_EQ(stored.size(), 60);
    EXPECT_TRUE(PasswordMatches(QStringLiteral("GEHEIM7"), stored));
    EXPECT_FALSE(users->Next());
}

TEST_F(NewDatabaseTest, WithoutUserManagementNoRoleAndNoUserAreMade)
{
    QTemporaryDir dir;
    ZScriptedPrompter prompter;
    const ZNewDatabaseRequest request = LocalRequest(dir.path() + QLatin1Char('/'));
    CreateNewDatabase(request);
    ZDataBase db;
    db.SetFileName(NewDatabasePath(request));
    ASSERT_TRUE(db.OpenDatabase());
    EXPECT_EQ(db.GetTable(tRollen)->CountAll(), 0);
    EXPECT_EQ(db.GetTable(tBenutzer)->CountAll(), 0);
    EXPECT_TRUE(ZCustomising(&db).GetBool1Flag(2));
    EXPECT_EQ(ZCustomising(&db).GetInteger(10009), 1);
}

TEST_F(NewDatabaseTest, AServerCatalogueIsMadeThroughItsConnectionFileAndAFullDatabaseIsRefused)
{
    ORVENA_REQUIRE_MARIADB();
    ZMariaDbTestDatabase server;
    ASSERT_TRUE(server.Ok()) << server.Error().toStdString();
    QTemporaryDir dir;
    ZScriptedPrompter prompter;
    ZNewDatabaseRequest request = LocalRequest(dir.path() + QLatin1Char('/'));
    request.Kind = ZNewDatabaseKind::MySql;
    request.Server = {QStringLiteral(" %1:%2 ").arg(server.Params().Host).arg(server.Params().Port), server.Name(),
                   server.Params().User, server.Params().Password, {}};
    EXPECT_TRUE(CheckServerDatabaseEmpty(request.Kind, request.Server));
    CreateNewDatabase(request);
    EXPECT_TRUE(prompter.Messages().isEmpty()) << prompter.Texts().join(QLatin1Char('\n')).toStdString();

    const QString path = NewDatabasePath(request);
    EXPECT_TRUE(path.endsWith(QLatin1String(".mysql")));
    EXPECT_EQ(ZIniFile(path).ReadString(QStringLiteral("database"), QStringLiteral("host"), {}),
              request.Server.Host.trimmed());
    ZDataBase db;
    db.SetFileName(path);
    ASSERT_TRUE(db.OpenDatabase());
    EXPECT_EQ(ReadColumn(*db.Backend(), QStringLiteral("show tables")).size(), 72);
    EXPECT_NE(db.GetTable(tVolumes)->FindByUkey(InternalThumbVolumeKey), nullptr);
    EXPECT_EQ(ZCustomising(&db).GetInteger(10012), 8);

    EXPECT_FALSE(CheckServerDatabaseEmpty(request.Kind, request.Server));
    EXPECT_EQ(prompter.Texts(), QStringList{GetLangText(454)});
}

TEST_F(NewDatabaseTest, TheNamePageRefusesAnExistingLocalFile)
{
    QTemporaryDir dir;
    ZScriptedPrompter prompter;
    std::unique_ptr<TDlgNewInternalDatabase> wizard(TDlgOrvena::create<TDlgNewInternalDatabase>());
    wizard->Lbl_Verzeichnis->setText(dir.path() + QLatin1Char('/'));
    QFile existing(dir.filePath(QStringLiteral("Archiv.fdb")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    wizard->Btn_NextClick(); // What -> Verz
    wizard->Btn_NextClick(); // Verz -> Name
    ASSERT_EQ(wizard->PageControl->currentWidget(), wizard->Sheet_Name_);
    EXPECT_EQ(wizard->Lbl_Extension->text(), QStringLiteral(".fdb"));
    wizard->Btn_NextClick();
    EXPECT_EQ(prompter.Texts(), QStringList{GetLangText(410)});
    wizard->Edit_Name->setText(QStringLiteral("Archiv"));
    wizard->Btn_NextClick();
    EXPECT_EQ(prompter.Texts().last(), GetLangText(411));
    EXPECT_EQ(wizard->PageControl->currentWidget(), wizard->Sheet_Name_);
    wizard->Edit_Name->setText(QStringLiteral("Neu"));
    wizard->Btn_NextClick();
    EXPECT_EQ(wizard->PageControl->currentWidget(), wizard->Sheet_User_);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Archiv.fdb")});
}

TEST_F(NewDatabaseTest, TheUserPageChecksSignAndPasswords)
{
    struct Case
    {
        const char *Sign;
        const char *Password;
        const char *Repeat;
        int Text; // 0: passes, -1: the invalid-password notice
    };
    const Case cases[] = {
        {"  ", "ABC12", "ABC12", 396},
        {"ADM", "  ", "  ", 405},
        {"ADM", "ABCDE", "ABCDE", -1},
        {"ADM", "AB-12", "AB-12", -1},
        {"ADM", "ABC12", "ABC13", 403},
        {"ADM", " abc12", "ABC12 ", 0},
        {"ADM", "ABC12", "ABC12", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Password);
        ZScriptedPrompter prompter;
        int notices = 0;
        SetInvalidPasswordHook([&notices] { ++notices; });
        std::unique_ptr<TDlgNewInternalDatabase> wizard(TDlgOrvena::create<TDlgNewInternalDatabase>());
        wizard->Lbl_Verzeichnis->setText(QDir::tempPath() + QLatin1Char('/'));
        wizard->Edit_Name->setText(QStringLiteral("gibt-es-nicht-%1").arg(QUuid::createUuid().toString(QUuid::Id128)));
        for (int i = 0; i < 3; ++i)
            wizard->Btn_NextClick();
        ASSERT_EQ(wizard->PageControl->currentWidget(), wizard->Sheet_User_);
        wizard->Chk_UserManagement->setChecked(true);
        EXPECT_TRUE(wizard->Grp_Admin->isEnabled());
        wizard->Edit_Kurzzeichen->setText(QString::fromUtf8(c.Sign));
        wizard->Edit_Password->setText(QString::fromUtf8(c.Password));
        wizard->Edit_PasswordRepeat->setText(QString::fromUtf8(c.Repeat));
        wizard->Btn_NextClick();
        SetInvalidPasswordHook({});
        if (c.Text == 0) {
            EXPECT_EQ(wizard->PageControl->currentWidget(), wizard->Sheet_Save_);
            EXPECT_TRUE(prompter.Messages().isEmpty());
            continue;
        }
        EXPECT_EQ(wizard->PageControl->currentWidget(), wizard->Sheet_User_);
        EXPECT_EQ(notices, c.Text == -1 ? 1 : 0);
        EXPECT_EQ(prompter.Texts(), c.Text > 0 ? QStringList{GetLangText(c.Text)} : QStringList{});
        if (c.Text != 396) {
            EXPECT_TRUE(wizard->Edit_Password->text().isEmpty());
            EXPECT_TRUE(wizard->Edit_PasswordRepeat->text().isEmpty());
        }
    }
}

TEST_F(NewDatabaseTest, ThePagesFollowTheChosenKind)
{
    ZScriptedPrompter prompter;
    std::unique_ptr<TDlgNewInternalDatabase> wizard(TDlgOrvena::create<TDlgNewInternalDatabase>());
    EXPECT_FALSE(wizard->Btn_Back->isEnabled());
    EXPECT_TRUE(wizard->Lbl_Verzeichnis->text().endsWith(QLatin1Char('/')));
    wizard->Rb_What_MySQL->setChecked(true);
    wizard->Btn_NextClick();
    ASSERT_EQ(wizard->PageControl->currentWidget(), wizard->Sheet_MySQL_);
    EXPECT_TRUE(wizard->Btn_Back->isEnabled());
    wizard->Btn_BackClick();
    EXPECT_EQ(wizard->PageControl->currentWidget(), wizard->Sheet_What_);
    wizard->Rb_What_Oracle->setChecked(true);
    wizard->Btn_NextClick();
    EXPECT_EQ(wizard->PageControl->currentWidget(), wizard->Sheet_Oracle_);
    wizard->Btn_BackClick();
    wizard->Rb_What_Internal->setChecked(true);
    wizard->Btn_NextClick();
    EXPECT_EQ(wizard->PageControl->currentWidget(), wizard->Sheet_Verz_);
    wizard->Btn_BackClick();
    EXPECT_EQ(wizard->PageControl->currentWidget(), wizard->Sheet_What_);
}

namespace {

// A home folder of its own for one test: a fresh account without a documents folder.
class ZFreshHome
{
public:
    ZFreshHome() : FHome(qgetenv("HOME")), FDocuments(qgetenv("XDG_DOCUMENTS_DIR"))
    {
        qputenv("HOME", FDir.path().toUtf8());
        qunsetenv("XDG_DOCUMENTS_DIR");
    }
    ~ZFreshHome()
    {
        qputenv("HOME", FHome);
        if (!FDocuments.isEmpty())
            qputenv("XDG_DOCUMENTS_DIR", FDocuments);
    }
    QString Path() const { return FDir.path(); }

private:
    QTemporaryDir FDir;
    QByteArray FHome;
    QByteArray FDocuments;
};

} // namespace

TEST_F(NewDatabaseTest, OnAFreshHomeTheProposedFolderIsCreatedAfterAskingAndTheCatalogueGoesInIt)
{
    ZFreshHome home;
    ZScriptedPrompter prompter({mrNo, mrYes});
    std::unique_ptr<TDlgNewInternalDatabase> wizard(TDlgOrvena::create<TDlgNewInternalDatabase>());
    const QString proposed = wizard->Lbl_Verzeichnis->text();
    ASSERT_TRUE(proposed.startsWith(home.Path())) << proposed.toStdString();
    ASSERT_FALSE(QFileInfo::exists(proposed));
    wizard->Btn_NextClick(); // What -> Verz
    wizard->Btn_NextClick(); // asked, no: the page stays and nothing is made
    EXPECT_EQ(wizard->PageControl->currentWidget(), wizard->Sheet_Verz_);
    EXPECT_FALSE(QFileInfo::exists(proposed));
    wizard->Btn_NextClick(); // asked, yes
    EXPECT_EQ(prompter.Texts(), QStringList(2, FormatLangText(9301, {proposed})));
    ASSERT_EQ(wizard->PageControl->currentWidget(), wizard->Sheet_Name_);
    EXPECT_TRUE(QFileInfo(proposed).isDir());

    wizard->Edit_Name->setText(QStringLiteral("Fotos"));
    while (wizard->PageControl->currentWidget() != wizard->Sheet_Create_)
        wizard->Btn_NextClick();
    wizard->Btn_NextClick();
    EXPECT_EQ(prompter.Messages().size(), 2) << prompter.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(wizard->ResultPath(), proposed + QStringLiteral("Fotos.fdb"));
    EXPECT_TRUE(QFileInfo::exists(wizard->ResultPath()));
}

TEST_F(NewDatabaseTest, AFailedCreationSaysInGermanWhatToDoAndLeavesNothingBehind)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("weg")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(folder));
    ZScriptedPrompter prompter;
    std::unique_ptr<TDlgNewInternalDatabase> wizard(TDlgOrvena::create<TDlgNewInternalDatabase>());
    wizard->Lbl_Verzeichnis->setText(folder);
    wizard->Btn_NextClick();
    wizard->Btn_NextClick();
    wizard->Edit_Name->setText(QStringLiteral("Fotos"));
    while (wizard->PageControl->currentWidget() != wizard->Sheet_Create_)
        wizard->Btn_NextClick();
    // The folder goes away between the check of its page and the creation.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    wizard->Btn_NextClick();
    ASSERT_EQ(prompter.Messages().size(), 1);
    EXPECT_EQ(prompter.Messages().first().Kind, ZMessageKind::Error);
    const QString expectedStart = FormatLangText(8502, {folder + QStringLiteral("Fotos.fdb"), QString()});
    EXPECT_TRUE(prompter.Texts().first().startsWith(expectedStart)) << prompter.Texts().first().toStdString();
    EXPECT_TRUE(wizard->ResultPath().isEmpty());
    EXPECT_EQ(wizard->PageControl->currentWidget(), wizard->Sheet_Create_);
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(NewDatabaseTest, ANewCatalogueKeepsTheCommonExifTagsInTheFormTheImportSettingsStore)
{
    ZShippedTexts texts;
    QTemporaryDir dir;
    ZScriptedPrompter prompter;
    const ZNewDatabaseRequest request = LocalRequest(dir.path() + QLatin1Char('/'));
    CreateNewDatabase(request);
    ZDataBase db;
    db.SetFileName(NewDatabasePath(request));
    ASSERT_TRUE(db.OpenDatabase());
    QStringList tags;
    std::unique_ptr<ZResultSet> rows = db.GetTable(columndata::tExifimport)->SelectAll(true);
    while (rows->Next()) {
        const QString tag = rows->Current()->FieldByID(ZExifImport::FieldTag)->AsString();
        EXPECT_EQ(tag, tag.toLower().trimmed());
        EXPECT_FALSE(rows->Current()->FieldByID(FieldIdCaption)->AsString().isEmpty()) << tag.toStdString();
        tags.append(tag);
    }
    for (const char *wanted : {"make", "model", "datetimeoriginal", "exposuretime", "fnumber", "isospeedratings",
                               "focallength", "flash", "orientation", "pixelxdimension", "pixelydimension"})
        EXPECT_TRUE(tags.contains(QLatin1String(wanted))) << wanted;
    EXPECT_EQ(tags.removeDuplicates(), 0);
}

namespace newdatabasetest {

// A database the server does not know yet is offered for creation; only a plain name reaches the
// statement, and an account that may not create one hears what the server's administrator must do.
TEST(NewServerDatabase, AMissingDatabaseIsCreatedOnRequestWhereTheAccountMay)
{
    ORVENA_REQUIRE_MARIADB();
    const std::optional<ZConnectParams> server = MariaDbTestParams();
    ASSERT_TRUE(server);
    ZMariaDbAdminConnection admin(*server);
    ASSERT_TRUE(admin.Ok()) << admin.Error().toStdString();
    const QString name = QStringLiteral("orvena_n_") + QUuid::createUuid().toString(QUuid::Id128);
    const QString host = QStringLiteral("%1:%2").arg(server->Host).arg(server->Port);
    const auto exists = [&](const QString &database) {
        QVariant found;
        admin.Exec(QStringLiteral("select count(*) from information_schema.schemata where schema_name = ?"), {database}, &found);
        return found.toInt() > 0;
    };
    struct Case
    {
        const char *name;
        QString database;
        QString user;
        QString password;
        QList<ZModalResult> answers;
        bool result;
        bool created;
        QStringList messagePrefixes;
    };
    const QString limited = QStringLiteral("orvena_low_") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    ASSERT_TRUE(admin.Exec(QStringLiteral("CREATE USER '%1'@'127.0.0.1' IDENTIFIED BY 'Kurz-9'").arg(limited))) << admin.Error().toStdString();
    const QString question = FormatLangText(9337, {name});
    const Case cases[] = {
        {"declined", name, server->User, server->Password, {mrNo}, false, false, {question}},
        {"a name that is no plain identifier", name + QStringLiteral("`; drop"), server->User, server->Password, {}, false,
         false, {FormatLangText(9339, {name + QStringLiteral("`; drop")})}},
        // The server does not tell this account whether the database exists.
        {"an account without the right", name, limited, QStringLiteral("Kurz-9"), {}, false, false,
         {FormatLangText(9338, {name, limited, QString()})}},
        {"created", name, server->User, server->Password, {mrYes}, true, true, {question}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZScriptedPrompter prompter(c.answers);
        const ZConnectionValues values{host, c.database, c.user, c.password, {}};
        EXPECT_EQ(CheckServerDatabaseEmpty(ZNewDatabaseKind::MySql, values), c.result);
        EXPECT_EQ(exists(name), c.created);
        ASSERT_EQ(prompter.Messages().size(), c.messagePrefixes.size()) << prompter.Texts().join(QLatin1Char('\n')).toStdString();
        for (int i = 0; i < c.messagePrefixes.size(); ++i)
            EXPECT_TRUE(prompter.Messages()[i].Text.startsWith(c.messagePrefixes[i])) << prompter.Messages()[i].Text.toStdString();
    }
    admin.Exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
    admin.Exec(QStringLiteral("DROP USER '%1'@'127.0.0.1'").arg(limited));
}

} // namespace newdatabasetest
