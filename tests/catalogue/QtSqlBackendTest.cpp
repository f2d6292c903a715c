/*
 * Drives the MySQL backend against a live MariaDB server and checks what its callers rely on:
 * values that come back unchanged, row counts, transactions, error kinds and reconnects.
 * Statements go through Execute; rows come back through the backend's one dataset, which Select
 * walks and SelectOne narrows to a single value. ErrorOf turns a raised EDatabaseError into a
 * value whose kind and code can be compared. Tests that need a second view of the data open a
 * second backend, since each has a session of its own. Tests outside the fixture need no server:
 * they compare statement texts and ODBC connect strings, or expect opening to fail.
 */
#include <gtest/gtest.h>

#include "MariaDbTestServer.h"
#include "database/backends/QtSqlBackend.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

#include <cmath>
#include <limits>

namespace qt_sql_backend_test {

using Rows = QList<QVariantList>;

// Every row of one select, read through the dataset as the database reads it.
Rows Select(ZBackend &backend, const QString &text, const QVariantList &values = {})
{
    // The backend owns this dataset and hands out a reference, so a Select while a test is still
    // walking its own result ends that result.
    ZDataSet &data = backend.DataSet();
    // A test may have left the dataset open, or a failed check may have skipped its Close; a new
    // statement starts from a closed one.
    if (data.Active())
        data.Close();
    data.SetStatement(text, values);
    data.Open();
    Rows rows;
    // Eof is tested before the first read, so an empty result gives an empty list and no row is
    // read from it.
    while (!data.Eof()) {
        QVariantList row;
        for (int i = 0; i < data.FieldCount(); ++i)
            row.append(data.FieldValue(i));
        rows.append(row);
        data.Next();
    }
    data.Close();
    return rows;
}

// Demands exactly one row and returns its first column. Otherwise it records a failure and returns
// an invalid variant, whose toInt() is 0: a caller that expects 0 passes its own comparison, but
// the test still fails through the recorded failure.
QVariant SelectOne(ZBackend &backend, const QString &text, const QVariantList &values = {})
{
    const Rows rows = Select(backend, text, values);
    if (rows.size() != 1 || rows.first().isEmpty()) {
        ADD_FAILURE() << "expected one row from " << text.toStdString() << ", got " << rows.size();
        return QVariant();
    }
    return rows.first().first();
}

// Runs the call and hands back the error it raised; a call that raises nothing is a failure.
template <typename Call>
std::optional<EDatabaseError> ErrorOf(Call &&call)
{
    // Only EDatabaseError is caught; another exception type leaves the helper and fails the test.
    // The error is returned as a copy because the caught object ends with the handler. Callers
    // must assert that the optional is filled before they dereference it.
    try {
        call();
    } catch (const EDatabaseError &error) {
        return error;
    }
    ADD_FAILURE() << "no EDatabaseError raised";
    return std::nullopt;
}

// Qt keeps connection names in one list for the whole process. Names with neither prefix are
// dropped, so connections opened by something else do not disturb the comparisons before and after
// a test.
QStringList OrvenaConnections()
{
    QStringList names = QSqlDatabase::connectionNames();
    names.removeIf([](const QString &name) { return !name.startsWith(QLatin1String("orvena-mysql-")) &&
                                                    !name.startsWith(QLatin1String("orvena-odbc-")); });
    return names;
}

// Collects Qt's warnings while it lives.
class ZWarningCatcher
{
public:
    // The message handler is global to the process, so the previous one is kept and put back by
    // the destructor. Nested catchers must end in reverse order, or an outdated handler is
    // restored.
    ZWarningCatcher() { FPrevious = qInstallMessageHandler(&ZWarningCatcher::Handler); }
    ~ZWarningCatcher() { qInstallMessageHandler(FPrevious); }
    // Static because Qt takes a plain function pointer and the handler has no object to write to.
    // The list therefore outlives each catcher, and a test clears it before it counts.
    static QStringList &Messages()
    {
        static QStringList messages;
        return messages;
    }

private:
    // Keeps everything above debug and info level. Nothing is passed on to the previous handler,
    // so messages do not appear in the output while a catcher lives; a test has to print the list
    // itself.
    static void Handler(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type != QtDebugMsg && type != QtInfoMsg)
            Messages().append(message);
    }
    QtMessageHandler FPrevious = nullptr;
};

// Several tests create a table called numbers and never drop it, so they rely on the base fixture
// to start each test without one.
class QtSqlBackendTest : public ZMariaDbTest
{
protected:
    // Each call makes a new backend with its own server session. Two calls in one test give two
    // parties that can block each other or see only what the other has committed.
    std::unique_ptr<ZBackend> Open() { return OpenMySqlDatabase(Params()); }

    // A table with rows 1 "eins", 2 "zwei", 3 "drei".
    void CreateNumbers(ZBackend &backend)
    {
        // Call this outside a transaction: the rows are then committed at once and visible to
        // other sessions. MySQL also commits an open transaction implicitly when it meets a create
        // table.
        backend.Execute(QStringLiteral("create table numbers (id int primary key, caption varchar(50))"), {});
        for (const auto &[id, caption] : {std::pair{1, "eins"}, {2, "zwei"}, {3, "drei"}})
            backend.Execute(QStringLiteral("insert into numbers (id, caption) values (?, ?)"), {id, QString::fromUtf8(caption)});
    }
};

TEST_F(QtSqlBackendTest, DdlAndDmlWithBoundValues)
{
    auto backend = Open();
    ASSERT_TRUE(backend);
    EXPECT_EQ(backend->Dialect(), 1);
    EXPECT_EQ(backend->Params().Database, Params().Database);

    // Execute returns the number of affected rows, and a schema statement has none, hence 0 here
    // and 1 for each insert below.
    EXPECT_EQ(backend->Execute(QStringLiteral("create table films (ukey char(32) not null primary key, "
                                              "caption varchar(50), nr int)"),
                               {}),
              0);
    EXPECT_EQ(backend->Execute(QStringLiteral("insert into films (ukey, caption, nr) values (?, ?, ?)"),
                               {QStringLiteral("A1"), QStringLiteral("Urlaub"), 7}),
              1);
    EXPECT_EQ(backend->Execute(QStringLiteral("insert into films (ukey, caption, nr) values (?, ?, ?)"),
                               {QStringLiteral("B2"), QStringLiteral("Hochzeit"), 8}),
              1);
    // A second connection sees the rows at once: outside a transaction every statement commits.
    auto other = Open();
    EXPECT_EQ(SelectOne(*other, QStringLiteral("select count(*) from films")).toInt(), 2);

    ZDataSet &data = backend->DataSet();
    // The bound 7 is inclusive, so both rows match, 7 and 8, and the order by makes A1 the first.
    data.SetStatement(QStringLiteral("select ukey, caption as Titel, nr from films where nr >= ? order by nr"), {7});
    data.Open();
    ASSERT_TRUE(data.Active());
    EXPECT_EQ(data.RecordCount(), 2);
    ASSERT_EQ(data.FieldCount(), 3);
    EXPECT_EQ(data.FieldName(0), QStringLiteral("ukey"));
    // The field name is the alias from the select, with its case kept, not the column name
    // caption.
    EXPECT_EQ(data.FieldName(1), QStringLiteral("Titel"));
    EXPECT_EQ(data.FieldValue(1).toString(), QStringLiteral("Urlaub"));
    EXPECT_EQ(data.FieldValue(2).toInt(), 7);
    data.Next();
    EXPECT_FALSE(data.Eof());
    EXPECT_EQ(data.FieldValue(0).toString(), QStringLiteral("B2"));
    // The first Next moved from row 7 to row 8, where Eof is still false; this one steps past the
    // last row. Eof thus means beyond the last row, not on it, which is what the loop in Select
    // depends on.
    data.Next();
    EXPECT_TRUE(data.Eof());
    EXPECT_FALSE(data.FieldValue(0).isValid()) << "no row beyond the end";
    data.Close();
    EXPECT_FALSE(data.Active());

    EXPECT_EQ(backend->Execute(QStringLiteral("update films set caption = ? where ukey = ?"),
                               {QStringLiteral("Sommer"), QStringLiteral("A1")}),
              1);
    EXPECT_EQ(SelectOne(*backend, QStringLiteral("select caption from films where ukey = ?"), {QStringLiteral("A1")}).toString(),
              QStringLiteral("Sommer"));
    // The table holds two rows at this point, yet a schema change reports 0 and not the rows it
    // may have touched.
    EXPECT_EQ(backend->Execute(QStringLiteral("alter table films add column size int"), {}), 0);
    EXPECT_EQ(backend->Execute(QStringLiteral("delete from films where nr > ?"), {0}), 2);
    EXPECT_EQ(SelectOne(*backend, QStringLiteral("select count(*) from films")).toInt(), 0);
    EXPECT_EQ(backend->Execute(QStringLiteral("drop table films"), {}), 0);
}

TEST_F(QtSqlBackendTest, ValuesSurviveTheRoundTrip)
{
    struct Case
    {
        const char *name;
        const char *column; // the column type
        QVariant stored;    // bound on insert
        QVariant expected;  // read back; its type is the type the dataset must give
        // With a bound value in the select the server sends doubles in binary, and the client
        // library writes them into a text of the column's display width (22 characters): a
        // negative double of 17 digits with a three-digit exponent loses its last digit there.
        // The catalogue keeps no double columns (its numbers are decimal(13,3)).
        double boundRelativeError = 0;
    };
    const QString umlauts = QStringLiteral("Müller, Größe, Ärger, Öl, Übel, äöüß €");
    // Grows until it has at least 100000 characters. That is more than the 65535 bytes a plain
    // text column can hold, which is why the case uses mediumtext. The quotes, backslashes and
    // semicolons would break a value pasted unescaped into the statement.
    QString longText;
    for (int i = 0; longText.size() < 100000; ++i)
        longText += QStringLiteral("Zeile %1 mit Ümlaut, 'Quote' und \\ ; ").arg(i);
    const double maxDouble = std::numeric_limits<double>::max();
    // For a double, min() is the smallest positive normal value, about 2.2e-308, not the most
    // negative one. The case negates it to get the sign, the 17 digits and the three-digit
    // exponent together.
    const double minNormal = std::numeric_limits<double>::min();
    const double denormal = std::numeric_limits<double>::denorm_min();
    // The type of the expected value matters as much as its content. Decimals must come back as
    // text with all three places, so the double 2.5 reads as "2.500"; decimal(13,3) has ten digits
    // before the point, which makes 9999999999.999 its largest value. The null cases expect a
    // variant with no type at all.
    const Case cases[] = {
        {"umlauts", "varchar(100)", umlauts, umlauts},
        {"four-byte character", "varchar(20)", QStringLiteral("Kamera 📷"), QStringLiteral("Kamera 📷")},
        {"single quote", "varchar(50)", QStringLiteral("O'Neill's 'Bild'"), QStringLiteral("O'Neill's 'Bild'")},
        {"double quote", "varchar(50)", QStringLiteral("Sag \"Käse\""), QStringLiteral("Sag \"Käse\"")},
        {"backslashes", "varchar(50)", QStringLiteral("C:\\Bilder\\2006\\n\\"), QStringLiteral("C:\\Bilder\\2006\\n\\")},
        {"placeholder and colon in a value", "varchar(50)", QStringLiteral("? :name '?'"), QStringLiteral("? :name '?'")},
        {"empty text is not null", "varchar(10)", QStringLiteral(""), QStringLiteral("")},
        {"long text", "mediumtext", longText, longText},
        {"largest double", "double", maxDouble, maxDouble},
        {"smallest normal double", "double", -minNormal, -minNormal, 1e-15},
        {"denormal double", "double", denormal, denormal},
        {"one tenth", "double", 0.1, 0.1},
        {"decimal exact text", "decimal(13,3)", QStringLiteral("9999999999.999"), QStringLiteral("9999999999.999")},
        {"decimal negative", "decimal(13,3)", QStringLiteral("-0.001"), QStringLiteral("-0.001")},
        {"decimal from a double", "decimal(13,3)", 2.5, QStringLiteral("2.500")},
        {"largest int", "int", std::numeric_limits<int>::max(), std::numeric_limits<int>::max()},
        {"largest bigint", "bigint", qlonglong(std::numeric_limits<qint64>::max()), qlonglong(std::numeric_limits<qint64>::max())},
        {"null text", "varchar(10)", QVariant(), QVariant()},
        {"null number", "int", QVariant(), QVariant()},
        {"null decimal", "decimal(13,3)", QVariant(), QVariant()},
    };

    auto backend = Open();
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has another column type and so needs a table of its own: v1, v2 and so on.
        const QString table = QStringLiteral("v%1").arg(++index);
        // Table names and column types cannot be bound as values, so they are put into the text;
        // only the stored value goes through a placeholder.
        backend->Execute(QStringLiteral("create table %1 (id int primary key, v %2)").arg(table, QLatin1String(c.column)), {});
        // An ASSERT ends the whole test, so a failed insert also keeps the later cases from
        // running. A failed EXPECT lets them go on.
        ASSERT_EQ(backend->Execute(QStringLiteral("insert into %1 (id, v) values (?, ?)").arg(table), {1, c.stored}), 1);
        // Without values the select goes as text, with them as a prepared statement: the
        // server sends the rows in two different forms.
        const QVariant plain = SelectOne(*backend, QStringLiteral("select v from %1").arg(table));
        const QVariant bound = SelectOne(*backend, QStringLiteral("select v from %1 where id = ?").arg(table), {1});
        for (const bool isBound : {false, true}) {
            SCOPED_TRACE(isBound ? "bound select" : "plain select");
            const QVariant &read = isBound ? bound : plain;
            // Null is checked first and leaves the loop body, because the type checks below would
            // fail on a variant without a type.
            if (!c.expected.isValid()) {
                EXPECT_FALSE(read.isValid()) << "a null column is a null variant without a type, got " << read.typeName();
                continue;
            }
            // This separates empty text from null: the empty string case must arrive here as a
            // value.
            ASSERT_FALSE(read.isNull());
            switch (c.expected.typeId()) {
            case QMetaType::Double:
                ASSERT_EQ(read.typeId(), QMetaType::Double) << read.typeName();
                // The tolerance is relative: 2.2e-308 times 1e-15 is about 2.2e-323, only a few
                // steps of the smallest denormal. It applies to the bound select alone; the plain
                // select must match exactly, as must the other doubles in both forms.
                if (isBound && c.boundRelativeError > 0)
                    EXPECT_NEAR(read.toDouble(), c.expected.toDouble(), std::abs(c.expected.toDouble()) * c.boundRelativeError);
                else
                    EXPECT_EQ(read.toDouble(), c.expected.toDouble());
                break;
            case QMetaType::QString:
                ASSERT_EQ(read.typeId(), QMetaType::QString) << read.typeName();
                EXPECT_EQ(read.toString(), c.expected.toString());
                break;
            // Integers are compared by value only, without a check of the variant's type. A 64-bit
            // comparison holds the largest bigint, 9223372036854775807, without loss.
            default: EXPECT_EQ(read.toLongLong(), c.expected.toLongLong()); break;
            }
        }
    }
}

TEST_F(QtSqlBackendTest, RowsAffectedCountMatchedRows)
{
    auto backend = Open();
    CreateNumbers(*backend);
    // The cases run in order on one table and build on each other. The fourth matches rows 2 and 3
    // and counts 2, although row 2 already says "zwei"; with the delete of row 3 moved before it,
    // it would count 1.
    const struct
    {
        const char *name;
        const char *statement;
        QVariantList values;
        int64_t rows;
    } cases[] = {
        // The callers insert when an update reports no row: writing a row's own values must not.
        {"unchanged update", "update numbers set caption = ? where id = ?", {QStringLiteral("eins"), 1}, 1},
        {"changed update", "update numbers set caption = ? where id = ?", {QStringLiteral("one"), 1}, 1},
        {"no matching row", "update numbers set caption = ? where id = ?", {QStringLiteral("x"), 99}, 0},
        {"several rows, one unchanged", "update numbers set caption = ? where id >= ?", {QStringLiteral("zwei"), 2}, 2},
        {"delete", "delete from numbers where id = ?", {3}, 1},
        {"a select affects none", "select * from numbers", {}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(backend->Execute(QLatin1String(c.statement), c.values), c.rows);
    }
}

TEST_F(QtSqlBackendTest, CommitKeepsAndRollbackDiscards)
{
    auto backend = Open();
    auto other = Open();
    CreateNumbers(*backend);
    EXPECT_FALSE(backend->InTransaction());

    backend->StartTransaction();
    EXPECT_TRUE(backend->InTransaction());
    backend->Execute(QStringLiteral("insert into numbers (id, caption) values (?, ?)"), {4, QStringLiteral("vier")});
    // The insert is still uncommitted, so the other session counts the three original rows; after
    // the commit it counts four.
    EXPECT_EQ(SelectOne(*other, QStringLiteral("select count(*) from numbers")).toInt(), 3) << "seen before the commit";
    backend->Commit();
    EXPECT_FALSE(backend->InTransaction());
    EXPECT_EQ(SelectOne(*other, QStringLiteral("select count(*) from numbers")).toInt(), 4);

    backend->StartTransaction();
    backend->Execute(QStringLiteral("delete from numbers"), {});
    backend->Execute(QStringLiteral("insert into numbers (id, caption) values (?, ?)"), {5, QStringLiteral("fünf")});
    // Inside its own transaction the backend sees its changes: four rows deleted and one inserted
    // leave 1. The rollback undoes both statements together, so the count returns to 4 and row 5
    // never reaches the other session.
    EXPECT_EQ(SelectOne(*backend, QStringLiteral("select count(*) from numbers")).toInt(), 1);
    backend->Rollback();
    EXPECT_FALSE(backend->InTransaction());
    EXPECT_EQ(SelectOne(*backend, QStringLiteral("select count(*) from numbers")).toInt(), 4);
    EXPECT_EQ(SelectOne(*other, QStringLiteral("select count(*) from numbers where id = 5")).toInt(), 0);
}

TEST_F(QtSqlBackendTest, LockConflictFailsAndSucceedsAfterTheOtherCommits)
{
    auto first = Open();
    auto second = Open();
    CreateNumbers(*first);

    first->StartTransaction();
    // The update takes the row lock on id 1, and the open transaction holds it until the commit
    // further down.
    EXPECT_EQ(first->Execute(QStringLiteral("update numbers set caption = ? where id = ?"), {QStringLiteral("erst"), 1}), 1);

    // Without the session's one-second lock wait this would hang for the server's fifty.
    second->StartTransaction();
    const auto error = ErrorOf([&] {
        second->Execute(QStringLiteral("update numbers set caption = ? where id = ?"), {QStringLiteral("zweit"), 1});
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Kind(), ZDbErrorKind::LockConflict) << error->what();
    // 1205 is the server's code for a lock wait that timed out, as opposed to a deadlock.
    EXPECT_EQ(error->Code(), 1205);
    // The same lock through "for update", as row locks take it.
    const auto forUpdate = ErrorOf([&] { Select(*second, QStringLiteral("select id from numbers where id = 1 for update")); });
    ASSERT_TRUE(forUpdate);
    EXPECT_EQ(forUpdate->Kind(), ZDbErrorKind::LockConflict) << forUpdate->what();

    first->Commit();
    // The failed attempts have left the second transaction open, so it can repeat the same update
    // in it once the lock is gone. The caller needs no new transaction after a lock conflict of
    // this kind.
    EXPECT_EQ(second->Execute(QStringLiteral("update numbers set caption = ? where id = ?"), {QStringLiteral("zweit"), 1}), 1);
    second->Commit();
    EXPECT_EQ(SelectOne(*first, QStringLiteral("select caption from numbers where id = 1")).toString(), QStringLiteral("zweit"));
}

TEST_F(QtSqlBackendTest, DuplicateKeyHasItsKind)
{
    auto backend = Open();
    backend->Execute(QStringLiteral("create table sperren (ukey char(32) primary key, lockkey varchar(50) not null)"), {});
    // The uniqueness that matters here is on lockkey, not on the primary key. The second insert
    // brings a new ukey, K2, so only this index can refuse it.
    backend->Execute(QStringLiteral("create unique index sperren_lockkey on sperren (lockkey)"), {});
    backend->Execute(QStringLiteral("insert into sperren (ukey, lockkey) values (?, ?)"), {QStringLiteral("K1"), QStringLiteral("Größe")});

    const auto error = ErrorOf([&] {
        backend->Execute(QStringLiteral("insert into sperren (ukey, lockkey) values (?, ?)"), {QStringLiteral("K2"), QStringLiteral("Größe")});
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Kind(), ZDbErrorKind::DuplicateKey);
    EXPECT_EQ(error->Code(), 1062);
    // The server's message, readable: the client hands it over as Latin-1.
    EXPECT_TRUE(QString::fromUtf8(error->what()).contains(QStringLiteral("Größe"))) << error->what();

    // A missing table has a code, 1146, but no kind of its own; callers that branch on the kind
    // get Other and must look at the code for more.
    const auto other = ErrorOf([&] { backend->Execute(QStringLiteral("insert into missing_table values (?)"), {1}); });
    ASSERT_TRUE(other);
    EXPECT_EQ(other->Kind(), ZDbErrorKind::Other);
    EXPECT_EQ(other->Code(), 1146);

    // Strict mode refuses what would otherwise be cut silently.
    const auto tooLong = ErrorOf([&] {
        backend->Execute(QStringLiteral("insert into sperren (ukey, lockkey) values (?, ?)"),
                         {QStringLiteral("K3"), QString(51, QLatin1Char('x'))});
    });
    ASSERT_TRUE(tooLong);
    EXPECT_EQ(tooLong->Kind(), ZDbErrorKind::Other);
}

TEST_F(QtSqlBackendTest, SessionSettings)
{
    auto backend = Open();
    const Rows rows = Select(*backend, QStringLiteral("select @@session.innodb_lock_wait_timeout, @@session.sql_mode, "
                                                      "@@session.character_set_connection, @@session.character_set_results"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toInt(), 1);
    // The server returns the modes as one comma-separated text. Splitting it compares whole names,
    // so a mode whose name merely contains another cannot match.
    const QStringList modes = rows[0][1].toString().split(QLatin1Char(','));
    EXPECT_TRUE(modes.contains(QStringLiteral("STRICT_ALL_TABLES"))) << rows[0][1].toString().toStdString();
    EXPECT_TRUE(modes.contains(QStringLiteral("NO_ENGINE_SUBSTITUTION")));
    EXPECT_FALSE(modes.contains(QStringLiteral("NO_BACKSLASH_ESCAPES"))) << "the dump scripts' literals escape with backslashes";
    EXPECT_FALSE(modes.contains(QStringLiteral("ANSI_QUOTES"))) << "the dump scripts' literals are in double quotes";
    EXPECT_EQ(rows[0][2].toString(), QStringLiteral("utf8mb4"));
    EXPECT_EQ(rows[0][3].toString(), QStringLiteral("utf8mb4"));
    // The server's own default is a snapshot per transaction, under which a locked row re-reads stale.
    EXPECT_EQ(SelectOne(*backend, QStringLiteral("select @@session.tx_isolation")).toString(), QStringLiteral("READ-COMMITTED"));
}

TEST_F(QtSqlBackendTest, EveryTransactionIsReadCommittedWhateverTheSessionWasSetTo)
{
    auto backend = Open();
    CreateNumbers(*backend);
    // Something else in the session set another level: the next transaction still reads what is committed.
    backend->Execute(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ"), {});
    auto other = Open();
    backend->StartTransaction();
    // This first read is essential. Under repeatable read it would fix the snapshot, and the read
    // after the other session's update would still give "eins". Without it the snapshot would only
    // be taken later, and the test would pass at either level.
    const QVariant before = SelectOne(*backend, QStringLiteral("select caption from numbers where id = 1"));
    other->Execute(QStringLiteral("update numbers set caption = ? where id = 1"), {QStringLiteral("neu")});
    EXPECT_EQ(SelectOne(*backend, QStringLiteral("select caption from numbers where id = 1")).toString(), QStringLiteral("neu"))
        << "was " << before.toString().toStdString();
    backend->Rollback();
}

TEST(QtSqlDialectText, EachServerIsToldReadCommittedForItsSessionAndEachTransaction)
{
    // SQL Server and Oracle cannot be reached here; what they are sent is fixed by these texts.
    const struct
    {
        const char *name;
        uint8_t dialect;
        // The whole list is compared, so order and number count too. The lock waits agree although
        // the units differ: MySQL takes 1 in seconds, SQL Server 1000 in milliseconds.
        QStringList session;
        // MySQL refuses SET TRANSACTION without SESSION inside an open transaction, so its text
        // belongs here.
        QStringList before;
        // Oracle accepts SET TRANSACTION only as the first statement of the transaction, so its
        // text stands in this list and the one before stays empty.
        QStringList first;
        // MySQL joins the read-only mode to the isolation level in one statement, and Oracle's
        // read-only statement replaces the level. SQL Server gets the same text as for writing.
        QStringList readOnlyBefore;
        QStringList readOnlyFirst;
    } cases[] = {
        {"MySQL", sqlMySql,
         {QStringLiteral("SET NAMES utf8mb4"), QStringLiteral("SET SESSION innodb_lock_wait_timeout=1"),
          QStringLiteral("SET SESSION sql_mode='STRICT_ALL_TABLES,NO_ENGINE_SUBSTITUTION'"),
          QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED")},
         {QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED")}, {},
         {QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED, READ ONLY")}, {}},
        {"SQL Server", sqlMsSql,
         {QStringLiteral("SET LOCK_TIMEOUT 1000"), QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED")},
         {QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED")}, {},
         {QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED")}, {}},
        {"Oracle", sqlOracle, {QStringLiteral("ALTER SESSION SET ISOLATION_LEVEL = READ COMMITTED")}, {},
         {QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED")}, {}, {QStringLiteral("SET TRANSACTION READ ONLY")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SessionStatements(c.dialect), c.session);
        const ZTransactionStatements writing = TransactionStatements(c.dialect, false);
        EXPECT_EQ(writing.Before, c.before);
        EXPECT_EQ(writing.First, c.first);
        const ZTransactionStatements reading = TransactionStatements(c.dialect, true);
        EXPECT_EQ(reading.Before, c.readOnlyBefore);
        EXPECT_EQ(reading.First, c.readOnlyFirst);
    }
}

TEST_F(QtSqlBackendTest, WrongPasswordRaises)
{
    // Taken before the attempt, so that a connection left in Qt's list by the failed opening shows
    // up in the comparison below.
    const QStringList before = OrvenaConnections();
    ZConnectParams wrong = Params();
    wrong.Password += QStringLiteral("-falsch");
    const auto error = ErrorOf([&] { OpenMySqlDatabase(wrong); });
    ASSERT_TRUE(error);
    // The server answered and refused the login with 1045, so this is not a lost connection;
    // trying again with the same parameters would not help.
    EXPECT_EQ(error->Kind(), ZDbErrorKind::Other);
    EXPECT_EQ(error->Code(), 1045);
    EXPECT_TRUE(QString::fromUtf8(error->what()).contains(QStringLiteral("Access denied"))) << error->what();
    EXPECT_EQ(OrvenaConnections(), before) << "the failed connection stays registered";

    ZConnectParams unknownDatabase = Params();
    unknownDatabase.Database += QStringLiteral("_gibt_es_nicht");
    const auto noDatabase = ErrorOf([&] { OpenMySqlDatabase(unknownDatabase); });
    ASSERT_TRUE(noDatabase);
    // The login is valid this time and only the database name is wrong, which the server reports
    // as 1049.
    EXPECT_EQ(noDatabase->Code(), 1049);
}

TEST(QtSqlBackendServerless, NoServerAtThePortIsAConnectionError)
{
    ZConnectParams params;
    // The numeric address matters: for "localhost" the MySQL client uses a Unix socket where the
    // platform has one, and the port would be ignored.
    params.Host = QStringLiteral("127.0.0.1");
    params.Port = 1; // nothing listens on tcpmux
    params.User = QStringLiteral("nobody");
    const auto error = ErrorOf([&] { OpenMySqlDatabase(params); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Kind(), ZDbErrorKind::ConnectionLost) << error->what();
    // Both are client codes for a server that cannot be reached; which of the two comes depends on
    // the client library.
    EXPECT_TRUE(error->Code() == 2002 || error->Code() == 2003) << error->Code();
}

TEST_F(QtSqlBackendTest, PingReconnectsWithTheSessionSettings)
{
    auto backend = Open();
    auto killer = Open();
    CreateNumbers(*backend);
    // The server gives each session a new id, so comparing ids shows whether Ping kept the
    // connection or replaced it.
    const qlonglong id = SelectOne(*backend, QStringLiteral("select connection_id()")).toLongLong();
    backend->Ping();
    EXPECT_EQ(SelectOne(*backend, QStringLiteral("select connection_id()")).toLongLong(), id) << "a live connection stays";

    // The id is put into the text, and the kill comes from the other backend, so the first one
    // learns of the loss only when it next talks to the server.
    killer->Execute(QStringLiteral("kill connection %1").arg(id), {});
    backend->Ping();
    EXPECT_NE(SelectOne(*backend, QStringLiteral("select connection_id()")).toLongLong(), id);
    // Session variables end with their session, so the new connection must be given all of them
    // again.
    EXPECT_EQ(SelectOne(*backend, QStringLiteral("select @@session.innodb_lock_wait_timeout")).toInt(), 1);
    EXPECT_TRUE(SelectOne(*backend, QStringLiteral("select @@session.sql_mode")).toString().contains(QStringLiteral("STRICT_ALL_TABLES")));
    // Setting caption to itself changes nothing, so 1 can only mean matched rows. That way of
    // counting is an option of the connect itself, not a session variable, and the two checks
    // above would not notice its absence.
    EXPECT_EQ(backend->Execute(QStringLiteral("update numbers set caption = caption where id = ?"), {1}), 1)
        << "found rows again after the reconnect";
}

TEST_F(QtSqlBackendTest, LossInsideATransactionIsReportedNotHidden)
{
    auto backend = Open();
    auto killer = Open();
    CreateNumbers(*backend);
    backend->StartTransaction();
    backend->Execute(QStringLiteral("insert into numbers (id, caption) values (?, ?)"), {4, QStringLiteral("vier")});
    const qlonglong id = SelectOne(*backend, QStringLiteral("select connection_id()")).toLongLong();
    killer->Execute(QStringLiteral("kill connection %1").arg(id), {});

    // A fresh session would have lost the insert and the locks without anyone noticing.
    const auto error = ErrorOf([&] { backend->Ping(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Kind(), ZDbErrorKind::ConnectionLost) << error->what();
    // The transaction still counts as open after the loss. The caller has to end it with Rollback
    // before the backend connects again.
    EXPECT_TRUE(backend->InTransaction());
    // A statement must fail as well. On a silently renewed session row 5 would be committed on its
    // own, without row 4 that belongs with it.
    const auto statement = ErrorOf([&] {
        backend->Execute(QStringLiteral("insert into numbers (id, caption) values (?, ?)"), {5, QStringLiteral("fünf")});
    });
    ASSERT_TRUE(statement);
    EXPECT_EQ(statement->Kind(), ZDbErrorKind::ConnectionLost) << statement->what();

    // The server dropped the transaction with the session: the rollback has nothing to undo.
    EXPECT_NO_THROW(backend->Rollback());
    EXPECT_FALSE(backend->InTransaction());
    // With the transaction ended, Ping may connect again. The count is the original three: neither
    // row 4 nor row 5 survived.
    backend->Ping();
    EXPECT_EQ(SelectOne(*backend, QStringLiteral("select count(*) from numbers")).toInt(), 3);
}

TEST_F(QtSqlBackendTest, DataSetReadsWholeResults)
{
    auto backend = Open();
    CreateNumbers(*backend);
    ZDataSet &data = backend->DataSet();

    data.SetStatement(QStringLiteral("select id from numbers where id > ?"), {10});
    data.Open();
    EXPECT_TRUE(data.Active());
    // An empty result stands at its end right after Open, yet it is active and knows its columns.
    EXPECT_TRUE(data.Eof());
    EXPECT_EQ(data.RecordCount(), 0);
    EXPECT_EQ(data.FieldCount(), 1) << "the columns are known without rows";
    data.Close();

    // Only ODBC caps a select; MySQL puts its limit into the statement.
    backend->SetMaxRecords(1);
    data.SetStatement(QStringLiteral("select id, caption from numbers order by id"), {});
    data.Open();
    EXPECT_EQ(data.RecordCount(), 3);
    // The connection is free while the rows are walked: a statement in between leaves them.
    backend->Execute(QStringLiteral("delete from numbers where id = ?"), {2});
    // Collects 1, 2 and 3 although row 2 has just been deleted: the rows were fetched in full at
    // Open, so Execute can use the same connection during the walk.
    QList<int> ids;
    for (; !data.Eof(); data.Next())
        ids.append(data.FieldValue(0).toInt());
    EXPECT_EQ(ids, (QList<int>{1, 2, 3}));
    // The cursor is past the end, and index 5 lies beyond the two columns; the result is an
    // invalid variant, not an error.
    EXPECT_FALSE(data.FieldValue(5).isValid());
    data.Close();

    // A literal "?" is no placeholder when nothing is bound.
    EXPECT_EQ(SelectOne(*backend, QStringLiteral("select '?'")).toString(), QStringLiteral("?"));
    // With a value bound, the colon inside the literal must not be taken for a named placeholder:
    // "x" joined to 'a:b' gives "xa:b".
    EXPECT_EQ(SelectOne(*backend, QStringLiteral("select concat(?, 'a:b')"), {QStringLiteral("x")}).toString(),
              QStringLiteral("xa:b"));

    // The column does not exist, which the server reports as 1054. The dataset must be inactive
    // afterwards, so that the next user does not find a half-opened result.
    const auto error = ErrorOf([&] {
        data.SetStatement(QStringLiteral("select nothing from numbers"), {});
        data.Open();
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Code(), 1054);
    EXPECT_FALSE(data.Active());
}

TEST_F(QtSqlBackendTest, ConnectionsGoWithTheirBackends)
{
    const QStringList before = OrvenaConnections();
    ZWarningCatcher warnings;
    // The list is shared by all catchers, so warnings kept from an earlier one would otherwise
    // count here.
    ZWarningCatcher::Messages().clear();
    {
        // The backends go at the end of this block in reverse order: second with its transaction
        // open, then first with its dataset open. Qt warns when a connection is removed while a
        // query still uses it, so the empty warning list below shows that queries are released
        // before their connection.
        auto first = Open();
        auto second = Open();
        EXPECT_EQ(OrvenaConnections().size(), before.size() + 2) << "one connection per backend object";
        CreateNumbers(*first);
        Select(*first, QStringLiteral("select * from numbers"));
        first->DataSet().SetStatement(QStringLiteral("select * from numbers"), {});
        first->DataSet().Open(); // left open on purpose
        second->StartTransaction();
        second->Execute(QStringLiteral("insert into numbers (id, caption) values (?, ?)"), {9, QStringLiteral("neun")});
    }
    EXPECT_EQ(OrvenaConnections(), before);
    EXPECT_TRUE(ZWarningCatcher::Messages().isEmpty()) << ZWarningCatcher::Messages().join(QLatin1Char('\n')).toStdString();

    // Opened only after the connection names were compared, since it adds a name itself.
    auto check = Open();
    EXPECT_EQ(SelectOne(*check, QStringLiteral("select count(*) from numbers where id = 9")).toInt(), 0)
        << "a backend that goes in a transaction commits nothing";
}

// ---- ODBC ----

TEST(OdbcConnectString, FromAdo)
{
    const struct
    {
        const char *name;
        // Selects the target form: 2 gives a FreeTDS string, which ends in TDS_Version even for
        // empty input, and 3 gives an Oracle string without it.
        uint8_t dialect;
        // ADO values may be quoted, with a doubled quote standing for one: 'it''s' is it's. Only
        // the first equals sign separates name and value, so a=b survives as a password. An item
        // without an equals sign, such as the lone x, is ignored.
        const char *ado;
        // A value with a semicolon or brace goes into braces, and a closing brace inside is
        // doubled: a{b}c becomes {a{b}}c}. For SQL Server "dbhost,1433" is split into Server and
        // Port, while Oracle's "dbhost:1521/bilder" stays whole as DBQ. Names absent from the
        // input are left out, but an empty password is written as PWD=.
        const char *odbc;
    } cases[] = {
        {"SQL Server, host and port", 2,
         "Provider=SQLOLEDB.1;Persist Security Info=True;Data Source=dbhost,1433;Initial Catalog=bilder;"
         "User ID=orvena;Password=geheim",
         "Driver=FreeTDS;Server=dbhost;Port=1433;Database=bilder;UID=orvena;PWD=geheim;TDS_Version=7.3"},
        {"names in any case", 2, "PROVIDER=sqloledb;data source=srv;INITIAL CATALOG=db;user id=u;PASSWORD=p",
         "Driver=FreeTDS;Server=srv;Database=db;UID=u;PWD=p;TDS_Version=7.3"},
        {"network address over data source", 2, "Provider=SQLOLEDB;Data Source=alias;Network Address=10.0.0.5,1500;Initial Catalog=db",
         "Driver=FreeTDS;Server=10.0.0.5;Port=1500;Database=db;TDS_Version=7.3"},
        {"named instance and tcp prefix", 2, "Provider=SQLOLEDB;Data Source=tcp:srv\\SQLEXPRESS;Initial Catalog=db",
         "Driver=FreeTDS;Server=srv\\SQLEXPRESS;Database=db;TDS_Version=7.3"},
        {"spaces around names and values", 2, " Data Source = srv ; Initial Catalog = db ; User ID = u ",
         "Driver=FreeTDS;Server=srv;Database=db;UID=u;TDS_Version=7.3"},
        {"quoted password with semicolon", 2, "Data Source=srv;User ID=u;Password=\"ge;heim\"",
         "Driver=FreeTDS;Server=srv;UID=u;PWD={ge;heim};TDS_Version=7.3"},
        {"single-quoted value with doubled quote", 2, "Data Source=srv;Password='it''s'",
         "Driver=FreeTDS;Server=srv;PWD=it's;TDS_Version=7.3"},
        {"brace in a value", 2, "Data Source=srv;Password=a{b}c",
         "Driver=FreeTDS;Server=srv;PWD={a{b}}c};TDS_Version=7.3"},
        {"equals sign in a value", 2, "Data Source=srv;Password=a=b", "Driver=FreeTDS;Server=srv;PWD=a=b;TDS_Version=7.3"},
        {"empty password kept", 2, "Data Source=srv;User ID=sa;Password=", "Driver=FreeTDS;Server=srv;UID=sa;PWD=;TDS_Version=7.3"},
        {"last of a name twice wins", 2, "Data Source=a;Data Source=b", "Driver=FreeTDS;Server=b;TDS_Version=7.3"},
        {"trailing semicolon and empty items", 2, "Data Source=srv;;Initial Catalog=db;",
         "Driver=FreeTDS;Server=srv;Database=db;TDS_Version=7.3"},
        {"empty string", 2, "", "Driver=FreeTDS;TDS_Version=7.3"},
        {"Oracle", 3, "Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User ID=scott;Password=tiger;Persist Security Info=True",
         "Driver=Oracle;DBQ=ORCL;UID=scott;PWD=tiger"},
        {"Oracle easy connect", 3, "Provider=MSDAORA;Data Source=dbhost:1521/bilder;User ID=u;Password=p;x",
         "Driver=Oracle;DBQ=dbhost:1521/bilder;UID=u;PWD=p"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OdbcConnectStringFromAdo(QString::fromUtf8(c.ado), c.dialect).toStdString(), std::string(c.odbc));
    }
}

TEST(OdbcBackend, OpeningWithoutADriverRaisesCleanly)
{
    // Compared once after the loop, so a name left behind by any of the cases fails the test.
    const QStringList before = OrvenaConnections();
    const struct
    {
        const char *name;
        uint8_t dialect;
        const char *connect;
    } cases[] = {
        // No Oracle ODBC driver is installed here.
        {"Oracle driver missing", 3, "Driver=Oracle;DBQ=ORCL;UID=scott;PWD=tiger"},
        {"unknown driver name", 2, "Driver=NoSuchDriver;Server=127.0.0.1"},
        {"FreeTDS with no server", 2, "Driver=FreeTDS;Server=127.0.0.1;Port=1;Database=db;UID=u;PWD=p;TDS_Version=7.3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ZConnectParams params;
        params.ConnectString = QString::fromUtf8(c.connect);
        // The third case fails with or without FreeTDS installed: either the driver cannot be
        // loaded or nothing answers at port 1.
        const auto error = ErrorOf([&] { OpenOdbcDatabase(c.dialect, params); });
        ASSERT_TRUE(error);
        // Only the presence of a message is checked, because its wording and code come from the
        // driver manager or the driver and differ between installations.
        EXPECT_FALSE(QString::fromUtf8(error->what()).trimmed().isEmpty());
    }
    EXPECT_EQ(OrvenaConnections(), before);
}

} // namespace qt_sql_backend_test
