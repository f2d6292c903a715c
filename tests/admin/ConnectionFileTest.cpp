// Connection files: the layout of each kind, the round trip through the readers' ini access and
// unscramblers, the owner-only mode, the refused long password, and the dialogs' save.
#include "CatalogueFixture.h"
#include "ConnectionFile.h"
#include "Cp1252.h"
#include "DlgConnectionFile.h"
#include "IniFile.h"
#include "Language.h"
#include "MariaDbTestServer.h"
#include "ScriptedPrompter.h"
#include "ShippedLanguage.h"
#include "Tools.h"
#include "database/DataBase.h"
#include "strcrypt.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Blanks surround the host and one sits inside the password, so the tests can tell trimmed from
// untrimmed values and see that inner blanks survive. The last member, the connect string, is
// empty.
const ZConnectionValues kServerValues{QStringLiteral(" db.example:3307 "), QStringLiteral("bilder"),
                                      QStringLiteral("anna"), QStringLiteral("Geh eim1"), {}};

// Gives the file's lines without their line ends, or an empty list if it can't be opened, which
// then fails the caller's comparison.
QStringList FileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // The text is decoded as Windows-1252, since the German header lines contain umlauts stored as
    // single bytes.
    QStringList lines = Cp1252ToString(bytes).split(QStringLiteral("\r\n"));
    // The final line end makes split add an empty part: "a", "b" and "" for a file of two lines.
    // Only that part is dropped; a real empty line before it stays.
    lines.removeLast();
    return lines;
}

// The free-text and creation lines change; the rest is fixed.
QStringList Masked(QStringList lines)
{
    if (lines.size() > 5) {
        lines[3] = QStringLiteral("# <free>");
        // Keeps the text before the first colon, so the label is still compared in its language
        // while the time behind it, colons included, is replaced.
        lines[5] = lines[5].section(QLatin1Char(':'), 0, 0) + QStringLiteral(": <date>");
    }
    return lines;
}

mode_t FileMode(const QString &path)
{
    // Starts zeroed: if stat fails, the mode reads as 0 and can't be mistaken for 0600.
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    // Leaves the permission bits and drops the file type that st_mode also carries.
    return info.st_mode & 0777;
}

} // namespace

// The Wizard flag changes two things at once: the header is English instead of German, and the
// values are written trimmed instead of as typed. The kind decides between four server lines and
// one connect line.
TEST(ConnectionFile, EachKindIsWrittenInItsLayoutAndReadsBack)
{
    QTemporaryDir dir;
    struct Case
    {
        ZConnectionKind Kind;
        bool Wizard;
        QStringList Head;
        QString Created;
    };
    const Case cases[] = {
        {ZConnectionKind::Firebird, false,
         {QStringLiteral("# Firebird-Verbindungsdatei von Orvena"), QStringLiteral("# für eine Verbindung zu einer Firebird-Datenbank")},
         QStringLiteral("# Erzeugt am: <date>")},
        {ZConnectionKind::MySql, true,
         {QStringLiteral("# MySQL-Connection file from Orvena"), QStringLiteral("# for a connection to a MySQL-Database")},
         QStringLiteral("# Created at: <date>")},
        {ZConnectionKind::Ado, false,
         {QStringLiteral("# ADO-Verbindungsdatei von Orvena"), QStringLiteral("# für eine Verbindung zu einer ADO-Datenbank")},
         QStringLiteral("# Erzeugt am: <date>")},
        {ZConnectionKind::Oracle, true,
         {QStringLiteral("# Oracle-Connection file from Orvena"), QStringLiteral("# for a connection to a Oracle-Database via ADO")},
         QStringLiteral("# Created at: <date>")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(ConnectionFileExtension(c.Kind).toStdString());
        ZConnectionValues values = kServerValues;
        values.Connect = QStringLiteral("  Provider=SQLOLEDB.1;Data Source=srv;Initial Catalog=bilder  ");
        // Each kind has its own extension, so the cases don't overwrite each other's file.
        const QString path = dir.filePath(QStringLiteral("c") + ConnectionFileExtension(c.Kind));
        WriteConnectionFile(path, c.Kind, c.Wizard, values);
        EXPECT_EQ(FileMode(path), 0600u);

        // The value as the file should hold it, trimmed for the wizard and unchanged otherwise.
        const auto value = [&](const QString &text) { return c.Wizard ? text.trimmed() : text; };
        QStringList expected = c.Head;
        expected << QStringLiteral("#") << QStringLiteral("# <free>") << QStringLiteral("#") << c.Created
                 << QStringLiteral("#") << QString() << QStringLiteral("[database]");
        const ZIniFile ini(path);
        const QString section = QStringLiteral("database");
        // Returned for a key the file doesn't have, which an empty default couldn't tell from an
        // empty value.
        const QString invalid = QStringLiteral("<invalid>");
        if (HasServerFields(c.Kind)) {
            // The expected line scrambles the password again, so the comparison relies on the same
            // input giving the same text each time.
            expected << QStringLiteral("host     = ") + value(values.Host)
                     << QStringLiteral("database = bilder") << QStringLiteral("user     = anna")
                     << QStringLiteral("password = ") + ScramblePassword(value(values.Password), true);
            // The ini reader drops the blanks around values, as the open routines read them.
            EXPECT_EQ(ini.ReadString(section, QStringLiteral("host"), invalid), values.Host.trimmed());
            EXPECT_EQ(UnscramblePassword(ini.ReadString(section, QStringLiteral("password"), invalid)), values.Password);
            // A server file must not contain a connect line, and the other branch checks the
            // reverse.
            EXPECT_EQ(ini.ReadString(section, QStringLiteral("connect"), invalid), invalid);
        } else {
            expected << QStringLiteral("connect = ")
                    + QString::fromLatin1(ScrambleString(StringToCp1252(value(values.Connect)), ScrambleConstants::ConnectKey));
            // The outer blanks survive here without the wizard, though the reader trims values:
            // they are inside the scrambled text, where it can't see them.
            EXPECT_EQ(ReadConnectValue(ini.ReadString(section, QStringLiteral("connect"), invalid)), value(values.Connect));
            EXPECT_EQ(ini.ReadString(section, QStringLiteral("host"), invalid), invalid);
        }
        // The file ends with an empty line behind the last value.
        expected << QString();
        EXPECT_EQ(Masked(FileLines(path)), expected);
    }
}

TEST(ConnectionFile, AnEmptyPasswordIsTheZeroFormAndATooLongOneIsRefused)
{
    QTemporaryDir dir;
    ZConnectionValues values = kServerValues;
    values.Password.clear();
    const QString path = dir.filePath(QStringLiteral("leer.fbc"));
    WriteConnectionFile(path, ZConnectionKind::Firebird, false, values);
    const QString stored = ZIniFile(path).ReadString(QStringLiteral("database"), QStringLiteral("password"), {});
    // An empty password isn't stored as an empty value: two zeros come first, then the scrambled
    // empty text, and reading it gives the empty password back.
    EXPECT_EQ(stored, QStringLiteral("00") + ScramblePassword(QString(), false));
    EXPECT_EQ(UnscramblePassword(stored), QString());

    // One character more than the 30 the file can hold.
    values.Password = QString(31, QLatin1Char('x'));
    const QString longPath = dir.filePath(QStringLiteral("lang.mysql"));
    try {
        WriteConnectionFile(longPath, ZConnectionKind::MySql, false, values);
        ADD_FAILURE() << "a password longer than the file holds was written";
    } catch (const std::runtime_error &error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), FormatLangText(9650, {30}));
    }
    // The check comes before the file is created, so a refusal leaves no half-written file.
    EXPECT_FALSE(QFile::exists(longPath));
    // Exactly 30 characters are allowed and come back complete.
    values.Password = QString(30, QLatin1Char('x'));
    WriteConnectionFile(longPath, ZConnectionKind::MySql, false, values);
    EXPECT_EQ(UnscramblePassword(ZIniFile(longPath).ReadString(QStringLiteral("database"), QStringLiteral("password"), {})),
              values.Password);
}

TEST(ConnectionFile, AFileThatWasOpenToOthersIsNarrowedBeforeTheCredentialGoesIn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("alt.ora"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    ::chmod(QFile::encodeName(path).constData(), 0644);
    // A mode given on creation has no effect on a file that exists already, so overwriting alone
    // would leave this one readable for others.
    WriteConnectionFile(path, ZConnectionKind::Oracle, false, kServerValues);
    EXPECT_EQ(FileMode(path), 0600u);
}

// The first save is cancelled and the second gets a name without an extension. Only the second may
// write, and neither shows a message.
TEST(ConnectionFile, TheDialogSavesUnderTheChosenNameWithTheKindsExtension)
{
    QTemporaryDir dir;
    ZScriptedPrompter prompter;
    std::unique_ptr<TDlgFirebirdCreateConnectionFile> dialog(TDlgOrvena::create<TDlgFirebirdCreateConnectionFile>());
    dialog->Edit_Host->setText(QStringLiteral("server"));
    dialog->Edit_Datenbank->setText(QStringLiteral("/daten/bilder.fdb"));
    dialog->Edit_Username->setText(QStringLiteral("SYSDBA"));
    dialog->Edit_Password->setText(QStringLiteral(" masterkey "));

    // An empty name stands for a cancelled file dialog.
    prompter.AnswerSave(QString());
    EXPECT_FALSE(dialog->Action_SaveExecute());
    prompter.AnswerSave(dir.filePath(QStringLiteral("archiv")));
    EXPECT_TRUE(dialog->Action_SaveExecute());
    // Both calls asked for a name, the cancelled one included.
    ASSERT_EQ(prompter.SaveRequests().size(), 2);
    EXPECT_EQ(prompter.SaveRequests()[0].Filter, QStringLiteral("Firebird-Verbindungsdateien (*.fbc)"));
    const QString path = dir.filePath(QStringLiteral("archiv.fbc"));
    ASSERT_TRUE(QFile::exists(path));
    const ZIniFile ini(path);
    // The dialog writes what was typed, blanks included.
    EXPECT_EQ(UnscramblePassword(ini.ReadString(QStringLiteral("database"), QStringLiteral("password"), {})),
              QStringLiteral(" masterkey "));
    EXPECT_EQ(ini.ReadString(QStringLiteral("database"), QStringLiteral("database"), {}), QStringLiteral("/daten/bilder.fdb"));
    EXPECT_TRUE(prompter.Messages().isEmpty());
}

// The file system's English reason was the whole box; now it stands below the German sentence.
TEST(ConnectionFile, AFileThatCannotBeWrittenIsToldInGermanWithTheSystemsReasonBelow)
{
    const ZShippedTexts texts;
    QTemporaryDir dir;
    ZScriptedPrompter prompter;
    std::unique_ptr<TDlgFirebirdCreateConnectionFile> dialog(TDlgOrvena::create<TDlgFirebirdCreateConnectionFile>());
    dialog->Edit_Host->setText(QStringLiteral("server"));
    dialog->Edit_Datenbank->setText(QStringLiteral("/daten/bilder.fdb"));
    // The folder is never made, so opening the file for writing fails.
    const QString target = dir.filePath(QStringLiteral("fehlt/archiv.fbc"));
    prompter.AnswerSave(target);
    EXPECT_FALSE(dialog->Action_SaveExecute());
    EXPECT_FALSE(QFile::exists(target));
    ASSERT_EQ(prompter.Messages().size(), 1);
    EXPECT_EQ(prompter.Messages()[0].Kind, ZMessageKind::Error);
    // The fixed part of the message: the sentence with the path, an empty line, and the second
    // text with nothing in place of the reason.
    const QString lead = FormatLangText(9261, {QDir::toNativeSeparators(target)}) + QStringLiteral("\n\n")
                         + FormatLangText(9250, {QString()});
    const QString &text = prompter.Messages()[0].Text;
    EXPECT_TRUE(text.startsWith(lead)) << text.toStdString();
    // The reason's wording is the system's, so only its presence is checked: the message must be
    // longer than the fixed part.
    EXPECT_GT(text.size(), lead.size()) << "the system's reason is missing";
}

TEST(ConnectionFile, AMySqlFileWrittenByTheDialogOpensTheServerCatalogue)
{
    ORVENA_REQUIRE_MARIADB();
    ZMariaDbTestDatabase server;
    ASSERT_TRUE(server.Ok()) << server.Error().toStdString();
    // Puts a catalogue into the server's database first; the connection made from the file needs
    // one to open.
    ASSERT_NE(OpenMariaDbCatalogue(server), nullptr);
    QTemporaryDir dir;
    ZScriptedPrompter prompter;
    std::unique_ptr<TDlgMySQLCreateConnectionFile> dialog(TDlgOrvena::create<TDlgMySQLCreateConnectionFile>());
    // Host and port share one field, joined by a colon.
    dialog->Edit_Host->setText(server.Params().Host + QLatin1Char(':') + QString::number(server.Params().Port));
    dialog->Edit_Datenbank->setText(server.Name());
    dialog->Edit_Username->setText(server.Params().User);
    dialog->Edit_Password->setText(server.Params().Password);
    dialog->Action_TestConnectionExecute();
    ASSERT_EQ(prompter.Texts(), QStringList{GetLangText(250)});
    // Drops the answer of the connection test, so the check at the end covers the save and the
    // opening only.
    prompter.Clear();
    const QString path = dir.filePath(QStringLiteral("server.mysql"));
    prompter.AnswerSave(path);
    ASSERT_TRUE(dialog->Action_SaveExecute());

    ZDataBase db;
    db.SetFileName(path);
    ASSERT_TRUE(db.Connect(sqlMySql));
    // The values come from the file through the reader, so they show that what the dialog wrote is
    // what the program understands.
    EXPECT_EQ(db.Backend()->Params().Database, server.Name());
    EXPECT_EQ(db.Backend()->Params().User, server.Params().User);
    EXPECT_TRUE(prompter.Messages().isEmpty()) << prompter.Texts().join(QLatin1Char('\n')).toStdString();
}

TEST(ConnectionFile, AServerUserWhoMayNotReadTheCatalogueOpensNothing)
{
    ORVENA_REQUIRE_MARIADB();
    ZMariaDbTestDatabase server;
    ASSERT_TRUE(server.Ok()) << server.Error().toStdString();
    ASSERT_NE(OpenMariaDbCatalogue(server), nullptr);
    // Writing but no reading: the server lets the user connect, every select is refused.
    ZMariaDbAdminConnection admin(*MariaDbTestParams());
    ASSERT_TRUE(admin.Ok()) << admin.Error().toStdString();
    // A random part in the name keeps runs on the same server from meeting each other's user.
    const QString user = QStringLiteral("orvena_w_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    const QString password = QStringLiteral("Schreib1");
    ASSERT_TRUE(admin.Exec(QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY '%2'").arg(user, password))) << admin.Error().toStdString();
    struct ZDropUser
    {
        ZMariaDbAdminConnection &Admin;
        QString User;
        // Runs on every way out of the test, a failed ASSERT included. The object is declared
        // after the admin connection and so is destroyed while that is still open. The grant row
        // was inserted by hand and is deleted by hand.
        ~ZDropUser()
        {
            Admin.Exec(QStringLiteral("DELETE FROM mysql.db WHERE User = ?"), {User});
            Admin.Exec(QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(User));
        }
    } dropUser{admin, user};
    // The test server's user holds every right but not the one to grant: the right goes into the
    // grant table itself.
    ASSERT_TRUE(admin.Exec(QStringLiteral("INSERT INTO mysql.db (Host, Db, User, Insert_priv) VALUES ('%', ?, ?, 'Y')"),
                           {server.Name(), user}))
        << admin.Error().toStdString();
    // The server reads its grant tables into memory; a row written directly takes effect only
    // after this.
    ASSERT_TRUE(admin.Exec(QStringLiteral("FLUSH PRIVILEGES"))) << admin.Error().toStdString();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("schreiben.mysql"));
    const ZConnectionValues values{server.Params().Host + QLatin1Char(':') + QString::number(server.Params().Port),
                                   server.Name(), user, password, {}};
    WriteConnectionFile(path, ZConnectionKind::MySql, false, values);
    const ZShippedTexts texts;
    ZScriptedPrompter prompter;
    ZDataBase db;
    db.SetFileName(path);
    // The connection itself succeeds, so the failure has to be noticed at the first read and still
    // end as a failed opening.
    EXPECT_FALSE(db.OpenDatabase());
    // One box only: the refusal must not be reported again by each further select.
    ASSERT_EQ(prompter.Messages().size(), 1) << prompter.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(prompter.Messages()[0].Kind, ZMessageKind::Error);
    // The no-access text, with the server's refusal behind it.
    const QString expected = FormatLangText(9553, {QDir::toNativeSeparators(path), QStringLiteral("-")}).section(QLatin1Char('\n'), 0, 0);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_TRUE(prompter.Messages()[0].Text.startsWith(expected)) << prompter.Messages()[0].Text.toStdString();
    // The server names the refused command in its message, which shows that its reason was passed
    // on.
    EXPECT_TRUE(prompter.Messages()[0].Text.contains(QLatin1String("SELECT"))) << prompter.Messages()[0].Text.toStdString();
    // A failed opening leaves no backend behind, and the database object can still be asked for
    // its definitions: it answers with an empty list.
    EXPECT_EQ(db.Backend(), nullptr);
    EXPECT_TRUE(db.UserDataDefs(QStringLiteral("1000")).isEmpty());
}
