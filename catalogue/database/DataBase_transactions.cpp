// Transactions nested by depth, pessimistic row locks per dialect, and the lock connection the
// named lock rows are written on.
#include "database/DataBase.h"

#include "Language.h"
#include "MessageBoxes.h"
#include "database/backends/FirebirdBackend.h"
#include "database/backends/QtSqlBackend.h"
#include "records/Session.h"

namespace {

constexpr int kTransactionAbortedText = 9321;
// The lock connection's statements are timed on a slot apart from the main connection's.
constexpr int kLockStatementSlot = 4;

ZTransactionIndicator &IndicatorHandler()
{
    static ZTransactionIndicator handler;
    return handler;
}

void ShowIndicator(bool open)
{
    if (IndicatorHandler())
        IndicatorHandler()(open);
}

void Settle(ZWriteTicket &ticket, ZWriteOutcome outcome)
{
    if (ticket)
        *ticket = outcome;
    ticket.reset();
}

} // namespace

void SetTransactionIndicatorHandler(ZTransactionIndicator handler)
{
    IndicatorHandler() = std::move(handler);
}

void ZDataBase::BeginTransaction()
{
    ZBackend &backend = RequireBackend("41E7A0C3D96B4F2A8E5B1C7D0A3F6E92");
    if (FTransactionDepth > 0) {
        ++FTransactionDepth;
        return;
    }
    PingMySql();
    MonitorSql(QStringLiteral("start transaction"), QString());
    backend.StartTransaction();
    FTransactionDepth = 1;
    FTransactionAborted = false;
    FFirstWriteDepth = 0;
    FWriteTicket = std::make_shared<ZWriteOutcome>(ZWriteOutcome::Open);
    ShowIndicator(true);
}

void ZDataBase::CommitTransaction()
{
    if (FTransactionDepth == 0 || !FBackend)
        return;
    if (--FTransactionDepth > 0)
        return;
    ShowIndicator(false);
    if (FTransactionAborted) {
        // An inner level rolled everything back: what the outer level meant to keep is gone,
        // and saying so is the only honest answer.
        FTransactionAborted = false;
        Settle(FWriteTicket, ZWriteOutcome::RolledBack);
        DropCommitActions();
        throw EDatabaseError(GetLangText(kTransactionAbortedText));
    }
    try {
        MonitorSql(QStringLiteral("commit"), QString());
        FBackend->Commit();
        Settle(FWriteTicket, ZWriteOutcome::Committed);
    } catch (...) {
        MonitorCurrentError();
        Settle(FWriteTicket, ZWriteOutcome::RolledBack);
        DropCommitActions();
        try {
            FBackend->Rollback();
        } catch (...) {
        }
        throw;
    }
    // Files follow the database: what the transaction wrote into the store happens now.
    RunCommitActions();
}

void ZDataBase::RollbackTransaction()
{
    if (FTransactionDepth == 0 || !FBackend)
        return;
    // Whatever the backend answers, nothing written since the begin is kept.
    Settle(FWriteTicket, ZWriteOutcome::RolledBack);
    if (!FTransactionAborted) {
        MonitorSql(QStringLiteral("rollback"), QString());
        FBackend->Rollback();
    }
    DropCommitActions();
    FTransactionAborted = --FTransactionDepth > 0;
    if (FTransactionDepth == 0)
        ShowIndicator(false);
}

bool ZDataBase::RenewLostTransaction()
{
    if (FTransactionDepth == 0 || !FBackend || FSqlDialect != sqlMySql)
        return false;
    if (FFirstWriteDepth > 0 && FFirstWriteDepth <= FTransactionDepth)
        return false;
    // The lost session's transaction: the server has dropped it, nothing is left to undo.
    try {
        FBackend->Rollback();
    } catch (const std::exception &) {
    }
    Settle(FWriteTicket, ZWriteOutcome::RolledBack);
    DropCommitActions();
    FTransactionAborted = false;
    FFirstWriteDepth = 0;
    // Outside its transaction the ping opens a new session, or says why it cannot.
    FBackend->Ping();
    MonitorSql(QStringLiteral("start transaction"), QString());
    FBackend->StartTransaction();
    FWriteTicket = std::make_shared<ZWriteOutcome>(ZWriteOutcome::Open);
    return true;
}

void ZDataBase::CheckNotAborted() const
{
    if (FTransactionAborted)
        throw EDatabaseError(GetLangText(kTransactionAbortedText));
}

bool ZDataBase::LockRows(ZTable &table, const QString &condition, const QVariantList &values)
{
    if (!IsServer())
        return true;
    if (FTransactionDepth == 0)
        ShowInternalError("8C3E1A6F0B9D42E7A5C2D8B4E1F7A036");
    PingMySql();
    const QString name = ZField::QuoteIdentifier(FSqlDialect, table.Name());
    try {
        CheckNotAborted();
        auto selectsRows = [&](const QString &text) {
            return RunSelect(table.Name(), {text, values}, [](const ZDataRow &) { return false; }) > 0;
        };
        switch (FSqlDialect) {
        case sqlFirebird:
            // Updating the key onto itself locks the rows; the no-wait transaction fails at once
            // when another session holds one.
            ExecuteTraced(table.Name(), {QStringLiteral("update ") + name + QStringLiteral(" set ukey = ukey where ") + condition, values});
            return true;
        case sqlMySql:
            if (table.CountWhere(condition, values) == 0)
                return true;
            if (selectsRows(QStringLiteral("select ukey from ") + name + QStringLiteral(" where ") + condition
                            + QStringLiteral(" for update nowait")))
                return true;
            return table.CountWhere(condition, values) == 0;
        case sqlMsSql:
            if (table.CountWhere(condition, values) == 0)
                return true;
            if (selectsRows(QStringLiteral("select ukey from ") + name + QStringLiteral(" with (holdlock, rowlock, updlock) where ")
                            + condition))
                return true;
            return table.CountWhere(condition, values) == 0;
        case sqlOracle:
            selectsRows(QStringLiteral("select ukey from ") + name + QStringLiteral(" where ") + condition
                        + QStringLiteral(" for update nowait"));
            return true;
        default: return true;
        }
    } catch (const std::exception &) {
        return false;
    }
}

bool ZDataBase::LockRows(int tableIndex, const QString &column, const QString &key)
{
    ZTable *table = GetTable(tableIndex);
    if (!table)
        ShowInternalError("B5D8E1A4C7F04B3996A2E5D8C1B4F7A0");
    return LockRows(*table, ZField::QuoteIdentifier(FSqlDialect, column) + QStringLiteral(" = ?"), {key});
}

ZBackend &ZDataBase::LockConnection()
{
    ZBackend &backend = RequireBackend("2F6B9C0E3A7D41858B1E4C7A0D3F6B92");
    if (!FLockBackend) {
        switch (FSqlDialect) {
        case sqlFirebird: FLockBackend = OpenFirebirdDatabase(backend.Params()); break;
        case sqlMySql: FLockBackend = OpenMySqlDatabase(backend.Params()); break;
        default: FLockBackend = OpenOdbcDatabase(FSqlDialect, backend.Params()); break;
        }
    } else {
        // It is never inside a transaction, so a session the server dropped (a restart) is
        // simply opened again, as the main connection is before its statements.
        FLockBackend->Ping();
    }
    return *FLockBackend;
}

int64_t ZDataBase::ExecuteOnLockConnection(const QString &traceName, const ZStatement &statement)
{
    ZBackend &connection = LockConnection();
    return RunTraced(traceName, statement.Text, kLockStatementSlot, [&](int64_t &rows) {
        rows = connection.Execute(statement.Text, statement.Values);
    });
}

void ZDataBase::DeleteSessionLocks()
{
    if (!IsServer() || !Session)
        return;
    try {
        ExecuteOnLockConnection(QStringLiteral("sperren"),
                                {QStringLiteral("delete from sperren where ")
                                     + ZField::QuoteIdentifier(FSqlDialect, FSpezialFields->SessionColumnName())
                                     + QStringLiteral(" = ?"),
                                 {Session->SessionKey}});
    } catch (const std::exception &) {
        // The rows of a session that cannot reach its server any more stay for the lock list.
    }
}

std::optional<bool> ZDataBase::SessionAlive(const QString &sessionKey)
{
    if (!IsServer())
        return std::nullopt;
    if (Session && sessionKey == Session->SessionKey)
        return true;
    // Asked on the lock connection, outside any transaction: Firebird's monitoring tables show
    // a snapshot that a transaction keeps to its end.
    ZBackend &connection = LockConnection();
    const auto firstColumn = [&](const QString &text, const QVariantList &values) {
        QVariant value;
        RunTraced(QStringLiteral("verbindungen"), text, kLockStatementSlot, [&](int64_t &rows) {
            rows = connection.SelectRows(text, values, [&value](const ZResultColumns &row) {
                value = row.FieldValue(0);
                return false;
            });
        });
        return value;
    };
    switch (FSqlDialect) {
    case sqlMySql: return !firstColumn(QStringLiteral("select is_used_lock(?)"), {SessionMarkLockName(sessionKey)}).isNull();
    case sqlFirebird: {
        // Other accounts' attachments are hidden from an ordinary account; only the owner, SYSDBA
        // and the administrator role see them all and may take a missing mark for a gone session.
        const QVariant seesAll = firstColumn(
            QStringLiteral("select count(*) from mon$database where current_user = 'SYSDBA' "
                           "or current_role = 'RDB$ADMIN' or current_user = trim(mon$owner)"),
            {});
        if (seesAll.toInt() == 0)
            return std::nullopt;
        return firstColumn(QStringLiteral("select count(*) from mon$context_variables "
                                          "where mon$variable_name = '%1' and mon$variable_value = ?")
                               .arg(QLatin1String(kFirebirdSessionMarkName)),
                           {sessionKey})
                   .toInt()
               > 0;
    }
    default: return std::nullopt;
    }
}

int ZDataBase::RemoveDeadSessions(const QString &lockName)
{
    if (!IsServer())
        return 0;
    const QString session = ZField::QuoteIdentifier(FSqlDialect, FSpezialFields->SessionColumnName());
    QStringList keys;
    const auto collect = [&keys](const ZResultColumns &row) {
        const QString key = row.FieldText(0);
        if (!key.isEmpty() && !keys.contains(key))
            keys.append(key);
        return true;
    };
    // On the lock connection, but on the statement path as every other statement.
    const auto select = [&](const QString &table, const QString &text, const QVariantList &values) {
        ZBackend &connection = LockConnection();
        RunTraced(table, text, kLockStatementSlot,
                  [&](int64_t &rows) { rows = connection.SelectRows(text, values, collect); });
    };
    if (!lockName.isEmpty()) {
        select(QStringLiteral("sperren"), QStringLiteral("select ") + session + QStringLiteral(" from sperren where lockkey = ?"),
               {lockName});
    } else {
        for (const QString &table : {QStringLiteral("verbindungen"), QStringLiteral("sperren")})
            select(table, QStringLiteral("select distinct ") + session + QStringLiteral(" from ") + table, {});
    }
    int removed = 0;
    for (const QString &key : keys) {
        if (SessionAlive(key) != false)
            continue;
        for (const QString &table : {QStringLiteral("sperren"), QStringLiteral("verbindungen")})
            ExecuteOnLockConnection(table, {QStringLiteral("delete from ") + table + QStringLiteral(" where ") + session
                                                + QStringLiteral(" = ?"),
                                            {key}});
        ++removed;
    }
    return removed;
}
