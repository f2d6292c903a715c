/*
 * Runs the database backend against a real embedded Firebird engine, from the set-up of its folder
 * through connecting, values, statements and transactions to error kinds and signals. Most tests
 * start from a database file newly created for them, which they can let go and open again, or
 * attach a second time to see what another client sees. Queries go through helpers that copy the
 * rows out of the backend's data set, and expected failures through one that turns the exception
 * into a value to examine. The engine folder must be ready before the first attachment, because
 * the client library refuses to change folders once it is in use. Tests of connection parameters
 * look at the bytes of the parameter block alone and need no server.
 */
#include <gtest/gtest.h>

#include "FirebirdTestEnv.h"
#include "TerminationSignals.h"
#include "database/backends/FirebirdBackend.h"
#include "records/Records.h"

#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <QDateTime>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTime>
#include <atomic>
#include <map>
#include <optional>
#include <vector>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


namespace {

// GDS codes of the client library; its header is not on the tests' include path.
constexpr int kIoError = 335544344;
// A duplicate in an index made with "create unique index" has this code. A primary key reports
// kUniqueKeyViolation instead, and DuplicateKeysHaveTheirKind expects both to come out as the same
// error kind.
constexpr int kNoDup = 335544349;
constexpr int kTableUnknown = 335544580;
constexpr int kUniqueKeyViolation = 335544665;
constexpr int kUpdateConflict = 335544451;

// Host is left unset, which makes the connection an embedded one; tests of server connections set
// it on the result.
ZConnectParams LocalParams(const QString &path)
{
    ZConnectParams params;
    params.Database = path;
    params.User = QStringLiteral("SYSDBA");
    params.Password = QStringLiteral("masterkey");
    return params;
}

// The rows are copied, so they stay valid after the data set is closed. The data set is borrowed
// from the backend: do not call this while stepping through db.DataSet() by hand.
QList<QVariantList> Select(ZBackend &db, const QString &text, const QVariantList &values = {})
{
    ZDataSet &data = db.DataSet();
    // If Open() throws, the Close() at the end is skipped, so a result still open is closed here
    // before the next statement is set.
    data.Close();
    data.SetStatement(text, values);
    data.Open();
    QList<QVariantList> rows;
    for (; !data.Eof(); data.Next()) {
        QVariantList row;
        for (int i = 0; i < data.FieldCount(); ++i)
            row.append(data.FieldValue(i));
        rows.append(row);
    }
    data.Close();
    return rows;
}

// For queries that yield exactly one row. Another count is recorded as a failure but does not end
// the test: no row gives an invalid QVariant through value(0), several rows give the first one's
// value.
QVariant SelectOne(ZBackend &db, const QString &text, const QVariantList &values = {})
{
    const QList<QVariantList> rows = Select(db, text, values);
    EXPECT_EQ(rows.size(), 1) << text.toStdString();
    return rows.value(0).value(0);
}

// The text a record loads from a value: empty for null, a double with all its digits.
QString RecordText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    // Seventeen significant digits are enough for any double to read back as the same number. The
    // 'g' format drops trailing zeros, so 3.25 gives "3.25" and 2.0 gives "2".
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 17);
    return value.toString();
}

// A field that keeps the text a load stands for: the typed loads come to it through the text
// the field base makes of their value.
class ZLoadedText final : public ZField
{
public:
    ZLoadedText() : ZField(nullptr, QStringLiteral("x"), 1) {}
    void LoadStorageText(const QString &text) override { Text = text; }
    // A null value loads as empty text, so the start value has to be something else: otherwise a
    // load that did not happen would pass for a null.
    QString Text = QStringLiteral("not loaded");
};

// Runs the call and hands back a copy of the error it raised. If nothing is raised, a failure is
// recorded and the result is empty, so callers check it with ASSERT_TRUE before they look inside.
// Exceptions of other types pass through and fail the test.
template <class Call> std::optional<EDatabaseError> ErrorOf(Call &&call)
{
    try {
        call();
    } catch (const EDatabaseError &error) {
        return error;
    }
    ADD_FAILURE() << "no EDatabaseError raised";
    return std::nullopt;
}

// Gives each test a database file of its own, with Db attached to it. Params outlives Db, so a
// test can reset Db and open the same file again.
struct FirebirdBackendTest : ::testing::Test
{
    ZConnectParams Params;
    std::unique_ptr<ZBackend> Db;

    void SetUp() override
    {
        // This comes first because the engine folder has to be settled before the client library
        // is used. A fatal failure in SetUp keeps the test body from running, so the tests use Db
        // without checking it.
        ASSERT_FALSE(FirebirdTestFolder().isEmpty());
        Params = LocalParams(NewTestDatabasePath(QStringLiteral("backend")));
        Db = CreateFirebirdDatabase(Params);
        ASSERT_TRUE(Db);
    }

    // A separate attachment to the same file with transactions of its own, owned by the caller. It
    // stands for another program in the tests of visibility and row locks.
    std::unique_ptr<ZBackend> SecondAttachment() const { return OpenFirebirdDatabase(Params); }

    // Leaves the rows 1 to 4 with the names n1 to n4. The counts in many tests rest on these four
    // rows, and the names must stay distinct for the unique index that one test builds on them.
    // Run outside a transaction, each statement is committed by itself, so a second attachment
    // sees the table at once.
    void CreateNames()
    {
        Db->Execute(QStringLiteral("create table names (id integer not null primary key, name varchar(40))"), {});
        for (int id = 1; id <= 4; ++id)
            Db->Execute(QStringLiteral("insert into names (id, name) values (?, ?)"), {id, QStringLiteral("n%1").arg(id)});
    }
};

// ---- the embedded engine ----

TEST(FirebirdEmbeddedTest, PreparedFolderHoldsTheEngineConfiguration)
{
    const QString folder = FirebirdTestFolder();
    ASSERT_FALSE(folder.isEmpty());

    QFile conf(folder + QStringLiteral("/firebird.conf"));
    ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
    const QByteArray config = conf.readAll();
    // In this mode the engine opens a database file shared between processes, so two programs can
    // hold the same catalogue at once.
    EXPECT_TRUE(config.contains("ServerMode = SuperClassic")) << config.constData();
    EXPECT_TRUE(config.contains("Providers = Remote, Engine12")) << config.constData();

    // A linked character-set module is not taken by the engine.
    for (const char *name : {"/intl/libfbintl.so", "/intl/fbintl.conf"}) {
        const QFileInfo file(folder + QLatin1String(name));
        EXPECT_TRUE(file.isFile()) << name;
        // isFile() follows links and is true for a link to a file too, so this second check is
        // needed to tell a copy from a link. The engine plugin below is checked with isFile()
        // alone and may be either.
        EXPECT_FALSE(file.isSymLink()) << name;
    }
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/plugins/libEngine12.so")).isFile());
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/firebird.msg")).isFile());
    // The client library finds its root folder through this variable, so it has to name exactly
    // the prepared folder. The lock folder gets a variable of its own and must exist already.
    EXPECT_EQ(QFile::decodeName(qgetenv("FIREBIRD")), folder);
    EXPECT_EQ(QFile::decodeName(qgetenv("FIREBIRD_LOCK")), folder + QStringLiteral("/lock"));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/lock")).isDir());
}

// Two programs that start together both set the folder up: a file rewritten in place would be
// read half written by the other (or pulled from under the engine library it has mapped).
TEST(FirebirdEmbeddedTest, ASecondSetUpWritesOnlyWhatDiffersAndReplacesByRename)
{
    // Works in a temporary folder, so the folder that the engine of this process runs from is not
    // touched.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    QString error;
    ASSERT_TRUE(WriteEmbeddedFirebirdFolder(folder, &error)) << error.toStdString();
    const QStringList files = {QStringLiteral("/firebird.conf"), QStringLiteral("/intl/libfbintl.so"),
                               QStringLiteral("/intl/fbintl.conf"), QStringLiteral("/firebird.msg"),
                               QStringLiteral("/plugins/libEngine12.so")};
    // Each file's inode and time of change: a file written again, or replaced, shows a new one.
    const auto marks = [&] {
        QStringList result;
        for (const QString &name : files) {
            // lstat looks at a link itself. With stat, a link that was replaced by a new one to
            // the same target would look unchanged.
            struct stat info = {};
            EXPECT_EQ(lstat(QFile::encodeName(folder + name).constData(), &info), 0) << name.toStdString();
            result.append(QStringLiteral("%1 %2 %3.%4").arg(name).arg(info.st_ino).arg(info.st_mtim.tv_sec).arg(info.st_mtim.tv_nsec));
        }
        return result;
    };
    // Set back a day, links included: a rewrite within the same tick of a coarse clock shows too.
    for (const QString &name : files) {
        struct stat info = {};
        ASSERT_EQ(lstat(QFile::encodeName(folder + name).constData(), &info), 0);
        // The first entry is the access time, kept as it is. The second is the time of change,
        // moved back by 86400 seconds with its nanoseconds set to zero.
        const timespec times[2] = {info.st_atim, {info.st_mtim.tv_sec - 86400, 0}};
        // Where a file is a link, AT_SYMLINK_NOFOLLOW changes the time of the link. Without it the
        // time of the target would be set back, and the marks, taken from the link, would not
        // move.
        ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(folder + name).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
    // Joined into one text, so that a failed comparison prints the marks of all the files side by
    // side.
    const std::string first = marks().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(WriteEmbeddedFirebirdFolder(folder, &error)) << error.toStdString();
    EXPECT_EQ(marks().join(QLatin1Char('\n')).toStdString(), first);

    // A file that differs is replaced by a new one: whoever holds the old one keeps it whole.
    const QString conf = folder + QStringLiteral("/firebird.conf");
    const QString held = folder + QStringLiteral("/held.conf");
    // A hard link gives the same inode a second name and plays the program that still has the old
    // file open. The text written through conf below therefore shows in held too. Replacing conf
    // by a rename then puts a new inode under that name and leaves held with the old text, whereas
    // a rewrite in place would change both.
    ASSERT_EQ(link(QFile::encodeName(conf).constData(), QFile::encodeName(held).constData()), 0);
    {
        // The block ends with the file closed, so the differing text is on disk before the folder
        // is set up again.
        QFile file(conf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("Providers = Engine12\n");
    }
    ASSERT_TRUE(WriteEmbeddedFirebirdFolder(folder, &error)) << error.toStdString();
    QFile placed(conf);
    ASSERT_TRUE(placed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(placed.readAll().contains("ServerMode = SuperClassic"));
    QFile old(held);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("Providers = Engine12\n"));

    // A copy of the same size that differs in one byte, far behind the first block compared, is
    // copied again.
    const QString module = folder + QStringLiteral("/intl/libfbintl.so");
    QByteArray copied;
    {
        QFile file(module);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        copied = file.readAll();
        // Makes sure that the byte changed below, seven from the end, lies far behind the start of
        // the file. With a small module the test would pass without proving anything.
        ASSERT_GT(copied.size(), 200 * 1024);
        ASSERT_TRUE(file.seek(copied.size() - 7));
        // XOR with a value other than zero changes the byte whatever it was, and writing one byte
        // in place leaves the size as it was. Only a comparison of the contents can then find the
        // difference.
        ASSERT_EQ(file.write(QByteArray(1, char(copied.at(copied.size() - 7) ^ 0x5a))), 1);
    }
    ASSERT_TRUE(WriteEmbeddedFirebirdFolder(folder, &error)) << error.toStdString();
    QFile restored(module);
    ASSERT_TRUE(restored.open(QIODevice::ReadOnly));
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both copies, each over 200 KiB,
    // when they differ.
    EXPECT_TRUE(restored.readAll() == copied) << "the changed copy of the character-set module stayed";
    // No temporary name may be left in any of the three folders that receive files. QDir::System
    // is needed to have links with a missing target listed as well.
    for (const QString &sub : {QString(), QStringLiteral("/intl"), QStringLiteral("/plugins")})
        EXPECT_TRUE(QDir(folder + sub).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::System).isEmpty()) << sub.toStdString();
}

// The folder can be settled once per process. Asking for the same one again succeeds, while a
// different one is refused after the client library has been used, and a refusal must leave both
// the other folder and the environment as they were.
TEST(FirebirdEmbeddedTest, SameFolderAgainDoesNothingAnotherFolderFailsOnceUsed)
{
    const QString folder = FirebirdTestFolder();
    ASSERT_FALSE(folder.isEmpty());
    // The client library is in use from here on, whatever ran in this process before.
    const auto db = CreateFirebirdDatabase(LocalParams(NewTestDatabasePath(QStringLiteral("used"))));

    QString error;
    EXPECT_TRUE(PrepareEmbeddedFirebird(folder, &error)) << error.toStdString();
    // A trailing slash names the same folder, so the comparison cannot be one of the plain texts.
    EXPECT_TRUE(PrepareEmbeddedFirebird(folder + QStringLiteral("/"), &error)) << error.toStdString();

    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    EXPECT_FALSE(PrepareEmbeddedFirebird(other.path(), &error));
    EXPECT_FALSE(error.isEmpty());
    // The refusal has to come before anything is written: a configuration file here would mean a
    // folder half set up.
    EXPECT_FALSE(QFileInfo::exists(other.filePath(QStringLiteral("firebird.conf"))));
    EXPECT_EQ(QFile::decodeName(qgetenv("FIREBIRD")), folder);

    // Cleared so that the text checked below can only come from the call with the empty path.
    error.clear();
    EXPECT_FALSE(PrepareEmbeddedFirebird(QString(), &error));
    EXPECT_FALSE(error.isEmpty());
}

// ---- creating and opening ----

TEST_F(FirebirdBackendTest, CreatedDatabaseIsUtf8AndAttached)
{
    // Dialect() gives 0 while the engine reports SQL dialect 3 further down. The two numbers have
    // nothing to do with each other.
    EXPECT_EQ(Db->Dialect(), 0);
    EXPECT_EQ(Db->Params().Database, Params.Database);
    EXPECT_FALSE(Db->InTransaction());
    // The system column is a CHAR and comes back padded with blanks, hence trimmed().
    EXPECT_EQ(SelectOne(*Db, QStringLiteral("select rdb$character_set_name from rdb$database")).toString().trimmed(),
              QStringLiteral("UTF8"));
    EXPECT_EQ(SelectOne(*Db, QStringLiteral("select mon$sql_dialect from mon$database")), 3);
    EXPECT_TRUE(QFileInfo(Params.Database).isFile());
}

TEST_F(FirebirdBackendTest, AnAttachmentOfASmallFileHasTheConfiguredPageCache)
{
    // What the engine allots, not what the configuration file says.
    EXPECT_EQ(SelectOne(*Db, QStringLiteral("select mon$page_buffers from mon$database")).toInt(), kEmbeddedPageCachePages);
    // The fixture's attachment came from a create, this one from an open of a small file. Neither
    // asks for a cache in its parameter block, as the connection tests below show, and both must
    // still end up with the same number of pages.
    EXPECT_EQ(SelectOne(*SecondAttachment(), QStringLiteral("select mon$page_buffers from mon$database")).toInt(),
              kEmbeddedPageCachePages);
}

// ---- the engine set up ahead ----

int UserAttachments(ZBackend &db)
{
    // The system flag leaves out attachments the engine runs for itself. The attachment that asks
    // is counted, so 1 means that nobody else is attached.
    return SelectOne(db, QStringLiteral("select count(*) from mon$attachments where mon$system_flag = 0")).toInt();
}

TEST_F(FirebirdBackendTest, TheWarmUpAttachesTheCatalogueAndLeavesNoAttachmentBehind)
{
    // The fixture's own attachment has to go first, or the count of one further down could not
    // hold.
    Db.reset();
    StartFirebirdWarmUp(Params);
    // True tells that the warm-up did attach the file. It can be ended once: the second call finds
    // nothing to end and returns false.
    EXPECT_TRUE(EndFirebirdWarmUp());
    EXPECT_FALSE(EndFirebirdWarmUp()) << "ended twice";

    // Let go by the open that follows it, whichever of the two attaches first.
    StartFirebirdWarmUp(Params);
    const auto opened = OpenFirebirdDatabase(Params);
    // Ends whatever the open has left of the warm-up before the attachments are counted. The
    // result is not checked here, because the open may have dealt with the warm-up already.
    EndFirebirdWarmUp();
    // The one attachment is the opened one, so that of the warm-up is gone.
    EXPECT_EQ(UserAttachments(*opened), 1);
    EXPECT_EQ(SelectOne(*opened, QStringLiteral("select rdb$character_set_name from rdb$database")).toString().trimmed(),
              QStringLiteral("UTF8"));
}

TEST_F(FirebirdBackendTest, AWarmUpOnAFileThatIsNoCatalogueAttachesNothingAndSaysNothing)
{
    const QString notACatalogue = NewTestDatabasePath(QStringLiteral("warmup-text"));
    QFile text(notACatalogue);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(16384, 'x'));
    text.close();
    // Two ways to fail: a file of 16384 letters that is no database, and a path where there is no
    // file. In both cases the warm-up ends with false and raises nothing.
    for (const QString &file : {notACatalogue, NewTestDatabasePath(QStringLiteral("warmup-missing"))}) {
        StartFirebirdWarmUp(LocalParams(file));
        EXPECT_FALSE(EndFirebirdWarmUp()) << qPrintable(file);
    }
    EXPECT_EQ(UserAttachments(*Db), 1);
}

TEST_F(FirebirdBackendTest, DdlThenDmlSurviveReopening)
{
    Db->Execute(QStringLiteral("create table films (ukey char(32) not null primary key, caption varchar(50))"), {});
    Db->Execute(QStringLiteral("insert into films (ukey, caption) values (?, ?)"),
                {QStringLiteral("0123456789ABCDEF0123456789ABCDEF"), QStringLiteral("Übersee")});
    // Letting the attachment go before the file is opened again means the rows are read from what
    // was stored, not from the state of the first attachment.
    Db.reset();

    const auto reopened = OpenFirebirdDatabase(Params);
    const QList<QVariantList> rows = Select(*reopened, QStringLiteral("select ukey, caption from films"));
    ASSERT_EQ(rows.size(), 1);
    // The key column is a CHAR: the engine pads it to four bytes a character, the value is 32.
    EXPECT_EQ(rows[0][0], QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    EXPECT_EQ(rows[0][1], QStringLiteral("Übersee"));
}

TEST(FirebirdCreateTest, ExistingFileIsAnError)
{
    ASSERT_FALSE(FirebirdTestFolder().isEmpty());
    const ZConnectParams params = LocalParams(NewTestDatabasePath(QStringLiteral("twice")));
    {
        // The block ends the attachment, so the create below fails because the file exists and not
        // because somebody has it open.
        const auto db = CreateFirebirdDatabase(params);
        db->Execute(QStringLiteral("create table t (id integer)"), {});
        db->Execute(QStringLiteral("insert into t (id) values (?)"), {7});
    }
    // The code is the one for any input or output error, so it does not tell what went wrong with
    // which file; the message has to name the path.
    const auto error = ErrorOf([&] { CreateFirebirdDatabase(params); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Code(), kIoError);
    EXPECT_EQ(error->Kind(), ZDbErrorKind::Other);
    EXPECT_TRUE(QString::fromUtf8(error->what()).contains(params.Database)) << error->what();

    const auto db = OpenFirebirdDatabase(params);
    // Reading the 7 back shows that the failed create left the existing database alone.
    EXPECT_EQ(SelectOne(*db, QStringLiteral("select id from t")), 7);

    // A file that is no database is not overwritten either.
    const QString other = NewTestDatabasePath(QStringLiteral("notes"));
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    EXPECT_TRUE(ErrorOf([&] { CreateFirebirdDatabase(LocalParams(other)); }));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("keep me"));
}

TEST(FirebirdCreateTest, BadPathsAreErrors)
{
    ASSERT_FALSE(FirebirdTestFolder().isEmpty());
    // NewTestDatabasePath only names a path and creates nothing there, so the parent folder of
    // x.fdb does not exist. The create must fail without making either.
    const QString missingFolder = NewTestDatabasePath(QStringLiteral("gone")) + QStringLiteral("/inner/x.fdb");
    const auto created = ErrorOf([&] { CreateFirebirdDatabase(LocalParams(missingFolder)); });
    ASSERT_TRUE(created);
    EXPECT_EQ(created->Code(), kIoError);
    EXPECT_FALSE(QFileInfo::exists(missingFolder));

    const auto opened = ErrorOf([&] { OpenFirebirdDatabase(LocalParams(NewTestDatabasePath(QStringLiteral("none")))); });
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->Code(), kIoError);
    EXPECT_EQ(opened->Kind(), ZDbErrorKind::Other);
    EXPECT_TRUE(QString::fromUtf8(opened->what()).contains(QStringLiteral("SQL code: -902"))) << opened->what();
}

// The path travels in the parameter block: a quote cannot end it, an umlaut stays one character.
TEST(FirebirdCreateTest, PathWithSingleQuoteAndUmlaut)
{
    ASSERT_FALSE(FirebirdTestFolder().isEmpty());
    const ZConnectParams params = LocalParams(NewTestDatabasePath(QStringLiteral("Peter's Bilder Ärger")));
    // A guard for the test itself: if the helper replaced the quote when it builds the name, the
    // rest would pass without trying a quote at all.
    ASSERT_TRUE(params.Database.contains(QLatin1Char('\'')));
    {
        const auto db = CreateFirebirdDatabase(params);
        db->Execute(QStringLiteral("create table t (id integer)"), {});
        db->Execute(QStringLiteral("insert into t (id) values (?)"), {3});
    }
    // Checked through Qt under the original name. If the path reached the engine in another
    // encoding, the file would exist under a different name and the engine alone would not notice.
    EXPECT_TRUE(QFileInfo(params.Database).isFile());
    const auto db = OpenFirebirdDatabase(params);
    EXPECT_EQ(SelectOne(*db, QStringLiteral("select id from t")), 3);
}

TEST(FirebirdCreateTest, RefusedServerConnectionIsConnectionLost)
{
    ASSERT_FALSE(FirebirdTestFolder().isEmpty());
    // The path need not exist: with a host set the connection is refused before any file matters.
    ZConnectParams params = LocalParams(QStringLiteral("/srv/catalogue.fdb"));
    params.Host = QStringLiteral("127.0.0.1");
    params.Port = 1; // nothing listens there: refused at once
    const auto error = ErrorOf([&] { OpenFirebirdDatabase(params); });
    ASSERT_TRUE(error);
    // A server that cannot be reached has a kind of its own, unlike the missing local file above,
    // which is Other.
    EXPECT_EQ(error->Kind(), ZDbErrorKind::ConnectionLost) << error->what();
}

// The items of a version 1 parameter block by tag: each a tag, a length byte and the value.
std::map<int, QByteArray> DpbItems(const QByteArray &dpb)
{
    std::map<int, QByteArray> items;
    // Byte 0 holds the version, so the items start at 1. For the bytes 1, 28, 6, "SYSDBA" the
    // first item has tag 28 and length 6, its value starts at 3 and the next item at 1 + 2 + 6 =
    // 9. The casts keep a length above 127 from turning negative. An empty block gives an empty
    // map, and of two items with the same tag the later one stays.
    for (qsizetype at = 1; at + 1 < dpb.size(); at += 2 + static_cast<unsigned char>(dpb[at + 1]))
        items[static_cast<unsigned char>(dpb[at])] = dpb.mid(at + 2, static_cast<unsigned char>(dpb[at + 1]));
    return items;
}

// The embedded engine is opened without the password, which spares the client a handshake
// nobody checks; a server must still be given it, or every server login would be refused.
TEST(FirebirdConnectTest, OnlyAServerConnectionCarriesThePassword)
{
    constexpr int kUserTag = 28;
    constexpr int kPasswordTag = 29;
    constexpr int kCharsetTag = 48;
    struct Case
    {
        const char *Name;
        QString Host;
        bool Create;
        bool WithPassword;
    };
    for (const Case &c : {Case{"embedded open", QString(), false, false},
                          Case{"embedded create", QString(), true, false},
                          Case{"server open", QStringLiteral("server"), false, true},
                          Case{"server create", QStringLiteral("server"), true, true}}) {
        ZConnectParams params = LocalParams(QStringLiteral("/srv/catalogue.fdb"));
        params.Host = c.Host;
        params.User = QStringLiteral("SYSDBA");
        params.Password = QStringLiteral("geheim");
        // This call only builds the bytes and connects to nothing, so neither the host nor the
        // file has to exist.
        const std::map<int, QByteArray> items = DpbItems(FirebirdConnectionDpb(params, c.Create));
        EXPECT_EQ(items.count(kUserTag) ? items.at(kUserTag) : QByteArray(), QByteArray("SYSDBA")) << c.Name;
        EXPECT_EQ(items.count(kCharsetTag) ? items.at(kCharsetTag) : QByteArray(), QByteArray("UTF8")) << c.Name;
        // A missing item and an item with an empty value both read as an empty array here, so the
        // embedded cases accept either.
        EXPECT_EQ(items.count(kPasswordTag) ? items.at(kPasswordTag) : QByteArray(),
                  c.WithPassword ? QByteArray("geheim") : QByteArray())
            << c.Name;
    }
}

// Between its two limits the cache grows with the file at one page for 8192 bytes: 100 MiB are
// 104857600 bytes, which gives 12800 pages. An empty file and one of 64 MiB stay at the lower
// figure, and from 128 MiB on the upper one holds, however large the file.
TEST(FirebirdConnectTest, TheCacheOfAnEmbeddedAttachmentFollowsTheFileUpToItsLimit)
{
    constexpr int64_t kMiB = 1024 * 1024;
    struct Case
    {
        int64_t Bytes;
        int Pages;
    };
    for (const Case &c : {Case{0, kEmbeddedPageCachePages}, Case{64 * kMiB, kEmbeddedPageCachePages},
                          Case{100 * kMiB, 12800}, Case{128 * kMiB, kLargeCataloguePageCachePages},
                          Case{4096 * kMiB, kLargeCataloguePageCachePages}})
        EXPECT_EQ(EmbeddedPageCachePages(c.Bytes), c.Pages) << c.Bytes;
}

TEST(FirebirdConnectTest, OnlyAnEmbeddedOpenOfALargeFileOrAGivenCacheAsksForAPageCache)
{
    // Static so that the lambda below can use it without a capture: count() and at() take the key
    // by reference, and a plain local constant would have to be captured for that.
    static constexpr int kBuffersTag = 5;
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString small = folder.filePath(QStringLiteral("small.fdb"));
    const QString large = folder.filePath(QStringLiteral("large.fdb"));
    // One file of 1 MiB and one of 100 MiB, on either side of the size from which an open asks for
    // a larger cache.
    for (const auto &[path, bytes] : {std::pair{small, int64_t(1) << 20}, std::pair{large, int64_t(100) << 20}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(bytes)); // sparse: only its size is read
    }
    // Reads the number of pages out of a parameter block. An absent item gives -1, which differs
    // from an item that holds 0.
    const auto buffers = [](const QByteArray &dpb) {
        const std::map<int, QByteArray> items = DpbItems(dpb);
        if (!items.count(kBuffersTag))
            return -1;
        const QByteArray value = items.at(kBuffersTag);
        int pages = 0;
        // The value has its lowest byte first, so the loop runs from the last byte to the first.
        // For 12800, which is 50 times 256, the bytes are 0 and 50: the loop takes 50, then 50 *
        // 256 + 0 = 12800. Leading zeros at the high end change nothing, so the length of the
        // value does not matter.
        for (int i = value.size() - 1; i >= 0; --i)
            pages = pages * 256 + static_cast<unsigned char>(value[i]);
        return pages;
    };
    // The path is that of the large local file on purpose. For a server connection the size of a
    // local file with the same name must not count.
    ZConnectParams server = LocalParams(large);
    server.Host = QStringLiteral("server");
    struct Case
    {
        const char *Name;
        ZConnectParams Params;
        bool Create;
        // Zero means that the caller gives no cache and leaves the choice to the size of the file.
        int CachePages;
        int Expected; // -1: no such item
    };
    // A cache given by the caller is sent as it is, even for a small file that would otherwise
    // carry no item. A create carries none although its path names the 100 MiB file, and a file
    // that is missing is treated like a small one.
    for (const Case &c : {Case{"small file", LocalParams(small), false, 0, -1},
                          Case{"large file", LocalParams(large), false, 0, 12800},
                          Case{"missing file", LocalParams(folder.filePath(QStringLiteral("none.fdb"))), false, 0, -1},
                          Case{"given cache", LocalParams(small), false, 64, 64},
                          Case{"create", LocalParams(large), true, 0, -1},
                          Case{"server", server, false, 0, -1}})
        EXPECT_EQ(buffers(FirebirdConnectionDpb(c.Params, c.Create, c.CachePages)), c.Expected) << c.Name;
}

// ---- values ----

struct ValueCase
{
    const char *Name;
    // Goes into the "create table" statement as written, as the type of the column x.
    const char *Column;
    QVariant Input;
    // The type counts as well as the value: an int 5 put into a bigint column has to come back as
    // a qlonglong.
    QVariant Expected;
};

TEST_F(FirebirdBackendTest, EveryValueKindRoundTrips)
{
    const QString quoted = QStringLiteral("Grüße 'a' \"b\" \\c");
    // Decimals come back as text with all the digits of the column's scale, so 12.34 in a
    // decimal(13,3) reads "12.340". Several values sit where a shortcut would fail.
    // 9007199254740993 is 2^53 + 1, which a double cannot hold. -922337203685477.5808 with its
    // four decimals is the smallest 64-bit integer, whose sign cannot be turned without overflow.
    // Values below one need their leading zero and, where negative, a sign that the whole part 0
    // cannot carry.
    const std::vector<ValueCase> cases = {
        {"varchar", "varchar(60)", quoted, quoted},
        {"empty varchar is not null", "varchar(10)", QString(""), QString("")},
        {"char padded to its length", "char(5)", QStringLiteral("äb"), QStringLiteral("äb   ")},
        {"smallint", "smallint", 7, 7},
        {"integer", "integer", -123456, -123456},
        {"bigint", "bigint", qlonglong(9007199254740993LL), qlonglong(9007199254740993LL)},
        {"bigint from int", "bigint", 5, qlonglong(5)},
        {"integer from text", "integer", QStringLiteral("42"), 42},
        {"varchar from integer", "varchar(10)", 42, QStringLiteral("42")},
        {"varchar from bigint", "varchar(20)", qlonglong(-9000000000LL), QStringLiteral("-9000000000")},
        {"decimal from text", "decimal(13,3)", QStringLiteral("12.34"), QStringLiteral("12.340")},
        {"decimal from double", "decimal(13,3)", -0.5, QStringLiteral("-0.500")},
        {"decimal beyond a double", "decimal(18,3)", QStringLiteral("123456789012345.678"),
         QStringLiteral("123456789012345.678")},
        {"numeric kept in a smallint", "numeric(4,1)", QStringLiteral("-12.3"), QStringLiteral("-12.3")},
        {"numeric below one", "numeric(9,2)", QStringLiteral("0.05"), QStringLiteral("0.05")},
        {"numeric from integer", "numeric(9,2)", 5, QStringLiteral("5.00")},
        {"numeric at the bottom of its range", "numeric(18,4)", QStringLiteral("-922337203685477.5808"),
         QStringLiteral("-922337203685477.5808")},
        {"numeric of fraction digits alone", "numeric(18,18)", QStringLiteral("-0.000000000000000001"),
         QStringLiteral("-0.000000000000000001")},
        {"double", "double precision", 3.25, 3.25},
        {"double from integer", "double precision", 2, 2.0},
        {"float", "float", 0.5, 0.5},
        {"text blob", "blob sub_type text", QStringLiteral("Memo ä\nzweite Zeile"), QStringLiteral("Memo ä\nzweite Zeile")},
        {"empty text blob", "blob sub_type text", QString(""), QString("")},
        {"date", "date", QStringLiteral("2024-03-05"), QDate(2024, 3, 5)},
        {"date at the engine's day zero", "date", QStringLiteral("1858-11-17"), QDate(1858, 11, 17)},
        {"timestamp", "timestamp", QStringLiteral("2024-03-05 13:14:15.123"),
         QDateTime(QDate(2024, 3, 5), QTime(13, 14, 15, 123))},
        {"time", "time", QStringLiteral("13:14:15.5"), QTime(13, 14, 15, 500)},
        {"null varchar", "varchar(10)", QVariant(), QVariant()},
        {"null integer", "integer", QVariant(), QVariant()},
        {"null decimal", "decimal(13,3)", QVariant(), QVariant()},
        {"null text blob", "blob sub_type text", QVariant(), QVariant()},
        {"null date", "date", QVariant(), QVariant()},
        {"null timestamp", "timestamp", QVariant(), QVariant()},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const ValueCase &value = cases[i];
        SCOPED_TRACE(value.Name);
        // Each case has a table of its own, v0, v1 and so on, because the type under test is part
        // of the table.
        const QString table = QStringLiteral("v%1").arg(i);
        Db->Execute(QStringLiteral("create table %1 (id integer not null primary key, x %2)").arg(table, QLatin1String(value.Column)), {});
        Db->Execute(QStringLiteral("insert into %1 (id, x) values (?, ?)").arg(table), {1, value.Input});
        const QVariant read = SelectOne(*Db, QStringLiteral("select x from %1 where id = ?").arg(table), {1});
        // Comparing two variants converts between number types, so an int 5 equals a qlonglong 5.
        // The type has to be checked separately.
        EXPECT_EQ(read.typeId(), value.Expected.typeId()) << read.typeName();
        EXPECT_EQ(read, value.Expected) << read.toString().toStdString();

        // Handed over as fetched, the row reads the same, and its text (made straight from the
        // fetched bytes for texts and numbers) is the one the records load from the variant.
        // Loaded into a field, typed where the row holds a number or UTF-8, the value gives that text too.
        QVariant streamed;
        // A null must give an empty text, so the variable starts with something that shows when
        // the row callback did not run.
        QString text = QStringLiteral("not read");
        ZLoadedText loaded;
        EXPECT_EQ(Db->SelectRows(QStringLiteral("select x from %1 where id = ?").arg(table), {1},
                                 [&](const ZResultColumns &row) {
                                     streamed = row.FieldValue(0);
                                     text = row.FieldText(0);
                                     row.LoadField(0, loaded);
                                     return true;
                                 }),
                  1);
        EXPECT_EQ(streamed, value.Expected);
        EXPECT_EQ(text, RecordText(value.Expected));
        EXPECT_EQ(loaded.Text, RecordText(value.Expected));
    }
}

TEST_F(FirebirdBackendTest, Utf8TextIsStoredAsCharacters)
{
    Db->Execute(QStringLiteral("create table texts (id integer not null primary key, u varchar(40), "
                               "w varchar(40) character set win1252)"),
                {});
    const QStringList samples = {QStringLiteral("Grüße aus Köln"), QStringLiteral("Öl, Äpfel, Übermaß, 5 €"),
                                 QStringLiteral("'einfach' \"doppelt\" \\ Ende"), QStringLiteral("Kamera 📷")};
    // The id is the index in samples, starting at 0. The two searches after the loop count on
    // that: the first sample has id 0, the second id 1.
    for (int id = 0; id < samples.size(); ++id) {
        const QString &text = samples[id];
        SCOPED_TRACE(text.toStdString());
        // The WIN1252 column goes through the character-set module in our intl folder.
        const QVariant narrow = text.contains(QStringLiteral("📷")) ? QVariant() : QVariant(text);
        // The camera has no place in WIN1252, so that sample stores a null in the narrow column
        // and only tests the UTF-8 one.
        Db->Execute(QStringLiteral("insert into texts (id, u, w) values (?, ?, ?)"), {id, text, narrow});
        const QList<QVariantList> rows =
            Select(*Db, QStringLiteral("select u, w, char_length(u) from texts where id = ?"), {id});
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0][0], text);
        EXPECT_EQ(rows[0][1], narrow);
        // Counted by the engine: bytes taken for characters would count the umlauts twice.
        EXPECT_EQ(rows[0][2].toInt(), text.toUcs4().size());
    }
    // A bound text compares equal to the same text written as a literal.
    EXPECT_EQ(SelectOne(*Db, QStringLiteral("select id from texts where u = 'Grüße aus Köln'")), 0);
    // The bound text has to match through the conversion to the character set of the column, euro
    // sign and umlauts included.
    EXPECT_EQ(SelectOne(*Db, QStringLiteral("select id from texts where w = ?"), {samples[1]}), 1);
}

TEST_F(FirebirdBackendTest, LongMemoRoundTrips)
{
    Db->Execute(QStringLiteral("create table memos (id integer not null primary key, memo blob sub_type text)"), {});
    QString memo;
    // At 300000 characters the memo is longer than one blob segment can be (65535 bytes), so it
    // has to be written and read in several pieces. The umlauts take two bytes each, so a piece
    // may end in the middle of a character.
    for (int line = 0; memo.size() < 300000; ++line)
        memo += QStringLiteral("Zeile %1: äöü ß 'x' \"y\" \\z\r\n").arg(line);
    Db->Execute(QStringLiteral("insert into memos (id, memo) values (?, ?)"), {1, memo});
    const QList<QVariantList> rows =
        Select(*Db, QStringLiteral("select memo, char_length(memo) from memos where id = ?"), {1});
    ASSERT_EQ(rows.size(), 1);
    // The sizes come first since they print as two numbers when they differ. The comparison of the
    // texts below only says yes or no, to keep the memo out of the output.
    EXPECT_EQ(rows[0][0].toString().size(), memo.size());
    EXPECT_TRUE(rows[0][0] == memo);
    // The engine's count equals size() here because each character of the memo is a single UTF-16
    // unit.
    EXPECT_EQ(rows[0][1].toLongLong(), memo.size());

    // An update writes a new blob in place of the old one.
    Db->Execute(QStringLiteral("update memos set memo = ? where id = ?"), {memo.left(10), 1});
    EXPECT_EQ(SelectOne(*Db, QStringLiteral("select memo from memos")), memo.left(10));
}

TEST_F(FirebirdBackendTest, FieldNamesAreTheAliasesAsReported)
{
    CreateNames();
    ZDataSet &data = Db->DataSet();
    data.SetStatement(QStringLiteral("select id as \"Mixed Case\", name, id + 1 as next_id from names order by id"), {});
    data.Open();
    ASSERT_EQ(data.FieldCount(), 3);
    // A quoted alias keeps its case and its blank, while the engine turns unquoted names into
    // upper case. Code that looks a field up by name has to expect both.
    EXPECT_EQ(data.FieldName(0), QStringLiteral("Mixed Case"));
    EXPECT_EQ(data.FieldName(1), QStringLiteral("NAME"));
    EXPECT_EQ(data.FieldName(2), QStringLiteral("NEXT_ID"));
    data.Close();
}

TEST_F(FirebirdBackendTest, DataSetFetchesEveryRowAtOpen)
{
    CreateNames();
    ZDataSet &data = Db->DataSet();
    data.SetStatement(QStringLiteral("select id, name from names where id > ? order by id"), {1});
    data.Open();
    EXPECT_TRUE(data.Active());
    // The count is complete before the first Next(), which it can only be if Open() has fetched
    // all the rows.
    EXPECT_EQ(data.RecordCount(), 3);
    // The select's own transaction ended with the fetch.
    EXPECT_FALSE(Db->InTransaction());
    QStringList seen;
    for (; !data.Eof(); data.Next())
        seen.append(data.FieldValue(1).toString());
    EXPECT_EQ(seen, QStringList({QStringLiteral("n2"), QStringLiteral("n3"), QStringLiteral("n4")}));
    // Behind the last row a field gives an invalid value instead of that of the row before.
    EXPECT_FALSE(data.FieldValue(0).isValid());
    data.Close();
    EXPECT_FALSE(data.Active());

    // Without a match the data set is open and at its end straight away, yet it still knows its
    // one column: the description comes from the statement, not from a row.
    data.SetStatement(QStringLiteral("select id from names where id > ?"), {99});
    data.Open();
    EXPECT_TRUE(data.Eof());
    EXPECT_EQ(data.RecordCount(), 0);
    EXPECT_EQ(data.FieldCount(), 1);
    data.Close();
}

TEST_F(FirebirdBackendTest, RowsAreHandedOverAsFetchedAndOtherStatementsRunMeanwhile)
{
    CreateNames();
    Db->Execute(QStringLiteral("create table seen (id integer not null primary key)"), {});
    const QString select = QStringLiteral("select id, name from names order by id");

    // Another select and a write from inside a row: the rows still to come are not lost.
    QStringList names;
    int inner = 0;
    // SelectRows returns the number of rows handed over, and the callback's result tells whether
    // to go on.
    EXPECT_EQ(Db->SelectRows(select, {}, [&](const ZResultColumns &row) {
        names.append(row.FieldText(1));
        Db->Execute(QStringLiteral("insert into seen (id) values (?)"), {row.FieldValue(0)});
        Db->SelectRows(QStringLiteral("select id from names"), {}, [&inner](const ZResultColumns &) {
            ++inner;
            return true;
        });
        return true;
    }), 4);
    EXPECT_EQ(names, QStringList({QStringLiteral("n1"), QStringLiteral("n2"), QStringLiteral("n3"), QStringLiteral("n4")}));
    // Four outer rows with four inner rows each. A smaller number would mean that the nested
    // select or the write had cut the outer one short.
    EXPECT_EQ(inner, 16);
    EXPECT_EQ(SelectOne(*Db, QStringLiteral("select count(*) from seen")).toInt(), 4);
    // No transaction is left open for the caller.
    EXPECT_FALSE(Db->InTransaction());

    int handed = 0;
    // The callback returns true for 1 < 2 and false for 2 < 2, so the second row ends the select.
    // The row that stops it is counted in the result.
    EXPECT_EQ(Db->SelectRows(select, {}, [&handed](const ZResultColumns &) { return ++handed < 2; }), 2);
    EXPECT_EQ(handed, 2);

    // A row that throws ends the select; the error reaches the caller and the attachment goes on.
    EXPECT_THROW(Db->SelectRows(select, {}, [](const ZResultColumns &) -> bool { throw EDatabaseError(QStringLiteral("row refused")); }),
                 EDatabaseError);
    EXPECT_FALSE(Db->InTransaction());
    EXPECT_EQ(SelectOne(*Db, QStringLiteral("select count(*) from names")).toInt(), 4);
}

// A held select is prepared once and run again with each call's values; the engine lists the
// statements an attachment holds prepared. DDL of the attachment, an error and the end of the
// hold free what was kept: a kept statement holds its table in use.
TEST_F(FirebirdBackendTest, AHeldSelectIsPreparedOnceAndRunsWithEachCallsValues)
{
    CreateNames();
    const QString select = QStringLiteral("select name from names where id in (?, ?) order by id");
    const auto names = [&](const QVariantList &values) {
        QStringList found;
        Db->SelectRows(select, values, [&found](const ZResultColumns &row) {
            found.append(row.FieldText(0));
            return true;
        });
        return found;
    };
    // Counts the prepared statements of this attachment that have exactly the text of the select.
    // The counting query has another text and does not count itself. The engine keeps the text as
    // a blob, hence the cast before the comparison.
    const auto kept = [&] {
        return SelectOne(*Db, QStringLiteral("select count(*) from mon$statements where mon$attachment_id = current_connection"
                                             " and cast(mon$sql_text as varchar(200)) = ?"),
                         {select})
            .toInt();
    };
    {
        // Lives in a block of its own, so that the checks behind the block see the state after the
        // hold has ended.
        const ZPreparedSelectsHold hold(Db.get());
        EXPECT_EQ(names({1, 2}), QStringList({QStringLiteral("n1"), QStringLiteral("n2")}));
        // The values are 4 and 3, but the order of the rows comes from "order by". The result
        // shows that the second run took the new values and not those of the first.
        EXPECT_EQ(names({4, 3}), QStringList({QStringLiteral("n3"), QStringLiteral("n4")}));
        // A run without rows must not show anything left from the run before, and must leave the
        // statement usable.
        EXPECT_EQ(names({9, 9}), QStringList());
        EXPECT_EQ(kept(), 1);
        // The same select from inside one of its rows runs on a statement of its own.
        QStringList inner;
        // While the outer select is still delivering rows, its statement cannot be run again. If
        // the inner call used the same one, the outer select would lose the row for n2.
        Db->SelectRows(select, {1, 2}, [&](const ZResultColumns &row) {
            inner.append(row.FieldText(0) + QLatin1Char(':') + names({3, 4}).join(QLatin1Char(',')));
            return true;
        });
        EXPECT_EQ(inner, QStringList({QStringLiteral("n1:n3,n4"), QStringLiteral("n2:n3,n4")}));
        // A run that fails drops the statement; the next call prepares it again.
        EXPECT_THROW(names({1}), EDatabaseError);
        EXPECT_EQ(names({2, 1}), QStringList({QStringLiteral("n1"), QStringLiteral("n2")}));
        // DDL on the selected table: the kept statement goes first.
        Db->Execute(QStringLiteral("alter table names add extra integer"), {});
        EXPECT_EQ(kept(), 0);
        // The select is prepared again against the altered table and kept from then on, which the
        // count of 1 confirms.
        EXPECT_EQ(names({1, 4}), QStringList({QStringLiteral("n1"), QStringLiteral("n4")}));
        EXPECT_EQ(kept(), 1);
    }
    EXPECT_EQ(kept(), 0);
    // Without a hold nothing stays prepared.
    EXPECT_EQ(names({1, 2}), QStringList({QStringLiteral("n1"), QStringLiteral("n2")}));
    EXPECT_EQ(kept(), 0);
}

TEST_F(FirebirdBackendTest, SelectWithLockStoppedAfterOneRowStillHoldsEveryRow)
{
    CreateNames();
    const auto other = SecondAttachment();

    Db->StartTransaction();
    // The callback refuses to go on after the first row, yet "with lock" locks a row only when it
    // is fetched. The backend therefore has to fetch the rest inside the transaction, or rows 2
    // and 3 would stay free for others.
    EXPECT_EQ(Db->SelectRows(QStringLiteral("select id from names where id <= ? with lock"), {3},
                             [](const ZResultColumns &) { return false; }),
              1);
    // Row 1 was handed over, row 3 was not. Both must be locked.
    for (const int id : {1, 3}) {
        const auto error = ErrorOf([&] { other->Execute(QStringLiteral("delete from names where id = ?"), {id}); });
        ASSERT_TRUE(error) << id;
        EXPECT_EQ(error->Kind(), ZDbErrorKind::LockConflict) << error->what();
    }
    Db->Commit();
    // The commit releases the locks, and the same delete that failed before now removes its row.
    EXPECT_EQ(other->Execute(QStringLiteral("delete from names where id = ?"), {3}), 1);
}

TEST_F(FirebirdBackendTest, WideResultsAreDescribedInFull)
{
    QStringList columns;
    // Forty columns, each holding its own number. A description with room for fewer would lose the
    // last ones, so column 40 is checked for its name and its value.
    for (int i = 1; i <= 40; ++i)
        columns.append(QStringLiteral("%1 as c%1").arg(i));
    ZDataSet &data = Db->DataSet();
    data.SetStatement(QStringLiteral("select %1 from rdb$database").arg(columns.join(QStringLiteral(", "))), {});
    data.Open();
    ASSERT_EQ(data.FieldCount(), 40);
    EXPECT_EQ(data.FieldName(39), QStringLiteral("C40"));
    EXPECT_EQ(data.FieldValue(39), 40);
    data.Close();
}

// ---- statements ----

TEST_F(FirebirdBackendTest, RowsAffected)
{
    EXPECT_EQ(Db->Execute(QStringLiteral("create table names (id integer not null primary key, name varchar(40))"), {}), 0);
    EXPECT_EQ(Db->Execute(QStringLiteral("insert into names (id, name) values (?, ?)"), {1, QStringLiteral("a")}), 1);
    // The inserts double the rows: one row with id 1 adds id 2, then the two add 3 and 4. The
    // update for ids above 1 therefore meets three rows.
    EXPECT_EQ(Db->Execute(QStringLiteral("insert into names (id, name) select id + 1, name from names"), {}), 1);
    EXPECT_EQ(Db->Execute(QStringLiteral("insert into names (id, name) select id + 2, name from names"), {}), 2);
    EXPECT_EQ(Db->Execute(QStringLiteral("update names set name = ? where id > ?"), {QStringLiteral("b"), 1}), 3);
}

TEST_F(FirebirdBackendTest, RowsAffectedByDeleteAndNoMatch)
{
    CreateNames();
    EXPECT_EQ(Db->Execute(QStringLiteral("delete from names where id > ?"), {99}), 0);
    EXPECT_EQ(Db->Execute(QStringLiteral("update names set name = ? where id = ?"), {QStringLiteral("x"), 99}), 0);
    EXPECT_EQ(Db->Execute(QStringLiteral("delete from names where id <= ?"), {2}), 2);
    EXPECT_EQ(Db->Execute(QStringLiteral("create index names_name on names (name)"), {}), 0);
    // A select run as a statement is fetched to its end and counts its rows.
    EXPECT_EQ(Db->Execute(QStringLiteral("select id from names"), {}), 2);
}

TEST_F(FirebirdBackendTest, WrongNumberOfValuesIsAnError)
{
    CreateNames();
    // One value too few, then one too many for a select without placeholders. Both must be
    // refused, neither may leave a transaction open, and the update must not have touched a row.
    EXPECT_TRUE(ErrorOf([&] { Db->Execute(QStringLiteral("update names set name = ? where id = ?"), {QStringLiteral("x")}); }));
    EXPECT_TRUE(ErrorOf([&] { Select(*Db, QStringLiteral("select id from names"), {1}); }));
    EXPECT_FALSE(Db->InTransaction());
    EXPECT_EQ(SelectOne(*Db, QStringLiteral("select count(*) from names where name = ?"), {QStringLiteral("n1")}), qlonglong(1));
}

// Date columns are read as QDate, but the value cases above bind them as text. A QDate bound to
// this text column is an error and must not be stored as something else.
TEST_F(FirebirdBackendTest, UnsupportedValueTypeIsAnError)
{
    CreateNames();
    EXPECT_TRUE(ErrorOf([&] {
        Db->Execute(QStringLiteral("update names set name = ? where id = ?"), {QDate(2024, 1, 1), 1});
    }));
    EXPECT_EQ(SelectOne(*Db, QStringLiteral("select name from names where id = ?"), {1}), QStringLiteral("n1"));
}

// ---- transactions ----

TEST_F(FirebirdBackendTest, CommitMakesRowsVisibleRollbackDiscardsThem)
{
    CreateNames();
    const auto other = SecondAttachment();

    Db->StartTransaction();
    Db->StartTransaction(); // the open one stays the only one
    EXPECT_TRUE(Db->InTransaction());
    Db->Execute(QStringLiteral("insert into names (id, name) values (?, ?)"), {10, QStringLiteral("ten")});
    // Inside the transaction its own row is seen; read committed keeps it from the other.
    EXPECT_EQ(SelectOne(*Db, QStringLiteral("select name from names where id = ?"), {10}), QStringLiteral("ten"));
    // The other attachment neither waits for the open transaction nor sees its row.
    EXPECT_TRUE(Select(*other, QStringLiteral("select name from names where id = ?"), {10}).isEmpty());
    Db->Commit();
    // One commit ends the transaction although it was started twice: starts do not nest and need
    // no matching number of commits.
    EXPECT_FALSE(Db->InTransaction());
    EXPECT_EQ(SelectOne(*other, QStringLiteral("select name from names where id = ?"), {10}), QStringLiteral("ten"));

    Db->StartTransaction();
    Db->Execute(QStringLiteral("delete from names where id = ?"), {10});
    Db->Execute(QStringLiteral("insert into names (id, name) values (?, ?)"), {11, QStringLiteral("eleven")});
    Db->Rollback();
    EXPECT_FALSE(Db->InTransaction());
    // The rollback undoes both statements: row 10 is back and row 11 is gone, which leaves one of
    // the two.
    EXPECT_EQ(SelectOne(*Db, QStringLiteral("select count(*) from names where id in (10, 11)")), qlonglong(1));
    EXPECT_EQ(SelectOne(*other, QStringLiteral("select name from names where id = ?"), {10}), QStringLiteral("ten"));

    // Without an open transaction both do nothing.
    Db->Commit();
    Db->Rollback();
    EXPECT_FALSE(Db->InTransaction());
}

// Reads outside a transaction share one, yet each sees what was committed before it: by the
// other attachment, by this one's own writes, through the monitoring tables' snapshot.
TEST_F(FirebirdBackendTest, ReadsOutsideATransactionShareOneAndSeeEveryCommitBeforeThem)
{
    CreateNames();
    const auto other = SecondAttachment();
    const QString transaction = QStringLiteral("select current_transaction from rdb$database");
    const QString count = QStringLiteral("select count(*) from names");
    const QVariant first = SelectOne(*Db, transaction);
    EXPECT_EQ(SelectOne(*Db, count), qlonglong(4));
    // The same transaction number before and after the count proves that the reads share a
    // transaction and do not start one each.
    EXPECT_EQ(SelectOne(*Db, transaction), first);

    // The count runs from 4 to 5 with this insert, stays 5 while the delete is uncommitted, falls
    // to 4 with its commit and to 3 after this attachment's own delete.
    other->Execute(QStringLiteral("insert into names (id, name) values (5, 'n5')"), {});
    EXPECT_EQ(SelectOne(*Db, count), qlonglong(5));
    other->StartTransaction();
    other->Execute(QStringLiteral("delete from names where id = 1"), {});
    EXPECT_EQ(SelectOne(*Db, count), qlonglong(5));
    other->Commit();
    EXPECT_EQ(SelectOne(*Db, count), qlonglong(4));

    Db->Execute(QStringLiteral("update names set name = 'renamed' where id = 2"), {});
    EXPECT_EQ(SelectOne(*Db, QStringLiteral("select name from names where id = 2")), QStringLiteral("renamed"));
    Db->StartTransaction();
    Db->Execute(QStringLiteral("delete from names where id = 2"), {});
    Db->Commit();
    EXPECT_EQ(SelectOne(*Db, count), qlonglong(3));

    const QString attachments = QStringLiteral("select count(*) from mon$attachments where mon$system_flag = 0");
    const qlonglong both = SelectOne(*Db, attachments).toLongLong();
    EXPECT_GE(both, 2);
    const auto third = SecondAttachment();
    // The engine takes its snapshot of the monitoring tables once in a transaction and keeps it
    // until the end. Read through the shared transaction as it stands, the third attachment would
    // stay invisible, so such a read needs a fresh one.
    EXPECT_EQ(SelectOne(*Db, attachments).toLongLong(), both + 1);

    // A failed read leaves the next one working.
    EXPECT_TRUE(ErrorOf([&] { SelectOne(*Db, QStringLiteral("select nothing from names")); }));
    EXPECT_EQ(SelectOne(*Db, count), qlonglong(3));
    EXPECT_FALSE(Db->InTransaction());
}

TEST_F(FirebirdBackendTest, FailedStatementOutsideTransactionIsRolledBack)
{
    CreateNames();
    Db->Execute(QStringLiteral("create table pairs (id integer not null primary key)"), {});
    // The second row of the insert fails: the first must not stay behind.
    EXPECT_TRUE(ErrorOf([&] {
        // The ids 1 to 4 become 1, 1, 3 and 4, so the second row violates the primary key after
        // the first has gone in. A count of 0 shows that the whole statement was undone.
        Db->Execute(QStringLiteral("insert into pairs (id) select case when id < 3 then 1 else id end from names"), {});
    }));
    EXPECT_FALSE(Db->InTransaction());
    EXPECT_EQ(SelectOne(*Db, QStringLiteral("select count(*) from pairs")), qlonglong(0));
}

TEST_F(FirebirdBackendTest, DestructorRollsBackTheOpenTransaction)
{
    CreateNames();
    Db->StartTransaction();
    Db->Execute(QStringLiteral("insert into names (id, name) values (?, ?)"), {20, QStringLiteral("lost")});
    // Ends the attachment in the middle of the transaction, with neither commit nor rollback. The
    // row with id 20 must not be there when the file is opened again.
    Db.reset();
    const auto reopened = OpenFirebirdDatabase(Params);
    EXPECT_EQ(SelectOne(*reopened, QStringLiteral("select count(*) from names where id = ?"), {20}), qlonglong(0));
}

// No-wait: a row another attachment holds fails at once; without it this test would hang.
TEST_F(FirebirdBackendTest, LockedRowFailsAtOnceInTheOtherAttachment)
{
    CreateNames();
    const auto other = SecondAttachment();

    Db->StartTransaction();
    // Setting the name to itself changes nothing to be seen but still writes a new version of the
    // row, which holds it until the commit.
    Db->Execute(QStringLiteral("update names set name = name where id = ?"), {1});
    const auto error = ErrorOf([&] {
        other->Execute(QStringLiteral("update names set name = ? where id = ?"), {QStringLiteral("other"), 1});
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Kind(), ZDbErrorKind::LockConflict) << error->what();
    // "deadlock", then the more specific "update conflicts with concurrent update".
    EXPECT_EQ(error->Code(), kUpdateConflict);
    // The failed statement ran in a transaction of its own, which has to be gone: if it stayed
    // open, later statements of that attachment would run inside it and not be committed.
    EXPECT_FALSE(other->InTransaction());
    // Other rows stay free.
    EXPECT_EQ(other->Execute(QStringLiteral("update names set name = ? where id = ?"), {QStringLiteral("free"), 2}), 1);
    Db->Commit();
    EXPECT_EQ(other->Execute(QStringLiteral("update names set name = ? where id = ?"), {QStringLiteral("other"), 1}), 1);
    EXPECT_EQ(SelectOne(*Db, QStringLiteral("select name from names where id = ?"), {1}), QStringLiteral("other"));
}

TEST_F(FirebirdBackendTest, SelectWithLockHoldsTheRowsUntilCommit)
{
    CreateNames();
    const auto other = SecondAttachment();

    Db->StartTransaction();
    EXPECT_EQ(Select(*Db, QStringLiteral("select id from names where id <= ? with lock"), {2}).size(), 2);
    const auto error = ErrorOf([&] {
        other->Execute(QStringLiteral("delete from names where id = ?"), {2});
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Kind(), ZDbErrorKind::LockConflict) << error->what();
    // The same conflict inside a transaction the caller has opened. It is rolled back before Db
    // commits, so that the delete at the end runs and commits by itself.
    other->StartTransaction();
    EXPECT_TRUE(ErrorOf([&] { other->Execute(QStringLiteral("update names set name = name where id = ?"), {1}); }));
    other->Rollback();
    Db->Commit();
    EXPECT_EQ(other->Execute(QStringLiteral("delete from names where id = ?"), {2}), 1);
}

TEST_F(FirebirdBackendTest, DuplicateKeysHaveTheirKind)
{
    CreateNames();
    const auto primary = ErrorOf([&] {
        Db->Execute(QStringLiteral("insert into names (id, name) values (?, ?)"), {1, QStringLiteral("again")});
    });
    ASSERT_TRUE(primary);
    EXPECT_EQ(primary->Kind(), ZDbErrorKind::DuplicateKey) << primary->what();
    EXPECT_EQ(primary->Code(), kUniqueKeyViolation);

    Db->Execute(QStringLiteral("create unique index names_unique on names (name)"), {});
    // Id 9 is free, so only the name collides and the error can only come from the unique index.
    // Kind() is the same as for the primary key although the codes differ, so callers should go by
    // the kind.
    const auto index = ErrorOf([&] {
        Db->Execute(QStringLiteral("insert into names (id, name) values (?, ?)"), {9, QStringLiteral("n1")});
    });
    ASSERT_TRUE(index);
    EXPECT_EQ(index->Kind(), ZDbErrorKind::DuplicateKey) << index->what();
    EXPECT_EQ(index->Code(), kNoDup);
    EXPECT_EQ(SelectOne(*Db, QStringLiteral("select count(*) from names")), qlonglong(4));
}

TEST_F(FirebirdBackendTest, EngineErrorsCarryMessageAndCode)
{
    const auto error = ErrorOf([&] { Select(*Db, QStringLiteral("select x from no_such_table"), {}); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Kind(), ZDbErrorKind::Other);
    EXPECT_EQ(error->Code(), kTableUnknown);
    const QString message = QString::fromUtf8(error->what());
    EXPECT_TRUE(message.contains(QStringLiteral("Table unknown"))) << error->what();
    // The engine reports the name in upper case because the statement did not quote it.
    EXPECT_TRUE(message.contains(QStringLiteral("NO_SUCH_TABLE"))) << error->what();
    EXPECT_TRUE(message.contains(QStringLiteral("SQL code: -204"))) << error->what();
    // The error came out of Open(), and the data set must not count as open after that.
    EXPECT_FALSE(Db->DataSet().Active());
    EXPECT_FALSE(Db->InTransaction());
    // The attachment is still fine.
    EXPECT_EQ(SelectOne(*Db, QStringLiteral("select 1 from rdb$database")), 1);
}

} // namespace

// ---- signals ----

// The program's catch is set before the first attachment, as at a start with a catalogue; the
// client library then sets its own, which once lost a signal for the rest of the run. One signal
// of each kind, sent the moment the attachment is there, reaches the program's handler, never the
// library's, and the attachment stays open.
TEST(FirebirdSignalTest, EachTerminationSignalReachesTheProgramsHandlerAndLeavesTheAttachmentOpen)
{
    ASSERT_FALSE(FirebirdTestFolder().isEmpty());
    int calls = 0;
    ASSERT_TRUE(SetTerminationSignalHandler([&calls] { ++calls; }));
    std::atomic<int> libraryCalls{0};
    ASSERT_TRUE(SetFirebirdSignalHandler([&libraryCalls] { ++libraryCalls; }));
    const std::unique_ptr<ZBackend> db = CreateFirebirdDatabase(LocalParams(NewTestDatabasePath(QStringLiteral("signal"))));
    ASSERT_TRUE(db);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        // Set back for each signal, so the 1 expected below belongs to this signal and not to the
        // one before.
        calls = 0;
        ASSERT_EQ(::kill(::getpid(), signal), 0);
        // The signal is handled some time after kill() returns. The loop lets the event loop run
        // until the handler has been called and gives up after ten seconds, so a lost signal fails
        // the test instead of hanging it.
        QDeadlineTimer deadline(10000);
        while (calls == 0 && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(2);
        }
        EXPECT_EQ(calls, 1);
        // A query that still gets its answer shows that the signal did not close the attachment.
        EXPECT_EQ(SelectOne(*db, QStringLiteral("select 2 from rdb$database")).toInt(), 2);
    }
    // Both handlers refer to local variables of this test, so they have to be taken off before the
    // variables go.
    SetTerminationSignalHandler({});
    SetFirebirdSignalHandler({});
    EXPECT_EQ(libraryCalls, 0);
}
