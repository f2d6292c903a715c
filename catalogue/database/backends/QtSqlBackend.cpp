// MySQL/MariaDB through QMYSQL and the ODBC dialects through QODBC: one QSqlDatabase per backend
// object, a dataset that reads a whole result at open, and the servers' error numbers turned
// into the kinds the catalogue acts on.
#include "QtSqlBackend.h"

#include "Language.h"
#include "MessageBoxes.h"
#include "fields/Fields.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>

#include <dlfcn.h>
#include <mysql.h>

namespace {

// ---- the MySQL client library ----

// The few calls made on QMYSQL's handle, looked up in the client library the driver has loaded.
// Linked directly, that library and the TLS libraries it needs were loaded and relocated at
// every start, also by a user who never opens a server catalogue.
class ZMySqlCalls
{
public:
    ZMySqlCalls()
        // RTLD_NOLOAD: only the library the driver uses, whose handle this is; none other is
        // loaded for it.
        : FLibrary(dlopen(ORVENA_MARIADB_SONAME, RTLD_LAZY | RTLD_NOLOAD))
    {
        LookUp("mysql_set_server_option", SetServerOption);
        LookUp("mysql_error", Error);
        LookUp("mysql_stmt_init", StmtInit);
        LookUp("mysql_stmt_prepare", StmtPrepare);
        LookUp("mysql_stmt_field_count", StmtFieldCount);
        LookUp("mysql_stmt_close", StmtClose);
    }
    ~ZMySqlCalls()
    {
        if (FLibrary)
            dlclose(FLibrary);
    }
    ZMySqlCalls(const ZMySqlCalls &) = delete;
    ZMySqlCalls &operator=(const ZMySqlCalls &) = delete;

    // False where the driver has not loaded the library (then it gave no handle of it either).
    bool Found() const { return SetServerOption && Error && StmtInit && StmtPrepare && StmtFieldCount && StmtClose; }

    decltype(&mysql_set_server_option) SetServerOption = nullptr;
    decltype(&mysql_error) Error = nullptr;
    decltype(&mysql_stmt_init) StmtInit = nullptr;
    decltype(&mysql_stmt_prepare) StmtPrepare = nullptr;
    decltype(&mysql_stmt_field_count) StmtFieldCount = nullptr;
    decltype(&mysql_stmt_close) StmtClose = nullptr;

private:
    template <class F> void LookUp(const char *name, F &call)
    {
        call = FLibrary ? reinterpret_cast<F>(dlsym(FLibrary, name)) : nullptr;
    }

    void *FLibrary;
};

// ---- error numbers ----

// MySQL/MariaDB client and server errno values the catalogue tells apart.
constexpr int kMyDupEntry = 1062;
constexpr int kMyLockWaitTimeout = 1205;
constexpr int kMyDeadlock = 1213;
constexpr int kMyConnectionError = 2002;
constexpr int kMyConnHostError = 2003;
constexpr int kMyServerGoneError = 2006;
constexpr int kMyServerLost = 2013;
constexpr int kMyAccessDenied = 1045;
constexpr int kMyDatabaseAccessDenied = 1044;
constexpr int kMyUnknownDatabase = 1049;

// The German texts of a server that cannot be reached or refuses the connection.
constexpr int kLostConnectionText = 9100;
constexpr int kServerGoneText = 9101;
constexpr int kCannotConnectText = 9102;
constexpr int kUnknownDatabaseText = 9103;
constexpr int kAccessDeniedText = 9104;

// Native codes of the two ODBC servers (SQL Server's error numbers, Oracle's ORA- numbers).
constexpr int kMsDuplicateKey = 2627;
constexpr int kMsDuplicateIndexKey = 2601;
constexpr int kMsLockTimeout = 1222;
constexpr int kMsDeadlock = 1205;
constexpr int kOraUniqueConstraint = 1;
constexpr int kOraResourceBusy = 54;
constexpr int kOraDeadlock = 60;

// The drivers' native type numbers (QSqlField::typeID) of binary floating-point columns:
// MYSQL_TYPE_FLOAT and MYSQL_TYPE_DOUBLE for QMYSQL, SQL_FLOAT, SQL_REAL and SQL_DOUBLE for QODBC.
// Their text is turned back into a double; decimals stay text.
constexpr std::initializer_list<int> kMySqlFloatTypes = {4, 5};
constexpr std::initializer_list<int> kOdbcFloatTypes = {6, 7, 8};

bool Contains(std::initializer_list<int> list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// QODBC joins the native codes of all diagnostic records with ";".
QList<int> NativeCodes(const QSqlError &error)
{
    QList<int> codes;
    const QStringList parts = error.nativeErrorCode().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        bool ok = false;
        const int code = part.trimmed().toInt(&ok);
        if (ok && code != 0)
            codes.append(code);
    }
    return codes;
}

ZDbErrorKind ErrorKind(uint8_t dialect, int code)
{
    switch (dialect) {
    case sqlMySql:
        switch (code) {
        case kMyDupEntry: return ZDbErrorKind::DuplicateKey;
        case kMyLockWaitTimeout:
        case kMyDeadlock: return ZDbErrorKind::LockConflict;
        case kMyConnectionError:
        case kMyConnHostError:
        case kMyServerGoneError:
        case kMyServerLost: return ZDbErrorKind::ConnectionLost;
        default: return ZDbErrorKind::Other;
        }
    case sqlMsSql:
        switch (code) {
        case kMsDuplicateKey:
        case kMsDuplicateIndexKey: return ZDbErrorKind::DuplicateKey;
        case kMsLockTimeout:
        case kMsDeadlock: return ZDbErrorKind::LockConflict;
        default: return ZDbErrorKind::Other;
        }
    case sqlOracle:
        switch (code) {
        case kOraUniqueConstraint: return ZDbErrorKind::DuplicateKey;
        case kOraResourceBusy:
        case kOraDeadlock: return ZDbErrorKind::LockConflict;
        default: return ZDbErrorKind::Other;
        }
    default: return ZDbErrorKind::Other;
    }
}

// The MySQL client reports statement errors in Latin-1 to Qt, but the server sends UTF-8, so
// a duplicate entry of "Müller" would read "MÃ¼ller"; the bytes are decoded again when they
// make valid UTF-8.
QString RepairedMessage(const QString &message)
{
    for (const QChar c : message) {
        if (c.unicode() > 0xFF)
            return message;
    }
    const QByteArray bytes = message.toLatin1();
    QString decoded = QString::fromUtf8(bytes);
    if (decoded.contains(QChar::ReplacementCharacter) || decoded.toUtf8() != bytes)
        return message;
    return decoded;
}

EDatabaseError MakeError(uint8_t dialect, const QSqlError &error, const ZConnectParams &params)
{
    QString message = error.databaseText().trimmed();
    if (message.isEmpty())
        message = error.driverText().trimmed();
    if (message.isEmpty())
        message = error.text().trimmed();
    const QList<int> codes = NativeCodes(error);
    if (dialect == sqlMySql) {
        message = RepairedMessage(message);
        const QString outage = MySqlOutageText(codes.value(0), params, message);
        if (!outage.isEmpty())
            message = outage;
    }
    for (const int code : codes) {
        const ZDbErrorKind kind = ErrorKind(dialect, code);
        if (kind != ZDbErrorKind::Other)
            return EDatabaseError(message, kind, code);
    }
    return EDatabaseError(message, ZDbErrorKind::Other, codes.value(0));
}

// ODBC values with a separator, a brace or spaces at an end go in braces, a closing brace
// doubled inside.
QString OdbcValue(const QString &value)
{
    const bool needsBraces = value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('{')) ||
                             value.contains(QLatin1Char('}')) || value != value.trimmed();
    if (!needsBraces)
        return value;
    QString inner = value;
    inner.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + inner + QLatin1Char('}');
}

// ---- the backend ----

class ZQtSqlBackend;

// Reads the whole result when opened, so the statement handle is released at once and the
// connection is free for the next statement while the caller walks the rows.
class ZQtSqlDataSet final : public ZDataSet
{
public:
    explicit ZQtSqlDataSet(ZQtSqlBackend &backend) : FBackend(backend) {}

    void SetStatement(const QString &text, const QVariantList &values) override
    {
        FText = text;
        FValues = values;
    }
    // Prepared even with nothing bound: the server then parses the text as one statement.
    void SetAlwaysPrepared(bool flag) { FAlwaysPrepared = flag; }
    // Refused unless the statement gave a result set.
    void SetOnlySelect(bool flag) { FOnlySelect = flag; }
    void Open() override;
    void Close() override
    {
        FActive = false;
        FRows.clear();
        FNames.clear();
        FRow = 0;
    }
    bool Active() const override { return FActive; }
    bool Eof() const override { return FRow >= FRows.size(); }
    void Next() override
    {
        if (FRow < FRows.size())
            ++FRow;
    }
    int RecordCount() const override { return static_cast<int>(FRows.size()); }
    int FieldCount() const override { return static_cast<int>(FNames.size()); }
    QString FieldName(int index) const override { return FNames.value(index); }
    QVariant FieldValue(int index) const override
    {
        if (Eof())
            return QVariant();
        return FRows.at(FRow).value(index);
    }

private:
    ZQtSqlBackend &FBackend;
    QString FText;
    QVariantList FValues;
    QStringList FNames;
    QList<QVariantList> FRows;
    qsizetype FRow = 0;
    bool FActive = false;
    bool FAlwaysPrepared = false;
    bool FOnlySelect = false;
};

class ZQtSqlBackend final : public ZBackend
{
public:
    ZQtSqlBackend(uint8_t dialect, const ZConnectParams &params)
        : FDialect(dialect), FParams(params), FDataSet(*this),
          FConnectionName(QStringLiteral("orvena-%1-%2")
                              .arg(dialect == sqlMySql ? QStringLiteral("mysql") : QStringLiteral("odbc"),
                                   QUuid::createUuid().toString(QUuid::WithoutBraces)))
    {
    }

    ~ZQtSqlBackend() override
    {
        // An ODBC driver refuses to disconnect while a manual-commit transaction is open and
        // would leave the connection behind.
        if (FInTransaction && FDb.isOpen())
            FDb.rollback();
        FDb.close();
        FDb = QSqlDatabase();
        QSqlDatabase::removeDatabase(FConnectionName);
    }

    ZQtSqlBackend(const ZQtSqlBackend &) = delete;
    ZQtSqlBackend &operator=(const ZQtSqlBackend &) = delete;

    void Connect()
    {
        const QString driver = FDialect == sqlMySql ? QStringLiteral("QMYSQL") : QStringLiteral("QODBC");
        FDb = QSqlDatabase::addDatabase(driver, FConnectionName);
        if (!FDb.isValid()) {
            const QString detail = FDb.lastError().text().trimmed();
            throw EDatabaseError(QStringLiteral("The Qt SQL driver %1 is not available%2")
                                     .arg(driver, detail.isEmpty() ? QString() : QStringLiteral(": ") + detail));
        }
        if (FDialect == sqlMySql) {
            FDb.setHostName(FParams.Host);
            FDb.setPort(FParams.Port > 0 ? FParams.Port : -1);
            FDb.setDatabaseName(FParams.Database);
            FDb.setUserName(FParams.User);
            FDb.setPassword(FParams.Password);
            // Found rows, not changed rows: the callers insert when an update touched no row,
            // and an update that writes the values a row already has must not count as none.
            FDb.setConnectOptions(QStringLiteral("CLIENT_FOUND_ROWS=1"));
        } else {
            // User and password go into the connection string braced: the driver's own
            // appending would break on a password with a ";".
            QString connect = FParams.ConnectString;
            if (!FParams.User.isEmpty())
                connect += QStringLiteral(";UID=") + OdbcValue(FParams.User);
            if (!FParams.Password.isEmpty())
                connect += QStringLiteral(";PWD=") + OdbcValue(FParams.Password);
            FDb.setDatabaseName(connect);
            // The nearest ODBC has to a command time-out of 5 seconds.
            if (FDialect == sqlMsSql)
                FDb.setConnectOptions(QStringLiteral("SQL_ATTR_CONNECTION_TIMEOUT=5"));
        }
        OpenSession();
    }

    uint8_t Dialect() const override { return FDialect; }
    const ZConnectParams &Params() const override { return FParams; }
    ZDataSet &DataSet() override { return FDataSet; }

    // The rows go through a dataset of the select's own: a select that one of them runs (a
    // record looking something up while it loads) must not close the rows still to come.
    int64_t SelectRows(const QString &text, const QVariantList &values,
                       const std::function<bool(const ZResultColumns &)> &onRow) override
    {
        ZQtSqlDataSet result(*this);
        result.SetStatement(text, values);
        result.Open();
        int64_t rows = 0;
        for (; !result.Eof(); result.Next()) {
            ++rows;
            if (!onRow(result))
                break;
        }
        return rows;
    }

    // MySQL prepares every statement alone and refuses a second one behind it. The ODBC dialects
    // (not run here) get the prepared statement and the text check of the caller, but no server
    // that refuses writes: SQL Server knows no read-only transaction.
    int64_t SelectUserRows(const QString &text, const std::function<bool(const ZResultColumns &)> &onRow,
                           const QVariantList &values) override
    {
        if (FDialect == sqlMySql)
            RefuseUnlessSelect(text);
        ZQtSqlDataSet result(*this);
        result.SetStatement(text, values);
        result.SetAlwaysPrepared(true);
        result.SetOnlySelect(true);
        result.Open();
        int64_t rows = 0;
        for (; !result.Eof(); result.Next()) {
            ++rows;
            if (!onRow(result))
                break;
        }
        return rows;
    }

    int64_t Execute(const QString &text, const QVariantList &values) override
    {
        QSqlQuery query = Run(text, values);
        // A select run here changes nothing; MySQL would report the rows it found.
        if (query.isSelect())
            return 0;
        return std::max(0, query.numRowsAffected());
    }

    void StartTransaction() override
    {
        if (FInTransaction)
            ShowInternalError("A9EBD782D1C2470DB10F88E432CD56EB");
        Begin(false);
    }

    void StartReadOnlyTransaction() override
    {
        if (FInTransaction)
            ShowInternalError("E81F4A0C7B3D4E95A26C0D8B1F7E3A54");
        Begin(true);
    }

    void Commit() override
    {
        const bool ok = FDb.commit();
        // Whether or not the server took it, the transaction is over.
        FInTransaction = false;
        if (!ok)
            throw MakeError(FDialect, FDb.lastError(), FParams);
    }

    void Rollback() override
    {
        // A session whose reconnect failed is closed: its transaction went with the old one.
        if (!FDb.isOpen()) {
            FInTransaction = false;
            return;
        }
        const bool ok = FDb.rollback();
        FInTransaction = false;
        if (ok)
            return;
        EDatabaseError error = MakeError(FDialect, FDb.lastError(), FParams);
        // A session the server has dropped took its transaction with it: there is nothing left
        // to roll back, and the caller is usually unwinding from that very loss.
        if (error.Kind() != ZDbErrorKind::ConnectionLost)
            throw error;
    }

    bool InTransaction() const override { return FInTransaction; }

    void Ping() override
    {
        if (FDialect != sqlMySql)
            return;
        // A reconnect that failed before leaves the connection closed; each ping tries again.
        if (!FDb.isOpen()) {
            if (FInTransaction)
                throw EDatabaseError(MySqlOutageText(kMyServerLost, FParams, QString()), ZDbErrorKind::ConnectionLost,
                                     kMyServerLost);
            OpenSession();
            return;
        }
        try {
            Run(QStringLiteral("DO 1"), {});
        } catch (const EDatabaseError &error) {
            if (error.Code() != kMyServerGoneError && error.Code() != kMyServerLost)
                throw;
            // A new session would carry on without the lost one's uncommitted changes and row
            // locks as if nothing had happened; the caller has to hear of it.
            if (FInTransaction)
                throw EDatabaseError(error.what(), ZDbErrorKind::ConnectionLost, error.Code());
            FDb.close();
            OpenSession();
        }
    }

    void SetSessionMark(const QString &mark) override
    {
        FParams.SessionMark = mark;
        MarkSession();
    }

    void SetMaxRecords(int count) override
    {
        if (FDialect != sqlMySql)
            FMaxRecords = std::max(0, count);
    }

    // The cap holds for one select.
    int TakeMaxRecords() { return std::exchange(FMaxRecords, 0); }

    // Runs the statement and leaves the query on its result. prepared: through the server's
    // prepared statements even with no value to bind.
    QSqlQuery Run(const QString &text, const QVariantList &values, bool prepared = false)
    {
        QSqlQuery query(FDb);
        query.setForwardOnly(true);
        // Decimals as the server's exact text; doubles are turned back into numbers below.
        query.setNumericalPrecisionPolicy(QSql::HighPrecision);
        bool ok = false;
        if (values.isEmpty() && !prepared) {
            ok = query.exec(text);
        } else {
            ok = query.prepare(text);
            if (ok) {
                for (const QVariant &value : values)
                    query.addBindValue(BindValue(value));
                ok = query.exec();
            }
        }
        if (!ok)
            throw MakeError(FDialect, query.lastError(), FParams);
        return query;
    }

    bool IsFloatColumn(const QSqlField &field) const
    {
        if (field.metaType().id() != QMetaType::Double && field.metaType().id() != QMetaType::Float)
            return false;
        return Contains(FDialect == sqlMySql ? kMySqlFloatTypes : kOdbcFloatTypes, field.typeID());
    }

    uint8_t ErrorDialect() const { return FDialect; }

private:
    // The isolation is said again for every transaction: a session that another statement or
    // a server default left at another level must not read a snapshot under a row lock.
    void Begin(bool readOnly)
    {
        const ZTransactionStatements statements = TransactionStatements(FDialect, readOnly);
        for (const QString &statement : statements.Before)
            Run(statement, {});
        if (!FDb.transaction())
            throw MakeError(FDialect, FDb.lastError(), FParams);
        FInTransaction = true;
        try {
            for (const QString &statement : statements.First)
                Run(statement, {});
        } catch (...) {
            FDb.rollback();
            FInTransaction = false;
            throw;
        }
    }

    QVariant BindValue(const QVariant &value) const
    {
        // The ODBC driver binds by the value's type; a null without one goes in as a null text.
        if (FDialect != sqlMySql && !value.isValid())
            return QVariant(QMetaType::fromType<QString>());
        return value;
    }

    void OpenSession()
    {
        if (!FDb.open())
            throw MakeError(FDialect, FDb.lastError(), FParams);
        FInTransaction = false;
        if (FDialect == sqlMySql)
            DisallowMultiStatements();
        for (const QString &statement : SessionStatements(FDialect))
            Run(statement, {});
        MarkSession();
    }

    // A second connection of the same session finds the lock taken by the first and gets 0:
    // one of them holding it is enough.
    void MarkSession()
    {
        if (FDialect == sqlMySql && !FParams.SessionMark.isEmpty())
            Run(QStringLiteral("SELECT GET_LOCK(?, 0)"), {SessionMarkLockName(FParams.SessionMark)});
    }

    // QMYSQL always connects with several statements per call allowed (for stored procedures that
    // return several results), and no connect option clears it. A text then runs whatever stands
    // behind a ";" in it; the session is told to refuse that, so every call is one statement.
    void DisallowMultiStatements()
    {
        MYSQL *mysql = MySqlHandle();
        const ZMySqlCalls calls;
        if (!mysql || !calls.Found() || calls.SetServerOption(mysql, MYSQL_OPTION_MULTI_STATEMENTS_OFF) != 0) {
            const QString detail = mysql && calls.Found() ? QString::fromUtf8(calls.Error(mysql)) : QString();
            FDb.close();
            throw EDatabaseError(QStringLiteral("The session cannot be limited to one statement per call%1")
                                     .arg(detail.isEmpty() ? QString() : QStringLiteral(": ") + detail));
        }
    }

    // The client library's session under QMYSQL; null when the driver gives none.
    MYSQL *MySqlHandle() const
    {
        const QVariant handle = FDb.driver()->handle();
        // The type's name is the one the compiler gives the typedef's struct.
        if (handle.isValid() && (qstrcmp(handle.typeName(), "MYSQL*") == 0 || qstrcmp(handle.typeName(), "st_mysql*") == 0))
            return *static_cast<MYSQL *const *>(handle.constData());
        return nullptr;
    }

    // A prepared "commit" (MySQL prepares that too) would end the read-only transaction the
    // moment it ran, so the statement is prepared once on its own and looked at first: one that
    // gives no result set never runs. A text the server cannot prepare goes on to fail as usual.
    void RefuseUnlessSelect(const QString &text)
    {
        MYSQL *mysql = MySqlHandle();
        const ZMySqlCalls calls;
        MYSQL_STMT *statement = mysql && calls.Found() ? calls.StmtInit(mysql) : nullptr;
        if (!statement)
            throw EDatabaseError(QStringLiteral("The statement cannot be looked at before it runs"));
        const QByteArray sql = text.toUtf8();
        const bool prepared = calls.StmtPrepare(statement, sql.constData(), static_cast<unsigned long>(sql.size())) == 0;
        const unsigned int columns = prepared ? calls.StmtFieldCount(statement) : 0;
        calls.StmtClose(statement);
        if (prepared && columns == 0)
            throw EDatabaseError(QStringLiteral("Only a select may run here: %1").arg(text));
    }

    uint8_t FDialect;
    ZConnectParams FParams;
    ZQtSqlDataSet FDataSet;
    QString FConnectionName;
    QSqlDatabase FDb;
    bool FInTransaction = false;
    int FMaxRecords = 0;
};

void ZQtSqlDataSet::Open()
{
    Close();
    // Taken first: a failed select must not pass its cap on to the next one.
    const int cap = FBackend.TakeMaxRecords();
    QSqlQuery query = FBackend.Run(FText, FValues, FAlwaysPrepared);
    if (FOnlySelect && !query.isSelect())
        throw EDatabaseError(QStringLiteral("Only a select may run here: %1").arg(FText));
    const QSqlRecord record = query.record();
    const int columns = record.count();
    QList<bool> floats;
    for (int i = 0; i < columns; ++i) {
        FNames.append(record.fieldName(i));
        floats.append(FBackend.IsFloatColumn(record.field(i)));
    }
    while ((cap == 0 || FRows.size() < cap) && query.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i) {
            if (query.isNull(i)) {
                row.append(QVariant());
                continue;
            }
            QVariant value = query.value(i);
            if (floats.at(i) && value.typeId() == QMetaType::QString)
                value = value.toString().toDouble();
            row.append(value);
        }
        FRows.append(row);
    }
    if (query.lastError().isValid()) {
        const QSqlError error = query.lastError();
        Close();
        throw MakeError(FBackend.ErrorDialect(), error, FBackend.Params());
    }
    FActive = true;
}

// ---- ADO connection strings ----

// The items of an OLE DB connection string: "name=value" separated by ";", a value may be put in
// double or single quotes (the quote doubled inside). Names lower-cased and trimmed; a name given
// twice keeps its last value.
QList<std::pair<QString, QString>> AdoItems(const QString &text)
{
    QList<std::pair<QString, QString>> items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype equals = text.indexOf(QLatin1Char('='), i);
        const qsizetype semicolon = text.indexOf(QLatin1Char(';'), i);
        if (equals < 0 || (semicolon >= 0 && semicolon < equals)) {
            // An item without a value says nothing.
            if (semicolon < 0)
                break;
            i = semicolon + 1;
            continue;
        }
        const QString name = text.mid(i, equals - i).trimmed().toLower();
        qsizetype j = equals + 1;
        while (j < n && text.at(j).isSpace())
            ++j;
        QString value;
        if (j < n && (text.at(j) == QLatin1Char('"') || text.at(j) == QLatin1Char('\''))) {
            const QChar quote = text.at(j++);
            while (j < n) {
                if (text.at(j) == quote) {
                    if (j + 1 < n && text.at(j + 1) == quote) {
                        value += quote;
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += text.at(j++);
            }
            const qsizetype next = text.indexOf(QLatin1Char(';'), j);
            i = next < 0 ? n : next + 1;
        } else {
            const qsizetype next = text.indexOf(QLatin1Char(';'), j);
            value = text.mid(j, next < 0 ? -1 : next - j).trimmed();
            i = next < 0 ? n : next + 1;
        }
        if (name.isEmpty())
            continue;
        auto it = std::find_if(items.begin(), items.end(), [&](const auto &item) { return item.first == name; });
        if (it != items.end())
            it->second = value;
        else
            items.append({name, value});
    }
    return items;
}

// The value of the first of the names that the string holds; none when it holds none of them.
std::optional<QString> AdoValue(const QList<std::pair<QString, QString>> &items, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        for (const auto &item : items) {
            if (item.first == QLatin1String(name))
                return item.second;
        }
    }
    return std::nullopt;
}

void AppendOdbc(QString &text, const char *name, const std::optional<QString> &value)
{
    if (!value)
        return;
    if (!text.isEmpty())
        text += QLatin1Char(';');
    text += QLatin1String(name) + QLatin1Char('=') + OdbcValue(*value);
}

} // namespace

QStringList SessionStatements(uint8_t dialect)
{
    switch (dialect) {
    case sqlMySql:
        return {QStringLiteral("SET NAMES utf8mb4"),
                // A row held by another session fails the statement after a second instead of the
                // server's fifty; the caller then reports the record as locked.
                QStringLiteral("SET SESSION innodb_lock_wait_timeout=1"),
                // Values are bound, so backslashes need no mode of their own; strict mode refuses
                // what would otherwise be cut or bent silently.
                QStringLiteral("SET SESSION sql_mode='STRICT_ALL_TABLES,NO_ENGINE_SUBSTITUTION'"),
                // The server's default reads a snapshot taken at the transaction's first read, so a
                // row re-read under its lock would show what it held before another user's commit.
                QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED")};
    case sqlMsSql:
        return {QStringLiteral("SET LOCK_TIMEOUT 1000"), QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED")};
    case sqlOracle: return {QStringLiteral("ALTER SESSION SET ISOLATION_LEVEL = READ COMMITTED")};
    default: return {};
    }
}

ZTransactionStatements TransactionStatements(uint8_t dialect, bool readOnly)
{
    switch (dialect) {
    case sqlMySql:
        // Holds for the next transaction only, so it goes before each.
        return {{readOnly ? QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED, READ ONLY")
                          : QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED")},
                {}};
    case sqlMsSql: return {{QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED")}, {}};
    case sqlOracle:
        // Oracle takes it only as the first statement of the transaction it sets.
        return {{}, {readOnly ? QStringLiteral("SET TRANSACTION READ ONLY")
                              : QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED")}};
    default: return {};
    }
}

QString MySqlOutageText(int code, const ZConnectParams &params, const QString &detail)
{
    switch (code) {
    case kMyServerLost: return FormatLangText(kLostConnectionText, {detail});
    case kMyServerGoneError: return FormatLangText(kServerGoneText, {detail});
    case kMyConnectionError:
    case kMyConnHostError:
        return FormatLangText(kCannotConnectText,
                              {params.Host.isEmpty() ? QStringLiteral("localhost") : params.Host,
                               params.Port > 0 ? params.Port : MYSQL_PORT, detail});
    case kMyUnknownDatabase: return FormatLangText(kUnknownDatabaseText, {params.Database, detail});
    case kMyAccessDenied:
    case kMyDatabaseAccessDenied: return FormatLangText(kAccessDeniedText, {params.User, detail});
    default: return QString();
    }
}

std::unique_ptr<ZBackend> OpenMySqlDatabase(const ZConnectParams &params)
{
    auto backend = std::make_unique<ZQtSqlBackend>(sqlMySql, params);
    backend->Connect();
    return backend;
}

std::unique_ptr<ZBackend> OpenOdbcDatabase(uint8_t dialect, const ZConnectParams &params)
{
    if (dialect != sqlMsSql && dialect != sqlOracle)
        ShowInternalError("9112993FD0714BD583351A09A117ED9C");
    auto backend = std::make_unique<ZQtSqlBackend>(dialect, params);
    backend->Connect();
    return backend;
}

QString OdbcConnectStringFromAdo(const QString &adoConnectString, uint8_t dialect)
{
    const auto items = AdoItems(adoConnectString);
    const auto user = AdoValue(items, {"user id", "uid", "user"});
    const auto password = AdoValue(items, {"password", "pwd"});
    QString odbc;
    if (dialect == sqlMsSql) {
        // SQLOLEDB takes the network address over the data source, which may be an alias.
        std::optional<QString> server = AdoValue(items, {"network address", "address", "addr"});
        if (!server || server->isEmpty())
            server = AdoValue(items, {"data source", "server"});
        std::optional<QString> host;
        std::optional<QString> port;
        if (server) {
            QString address = server->trimmed();
            if (address.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive))
                address = address.mid(4).trimmed();
            const qsizetype comma = address.lastIndexOf(QLatin1Char(','));
            if (comma >= 0) {
                port = address.mid(comma + 1).trimmed();
                address = address.left(comma).trimmed();
            }
            host = address;
        }
        AppendOdbc(odbc, "Driver", QStringLiteral("FreeTDS"));
        AppendOdbc(odbc, "Server", host);
        AppendOdbc(odbc, "Port", port);
        AppendOdbc(odbc, "Database", AdoValue(items, {"initial catalog", "database"}));
        AppendOdbc(odbc, "UID", user);
        AppendOdbc(odbc, "PWD", password);
        // 7.3 speaks to SQL Server 2008 and every later version.
        AppendOdbc(odbc, "TDS_Version", QStringLiteral("7.3"));
    } else if (dialect == sqlOracle) {
        AppendOdbc(odbc, "Driver", QStringLiteral("Oracle"));
        AppendOdbc(odbc, "DBQ", AdoValue(items, {"data source", "server"}));
        AppendOdbc(odbc, "UID", user);
        AppendOdbc(odbc, "PWD", password);
    } else {
        ShowInternalError("034B9F358576457F96775F80D1A9247D");
    }
    return odbc;
}
