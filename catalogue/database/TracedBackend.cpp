// The administration runs' own connections on the catalogue's statement path.
#include "database/TracedBackend.h"

#include "database/DataBase.h"

namespace {

// The connection's dataset: its open is the statement, and takes the path.
class ZTracedDataSet : public ZDataSet
{
public:
    // Holds only a reference: the inner dataset belongs to its connection and must live as long as
    // this wrapper is used.
    ZTracedDataSet(ZDataSet &inner, const QString &traceName) : FInner(inner), FTraceName(traceName) {}

    int FieldCount() const override { return FInner.FieldCount(); }
    QString FieldName(int index) const override { return FInner.FieldName(index); }
    QVariant FieldValue(int index) const override { return FInner.FieldValue(index); }
    QString FieldText(int index) const override { return FInner.FieldText(index); }
    void LoadField(int index, ZLoadTarget &target) const override { FInner.LoadField(index, target); }

    // Open takes no text, so the statement is remembered here for the trace. It is stored after
    // the inner call: if that throws, FText keeps the previous statement.
    void SetStatement(const QString &text, const QVariantList &values) override
    {
        FInner.SetStatement(text, values);
        FText = text;
    }
    // The inner open runs inside the callback, so the statement path surrounds the real work. The
    // row count can be read only once the dataset is open, hence the order of the two lines.
    void Open() override
    {
        RunOnStatementPath(FTraceName, FText, kSelectStatementSlot, [this](int64_t &rows) {
            FInner.Open();
            rows = FInner.RecordCount();
        });
    }
    void Close() override { FInner.Close(); }
    bool Active() const override { return FInner.Active(); }
    bool Eof() const override { return FInner.Eof(); }
    void Next() override { FInner.Next(); }
    int RecordCount() const override { return FInner.RecordCount(); }

private:
    ZDataSet &FInner;
    QString FTraceName;
    QString FText;
};

class ZTracedBackend : public ZBackend
{
public:
    // owned: the connection is the wrapper's, and the monitor hears of its connect and disconnect.
    ZTracedBackend(ZBackend &inner, std::unique_ptr<ZBackend> owned, const QString &traceName)
        : FInner(&inner), FOwned(std::move(owned)), FTraceName(traceName), FDataSet(inner.DataSet(), traceName)
    {
        // Without an owned connection nothing is reported, because the caller's connection was
        // neither opened nor closed by this wrapper.
        if (FOwned)
            MonitorSqlEvent(QStringLiteral("connect"), ConnectionText());
    }
    // The body runs before the members are destroyed, so ConnectionText can still read the
    // parameters of the connection that FOwned is about to release.
    ~ZTracedBackend() override
    {
        if (FOwned)
            MonitorSqlEvent(QStringLiteral("disconnect"), ConnectionText());
    }
    ZTracedBackend(const ZTracedBackend &) = delete;
    ZTracedBackend &operator=(const ZTracedBackend &) = delete;

    uint8_t Dialect() const override { return FInner->Dialect(); }
    const ZConnectParams &Params() const override { return FInner->Params(); }
    ZDataSet &DataSet() override { return FDataSet; }

    // The affected rows are whatever the inner connection returns; they reach the statement path
    // through the reference parameter.
    int64_t Execute(const QString &text, const QVariantList &values) override
    {
        return RunOnStatementPath(FTraceName, text, kExecStatementSlot,
                                  [&](int64_t &rows) { rows = FInner->Execute(text, values); });
    }
    // Rows are counted as they pass to the caller's callback, whose answer goes back to the inner
    // connection unchanged. The count goes up before the callback is asked, so the row on which it
    // answers false is included: a callback that stops at the third row leaves rows at 3.
    int64_t SelectRows(const QString &text, const QVariantList &values,
                       const std::function<bool(const ZResultColumns &)> &onRow) override
    {
        return RunOnStatementPath(FTraceName, text, kSelectStatementSlot, [&](int64_t &rows) {
            FInner->SelectRows(text, values, [&](const ZResultColumns &row) {
                ++rows;
                return onRow(row);
            });
        });
    }
    // Counts as SelectRows does; only the order of the parameters differs, here and in the inner
    // call.
    int64_t SelectUserRows(const QString &text, const std::function<bool(const ZResultColumns &)> &onRow,
                           const QVariantList &values) override
    {
        return RunOnStatementPath(FTraceName, text, kSelectStatementSlot, [&](int64_t &rows) {
            FInner->SelectUserRows(
                text,
                [&](const ZResultColumns &row) {
                    ++rows;
                    return onRow(row);
                },
                values);
        });
    }

    // Transaction steps carry no statement text, so they go to the monitor as plain events through
    // Monitored and not down the statement path.
    void StartTransaction() override
    {
        Monitored(QStringLiteral("start transaction"), QString(), [this] { FInner->StartTransaction(); });
    }
    void StartReadOnlyTransaction() override
    {
        Monitored(QStringLiteral("start transaction"), QStringLiteral("read only"),
                  [this] { FInner->StartReadOnlyTransaction(); });
    }
    void Commit() override
    {
        Monitored(QStringLiteral("commit"), QString(), [this] { FInner->Commit(); });
    }
    void Rollback() override
    {
        Monitored(QStringLiteral("rollback"), QString(), [this] { FInner->Rollback(); });
    }
    bool InTransaction() const override { return FInner->InTransaction(); }

    // These calls go straight to the inner connection, with neither a monitor event nor a trace
    // entry from this wrapper.
    void SetSessionMark(const QString &mark) override { FInner->SetSessionMark(mark); }
    void Ping() override { FInner->Ping(); }
    QByteArray PageContents(uint32_t page) override { return FInner->PageContents(page); }
    void SetMaxRecords(int count) override { FInner->SetMaxRecords(count); }
    void HoldPreparedSelects(bool hold) override { FInner->HoldPreparedSelects(hold); }

private:
    // Where the connection goes, without what identifies the user: an ODBC connection string
    // carries the password, so only its dialect is told.
    QString ConnectionText() const
    {
        // Any connection string at all leads to the dialect number alone. Otherwise host "srv"
        // with database "cat" gives "srv:cat", and an empty host gives just "cat".
        const ZConnectParams &params = FInner->Params();
        if (!params.ConnectString.isEmpty())
            return QStringLiteral("odbc ") + QString::number(FInner->Dialect());
        return params.Host.isEmpty() ? params.Database : params.Host + QLatin1Char(':') + params.Database;
    }
    // The event is told before the step runs, so a step that fails is still listed, followed by
    // its error. The error is reported inside the handler, while the exception is still the
    // current one, and the bare throw passes the same exception on to the caller.
    void Monitored(const QString &category, const QString &text, const std::function<void()> &run)
    {
        MonitorSqlEvent(category, text);
        try {
            run();
        } catch (...) {
            MonitorCurrentSqlError();
            throw;
        }
    }

    // Points to the connection in both cases, owned or not; the calls go through it and never
    // through FOwned, which is empty for a caller's connection.
    ZBackend *FInner;
    std::unique_ptr<ZBackend> FOwned;
    QString FTraceName;
    // Declared after FOwned and so destroyed before it: the dataset wrapper refers to the inner
    // connection's dataset and must not outlast it.
    ZTracedDataSet FDataSet;
};

} // namespace

std::unique_ptr<ZBackend> TraceStatements(std::unique_ptr<ZBackend> backend, const QString &traceName)
{
    // No connection gives no wrapper: the null goes back to the caller, and the dereference below
    // is never reached.
    if (!backend)
        return backend;
    // The reference is taken before the pointer is moved; moving changes the owner but not the
    // object, so it stays valid inside the wrapper.
    ZBackend &inner = *backend;
    return std::make_unique<ZTracedBackend>(inner, std::move(backend), traceName);
}

// The empty owner is what marks the connection as the caller's: the wrapper neither closes it nor
// reports connect and disconnect. The caller must keep it alive longer than the returned object.
std::unique_ptr<ZBackend> TraceStatementsOn(ZBackend &backend, const QString &traceName)
{
    return std::make_unique<ZTracedBackend>(backend, nullptr, traceName);
}
