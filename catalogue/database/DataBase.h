#pragma once
// The open catalogue database: the registry of the 72 tables, the backend it runs on, the one
// path every statement takes (activity, timing, SQL monitor and trace), the user-defined column
// definitions, the film cache and the lookups and picture queries many dialogs share.
#include "database/backends/Backend.h"
#include "imaging/Codecs.h"
#include "entities/Entry.h"
#include "records/Query.h"
#include "records/Records.h"
#include "records/Tables.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

class ZEntry;
class ZExplorerNode;

// The status bar's activity light: true when a statement starts, false when it ends. The main
// window installs it; an empty function removes it.
using ZDatabaseActivity = std::function<void(bool active)>;
void SetDatabaseActivityHandler(ZDatabaseActivity handler);
// The status bar's transaction light: on while a transaction is open.
using ZTransactionIndicator = std::function<void(bool open)>;
void SetTransactionIndicatorHandler(ZTransactionIndicator handler);

// The stopwatch slots of the statement kinds (SqlTrace.h).
inline constexpr int kSelectStatementSlot = 2;
inline constexpr int kExecStatementSlot = 3;

// The one path every statement takes, on whichever connection: activity light, timing on the
// slot, one monitor entry (and one for its error) and one trace line under the caller's name,
// and the last-query record, whatever the outcome. send runs the statement and counts its rows
// as they come, so a failure still traces those read before.
int64_t RunOnStatementPath(const QString &traceName, const QString &text, int slot,
                           const std::function<void(int64_t &rows)> &send);
// An entry of the SQL monitor ("-s"), which logs nothing while it is off.
void MonitorSqlEvent(const QString &category, const QString &text);
// Called inside a catch block: the monitor's entry for the error being handled.
void MonitorCurrentSqlError();

// Where the embedded Firebird engine keeps its private configuration and lock files. The program
// sets it to a folder in the user's data folder at start, tests to their temporary folder.
void SetEmbeddedFirebirdFolder(const QString &folder);
QString EmbeddedFirebirdFolder();
// Writes the engine's configuration there before the first client call (a remote Firebird
// server needs the client library set up the same way); EDatabaseError when it cannot.
void PrepareFirebirdClient();
// The account a local catalogue file is created and opened with: the settings, with their defaults.
QString LocalDbUser();
QString LocalDbPassword();
// The file with that account, for the embedded engine.
ZConnectParams LocalConnectParams(const QString &fileName);
// Has the embedded engine set itself up on the local catalogue file while the caller waits to
// open it (see StartFirebirdWarmUp); nothing for any other file. EndLocalEngineWarmUp before the
// program ends.
void WarmUpLocalEngine(const QString &fileName);
void EndLocalEngineWarmUp();

// The session's host (lower case) and database name from an ADO connection string, whose keys
// count without case: the database is the "Initial Catalog" for SQL Server, the "User ID" for
// Oracle. Without a session nothing happens.
void SessionFromConnectString(const QString &connectString, uint8_t dialect);
// What the user reads when a catalogue cannot be opened: the language file's text for the cause
// the error points to (no catalogue or damaged, in use, no access, server not reachable, else a
// general one), naming the file and what to do, with the engine's own text beneath it.
QString OpenFailureText(const QString &fileName, const std::exception &error);
// The no-access text for a file the program may not read (a connection file, or the catalogue
// file it names), with the system's reason; empty when the file is missing or can be read.
QString NoReadAccessText(const QString &fileName);

// The statement that reads the server's date as text "yyyy-m-d" (the form differs per dialect);
// empty where the date comes from elsewhere.
QString ServerDateStatement(uint8_t dialect);
// The date of such a text: the digits before the first "-", between the two, and at most two
// after the second; leading zeros or none. A text that gives no date raises EConvertError.
QDate ParseServerDate(const QString &text);

// A store file that could not be written: the text number and its two arguments.
struct ZStoreWriteFailure
{
    int Text = 0;
    QString Name;
    QString Reason;
};

class ZDataBase : public ZRecordContext, public ZStatementExecutor
{
public:
    // Creates the 72 tables with their index definitions; opens nothing.
    ZDataBase();
    ~ZDataBase() override;
    ZDataBase(const ZDataBase &) = delete;
    ZDataBase &operator=(const ZDataBase &) = delete;

    // ---- registry ----
    ZTable *GetTable(int tableIndex) override;
    static constexpr int TableCount() { return 72; }
    // None for "0012", unknown codes and the empty text.
    ZTable *TableByTypeCode(const QString &typeCode) const;
    // Exact, case-sensitive name; none for the empty text.
    ZTable *TableByName(const QString &name) const;
    // Tables 1 to 72 are asked in index order; none for an empty key.
    std::unique_ptr<ZDataRecord> FindRecordByUkey(const QString &key);

    // ---- user-defined columns ----
    void AddUserDataDef(const ZDataRecord &userData);
    void RemoveUserDataDef(const ZDataRecord &userData);
    // Adds "user" + number to the table of the row's object type unless the column is there.
    void AddUserColumn(const ZDataRecord &userData);
    // Whether the table of the row's object type has the column; false for a type without table.
    bool HasUserColumn(const ZDataRecord &userData);
    void DropUserColumn(const ZDataRecord &userData);
    void ClearUserDataDefs();

    // ---- state ----
    uint8_t SqlDialect() const override { return FSqlDialect; }
    // The statement builders speak this dialect (the table update sets it on a fresh object).
    void SetSqlDialect(uint8_t dialect) { FSqlDialect = dialect; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool flag) { FReadOnly = flag; }
    // True unless the database is a local ".fdb" file; false with no backend open.
    bool IsServer() const override;
    bool LocalFile() const { return FLocalFile; }
    bool IsFirebird() const { return FFirebird; }
    const QString &DatabaseFileName() const { return FDatabaseFileName; }
    void SetDatabaseFileName(const QString &fileName) { FDatabaseFileName = fileName; }
    const QString &ContainerFileName() const { return FContainerFileName; }
    bool Closing() const { return FClosing; }
    bool Loading() const override { return FLoading; }
    void SetLoading(bool flag) { FLoading = flag; }
    bool ForceUpdate() const override { return FForceUpdate; }
    void SetForceUpdate(bool flag) { FForceUpdate = flag; }
    bool Deleting() const { return FDeleting; }
    void SetDeleting(bool flag) { FDeleting = flag; }
    // The row limit of the next picture query or select (0: none).
    void SetRowLimit(int limit) { FRowLimit = limit; }
    int RowLimit() const { return FRowLimit; }

    // ---- backends ----
    // Opens the backend of the dialect from the database file name, then loads the user-column
    // definitions.
    bool Connect(uint8_t dialect);
    // ".fdb" through the embedded engine (or a ".fbc" connection file).
    bool OpenFirebird(const QString &fileName);
    bool OpenMySql(const QString &fileName);
    bool OpenMsSql(const QString &fileName);
    bool OpenOracle(const QString &fileName);
    // Takes over a backend opened elsewhere (the wizard, the table update, tests).
    void AttachBackend(std::unique_ptr<ZBackend> backend, bool localFile);
    // Closes the backend; the registry stays.
    void CloseBackend();
    ZBackend *Backend() const { return FBackend.get(); }
    ZQuery &Query() { return *FQuery; }

    // Formats the text (Delphi-style, for identifiers and numbers of the program's own making)
    // and runs it with the values bound to its "?"; the rows affected. Activity, timing, one
    // trace line and the last-query record, whatever the outcome. Dialect 4 is an internal error.
    int64_t ExecSql(const QString &format, const QVariantList &formatArgs = {}, const QVariantList &values = {});
    void PingMySql();
    QDate GetServerDate();

    // ZStatementExecutor: the records' statements, traced under the caller's name.
    ZExecResult Execute(const QString &traceName, const ZStatement &statement) override;

    // ---- transactions and row locks ----
    // Nested by depth: only the outermost commit commits; a rollback at any depth rolls the
    // whole transaction back, and what the outer levels then commit fails.
    void BeginTransaction();
    void CommitTransaction();
    void RollbackTransaction();
    bool InTransaction() const { return FTransactionDepth > 0; }
    int TransactionDepth() const { return FTransactionDepth; }
    // After the server dropped the session of an open transaction (a restart): the row locks
    // went with it. When the levels still open wrote nothing (what the ended inner levels wrote
    // is theirs to write again), a new transaction on a new session takes its place at the same
    // depth and true comes back: the caller locks its rows again and re-reads them. False, with
    // nothing changed, when there is nothing to renew (MySQL only) or a write would be lost;
    // raises EDatabaseError while the server is still out of reach.
    bool RenewLostTransaction();
    // Locks the matching rows for the rest of the transaction; true when locked or nothing
    // matched; false at once when another session holds one. Never raises; outside a
    // transaction it is an internal error. On a local file always true.
    bool LockRows(ZTable &table, const QString &condition, const QVariantList &values = {});
    // The named lock rows go over a second connection of their own that commits every
    // statement, so other sessions see a lock at once and no rollback drops it. The rows
    // affected; a backend error raises EDatabaseError.
    int64_t ExecuteOnLockConnection(const QString &traceName, const ZStatement &statement);
    // Deletes this session's lock rows (closing, destruction); errors are ignored.
    void DeleteSessionLocks();
    // Whether the program session of the key still has a connection to the server: true or
    // false where the server can tell (MySQL: the session's server lock; Firebird: its
    // attachments' context variable, seen only by an account that sees every attachment),
    // nothing where it cannot. This session counts as alive.
    std::optional<bool> SessionAlive(const QString &sessionKey);
    // Removes the connection and lock rows of the sessions the server knows to be gone, as a
    // crash leaves them; the number of sessions removed. lockName: only the session that holds
    // that lock. Errors raise EDatabaseError.
    int RemoveDeadSessions(const QString &lockName = QString());

    // ---- opening, closing and converting ----
    // The administration layer above asks the conversion question and runs the table update of
    // a converted file; the program installs both at start, tests their own. A conversion
    // without them is an internal error.
    using ZConvertQuestion = std::function<bool()>;
    // Brings the schema of the local file the parameters name up to the program's (tables and
    // columns unless skipTables, indexes unless skipIndexes) and writes the version row; true
    // when every step succeeded.
    using ZConvertTableUpdate = std::function<bool(const ZConnectParams &params, bool skipTables, bool skipIndexes)>;
    static void SetConvertQuestion(ZConvertQuestion question);
    static void SetConvertTableUpdate(ZConvertTableUpdate update);

    // Clears the database and the container file name, then keeps the name when its extension
    // (any letter case) is ".fdb", ".fbc", ".mysql", ".ado", ".ora", ".bdb" or ".oxf".
    void SetFileName(const QString &fileName);
    // Opens by the file name's extension; an old ".bdb" or ".oxf" file is converted first, after
    // the question, into a local file beside it, which is then opened. Every failure has been
    // shown when it returns false.
    bool OpenDatabase();
    // Forgets the files, frees the in-memory tables and the user-column definitions; the backend
    // stays until the object is freed. Runs nothing on a server.
    void Close();
    // Makes ConvertedFileName(oldFile) from the in-memory tables: under a temporary name, renamed
    // when everything went through; on any failure nothing is left and the error is raised.
    void ConvertToFirebird(const QString &oldFile);
    // Writes the null texts of the record's field kinds into the empty columns of the row.
    void FillNullTexts(class ZMemTable &dataSet, int row, const ZDataRecord &record);
    // The old name with its extension (at the end, any letter case) replaced by ".fdb".
    static QString ConvertedFileName(const QString &oldFile);

private:
    // The readers of the old files; false when the file is no catalogue (the box has been
    // shown). A damaged file raises EOldCatalogueError.
    bool ReadBinaryCatalogue(const QString &fileName);
    bool ReadXmlCatalogue(const QString &fileName);
    void CreateAllMemTables();
    // False, after its box, for a file of an on-disk structure the engine no longer opens.
    bool CheckOnDiskStructure(const QString &fileName);
    void RunConvertTableUpdate(const ZConnectParams &params, bool skipTables, bool skipIndexes);
    void CopyMemTables(const QString &newFile);

public:

    // ---- picture store ----
    // The roots of the store's copies, previews and thumbnails and of the map pictures: the
    // resolved paths of the system volume rows, each read once and kept; empty (and looked for
    // again next time) while the row does not exist.
    QString GetPicturesDir();
    QString GetPreviewsDir();
    QString GetThumbnailsDir();
    QString GetMapsDir();
    void ReloadStoreVolumes();
    void ReloadMapsVolume();
    // The old picture container: beside a local file with ".pix", else the connection file's.
    QString GetPixFileName() const;
    // The key of the first visible volume whose resolved path is the path (blanks around it and a
    // trailing separator do not count, letter case does); empty when none.
    QString FindVolumeByPath(const QString &path);

    // Reads the file into the picture (size, CRC, dimensions, file name, original name, import
    // date) and writes the stored copy (byReference 0), preview and thumbnail. The record is
    // not saved. An unreadable file shows text 69 and raises EPictureSkipped. content: the
    // file's bytes are read from another file while it is still being made (see
    // ZImportContent).
    void ImportPictureFile(class ZBild &picture, const QString &fileName, int byReference,
                           const struct ZImportContent *content = nullptr);
    // While a ZPictureReadAhead lives: files are those imported after the next import, in
    // their order. Their CRC, decode and encodes start, each on a thread of its own, when the
    // next import begins, so that they decode beside its own file (the first import of a run:
    // once its decode knows the picture's size). A file's import takes them when it reads that
    // file with the same settings and the file is unchanged; else they are dropped and it reads
    // the file itself. Nothing of it is kept or shown before that import.
    void ReadPicturesAhead(const QStringList &files, int byReference);
    // Told on the importing thread, for the tests of the order of the work: a file's read begins
    // (ahead on a thread of its own, or the imported file's own, here), and an import holds its
    // own file's read, done.
    enum class ZImportReadEvent { Begun, Decoded };
    std::function<void(ZImportReadEvent event, const QString &file)> OnImportRead;
    // The first file being read ahead now; empty when none.
    QString PictureReadAheadFile() const;
    // The files being read ahead now, in their order.
    QStringList PicturesBeingReadAhead() const;
    // The decoded pictures that reads ahead hold at once, each counted at the size of the
    // picture decoded last; the first file named is read whatever its size.
    static constexpr int64_t DefaultReadAheadBudget = int64_t(512) << 20;
    void SetReadAheadBudget(int64_t bytes) { FReadAheadBudget = bytes; }
    void WritePreview(ZBild &picture, const class ZBitmap &bitmap);
    void WriteThumbnail(ZBild &picture, const ZBitmap &bitmap);
    // The original: the stored copy, the file, or the file after the volume's medium was asked
    // for; the missing-picture placeholder otherwise. aborted: the user cancelled the request.
    // False when the bitmap is not the original (the placeholder, or cancelled): nothing that
    // is kept of the picture may be made of it.
    bool LoadOriginal(ZBild &picture, ZBitmap &bitmap, bool &aborted);
    // As LoadOriginal, with the decoder's scale for the view the bitmap goes to.
    bool LoadOriginalIO(ZBild &picture, ZBitmap &bitmap, bool &aborted, const ZImageLoadOptions &decode = {});
    // The original file's bytes; false, with the placeholder as BMP in the stream, when there
    // is no original.
    bool LoadOriginalStream(ZBild &picture, QByteArray &stream, bool &aborted);
    // The original clipped, turned and corrected (options: the ZLoadOption bits); false when
    // the user cancelled the medium request.
    // decode applies where the whole original is loaded; a clipping is cut from the full size.
    bool LoadPicture(ZBild &picture, ZBitmap &bitmap, int options, const ZImageLoadOptions &decode = {});
    // The stored preview, corrected; the placeholder when it cannot be read.
    void LoadPreview(ZBild &picture, ZBitmap &bitmap, int options);
    // Into the database's one thumbnail bitmap, which the next call overwrites. A file that
    // cannot be read raises EImageError.
    const ZBitmap &LoadThumbnail(ZBild &picture);
    const ZBitmap &LoadThumbnailOrPlaceholder(ZBild &picture);
    // filter: a ZResampleFilter value (0 none, 1 linear, 2 Lanczos3); any other counts as linear.
    void FitBitmap(ZBild &picture, const ZBitmap &source, bool applyClipping, ZBitmap &target, int filter,
                   int maxHeight, int maxWidth);
    static void ShrinkBitmap(ZBitmap &bitmap, int maxWidth, int maxHeight, int filter);
    // missingFile names the file looked for; empty names the picture's own file (its stored copy
    // or its original).
    void DrawMissingPicture(ZBild &picture, ZBitmap &bitmap, const QString &missingFile = QString());
    void DrawMissingThumbnail(ZBitmap &bitmap);

    // Store files follow the database: an action that writes, moves or deletes them runs at
    // once outside a transaction and otherwise after the outermost commit; a rollback drops it.
    void RunAfterCommit(std::function<void()> action);
    // The transaction layer calls these when the outermost transaction has committed,
    // respectively when it was rolled back (or its commit failed). An action that fails shows
    // its error; the others still run.
    void RunCommitActions();
    void DropCommitActions();
    int PendingCommitActions() const { return static_cast<int>(FCommitActions.size()); }
    // A store file to be written after the commit (at once outside a transaction); a folder
    // that is missing is made. required: a failure is reported, else the file is left out.
    void WriteStoreFileAfterCommit(const QString &folder, const QString &fileName, const QByteArray &bytes,
                                   bool required);
    // Waits for the store files that a run of imports still writes (ZStoreWriteBehind) and
    // shows what failed. Every loader of store files calls it first.
    void FinishStoreWrites();
    bool StoreWritesPending() const { return FStoreWriter.joinable(); }

private:
    enum ZStoreRole { srPictures, srPreviews, srThumbnails, srMaps };
    QString StoreRoot(ZStoreRole role);
    std::array<std::unique_ptr<ZDataRecord>, 4> FStoreVolumes;
    std::shared_ptr<ZBitmap> FThumbnail;
    struct ZStoreWrite
    {
        QString Folder;
        QString FileName;
        QByteArray Bytes;
        bool Required = false;
    };
    struct ZCommitAction
    {
        std::function<void()> Run;
        std::shared_ptr<const ZStoreWrite> Write; // set for a store file: it may be written behind
    };
    void QueueCommitAction(ZCommitAction action);
    std::vector<ZCommitAction> FCommitActions;
    friend class ZStoreWriteBehind;
    int FWriteBehind = 0;
    friend class ZPictureReadAhead;
    int FReadAheadScopes = 0;
    // The reads ahead in the order of their imports: those begun, then those named by the
    // last ReadPicturesAhead and not yet begun.
    std::vector<std::shared_ptr<struct ZImportRead>> FReadsAhead;
    int64_t FReadAheadBudget = DefaultReadAheadBudget;
    int FLastDecodedWidth = 0;
    int FLastDecodedHeight = 0;
    std::thread FStoreWriter;
    std::vector<ZStoreWriteFailure> FStoreWriteFailures; // the writer's, read only after it was joined

public:
    // ---- lookups and picture queries ----
    std::unique_ptr<ZEntry> FindUserByShortCode(const QString &shortSign);
    std::unique_ptr<ZEntry> FindSlideTrayByNumber(int number);
    std::unique_ptr<ZEntry> FindFilmByNumber(int number);
    std::unique_ptr<ZEntry> FindQualityByLevel(int level);
    // None when either text is empty or not exactly one hardware row matches.
    std::unique_ptr<ZEntry> FindHardwareByExif(const QString &make, const QString &model);
    int MaxSlideTrayNumber();
    int MaxFilmNumber();
    int MaxQualityLevel();
    // A whole select that returns picture rows ("select " first); the row limit is put into it.
    std::unique_ptr<ZResultSet> QueryPictures(const QString &select, const QVariantList &values = {});
    // The same select read picture by picture: each record goes to onPicture as its row arrives,
    // and reading stops when onPicture returns false, so a listing that has what it shows does
    // not fetch the rest. The number of rows read. A row acceptRow refuses is read and counted
    // against the row limit, but no record is made of it.
    int64_t QueryPicturesEach(const QString &select, const QVariantList &values,
                              const std::function<bool(std::unique_ptr<ZDataRecord> picture)> &onPicture,
                              const std::function<bool(const ZDataRow &row)> &acceptRow = {});
    // A select the user wrote, read as QueryPicturesEach reads, in a read-only transaction of its
    // own that is rolled back: it can change nothing. Anything but one select raises
    // EDatabaseError before the server sees it, and so does a transaction already open.
    int64_t QueryUserPicturesEach(const QString &select,
                                  const std::function<bool(std::unique_ptr<ZDataRecord> picture)> &onPicture);
    // The same guards for a select of any columns, its "?" marks bound to the values, read row
    // by row without a row limit.
    int64_t QueryUserRowsEach(const ZStatement &select, const std::function<bool(const ZDataRow &)> &onRow);
    // Where a quoted text, identifier or comment that starts at i ends under the dialect's lexer
    // (the index after it); -1 when it runs unclosed to the end, 0 when none starts at i.
    static qsizetype QuotedOrCommentEnd(const QString &text, qsizetype i, uint8_t dialect);
    // The statement without its closing ";" and trailing comments when it is one select under
    // the dialect's lexer (quoted texts and identifiers, both comment forms, and MySQL's "#",
    // backslashes and "/*!"), else empty.
    static QString SingleSelectText(const QString &statement, uint8_t dialect);
    static bool IsSingleSelect(const QString &statement, uint8_t dialect);
    // One select under the rules of every dialect.
    static bool IsSingleSelect(const QString &statement);
    void ClearFilmCache();
    // The read cache of CachedRowsByKey (ZReadCache opens and closes it); opened again inside,
    // the outer one serves, and it is emptied when the outermost closes.
    void OpenReadCache() { ++FReadCacheDepth; }
    void CloseReadCache();
    // The cache keeps what it returns.
    ZDataRecord *FindCachedFilm(const QString &key) const;
    // The cached record itself, for readers only: it stays alive with them after the cache let
    // go of it (cleared, or the row written), as the snapshot they first read.
    std::shared_ptr<const ZDataRecord> SharedCachedFilm(const QString &key) const;
    void AddCachedFilm(std::unique_ptr<ZDataRecord> film);
    int FilmCacheCount() const { return static_cast<int>(FFilmCache.size()); }
    bool CanDelete(ZEntry &entry) override;
    // onlyImportableFilms: rows of table filme get a node only while the film can take pictures.
    void AddExplorerNodes(ZExplorerNode *parent, ZTable &table, ZXmlNode element, const QString &condition,
                          const QVariantList &values = {}, bool onlyImportableFilms = false);
    // The connection rows of live sessions: the rows of sessions known to be gone are removed
    // first, so nobody waits for them.
    int CountConnections();
    void DeleteExifAttrValues(const QString &objectKey);
    QStringList GetExifAttrGroups();
    QStringList GetObjectAttrGroups(const QString &groupKey, const QString &objectKey);
    QStringList GetExifAttributes(const QString &groupKey);
    int NextAttrGroupSortPos(const QString &objectKey);

    // ---- ZRecordContext ----
    ZStatementExecutor &Executor() override { return *this; }
    const ZSpezialFields &SpezialFields() const override { return *FSpezialFields; }
    QString UserShortSign() const override;
    QDateTime Now() const override;
    bool LockRows(int tableIndex, const QString &column, const QString &key) override;
    ZRecordSource *ReferenceSource(int tableIndex) override;
    std::vector<std::unique_ptr<ZDataRecord>> SelectByKey(int tableIndex, const QString &column,
                                                          const QString &key) override;
    std::vector<std::unique_ptr<ZDataRecord>> CachedRowsByKey(int tableIndex, const QString &column,
                                                              const QString &key) override;
    void PrefetchRowsByKey(int tableIndex, const QString &column, const QStringList &keys) override;
    int CountWhere(int tableIndex, const QString &condition, const QVariantList &values = {}) override;
    int64_t RunSelect(const QString &traceName, const ZStatement &select,
                      const std::function<bool(const ZDataRow &)> &onRow) override;
    int TakeRowLimit() override;
    void RecordWritten(const QString &key) override
    {
        FFilmCache.erase(key);
        FReadCache.clear();
    }
    ZWriteTicket CurrentWriteTicket() override { return FWriteTicket; }
    QList<ZUserDataDef> UserDataDefs(const QString &typeCode) const override;

private:
    // userWritten: the select runs as the user's (SelectUserRows), never as several statements.
    int64_t ReadPictures(const QString &select, const QVariantList &values, bool userWritten,
                         const std::function<bool(std::unique_ptr<ZDataRecord> picture)> &onPicture,
                         const std::function<bool(const ZDataRow &row)> &acceptRow = {});
    int64_t RunSelectOn(const QString &traceName, const ZStatement &select, bool userWritten,
                        const std::function<bool(const ZDataRow &)> &onRow);
    // Runs read with the user's select checked and cut to its text, in a read-only transaction
    // of its own that is rolled back.
    int64_t RunUserSelect(const QString &select, const std::function<int64_t(const QString &text)> &read);
    // Raises while an inner rollback has ended the transaction the caller still writes in.
    void CheckNotAborted() const;
    // RunOnStatementPath for the catalogue's own connections.
    int64_t RunTraced(const QString &traceName, const QString &text, int slot,
                      const std::function<void(int64_t &rows)> &send);
    // A statement on the main connection: refused after an inner rollback, MySQL pinged first.
    int64_t ExecuteTraced(const QString &traceName, const ZStatement &statement);
    ZBackend &LockConnection();
    // The SQL monitor ("-s"), which logs nothing while it is off.
    void MonitorSql(const QString &category, const QString &text) const;
    void MonitorCurrentError() const;
    bool OpenBackend(const QString &fileName, uint8_t dialect);
    ZBackend &RequireBackend(const char *id) const;
    int QueryMaximum(const QString &select);
    QStringList QueryKeys(const QString &select, const QVariantList &values);
    std::unique_ptr<ZEntry> FindOne(int tableIndex, const QString &condition, const QVariantList &values);

    std::array<std::unique_ptr<ZTable>, 72> FTables;
    std::unique_ptr<ZSpezialFields> FSpezialFields;
    std::unique_ptr<ZBackend> FBackend;
    std::unique_ptr<ZQuery> FQuery;
    QString FDatabaseFileName;
    QString FContainerFileName;
    bool FLocalFile = false;
    bool FFirebird = false;
    bool FReadOnly = false;
    uint8_t FSqlDialect = sqlFirebird;
    // By the type code of the table that carries the column; one code's in definition order.
    QMap<QString, QList<ZUserDataDef>> FUserDataDefs;
    int FRowLimit = 0;
    std::map<QString, std::shared_ptr<ZDataRecord>> FFilmCache;
    int FReadCacheDepth = 0;
    // By table, column and key: the rows as first read, handed out as copies.
    std::map<std::tuple<int, QString, QString>, std::vector<std::unique_ptr<ZDataRecord>>> FReadCache;
    bool FClosing = false;
    bool FLoading = false;
    bool FForceUpdate = false;
    bool FDeleting = false;
    int FTransactionDepth = 0;
    bool FTransactionAborted = false;
    // The lowest depth at which the open transaction ran a write; 0 for none.
    int FFirstWriteDepth = 0;
    // The outcome of the open transaction, told to the records that save in it.
    ZWriteTicket FWriteTicket;
    std::unique_ptr<ZBackend> FLockBackend;
};

// Held by a run of imports: while it lives, a commit that only writes store files hands them to
// a thread of their own, so the disk's flushing overlaps the reading of the next picture. The
// next commit, every loader, closing and the end of the run wait for the files.
class ZStoreWriteBehind
{
public:
    explicit ZStoreWriteBehind(ZDataBase &database) : FDatabase(database) { ++FDatabase.FWriteBehind; }
    ~ZStoreWriteBehind()
    {
        --FDatabase.FWriteBehind;
        FDatabase.FinishStoreWrites();
    }
    ZStoreWriteBehind(const ZStoreWriteBehind &) = delete;
    ZStoreWriteBehind &operator=(const ZStoreWriteBehind &) = delete;

private:
    ZDataBase &FDatabase;
};

// Held by a run of imports that knows its next files: while it lives, ReadPicturesAhead reads
// the next pictures while the current one is saved. Going away drops what was read ahead and
// not yet imported.
class ZPictureReadAhead
{
public:
    explicit ZPictureReadAhead(ZDataBase &database) : FDatabase(database) { ++FDatabase.FReadAheadScopes; }
    ~ZPictureReadAhead()
    {
        if (--FDatabase.FReadAheadScopes == 0)
            FDatabase.FReadsAhead.clear();
    }
    ZPictureReadAhead(const ZPictureReadAhead &) = delete;
    ZPictureReadAhead &operator=(const ZPictureReadAhead &) = delete;

private:
    ZDataBase &FDatabase;
};

// Held by a run that only reads (a gallery run): while it lives, the rows read by key through
// CachedRowsByKey are read once and copied from then on.
class ZReadCache
{
public:
    explicit ZReadCache(ZDataBase &database) : FDatabase(database) { FDatabase.OpenReadCache(); }
    ~ZReadCache() { FDatabase.CloseReadCache(); }
    ZReadCache(const ZReadCache &) = delete;
    ZReadCache &operator=(const ZReadCache &) = delete;

private:
    ZDataBase &FDatabase;
};
