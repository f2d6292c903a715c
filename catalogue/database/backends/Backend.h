#pragma once
// One open connection to the backend of a catalogue: Firebird through its client library, MySQL
// and the ODBC dialects through Qt SQL. The database object holds at most one and runs every
// statement on it; nesting of transactions is the database object's business, a backend knows
// only one real transaction at a time.
#include "records/Query.h"
#include "records/Records.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <cstdint>
#include <functional>

// Where the database of a connection lies and who connects.
struct ZConnectParams
{
    QString Host;      // Firebird: empty opens the file through the embedded engine
    int Port = 0;      // 0: the backend's default port
    QString Database;  // Firebird: the database file; MySQL: the schema; ODBC: unused
    QString User;
    QString Password;
    QString ConnectString; // ODBC: the driver's connection string
    QString SessionMark;   // the program session whose connection this is (SetSessionMark)
};

// Host and port from a host text: "host:port" selects a port other than the backend's own; a
// text without a valid port after its last colon is all host.
inline void SetHostAndPort(ZConnectParams &params, const QString &hostText)
{
    QString host = hostText;
    const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon > 0) {
        bool ok = false;
        const int port = host.mid(colon + 1).toInt(&ok);
        if (ok && port > 0 && port <= 65535) {
            params.Port = port;
            host = host.left(colon);
        }
    }
    params.Host = host;
}

// The server lock that marks a MySQL session's connections and the Firebird context variable
// that marks its attachments.
inline QString SessionMarkLockName(const QString &mark)
{
    return QStringLiteral("orvena_session_") + mark;
}
inline constexpr const char *kFirebirdSessionMarkName = "ORVENA_SESSION";

class ZBackend
{
public:
    virtual ~ZBackend() = default;

    // 0 Firebird, 1 MySQL, 2 MS SQL Server, 3 Oracle.
    virtual uint8_t Dialect() const = 0;
    virtual const ZConnectParams &Params() const = 0;

    // The connection's dataset for selects. Outside a transaction a select runs in a read
    // transaction of its own that ends when the dataset is closed.
    virtual ZDataSet &DataSet() = 0;

    // Runs one statement (DDL or DML) with the values bound to its "?" in order: QString,
    // int, qlonglong, double, or a null QVariant. Outside a transaction the statement is
    // committed at once, so DDL is visible to the statements after it. The rows affected
    // (0 for DDL); a backend error raises EDatabaseError with its kind.
    virtual int64_t Execute(const QString &text, const QVariantList &values) = 0;

    // Runs a select and hands its rows to onRow one at a time, the columns standing on each row
    // in turn (one object for every row of the select); onRow's false ends it. The rows handed
    // over; an error closes the dataset and goes on to the caller. Through the dataset the whole
    // result is read first; a backend that fetches row by row hands each row over as it comes,
    // so a large table is never held whole.
    virtual int64_t SelectRows(const QString &text, const QVariantList &values,
                               const std::function<bool(const ZResultColumns &)> &onRow)
    {
        ZDataSet &dataSet = DataSet();
        int64_t rows = 0;
        try {
            dataSet.SetStatement(text, values);
            dataSet.Open();
            while (!dataSet.Eof()) {
                ++rows;
                if (!onRow(dataSet))
                    break;
                dataSet.Next();
            }
            dataSet.Close();
        } catch (...) {
            if (dataSet.Active())
                dataSet.Close();
            throw;
        }
        return rows;
    }

    // Runs a select the user wrote, with the values of its "?" marks bound, as SelectRows hands
    // rows over: as one prepared statement, which the server parses alone (a second statement
    // behind it is a syntax error, never run), and only when the engine takes it for a select,
    // so neither a write nor a statement that ends the transaction reaches it. A backend that
    // cannot make sure of that refuses.
    virtual int64_t SelectUserRows(const QString &text, const std::function<bool(const ZResultColumns &)> &onRow,
                                   const QVariantList &values = {})
    {
        (void)text;
        (void)onRow;
        (void)values;
        throw EDatabaseError(QStringLiteral("This connection runs no statements the user wrote"));
    }

    // One real transaction: read committed, and a row lock held by another session fails at
    // once (Firebird: no wait; MySQL: a 1 s lock wait) instead of hanging.
    virtual void StartTransaction() = 0;
    // The same, but the server refuses every write inside it: statements the user wrote run
    // here and are rolled back.
    virtual void StartReadOnlyTransaction() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual bool InTransaction() const = 0;

    // Marks the connection as one of the program session's, so another session can ask the
    // server whether it still runs (ZDataBase::SessionAlive): MySQL holds a named server lock,
    // Firebird a context variable of the attachment; the server drops either with the
    // connection. Every later (re)connect from these parameters marks itself again.
    virtual void SetSessionMark(const QString &mark) { (void)mark; }

    // While held (holds nest), a backend may keep the selects it prepares and run one of the
    // same text again with other values without preparing it anew; the last release frees them,
    // and so does Execute. A kept select keeps its tables in use for other connections' DDL, so
    // a hold lasts one run of batches.
    virtual void HoldPreparedSelects(bool hold) { (void)hold; }

    // Firebird: the database page of that number as the engine holds it, for what SQL cannot
    // tell without loading a table's metadata. Empty where the engine does not hand pages out
    // (another engine, a user who does not own the database, a page larger than one answer).
    virtual QByteArray PageContents(uint32_t page)
    {
        (void)page;
        return {};
    }

    // MySQL pings the server (and reconnects a dropped connection); the others do nothing.
    virtual void Ping() {}
    // ODBC: the most rows the next select returns (0 lifts the cap). The others put their
    // limit into the statement and ignore this.
    virtual void SetMaxRecords(int /*count*/) {}
};

// Holds the backend's prepared selects for as long as it lives; none without a backend.
class ZPreparedSelectsHold
{
public:
    explicit ZPreparedSelectsHold(ZBackend *backend) : FBackend(backend)
    {
        if (FBackend)
            FBackend->HoldPreparedSelects(true);
    }
    ~ZPreparedSelectsHold()
    {
        if (FBackend)
            FBackend->HoldPreparedSelects(false);
    }
    ZPreparedSelectsHold(const ZPreparedSelectsHold &) = delete;
    ZPreparedSelectsHold &operator=(const ZPreparedSelectsHold &) = delete;

private:
    ZBackend *FBackend;
};
