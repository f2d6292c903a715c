// The Firebird backend: one attachment, at most one open transaction of the caller's, and every
// statement prepared, run and released within one call, so no statement handle outlives it and
// the destructor has only a transaction and the attachment left to end.
#include "FirebirdBackend.h"

#include "TerminationSignals.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <ibase.h>
#include <link.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr unsigned short kSqlDialect = 3;
constexpr short kCharsetOctets = 1;
constexpr short kCharsetUnicodeFss = 3;
constexpr short kCharsetUtf8 = 4;
// The longest VARCHAR the engine takes; longer texts only fit blob parameters.
constexpr qsizetype kMaxVaryingBytes = 32765;
// Day 0 of the engine's dates (17 November 1858) as a Julian day.
constexpr qint64 kJulianDayOfDateZero = 2400001;

// Every transaction of the program: read committed, and a row held by another attachment fails
// at once instead of waiting for it.
const char kWriteTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                          isc_tpb_nowait};
const char kReadTpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                         isc_tpb_nowait};

// ---- the embedded engine's configuration ----

struct ZEmbeddedState
{
    std::mutex Lock;
    QString Folder; // the prepared folder as a clean absolute path
    bool ClientUsed = false;
};

ZEmbeddedState &EmbeddedState()
{
    static ZEmbeddedState state;
    return state;
}

// The client library reads FIREBIRD and its configuration at its first call and never again.
void NoteClientUse()
{
    ZEmbeddedState &state = EmbeddedState();
    const std::lock_guard<std::mutex> guard(state.Lock);
    state.ClientUsed = true;
}

int FindClientLibrary(dl_phdr_info *info, size_t, void *data)
{
    const QString name = QFile::decodeName(info->dlpi_name);
    if (!QFileInfo(name).fileName().startsWith(QLatin1String("libfbclient.so")))
        return 0;
    *static_cast<QString *>(data) = name;
    return 1;
}

// The installed engine's root (plugins, intl, message file), looked up beside the client library
// this process loaded: Debian keeps it in <libdir>/firebird/3.0, an installation under
// /opt/firebird one level above its lib folder.
QString InstalledFirebirdRoot()
{
    QString library;
    dl_iterate_phdr(FindClientLibrary, &library);
    QStringList candidates;
    if (!library.isEmpty()) {
        for (const QString &path : {library, QFileInfo(library).canonicalFilePath()}) {
            if (path.isEmpty())
                continue;
            const QDir dir = QFileInfo(path).absoluteDir();
            candidates << dir.filePath(QStringLiteral("firebird/3.0")) << dir.filePath(QStringLiteral(".."));
        }
    }
    candidates << QStringLiteral("/opt/firebird");
    for (const QString &root : candidates)
        if (QFileInfo(root + QStringLiteral("/plugins/libEngine12.so")).isFile())
            return QDir::cleanPath(root);
    return {};
}

// Another process may start beside this one and read the folder while it is being set up, or
// run with the engine library mapped: a file is never rewritten in place. What already holds the
// right content is left alone; anything else is made under a name of this process's own and
// renamed over the old, so a reader meets the old file or the new one, never half of one.
QString TemporaryName(const QString &to)
{
    return to + QStringLiteral(".%1.tmp").arg(QCoreApplication::applicationPid());
}

bool HoldsContent(const QString &path, const QByteArray &content)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || info.size() != content.size())
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll() == content;
}

bool PlaceContent(const QString &to, const QByteArray &content, QFileDevice::Permissions permissions, QString &reason)
{
    if (HoldsContent(to, content))
        return true;
    const QString temporary = TemporaryName(to);
    QFile::remove(temporary);
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.flush()) {
        reason = QStringLiteral("Could not write \"%1\": %2").arg(temporary, file.errorString());
        file.remove();
        return false;
    }
    file.close();
    std::error_code failure;
    if (QFile::setPermissions(temporary, permissions))
        std::filesystem::rename(QFile::encodeName(temporary).toStdString(), QFile::encodeName(to).toStdString(), failure);
    else
        failure = std::make_error_code(std::errc::operation_not_permitted);
    if (!failure)
        return true;
    reason = QStringLiteral("Could not put \"%1\" in place: %2").arg(to, QString::fromStdString(failure.message()));
    QFile::remove(temporary);
    return false;
}

// Whether the file at path holds what the file at from holds, compared a block at a time: the
// copies in the engine folder are checked at every start, and read whole, the character-set
// module and the message file were two megabytes of fresh memory before the first attach.
bool HoldsFileContent(const QString &path, const QString &from)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || info.size() != QFileInfo(from).size())
        return false;
    QFile held(path);
    QFile wanted(from);
    if (!held.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || !wanted.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    constexpr qint64 kBlock = 64 * 1024;
    const std::unique_ptr<char[]> heldBlock(new char[kBlock]);
    const std::unique_ptr<char[]> wantedBlock(new char[kBlock]);
    for (;;) {
        const qint64 count = wanted.read(wantedBlock.get(), kBlock);
        if (count < 0 || held.read(heldBlock.get(), kBlock) != count)
            return false;
        if (count == 0)
            return held.atEnd();
        if (std::memcmp(heldBlock.get(), wantedBlock.get(), size_t(count)) != 0)
            return false;
    }
}

bool CopyFresh(const QString &from, const QString &to, QString &reason)
{
    if (HoldsFileContent(to, from))
        return true;
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        reason = QStringLiteral("Could not read \"%1\": %2").arg(from, source.errorString());
        return false;
    }
    return PlaceContent(to, source.readAll(), source.permissions(), reason);
}

bool LinkFresh(const QString &from, const QString &to, QString &reason)
{
    const QFileInfo existing(to);
    if (existing.isSymLink() && existing.symLinkTarget() == QFileInfo(from).absoluteFilePath())
        return true;
    const std::string link = QFile::encodeName(to).toStdString();
    const std::string temporary = QFile::encodeName(TemporaryName(to)).toStdString();
    std::error_code failure;
    std::filesystem::remove(temporary, failure);
    std::filesystem::create_symlink(QFile::encodeName(from).toStdString(), temporary, failure);
    if (!failure)
        std::filesystem::rename(temporary, link, failure);
    if (!failure)
        return true;
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    reason = QStringLiteral("Could not link \"%1\" to \"%2\": %3").arg(to, from, QString::fromStdString(failure.message()));
    return false;
}

bool WriteEngineFolder(const QString &folder, QString &reason)
{
    const QString root = InstalledFirebirdRoot();
    if (root.isEmpty()) {
        reason = QStringLiteral("No Firebird engine (plugins/libEngine12.so) was found beside the client library");
        return false;
    }
    for (const QString &sub : {QString(), QStringLiteral("/plugins"), QStringLiteral("/intl"), QStringLiteral("/lock")}) {
        if (!QDir().mkpath(folder + sub)) {
            reason = QStringLiteral("Could not create the folder \"%1\"").arg(folder + sub);
            return false;
        }
    }

    // Remote first: it takes only "host:path" names, so a plain path falls through to the
    // engine in this process. SuperClassic lets other processes open the same file.
    const QByteArray config = "# The embedded engine of this program; written by it where it differs.\n"
                              "Providers = Remote, Engine12\n"
                              "ServerMode = SuperClassic\n"
                              "DefaultDbCachePages = "
                              + QByteArray::number(kEmbeddedPageCachePages) + "\n";
    if (!PlaceContent(folder + QStringLiteral("/firebird.conf"), config,
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther,
                      reason))
        return false;

    // The plugins are loaded by their path, so links to the installed ones serve.
    const QFileInfoList plugins = QDir(root + QStringLiteral("/plugins")).entryInfoList(QDir::Files);
    for (const QFileInfo &plugin : plugins)
        if (!LinkFresh(plugin.absoluteFilePath(), folder + QStringLiteral("/plugins/") + plugin.fileName(), reason))
            return false;

    // The character-set module must be a real file: through a link the engine loads no character
    // set besides the built-in ones (a WIN1252 column then fails with "table id 128 is not
    // defined"). A Debian-built engine reads fbintl.conf from its built-in intl folder, not from
    // here, and that file names the module "$(root)/intl/fbintl", this folder's; an engine built
    // relocatable reads the copy beside it. No setting there shortens the engine's search for ICU:
    // Firebird 3 tries a fixed list of versions for its conversion library, whatever
    // "icu_versions" says (that names the collations' library only).
    for (const QString &name : {QStringLiteral("libfbintl.so"), QStringLiteral("fbintl.conf")})
        if (!CopyFresh(root + QStringLiteral("/intl/") + name, folder + QStringLiteral("/intl/") + name, reason))
            return false;

    // Without the message file every engine error reads "can't format message".
    for (const QString &name : {QStringLiteral("firebird.msg"), QStringLiteral("plugins.conf")})
        if (QFileInfo::exists(root + QLatin1Char('/') + name) &&
            !CopyFresh(root + QLatin1Char('/') + name, folder + QLatin1Char('/') + name, reason))
            return false;
    return true;
}

// ---- errors ----

bool IsDuplicateCode(ISC_STATUS code)
{
    return code == isc_unique_key_violation || code == isc_no_dup;
}

bool IsLockCode(ISC_STATUS code)
{
    return code == isc_lock_conflict || code == isc_deadlock || code == isc_update_conflict ||
           code == isc_lock_timeout;
}

bool IsConnectionCode(ISC_STATUS code)
{
    switch (code) {
    case isc_network_error:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_net_connect_err:
    case isc_net_connect_listen_err:
    case isc_net_event_connect_err:
    case isc_net_lookup_err:
    case isc_net_init_error:
    case isc_net_server_shutdown:
    case isc_lost_db_connection:
    case isc_conn_lost:
    case isc_att_shutdown:
    case isc_shutdown:
    case isc_shutinprog:
        return true;
    default:
        return false;
    }
}

ZDbErrorKind KindOf(ISC_STATUS code)
{
    if (IsDuplicateCode(code))
        return ZDbErrorKind::DuplicateKey;
    if (IsLockCode(code))
        return ZDbErrorKind::LockConflict;
    if (IsConnectionCode(code))
        return ZDbErrorKind::ConnectionLost;
    return ZDbErrorKind::Other;
}

// Codes that only frame the real one ("Dynamic SQL Error", "SQL error code = ...", the line and
// column of the fault, "unsuccessful metadata update").
bool IsFrameCode(ISC_STATUS code)
{
    return code == isc_dsql_error || code == isc_sqlerr || code == isc_dsql_line_col_error ||
           code == isc_no_meta_update;
}

// The error codes of the vector in order; the warnings behind them are not part of the error.
std::vector<ISC_STATUS> ErrorCodes(const ISC_STATUS *status)
{
    std::vector<ISC_STATUS> codes;
    for (const ISC_STATUS *item = status; *item != isc_arg_end;) {
        const ISC_STATUS argument = *item++;
        if (argument == isc_arg_warning)
            break;
        if (argument == isc_arg_gds)
            codes.push_back(*item);
        item += argument == isc_arg_cstring ? 2 : 1;
    }
    return codes;
}

[[noreturn]] void RaiseOwn(const QString &message)
{
    throw EDatabaseError(message);
}

[[noreturn]] void RaiseStatus(const ISC_STATUS *status)
{
    QStringList lines;
    char buffer[1024];
    const ISC_STATUS *cursor = status;
    while (fb_interpret(buffer, sizeof buffer, &cursor) > 0)
        lines.append(QString::fromUtf8(buffer));
    QString message = lines.join(QLatin1Char('\n'));
    message += QStringLiteral("\nSQL code: %1").arg(isc_sqlcode(status));

    // The code is the most specific one of the vector. A conflict is named from the general to
    // the particular ("deadlock", then "update conflicts with concurrent update"), so the last
    // code with a kind decides; other faults are named by the first code past the frames, and
    // the codes behind it only add detail (the name, the line, the key value).
    const std::vector<ISC_STATUS> codes = ErrorCodes(status);
    for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
        const ZDbErrorKind kind = KindOf(*code);
        if (kind != ZDbErrorKind::Other)
            throw EDatabaseError(message, kind, static_cast<int>(*code));
    }
    for (const ISC_STATUS code : codes)
        if (!IsFrameCode(code))
            throw EDatabaseError(message, ZDbErrorKind::Other, static_cast<int>(code));
    throw EDatabaseError(message, ZDbErrorKind::Other, codes.empty() ? 0 : static_cast<int>(codes.front()));
}

// ---- handles ----

struct ZSqlDaDeleter
{
    void operator()(XSQLDA *sqlda) const { std::free(sqlda); }
};
using ZSqlDa = std::unique_ptr<XSQLDA, ZSqlDaDeleter>;

ZSqlDa NewSqlDa(int count)
{
    count = std::max(count, 1);
    void *memory = std::calloc(1, XSQLDA_LENGTH(count));
    if (!memory)
        throw std::bad_alloc();
    ZSqlDa sqlda(static_cast<XSQLDA *>(memory));
    sqlda->version = SQLDA_VERSION1;
    sqlda->sqln = static_cast<ISC_SHORT>(count);
    return sqlda;
}

// The data and null indicators behind one XSQLDA, 8-byte aligned for integers and doubles.
class ZVarStorage
{
public:
    explicit ZVarStorage(int count)
        : FData(static_cast<size_t>(std::max(count, 0))), FIndicators(static_cast<size_t>(std::max(count, 0)), 0)
    {
    }

    char *Bind(int index, XSQLVAR &var, size_t bytes)
    {
        std::vector<int64_t> &slot = FData[static_cast<size_t>(index)];
        slot.assign(bytes / sizeof(int64_t) + 1, 0);
        var.sqldata = reinterpret_cast<ISC_SCHAR *>(slot.data());
        var.sqlind = &FIndicators[static_cast<size_t>(index)];
        return var.sqldata;
    }
    ISC_SHORT &Indicator(int index) { return FIndicators[static_cast<size_t>(index)]; }

private:
    std::vector<std::vector<int64_t>> FData;
    std::vector<ISC_SHORT> FIndicators;
};

class ZStatementHandle
{
public:
    explicit ZStatementHandle(isc_db_handle *db)
    {
        ISC_STATUS_ARRAY status;
        if (isc_dsql_allocate_statement(status, db, &FHandle))
            RaiseStatus(status);
    }
    ~ZStatementHandle()
    {
        if (FHandle) {
            ISC_STATUS_ARRAY status;
            isc_dsql_free_statement(status, &FHandle, DSQL_drop);
        }
    }
    ZStatementHandle(const ZStatementHandle &) = delete;
    ZStatementHandle &operator=(const ZStatementHandle &) = delete;
    isc_stmt_handle *Get() { return &FHandle; }

private:
    isc_stmt_handle FHandle = 0;
};

// A blob left open by an error is cancelled: a half-written one is discarded.
class ZBlobHandle
{
public:
    ZBlobHandle() = default;
    ~ZBlobHandle()
    {
        if (FHandle) {
            ISC_STATUS_ARRAY status;
            isc_cancel_blob(status, &FHandle);
        }
    }
    ZBlobHandle(const ZBlobHandle &) = delete;
    ZBlobHandle &operator=(const ZBlobHandle &) = delete;
    isc_blob_handle *Get() { return &FHandle; }
    void Close()
    {
        ISC_STATUS_ARRAY status;
        if (isc_close_blob(status, &FHandle))
            RaiseStatus(status);
        FHandle = 0;
    }

private:
    isc_blob_handle FHandle = 0;
};

isc_tr_handle StartTransactionOn(isc_db_handle *db, bool readOnly)
{
    static_assert(sizeof kReadTpb == sizeof kWriteTpb);
    ISC_STATUS_ARRAY status;
    isc_tr_handle transaction = 0;
    if (isc_start_transaction(status, &transaction, 1, db, static_cast<int>(sizeof kWriteTpb),
                              readOnly ? kReadTpb : kWriteTpb))
        RaiseStatus(status);
    return transaction;
}

// A transaction for one call outside the caller's: rolled back unless committed.
class ZOwnTransaction
{
public:
    ZOwnTransaction(isc_db_handle *db, bool readOnly) : FHandle(StartTransactionOn(db, readOnly)) {}
    ~ZOwnTransaction()
    {
        if (FHandle) {
            ISC_STATUS_ARRAY status;
            isc_rollback_transaction(status, &FHandle);
        }
    }
    ZOwnTransaction(const ZOwnTransaction &) = delete;
    ZOwnTransaction &operator=(const ZOwnTransaction &) = delete;
    isc_tr_handle *Get() { return &FHandle; }
    void Commit()
    {
        ISC_STATUS_ARRAY status;
        if (isc_commit_transaction(status, &FHandle))
            RaiseStatus(status);
        FHandle = 0;
    }

private:
    isc_tr_handle FHandle = 0;
};

// ---- statement information ----

int StatementType(isc_stmt_handle *statement)
{
    const char item = isc_info_sql_stmt_type;
    char buffer[16] = {};
    ISC_STATUS_ARRAY status;
    if (isc_dsql_sql_info(status, statement, 1, &item, sizeof buffer, buffer))
        RaiseStatus(status);
    if (buffer[0] != isc_info_sql_stmt_type)
        return 0;
    const auto length = static_cast<short>(isc_vax_integer(buffer + 1, 2));
    return static_cast<int>(isc_vax_integer(buffer + 3, length));
}

int64_t RecordsAffected(isc_stmt_handle *statement)
{
    const char item = isc_info_sql_records;
    char buffer[64] = {};
    ISC_STATUS_ARRAY status;
    if (isc_dsql_sql_info(status, statement, 1, &item, sizeof buffer, buffer))
        RaiseStatus(status);
    if (buffer[0] != isc_info_sql_records)
        return 0;
    int64_t rows = 0;
    const char *cursor = buffer + 3;
    const char *const end = buffer + sizeof buffer;
    while (cursor + 3 <= end && *cursor != isc_info_end) {
        const char code = *cursor;
        const auto length = static_cast<short>(isc_vax_integer(cursor + 1, 2));
        if (length < 0 || cursor + 3 + length > end)
            break;
        const ISC_LONG count = isc_vax_integer(cursor + 3, length);
        // An "update or insert" counts under either, so all three are summed.
        if (code == isc_info_req_insert_count || code == isc_info_req_update_count ||
            code == isc_info_req_delete_count)
            rows += count;
        cursor += 3 + length;
    }
    return rows;
}

// ---- values ----

int MaxBytesPerChar(short charset)
{
    switch (charset) {
    case kCharsetUtf8:
        return 4;
    case kCharsetUnicodeFss:
        return 3;
    default:
        return 1;
    }
}

// The engine pads a CHAR(n) to its byte length, four bytes a character in UTF8: the value is its
// first n characters.
QString FixedText(const char *data, int bytes, short charset)
{
    QString text = QString::fromUtf8(data, bytes);
    const int characters = bytes / MaxBytesPerChar(charset);
    qsizetype position = 0;
    for (int count = 0; count < characters && position < text.size(); ++count)
        position += text.at(position).isHighSurrogate() && position + 1 < text.size() ? 2 : 1;
    text.truncate(position);
    return text;
}

// A scaled integer as its exact decimal text; going through a double would turn 12.34 into
// 12.339999... Every decimal of every row read comes through here: the digits go into one
// buffer from the right.
QString ScaledText(int64_t value, int decimals)
{
    const bool negative = value < 0;
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    // An engine's scale goes to 18; 20 digits, the point and the sign fit beside it.
    char16_t buffer[48];
    char16_t *start = buffer + std::size(buffer);
    decimals = std::clamp(decimals, 0, 40);
    for (int i = 0; i < decimals; ++i) {
        *--start = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    }
    *--start = u'.';
    do {
        *--start = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (negative)
        *--start = u'-';
    return QString(reinterpret_cast<const QChar *>(start), buffer + std::size(buffer) - start);
}

template <class T> T ReadAs(const char *data)
{
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

QVariant IntegerValue(int64_t value, int scale, bool wide)
{
    if (scale < 0)
        return ScaledText(value, -scale);
    if (wide)
        return QVariant::fromValue<qlonglong>(value);
    return static_cast<int>(value);
}

QStringList FieldNames(const XSQLDA &out)
{
    QStringList names;
    for (int i = 0; i < out.sqld; ++i) {
        const XSQLVAR &var = out.sqlvar[i];
        names.append(QString::fromUtf8(var.aliasname, std::clamp<int>(var.aliasname_length, 0, sizeof var.aliasname)));
    }
    return names;
}

struct ZResultRows
{
    QStringList Names;
    std::vector<QVariantList> Rows;
};

class ZFirebirdBackend;

class ZFirebirdDataSet final : public ZDataSet
{
public:
    explicit ZFirebirdDataSet(ZFirebirdBackend &backend) : FBackend(backend) {}

    void SetStatement(const QString &text, const QVariantList &values) override
    {
        FText = text;
        FValues = values;
    }
    void Open() override;
    void Close() override
    {
        FActive = false;
        FResult = ZResultRows();
        FRow = 0;
    }
    bool Active() const override { return FActive; }
    bool Eof() const override { return !FActive || FRow >= FResult.Rows.size(); }
    void Next() override
    {
        if (FRow < FResult.Rows.size())
            ++FRow;
    }
    int RecordCount() const override { return static_cast<int>(FResult.Rows.size()); }
    int FieldCount() const override { return static_cast<int>(FResult.Names.size()); }
    QString FieldName(int index) const override { return FResult.Names.value(index); }
    QVariant FieldValue(int index) const override
    {
        if (Eof())
            return {};
        return FResult.Rows[FRow].value(index);
    }

private:
    ZFirebirdBackend &FBackend;
    QString FText;
    QVariantList FValues;
    bool FActive = false;
    ZResultRows FResult;
    size_t FRow = 0;
};

class ZFirebirdBackend final : public ZBackend
{
public:
    explicit ZFirebirdBackend(const ZConnectParams &params)
        : FParams(params), FDataSet(std::make_unique<ZFirebirdDataSet>(*this))
    {
    }
    ~ZFirebirdBackend() override;
    ZFirebirdBackend(const ZFirebirdBackend &) = delete;
    ZFirebirdBackend &operator=(const ZFirebirdBackend &) = delete;

    void Attach(bool create);

    uint8_t Dialect() const override { return 0; }
    const ZConnectParams &Params() const override { return FParams; }

    void SetSessionMark(const QString &mark) override
    {
        FParams.SessionMark = mark;
        MarkSession();
    }

    void MarkSession()
    {
        if (FParams.SessionMark.isEmpty())
            return;
        SelectRows(QStringLiteral("select rdb$set_context('USER_SESSION', '%1', ?) from rdb$database")
                       .arg(QLatin1String(kFirebirdSessionMarkName)),
                   {FParams.SessionMark}, [](const ZResultColumns &) { return false; });
    }
    ZDataSet &DataSet() override { return *FDataSet; }
    int64_t Execute(const QString &text, const QVariantList &values) override;
    void StartTransaction() override;
    void StartReadOnlyTransaction() override;
    void Commit() override;
    void Rollback() override;
    bool InTransaction() const override { return FTransaction != 0; }

    int64_t SelectRows(const QString &text, const QVariantList &values,
                       const std::function<bool(const ZResultColumns &)> &onRow) override;
    int64_t SelectUserRows(const QString &text, const std::function<bool(const ZResultColumns &)> &onRow,
                           const QVariantList &values) override;

    // The dataset's select: in the caller's transaction, or else in the reads' shared one.
    void Select(const QString &text, const QVariantList &values, ZResultRows &result);

    void HoldPreparedSelects(bool hold) override;
    QByteArray PageContents(uint32_t page) override;

private:
    // A select prepared while held, with its descriptors as the engine described them.
    struct ZPreparedSelect
    {
        QByteArray Sql;
        std::unique_ptr<ZStatementHandle> Statement;
        ZSqlDa Out;
        ZSqlDa In;
        // Handing its rows over: the same select from inside a row needs a statement of its own.
        bool Running = false;
    };

    friend class ZFetchedRow;
    using ZRowSink = std::function<bool(const ZResultColumns &)>;

    // A select in the caller's transaction, or else in the reads' shared read-only one.
    void RunSelect(const QString &text, const QVariantList &values, const ZRowSink &onRow, QStringList *names,
                   bool onlySelect = false);
    // Prepares, binds, runs and releases one statement. A select hands each row to onRow as it
    // is fetched; once onRow says stop, the rest is still fetched, unread, so a "with lock"
    // holds every row (the engine does not tell such a select from a plain one). The rows
    // fetched; DML counts the rows it changed. onlySelect: anything the engine does not take for a
    // plain select is refused before it runs ("commit" would end the caller's transaction).
    int64_t Run(isc_tr_handle *transaction, const QString &text, const QVariantList &values, const ZRowSink *onRow,
                QStringList *names, bool onlySelect = false);
    // Runs a prepared select with the descriptors bound and hands its rows over as Run does.
    int64_t FetchSelect(isc_tr_handle *transaction, isc_stmt_handle *statement, XSQLDA &out, const XSQLDA *in, const ZRowSink *onRow,
                        QStringList *names);
    // Runs the kept select with new values and closes its cursor; an error drops it.
    int64_t RunPrepared(isc_tr_handle *transaction, ZPreparedSelect &prepared, const QVariantList &values, const ZRowSink *onRow,
                        QStringList *names);
    // Frees the kept selects, unless one is handing rows over.
    void DropPreparedSelects();
    void BindInput(isc_tr_handle *transaction, XSQLDA &in, const QVariantList &values, ZVarStorage &storage);
    QVariant ReadValue(isc_tr_handle *transaction, const XSQLVAR &var);
    QByteArray ReadBlob(isc_tr_handle *transaction, ISC_QUAD id);
    ISC_QUAD WriteBlob(isc_tr_handle *transaction, const QByteArray &data);

    // Ends the reads' shared transaction; a failure leaves nothing to keep.
    void EndReader();

    ZConnectParams FParams;
    isc_db_handle FDb = 0;
    isc_tr_handle FTransaction = 0;
    // Reads outside the caller's transaction share one read-only read-committed transaction. The
    // engine starts such a transaction as committed, so keeping it holds back no garbage
    // collection, and each statement still sees what was committed before it; a transaction per
    // read cost a synchronous write of the header page each time.
    isc_tr_handle FReader = 0;
    // Selects under way in the shared transaction, the outer ones handing over a row.
    int FReading = 0;
    std::unique_ptr<ZFirebirdDataSet> FDataSet;
    std::vector<char> FSegmentBuffer;
    int FHoldDepth = 0;
    // By pointer: a row handed over may run another select, which adds to the list.
    std::vector<std::unique_ptr<ZPreparedSelect>> FPrepared;
    // Kept selects whose rows are being handed over: none of them may go meanwhile.
    int FRunningPrepared = 0;
};

// The row a statement stands on, read straight from its output descriptors while the
// statement and its transaction are open.
class ZFetchedRow final : public ZResultColumns
{
public:
    ZFetchedRow(ZFirebirdBackend &backend, isc_tr_handle *transaction, const XSQLDA &out, const QStringList &names)
        : FBackend(backend), FTransaction(transaction), FOut(out), FNames(names)
    {
    }

    int FieldCount() const override { return FOut.sqld; }
    QString FieldName(int index) const override { return FNames.value(index); }
    QVariant FieldValue(int index) const override
    {
        if (index < 0 || index >= FOut.sqld)
            return {};
        return FBackend.ReadValue(FTransaction, FOut.sqlvar[index]);
    }
    // Texts and numbers go to text without a variant between; the rest takes the variant's way.
    QString FieldText(int index) const override
    {
        if (index < 0 || index >= FOut.sqld)
            return {};
        const XSQLVAR &var = FOut.sqlvar[index];
        if (var.sqlind && *var.sqlind < 0)
            return {};
        const char *data = var.sqldata;
        const short charset = static_cast<short>(var.sqlsubtype & 0xFF);
        switch (var.sqltype & ~1) {
        case SQL_VARYING:
            return QString::fromUtf8(data + 2, std::clamp<int>(ReadAs<unsigned short>(data), 0, var.sqllen));
        case SQL_TEXT:
            if (charset == kCharsetOctets)
                return QString::fromUtf8(data, var.sqllen);
            return FixedText(data, var.sqllen, charset);
        case SQL_SHORT:
            return IntegerText(ReadAs<ISC_SHORT>(data), var.sqlscale);
        case SQL_LONG:
            return IntegerText(ReadAs<ISC_LONG>(data), var.sqlscale);
        case SQL_INT64:
            return IntegerText(ReadAs<ISC_INT64>(data), var.sqlscale);
        case SQL_FLOAT:
            return QString::number(static_cast<double>(ReadAs<float>(data)), 'g', 17);
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return QString::number(ReadAs<double>(data), 'g', 17);
        default:
            return ZResultColumns::FieldText(index);
        }
    }
    // Numbers and UTF-8 texts reach the field as they were fetched; the rest as their text.
    void LoadField(int index, ZLoadTarget &target) const override
    {
        if (index < 0 || index >= FOut.sqld) {
            target.LoadStorageText(QString());
            return;
        }
        const XSQLVAR &var = FOut.sqlvar[index];
        if (var.sqlind && *var.sqlind < 0) {
            target.LoadStorageText(QString());
            return;
        }
        const char *data = var.sqldata;
        // A positive scale is written as the bare integer, as the text has it.
        const int decimals = std::max<int>(-var.sqlscale, 0);
        switch (var.sqltype & ~1) {
        case SQL_VARYING:
            target.LoadStorageUtf8(data + 2, std::clamp<int>(ReadAs<unsigned short>(data), 0, var.sqllen));
            return;
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            if (decimals <= kMostFieldDecimals) {
                target.LoadStorageNumber(IntegerOf(var), decimals);
                return;
            }
            break;
        default:
            break;
        }
        target.LoadStorageText(FieldText(index));
    }

private:
    // The most decimals a field's typed load takes.
    static constexpr int kMostFieldDecimals = 6;

    static int64_t IntegerOf(const XSQLVAR &var)
    {
        switch (var.sqltype & ~1) {
        case SQL_SHORT: return ReadAs<ISC_SHORT>(var.sqldata);
        case SQL_LONG: return ReadAs<ISC_LONG>(var.sqldata);
        default: return ReadAs<ISC_INT64>(var.sqldata);
        }
    }
    static QString IntegerText(int64_t value, int scale)
    {
        return scale < 0 ? ScaledText(value, -scale) : QString::number(value);
    }

    ZFirebirdBackend &FBackend;
    isc_tr_handle *FTransaction;
    const XSQLDA &FOut;
    const QStringList &FNames;
};

void ZFirebirdDataSet::Open()
{
    Close();
    ZResultRows result;
    FBackend.Select(FText, FValues, result);
    FResult = std::move(result);
    FActive = true;
}

QString AttachName(const ZConnectParams &params)
{
    if (params.Host.isEmpty())
        return params.Database;
    QString name = params.Host;
    if (params.Port > 0)
        name += QLatin1Char('/') + QString::number(params.Port);
    return name + QLatin1Char(':') + params.Database;
}

void AppendDpbString(QByteArray &dpb, char tag, const QByteArray &value)
{
    if (value.size() > 255)
        RaiseOwn(QStringLiteral("A connection setting is longer than 255 bytes"));
    dpb.append(tag);
    dpb.append(static_cast<char>(value.size()));
    dpb.append(value);
}

} // namespace

// Name, user and password reach the engine in the parameter block, never inside statement text.
QByteArray FirebirdConnectionDpb(const ZConnectParams &params, bool create, int cachePages)
{
    QByteArray dpb;
    dpb.append(static_cast<char>(isc_dpb_version1));
    // The file name and the strings below are UTF-8.
    dpb.append(static_cast<char>(isc_dpb_utf8_filename));
    dpb.append('\0');
    if (!params.User.isEmpty())
        AppendDpbString(dpb, isc_dpb_user_name, params.User.toUtf8());
    // The embedded engine checks no password; given one, the client first works out its share
    // of a secure-password handshake that nothing asks for, a few milliseconds of every open.
    if (!params.Password.isEmpty() && !params.Host.isEmpty())
        AppendDpbString(dpb, isc_dpb_password, params.Password.toUtf8());
    AppendDpbString(dpb, isc_dpb_lc_ctype, QByteArrayLiteral("UTF8"));
    if (create) {
        AppendDpbString(dpb, isc_dpb_set_db_charset, QByteArrayLiteral("UTF8"));
        dpb.append(static_cast<char>(isc_dpb_sql_dialect));
        dpb.append('\4');
        dpb.append(QByteArray("\3\0\0\0", 4));
    } else if (params.Host.isEmpty()) {
        if (cachePages == 0) {
            const int bySize = EmbeddedPageCachePages(QFileInfo(params.Database).size());
            cachePages = bySize == kEmbeddedPageCachePages ? 0 : bySize;
        }
        if (cachePages > 0) {
            dpb.append(static_cast<char>(isc_dpb_num_buffers));
            dpb.append('\4');
            for (int shift = 0; shift < 32; shift += 8)
                dpb.append(static_cast<char>((cachePages >> shift) & 0xff));
        }
    }
    return dpb;
}

namespace {

// ---- the engine set up ahead ----

struct ZWarmUp
{
    std::mutex Lock;
    std::condition_variable Changed;
    std::thread Thread;
    bool Released = false;
    bool Ending = false;
    bool Attached = false;

    // Ended before the program ends; a thread still there at exit is the process's to end.
    ~ZWarmUp()
    {
        if (Thread.joinable())
            Thread.detach();
    }
};

ZWarmUp &WarmUp()
{
    static ZWarmUp warmUp;
    return warmUp;
}

void ReleaseWarmUp()
{
    ZWarmUp &warmUp = WarmUp();
    const std::lock_guard<std::mutex> guard(warmUp.Lock);
    warmUp.Released = true;
    warmUp.Changed.notify_all();
}

ZFirebirdBackend::~ZFirebirdBackend()
{
    FPrepared.clear();
    EndReader();
    ISC_STATUS_ARRAY status;
    if (FTransaction)
        isc_rollback_transaction(status, &FTransaction);
    if (FDb)
        isc_detach_database(status, &FDb);
}

void ZFirebirdBackend::Attach(bool create)
{
    NoteClientUse();
    const QByteArray dpb = FirebirdConnectionDpb(FParams, create);
    const QByteArray name = AttachName(FParams).toUtf8();
    ISC_STATUS_ARRAY status;
    const ISC_STATUS failed =
        create ? isc_create_database(status, 0, name.constData(), &FDb, static_cast<short>(dpb.size()), dpb.constData(), 0)
               : isc_attach_database(status, 0, name.constData(), &FDb, static_cast<short>(dpb.size()), dpb.constData());
    // The client library sets its own catch of the termination signals at its first attachment.
    RetakeTerminationSignals();
    // The engine is set up now; the warm-up's attachment would only hold the file.
    ReleaseWarmUp();
    if (failed) {
        FDb = 0;
        RaiseStatus(status);
    }
}

int64_t ZFirebirdBackend::Execute(const QString &text, const QVariantList &values)
{
    // A prepared select keeps its tables in use: DDL on them would be refused.
    DropPreparedSelects();
    if (FTransaction)
        return Run(&FTransaction, text, values, nullptr, nullptr);
    EndReader();
    ZOwnTransaction own(&FDb, false);
    const int64_t rows = Run(own.Get(), text, values, nullptr, nullptr);
    own.Commit();
    return rows;
}

int64_t ZFirebirdBackend::SelectRows(const QString &text, const QVariantList &values,
                                     const std::function<bool(const ZResultColumns &)> &onRow)
{
    int64_t rows = 0;
    RunSelect(text, values, [&](const ZResultColumns &row) {
        ++rows;
        return onRow(row);
    }, nullptr);
    return rows;
}

int64_t ZFirebirdBackend::SelectUserRows(const QString &text,
                                         const std::function<bool(const ZResultColumns &)> &onRow,
                                         const QVariantList &values)
{
    int64_t rows = 0;
    RunSelect(text, values, [&](const ZResultColumns &row) {
        ++rows;
        return onRow(row);
    }, nullptr, true);
    return rows;
}

void ZFirebirdBackend::Select(const QString &text, const QVariantList &values, ZResultRows &result)
{
    RunSelect(text, values, [&result](const ZResultColumns &row) {
        QVariantList fields;
        fields.reserve(row.FieldCount());
        for (int i = 0; i < row.FieldCount(); ++i)
            fields.append(row.FieldValue(i));
        result.Rows.push_back(std::move(fields));
        return true;
    }, &result.Names);
}

void ZFirebirdBackend::RunSelect(const QString &text, const QVariantList &values, const ZRowSink &onRow,
                                 QStringList *names, bool onlySelect)
{
    if (FTransaction) {
        Run(&FTransaction, text, values, &onRow, names, onlySelect);
        return;
    }
    // The monitoring tables show one snapshot per transaction: a kept one would show an old one.
    if (text.contains(QLatin1String("mon$"), Qt::CaseInsensitive)) {
        ZOwnTransaction own(&FDb, true);
        Run(own.Get(), text, values, &onRow, names, onlySelect);
        own.Commit();
        return;
    }
    if (!FReader)
        FReader = StartTransactionOn(&FDb, true);
    ++FReading;
    try {
        Run(&FReader, text, values, &onRow, names, onlySelect);
    } catch (...) {
        --FReading;
        EndReader();
        throw;
    }
    --FReading;
}

void ZFirebirdBackend::EndReader()
{
    // A select still handing rows over keeps it: ending it would close that select's cursor.
    if (!FReader || FReading > 0)
        return;
    ISC_STATUS_ARRAY status;
    isc_rollback_transaction(status, &FReader);
    FReader = 0;
}

// Nesting is the database object's business: a second start inside the open transaction, and a
// commit or rollback without one, do nothing.
void ZFirebirdBackend::StartTransaction()
{
    if (FTransaction)
        return;
    // Schema changes go through transactions, and no open one of ours should stand in their way.
    EndReader();
    FTransaction = StartTransactionOn(&FDb, false);
}

void ZFirebirdBackend::StartReadOnlyTransaction()
{
    // Never read-only inside a transaction that may write.
    if (FTransaction)
        throw EDatabaseError(QStringLiteral("A read-only transaction cannot start inside another"));
    FTransaction = StartTransactionOn(&FDb, true);
}

// A failed commit leaves the transaction open, so the caller's rollback still ends it.
void ZFirebirdBackend::Commit()
{
    if (!FTransaction)
        return;
    ISC_STATUS_ARRAY status;
    if (isc_commit_transaction(status, &FTransaction))
        RaiseStatus(status);
    FTransaction = 0;
}

// A failed rollback (the connection is gone) leaves nothing to retry: the handle is dropped and
// the client library frees it with the attachment.
void ZFirebirdBackend::Rollback()
{
    if (!FTransaction)
        return;
    ISC_STATUS_ARRAY status;
    const bool failed = isc_rollback_transaction(status, &FTransaction) != 0;
    FTransaction = 0;
    if (failed)
        RaiseStatus(status);
}

int64_t ZFirebirdBackend::Run(isc_tr_handle *transaction, const QString &text, const QVariantList &values,
                              const ZRowSink *onRow, QStringList *names, bool onlySelect)
{
    ISC_STATUS_ARRAY status;
    const QByteArray sql = text.toUtf8();
    if (!onlySelect) {
        const auto kept = std::find_if(FPrepared.begin(), FPrepared.end(), [&sql](const auto &p) { return !p->Running && p->Sql == sql; });
        if (kept != FPrepared.end())
            return RunPrepared(transaction, **kept, values, onRow, names);
    }
    auto statement = std::make_unique<ZStatementHandle>(&FDb);

    ZSqlDa out = NewSqlDa(16);
    if (isc_dsql_prepare(status, transaction, statement->Get(), 0, sql.constData(), kSqlDialect, out.get()))
        RaiseStatus(status);
    if (out->sqld > out->sqln) {
        out = NewSqlDa(out->sqld);
        if (isc_dsql_describe(status, statement->Get(), 1, out.get()))
            RaiseStatus(status);
    }
    ZSqlDa in = NewSqlDa(static_cast<int>(std::min<qsizetype>(values.size(), SHRT_MAX)));
    if (isc_dsql_describe_bind(status, statement->Get(), 1, in.get()))
        RaiseStatus(status);
    if (in->sqld > in->sqln) {
        in = NewSqlDa(in->sqld);
        if (isc_dsql_describe_bind(status, statement->Get(), 1, in.get()))
            RaiseStatus(status);
    }
    const int type = StatementType(statement->Get());
    if (FHoldDepth > 0 && type == isc_info_sql_stmt_select && !onlySelect) {
        FPrepared.push_back(std::make_unique<ZPreparedSelect>(ZPreparedSelect{sql, std::move(statement), std::move(out), std::move(in)}));
        return RunPrepared(transaction, *FPrepared.back(), values, onRow, names);
    }
    if (in->sqld != values.size())
        RaiseOwn(QStringLiteral("The statement takes %1 values, %2 were given: %3").arg(in->sqld).arg(values.size()).arg(text));
    ZVarStorage input(in->sqld);
    BindInput(transaction, *in, values, input);
    const XSQLDA *inArg = in->sqld > 0 ? in.get() : nullptr;

    if (onlySelect && type != isc_info_sql_stmt_select)
        RaiseOwn(QStringLiteral("Only a select may run here: %1").arg(text));
    if (type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd)
        return FetchSelect(transaction, statement->Get(), *out, inArg, onRow, names);
    if (isc_dsql_execute(status, transaction, statement->Get(), 1, inArg))
        RaiseStatus(status);
    if (type == isc_info_sql_stmt_insert || type == isc_info_sql_stmt_update || type == isc_info_sql_stmt_delete)
        return RecordsAffected(statement->Get());
    return 0;
}

int64_t ZFirebirdBackend::FetchSelect(isc_tr_handle *transaction, isc_stmt_handle *statement, XSQLDA &out, const XSQLDA *in,
                                      const ZRowSink *onRow, QStringList *names)
{
    ISC_STATUS_ARRAY status;
    ZVarStorage output(out.sqld);
    for (int i = 0; i < out.sqld; ++i) {
        XSQLVAR &var = out.sqlvar[i];
        const short base = var.sqltype & ~1;
        output.Bind(i, var, static_cast<size_t>(std::max<int>(var.sqllen, 0)) + (base == SQL_VARYING ? 2 : 0));
        var.sqltype = static_cast<ISC_SHORT>(base | 1);
    }
    const QStringList fieldNames = onRow ? FieldNames(out) : QStringList();
    if (names)
        *names = fieldNames;
    if (isc_dsql_execute(status, transaction, statement, 1, in))
        RaiseStatus(status);
    const ZFetchedRow row(*this, transaction, out, fieldNames);
    bool handing = onRow != nullptr;
    int64_t rows = 0;
    for (;;) {
        const ISC_STATUS fetched = isc_dsql_fetch(status, statement, 1, &out);
        if (fetched == 100)
            break;
        if (fetched)
            RaiseStatus(status);
        ++rows;
        if (handing && !(*onRow)(row))
            handing = false;
    }
    return rows;
}

int64_t ZFirebirdBackend::RunPrepared(isc_tr_handle *transaction, ZPreparedSelect &prepared, const QVariantList &values,
                                      const ZRowSink *onRow, QStringList *names)
{
    // Binding writes into the descriptors: each run binds copies of them as they were described.
    const auto copy = [](const XSQLDA &described) {
        ZSqlDa da = NewSqlDa(described.sqln);
        std::memcpy(da.get(), &described, XSQLDA_LENGTH(described.sqln));
        return da;
    };
    struct ZRunning
    {
        int &Count;
        bool &Running;
        ZRunning(int &count, bool &running) : Count(++count), Running(running) { Running = true; }
        ~ZRunning()
        {
            --Count;
            Running = false;
        }
    };
    try {
        const ZRunning running(FRunningPrepared, prepared.Running);
        ZSqlDa out = copy(*prepared.Out);
        ZSqlDa in = copy(*prepared.In);
        if (in->sqld != values.size())
            RaiseOwn(QStringLiteral("The statement takes %1 values, %2 were given: %3")
                         .arg(in->sqld)
                         .arg(values.size())
                         .arg(QString::fromUtf8(prepared.Sql)));
        ZVarStorage input(in->sqld);
        BindInput(transaction, *in, values, input);
        const int64_t rows = FetchSelect(transaction, prepared.Statement->Get(), *out, in->sqld > 0 ? in.get() : nullptr, onRow, names);
        ISC_STATUS_ARRAY status;
        if (isc_dsql_free_statement(status, prepared.Statement->Get(), DSQL_close))
            RaiseStatus(status);
        return rows;
    } catch (...) {
        // A cursor an error left open could not run again: the statement goes.
        if (FRunningPrepared == 0)
            FPrepared.erase(std::find_if(FPrepared.begin(), FPrepared.end(), [&prepared](const auto &p) { return p.get() == &prepared; }));
        else
            prepared.Sql.clear();
        throw;
    }
}

void ZFirebirdBackend::DropPreparedSelects()
{
    if (FRunningPrepared == 0)
        FPrepared.clear();
}

QByteArray ZFirebirdBackend::PageContents(uint32_t page)
{
    if (!FDb)
        return {};
    const char item[] = {char(fb_info_page_contents), 4, 0, char(page & 0xff), char((page >> 8) & 0xff),
                         char((page >> 16) & 0xff), char((page >> 24) & 0xff)};
    // The answer's length is a short: a page of 32 KiB does not fit into it and is refused.
    std::vector<char> answer(std::numeric_limits<short>::max());
    ISC_STATUS_ARRAY status;
    if (isc_database_info(status, &FDb, short(sizeof item), item, short(answer.size()), answer.data()))
        return {};
    // A refusal (a user who is not the owner) answers isc_info_error in place of the item.
    if (answer[0] != char(fb_info_page_contents))
        return {};
    const auto *bytes = reinterpret_cast<const unsigned char *>(answer.data());
    const size_t length = size_t(bytes[1]) | size_t(bytes[2]) << 8;
    if (length == 0 || 3 + length >= answer.size() || bytes[3 + length] != isc_info_end)
        return {};
    return QByteArray(answer.data() + 3, qsizetype(length));
}

void ZFirebirdBackend::HoldPreparedSelects(bool hold)
{
    FHoldDepth += hold ? 1 : -1;
    if (FHoldDepth <= 0) {
        FHoldDepth = 0;
        DropPreparedSelects();
    }
}

// Each value goes in as its own type; the engine converts it to the column's type, as it would
// a literal, so a text reaches an integer column and a number a VARCHAR.
void ZFirebirdBackend::BindInput(isc_tr_handle *transaction, XSQLDA &in, const QVariantList &values,
                                 ZVarStorage &storage)
{
    for (int i = 0; i < in.sqld; ++i) {
        XSQLVAR &var = in.sqlvar[i];
        const QVariant &value = values.at(i);
        const short described = var.sqltype & ~1;
        if (!value.isValid() || value.isNull()) {
            const int bytes = std::max<int>(var.sqllen, 0) + 2;
            storage.Bind(i, var, static_cast<size_t>(std::max(bytes, 8)));
            var.sqltype = static_cast<ISC_SHORT>(described | 1);
            storage.Indicator(i) = -1;
            continue;
        }
        storage.Indicator(i) = 0;
        var.sqlscale = 0;
        switch (value.typeId()) {
        case QMetaType::QString: {
            const QByteArray bytes = value.toString().toUtf8();
            if (described == SQL_BLOB) {
                const ISC_QUAD id = WriteBlob(transaction, bytes);
                std::memcpy(storage.Bind(i, var, sizeof id), &id, sizeof id);
                var.sqltype = SQL_BLOB | 1;
                var.sqllen = sizeof id;
                break;
            }
            if (bytes.size() > kMaxVaryingBytes)
                RaiseOwn(QStringLiteral("A text of %1 bytes is too long for a parameter that is not a blob")
                             .arg(bytes.size()));
            const auto length = static_cast<unsigned short>(bytes.size());
            char *data = storage.Bind(i, var, static_cast<size_t>(length) + 2);
            std::memcpy(data, &length, 2);
            std::memcpy(data + 2, bytes.constData(), length);
            var.sqltype = SQL_VARYING | 1;
            var.sqllen = static_cast<ISC_SHORT>(length);
            var.sqlsubtype = kCharsetUtf8;
            break;
        }
        case QMetaType::Int: {
            const ISC_LONG number = value.toInt();
            std::memcpy(storage.Bind(i, var, sizeof number), &number, sizeof number);
            var.sqltype = SQL_LONG | 1;
            var.sqllen = sizeof number;
            var.sqlsubtype = 0;
            break;
        }
        case QMetaType::UInt:
        case QMetaType::LongLong: {
            const ISC_INT64 number = value.toLongLong();
            std::memcpy(storage.Bind(i, var, sizeof number), &number, sizeof number);
            var.sqltype = SQL_INT64 | 1;
            var.sqllen = sizeof number;
            var.sqlsubtype = 0;
            break;
        }
        case QMetaType::Double: {
            const double number = value.toDouble();
            std::memcpy(storage.Bind(i, var, sizeof number), &number, sizeof number);
            var.sqltype = SQL_DOUBLE | 1;
            var.sqllen = sizeof number;
            var.sqlsubtype = 0;
            break;
        }
        default:
            RaiseOwn(QStringLiteral("A value of type %1 cannot be bound to a statement")
                         .arg(QString::fromLatin1(value.typeName())));
        }
    }
}

QVariant ZFirebirdBackend::ReadValue(isc_tr_handle *transaction, const XSQLVAR &var)
{
    if (var.sqlind && *var.sqlind < 0)
        return {};
    const char *data = var.sqldata;
    const short charset = static_cast<short>(var.sqlsubtype & 0xFF);
    switch (var.sqltype & ~1) {
    case SQL_VARYING: {
        const int length = std::clamp<int>(ReadAs<unsigned short>(data), 0, var.sqllen);
        if (charset == kCharsetOctets)
            return QByteArray(data + 2, length);
        return QString::fromUtf8(data + 2, length);
    }
    case SQL_TEXT:
        if (charset == kCharsetOctets)
            return QByteArray(data, var.sqllen);
        return FixedText(data, var.sqllen, charset);
    case SQL_SHORT:
        return IntegerValue(ReadAs<ISC_SHORT>(data), var.sqlscale, false);
    case SQL_LONG:
        return IntegerValue(ReadAs<ISC_LONG>(data), var.sqlscale, false);
    case SQL_INT64:
        return IntegerValue(ReadAs<ISC_INT64>(data), var.sqlscale, true);
    case SQL_FLOAT:
        return static_cast<double>(ReadAs<float>(data));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return ReadAs<double>(data);
    case SQL_TYPE_DATE:
        return QDate::fromJulianDay(ReadAs<ISC_DATE>(data) + kJulianDayOfDateZero);
    case SQL_TYPE_TIME:
        return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ReadAs<ISC_TIME>(data) / 10));
    case SQL_TIMESTAMP: {
        const auto stamp = ReadAs<ISC_TIMESTAMP>(data);
        return QDateTime(QDate::fromJulianDay(stamp.timestamp_date + kJulianDayOfDateZero),
                         QTime::fromMSecsSinceStartOfDay(static_cast<int>(stamp.timestamp_time / 10)));
    }
    case SQL_BLOB: {
        const QByteArray bytes = ReadBlob(transaction, ReadAs<ISC_QUAD>(data));
        if (var.sqlsubtype == 1)
            return QString::fromUtf8(bytes);
        return bytes;
    }
    case SQL_BOOLEAN:
        return ReadAs<unsigned char>(data) != 0;
    default:
        RaiseOwn(QStringLiteral("The column \"%1\" has a type (%2) that cannot be read")
                     .arg(QString::fromUtf8(var.aliasname, std::clamp<int>(var.aliasname_length, 0, sizeof var.aliasname)))
                     .arg(var.sqltype & ~1));
    }
}

QByteArray ZFirebirdBackend::ReadBlob(isc_tr_handle *transaction, ISC_QUAD id)
{
    ISC_STATUS_ARRAY status;
    ZBlobHandle blob;
    if (isc_open_blob2(status, &FDb, transaction, blob.Get(), &id, 0, nullptr))
        RaiseStatus(status);
    QByteArray data;
    // Kept between reads: a listing reads a memo per row, and a fresh buffer each time, zeroed
    // as a vector is, costs more than the read.
    FSegmentBuffer.resize(32768);
    for (;;) {
        unsigned short got = 0;
        const ISC_STATUS read = isc_get_segment(status, blob.Get(), &got, static_cast<unsigned short>(FSegmentBuffer.size()),
                                                FSegmentBuffer.data());
        if (read == 0 || read == isc_segment) {
            data.append(FSegmentBuffer.data(), got);
            continue;
        }
        if (read == isc_segstr_eof)
            break;
        RaiseStatus(status);
    }
    blob.Close();
    return data;
}

ISC_QUAD ZFirebirdBackend::WriteBlob(isc_tr_handle *transaction, const QByteArray &data)
{
    ISC_STATUS_ARRAY status;
    ZBlobHandle blob;
    ISC_QUAD id{};
    if (isc_create_blob2(status, &FDb, transaction, blob.Get(), &id, 0, nullptr))
        RaiseStatus(status);
    constexpr qsizetype kSegment = 32768;
    for (qsizetype position = 0; position < data.size(); position += kSegment) {
        const auto length = static_cast<unsigned short>(std::min(kSegment, data.size() - position));
        if (isc_put_segment(status, blob.Get(), length, data.constData() + position))
            RaiseStatus(status);
    }
    blob.Close();
    return id;
}

std::unique_ptr<ZBackend> NewBackend(const ZConnectParams &params, bool create)
{
    auto backend = std::make_unique<ZFirebirdBackend>(params);
    backend->Attach(create);
    backend->MarkSession();
    return backend;
}

} // namespace

bool WriteEmbeddedFirebirdFolder(const QString &folder, QString *error)
{
    QString reason;
    if (WriteEngineFolder(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()), reason))
        return true;
    if (error)
        *error = reason;
    return false;
}

bool PrepareEmbeddedFirebird(const QString &folder, QString *error)
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (folder.trimmed().isEmpty())
        return fail(QStringLiteral("No folder was given for the embedded Firebird engine"));
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());

    ZEmbeddedState &state = EmbeddedState();
    const std::lock_guard<std::mutex> guard(state.Lock);
    if (state.Folder == clean)
        return true;
    if (state.ClientUsed)
        return fail(QStringLiteral("The Firebird client library already runs with the configuration in \"%1\" and "
                                   "reads it only once per process")
                        .arg(state.Folder.isEmpty() ? QStringLiteral("the system's folder") : state.Folder));
    QString reason;
    if (!WriteEngineFolder(clean, reason))
        return fail(reason);
    qputenv("FIREBIRD", QFile::encodeName(clean));
    qputenv("FIREBIRD_LOCK", QFile::encodeName(clean + QStringLiteral("/lock")));
    state.Folder = clean;
    return true;
}

void StartFirebirdWarmUp(const ZConnectParams &params)
{
    ZWarmUp &warmUp = WarmUp();
    const std::lock_guard<std::mutex> guard(warmUp.Lock);
    if (warmUp.Thread.joinable())
        return;
    NoteClientUse();
    warmUp.Released = false;
    warmUp.Ending = false;
    warmUp.Attached = false;
    // It reads a few pages: a page cache of the usual size would be a fifth of its time, to fill
    // and to free.
    constexpr int kWarmUpPageCachePages = 64;
    const QByteArray dpb = FirebirdConnectionDpb(params, false, kWarmUpPageCachePages);
    const QByteArray name = AttachName(params).toUtf8();
    warmUp.Thread = std::thread([&warmUp, dpb, name] {
        {
            // An attachment made meanwhile has set the engine up.
            const std::lock_guard<std::mutex> early(warmUp.Lock);
            if (warmUp.Released)
                return;
        }
        ISC_STATUS_ARRAY status;
        isc_db_handle db = 0;
        if (isc_attach_database(status, 0, name.constData(), &db, static_cast<short>(dpb.size()), dpb.constData()))
            db = 0;
        RetakeTerminationSignals();
        std::unique_lock<std::mutex> lock(warmUp.Lock);
        warmUp.Attached = db != 0;
        warmUp.Changed.wait(lock, [&warmUp] { return warmUp.Released || warmUp.Ending; });
        lock.unlock();
        if (db)
            isc_detach_database(status, &db);
    });
}

bool EndFirebirdWarmUp()
{
    ZWarmUp &warmUp = WarmUp();
    std::thread thread;
    {
        const std::lock_guard<std::mutex> guard(warmUp.Lock);
        warmUp.Ending = true;
        warmUp.Changed.notify_all();
        thread = std::move(warmUp.Thread);
    }
    if (thread.joinable())
        thread.join();
    const std::lock_guard<std::mutex> guard(warmUp.Lock);
    return std::exchange(warmUp.Attached, false);
}

std::unique_ptr<ZBackend> CreateFirebirdDatabase(const ZConnectParams &params)
{
    return NewBackend(params, true);
}

std::unique_ptr<ZBackend> OpenFirebirdDatabase(const ZConnectParams &params)
{
    return NewBackend(params, false);
}

namespace {

std::mutex SignalHandlerMutex;
std::function<void()> SignalHandler;

int ConfirmShutdown(const int reason, const int mask, void *)
{
    if (reason != fb_shutrsn_signal || mask != fb_shut_confirmation)
        return 0;
    // Called under the lock, so whoever sets another handler waits until this call is done.
    const std::lock_guard<std::mutex> lock(SignalHandlerMutex);
    if (!SignalHandler)
        return 0;
    SignalHandler();
    // Not zero: the library does not shut down.
    return 1;
}

} // namespace

bool SetFirebirdSignalHandler(std::function<void()> handler)
{
    // Registered once: the library keeps every callback it is given.
    static const bool registered = [] {
        ISC_STATUS_ARRAY status = {};
        fb_shutdown_callback(status, ConfirmShutdown, fb_shut_confirmation, nullptr);
        return !(status[0] == 1 && status[1] != 0);
    }();
    const std::lock_guard<std::mutex> lock(SignalHandlerMutex);
    SignalHandler = std::move(handler);
    return registered;
}
