// The database object: its registry of tables, the backends it opens, the statement executor
// and the record context it gives the records and tables.
#include "database/DataBase.h"

#include "Format.h"
#include "GloVar.h"
#include "IniFile.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "PrgConfig.h"
#include "SqlTrace.h"
#include "Tools.h"
#include "WaitCursor.h"
#include "database/backends/FirebirdBackend.h"
#include "database/backends/QtSqlBackend.h"
#include "entities/Attribute.h"
#include "entities/Bild.h"
#include "entities/BildLinks.h"
#include "entities/Diamagazine.h"
#include "entities/Entry.h"
#include "entities/ExportDef.h"
#include "entities/Favoriten.h"
#include "entities/Galerie.h"
#include "entities/Geo.h"
#include "entities/Inquiry.h"
#include "entities/Labor.h"
#include "entities/OrtePersonen.h"
#include "entities/Stammdaten.h"
#include "entities/UserData.h"
#include "entities/Users.h"
#include "records/ColumnTable.h"
#include "records/Session.h"
#include "records/TableRegistry.h"
#include "strcrypt.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <limits>
#include <optional>

namespace {

// Given as the default for missing connection-file entries, so a missing entry travels on as
// visible text and not as an empty string.
const QString kInvalid = QStringLiteral("<invalid>");
constexpr int kEmbeddedEngineText = 9320;

// A static inside a function is built at its first use, so no other file's static initialisation
// can come too early for it. The handler is empty until one is set, which is why ZActivity tests
// it before each call.
ZDatabaseActivity &ActivityHandler()
{
    static ZDatabaseActivity handler;
    return handler;
}

// Empty means that no folder was set; EmbeddedFirebirdFolder then works out the default. Read the
// folder through that function, not from here.
QString &EmbeddedFolder()
{
    static QString folder;
    return folder;
}

// Shows the activity light for the statement's lifetime, however it ends.
class ZActivity
{
public:
    ZActivity()
    {
        if (ActivityHandler())
            ActivityHandler()(true);
    }
    // The handler is looked up again at the end, so one installed while a statement runs gets only
    // the closing false. It must not throw: an exception leaving a destructor ends the program.
    ~ZActivity()
    {
        if (ActivityHandler())
            ActivityHandler()(false);
    }
    ZActivity(const ZActivity &) = delete;
    ZActivity &operator=(const ZActivity &) = delete;
};

// Sets a flag and the busy cursor for a scope.
class ZBusyScope
{
public:
    // The flag ends as false and does not go back to its former value, so two scopes over the same
    // flag must not be nested.
    explicit ZBusyScope(bool &flag) : FFlag(flag) { FFlag = true; }
    ~ZBusyScope() { FFlag = false; }
    ZBusyScope(const ZBusyScope &) = delete;
    ZBusyScope &operator=(const ZBusyScope &) = delete;

private:
    bool &FFlag;
    ZWaitCursor FCursor;
};

// The current row of a result as the records load it: by column name, any letter case.
class ZDataSetRow : public ZDataRow
{
public:
    // Only a reference to the result is kept, so the result must outlive the row. The object
    // follows the result's current row by itself, and only the name lookup is built once. When two
    // columns have the same name after trimming and lower-casing, the later position replaces the
    // earlier.
    explicit ZDataSetRow(const ZResultColumns &dataSet) : FDataSet(dataSet)
    {
        for (int i = 0; i < dataSet.FieldCount(); ++i)
            FColumns.insert(dataSet.FieldName(i).trimmed().toLower(), i);
    }
    bool ByColumnName() const override { return true; }
    std::optional<QString> ColumnText(const QString &name) const override
    {
        const int position = ColumnPosition(name);
        if (position < 0)
            return std::nullopt;
        return ColumnText(position);
    }
    // Goes from the cheapest test to the dearest: the same layout object, then the same column
    // names, then a new lookup of each name. The vector holds one position per field in field
    // order, with -1 for a field the result lacks. A later call with other fields rewrites the
    // same vector, so callers must not keep the pointer across such a call.
    const std::vector<int> *ColumnPositions(const ZFieldList &fields) const override
    {
        // The records of a listing share one layout: recognised by it, a row costs no name
        // comparisons. The layout is held, so its address stays its own.
        if (fields.Layout() && fields.Layout() == FKnownLayout)
            return &FLayoutPositions;
        if (!IsLayout(fields)) {
            FLayoutNames.clear();
            FLayoutPositions.clear();
            for (int i = 0; i < fields.Count(); ++i) {
                FLayoutNames.push_back(fields.ColumnNameAt(i));
                FLayoutPositions.push_back(ColumnPosition(fields.ColumnNameAt(i)));
            }
        }
        // A list without a layout stores null here. The shortcut at the top needs a layout that is
        // not null, so such lists are compared by name at each call.
        FKnownLayout = fields.Layout();
        return &FLayoutPositions;
    }
    std::optional<QString> ColumnText(int index) const override
    {
        if (index < 0 || index >= FDataSet.FieldCount())
            return std::nullopt;
        return FDataSet.FieldText(index);
    }
    // False means that the target was not touched. The -1 that ColumnPositions gives for a missing
    // column ends up here as well, so callers can pass positions on without testing them.
    bool LoadColumn(int index, ZLoadTarget &target) const override
    {
        if (index < 0 || index >= FDataSet.FieldCount())
            return false;
        FDataSet.LoadField(index, target);
        return true;
    }

private:
    // The name is tried as it stands first, which saves the lower-case copy for names already
    // written that way. "UKEY" misses at first and is then found as "ukey"; a name the result does
    // not have gives -1.
    int ColumnPosition(const QString &name) const
    {
        auto it = FColumns.constFind(name);
        if (it == FColumns.constEnd())
            it = FColumns.constFind(name.toLower());
        return it == FColumns.constEnd() ? -1 : it.value();
    }
    // Records of one class share their column names, so the layout of the last record is
    // mostly recognised by the names' data alone.
    bool IsLayout(const ZFieldList &fields) const
    {
        if (FLayoutNames.size() != static_cast<size_t>(fields.Count()))
            return false;
        for (size_t i = 0; i < FLayoutNames.size(); ++i) {
            const QString &known = FLayoutNames[i];
            const QString &name = fields.ColumnNameAt(static_cast<int>(i));
            // Strings copied from one another share their characters until one is changed, so
            // equal addresses with equal sizes settle most of these comparisons without reading
            // the text. The full comparison is for equal names held in separate buffers.
            const bool same = known.size() == name.size() && (known.constData() == name.constData() || known == name);
            if (!same)
                return false;
        }
        return true;
    }

    const ZResultColumns &FDataSet;
    QHash<QString, int> FColumns;
    mutable std::vector<QString> FLayoutNames;
    mutable std::vector<int> FLayoutPositions;
    // The layout the names above are of; none when they came from a list without one.
    mutable std::shared_ptr<const ZFieldLayout> FKnownLayout;
};

// Films and volumes are looked up for every picture listed: after the first read they come
// from the database's cache, as copies the caller owns.
class ZCachedTable : public ZTable
{
public:
    ZCachedTable(ZDataBase *database, ZEntityFactory entityClass, const QString &name)
        : ZTable(database, std::move(entityClass), name), FOwner(database)
    {
    }

    // The cache is asked by key alone and serves both the film and the volume table, so a key must
    // not occur in both. A key that is not found is not remembered and goes to the database again
    // next time. Whoever needs the row as it is now has to call ClearFilmCache first, as
    // ReadVolume does.
    std::unique_ptr<ZDataRecord> FindByUkey(const QString &ukey) override
    {
        if (const ZDataRecord *cached = FOwner->FindCachedFilm(ukey))
            return CopyOf(*cached);
        std::unique_ptr<ZDataRecord> found = ZTable::FindByUkey(ukey);
        if (found)
            FOwner->AddCachedFilm(CopyOf(*found));
        return found;
    }

private:
    std::unique_ptr<ZDataRecord> CopyOf(const ZDataRecord &record) const
    {
        // The copy is made by this table's own factory, so it has the class and fields of the
        // table's records. Clearing the modified mark last makes it look like a row just read, not
        // like one with changes to save.
        std::unique_ptr<ZDataRecord> copy = CreateRecord();
        copy->CopyFieldTexts(record);
        copy->SetModified(false);
        return copy;
    }

    ZDataBase *FOwner;
};

// A class registered under the declared name wins; otherwise a plain ZTableEntry with the table's
// type code stands in. The lambdas hold their values themselves, so the factory does not depend on
// the declaration afterwards.
ZEntityFactory EntityFactoryOf(const ZTableDecl &decl)
{
    if (const ZEntryClass registered = FindEntityClass(QString::fromLatin1(decl.entityClass)))
        return [registered](ZRecordContext *database) { return std::unique_ptr<ZDataRecord>(registered(database)); };
    const QString code = QString::fromLatin1(decl.typeCode);
    return [code](ZRecordContext *database) { return std::unique_ptr<ZDataRecord>(new ZTableEntry(database, code)); };
}

} // namespace

// Turns a failed preparation into an exception that carries the reason. OpenBackend calls it
// inside its try block, so the reason reaches the user through the same message as a failed
// connection.
void PrepareFirebirdClient()
{
    QString reason;
    if (!PrepareEmbeddedFirebird(EmbeddedFirebirdFolder(), &reason))
        throw EDatabaseError(FormatLangText(kEmbeddedEngineText, {reason}));
}

// Host and database name of the session from an ADO connection string.
void SessionFromConnectString(const QString &connectString, uint8_t dialect)
{
    // For SQL Server, "Data Source=SRV1;Initial Catalog=photos" gives the host "srv1" and the
    // database name "photos". Names are compared in lower case, and a name given twice keeps its
    // last value.
    QHash<QString, QString> items;
    for (const QString &item : connectString.split(QLatin1Char(';'))) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        // Parts without "=" or with nothing before it are skipped. The value runs from the first
        // "=" to the end of the part, so further "=" signs stay in it.
        if (eq > 0)
            items.insert(item.left(eq).trimmed().toLower(), item.mid(eq + 1));
    }
    QString host = items.value(QStringLiteral("network address"));
    if (host.isEmpty())
        host = items.value(QStringLiteral("data source"));
    if (Session) {
        Session->ServerHost = host.toLower().trimmed();
        Session->DatabaseName = items.value(dialect == sqlMsSql ? QStringLiteral("initial catalog") : QStringLiteral("user id"));
    }
}

// "yyyy-m-d": the digits before the first "-", between the two, and at most two after the
// second. A text that gives no date is a conversion error.
QDate ParseServerDate(const QString &text)
{
    // "2024-3-7" has its dashes at 4 and 6 and gives "2024", "3" and "7". In "2024-03-07 00:00:00"
    // the day is cut to "07", so a time after it does no harm. An empty text has no dash, leaves
    // all three marks false and raises the error; GetServerDate relies on that.
    const qsizetype first = text.indexOf(QLatin1Char('-'));
    const qsizetype second = first < 0 ? -1 : text.indexOf(QLatin1Char('-'), first + 1);
    bool okYear = false, okMonth = false, okDay = false;
    const int year = first < 0 ? 0 : text.left(first).trimmed().toInt(&okYear);
    const int month = second < 0 ? 0 : text.mid(first + 1, second - first - 1).trimmed().toInt(&okMonth);
    const int day = second < 0 ? 0 : text.mid(second + 1, 2).trimmed().toInt(&okDay);
    const QDate date(year, month, day);
    if (!okYear || !okMonth || !okDay || !date.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    return date;
}

QString LocalDbUser()
{
    return Config ? Config->GetLocalDbUser() : QStringLiteral("sysdba");
}

QString LocalDbPassword()
{
    return Config ? Config->GetLocalDbPassword() : QStringLiteral("pondwhirl");
}

// Used by the warm-up and by the real open, so that both connect to the file with the same user
// and password.
ZConnectParams LocalConnectParams(const QString &fileName)
{
    ZConnectParams params;
    params.Database = fileName;
    params.User = LocalDbUser();
    params.Password = LocalDbPassword();
    return params;
}

// Raises no error of its own for another suffix, a missing file or an engine that cannot be
// prepared. The tests stand in this order so that the engine is prepared only for an existing
// local catalogue; the real open reports what is wrong.
void WarmUpLocalEngine(const QString &fileName)
{
    const QFileInfo file(fileName);
    if (file.suffix().toLower() != QLatin1String("fdb") || !file.isFile() || !PrepareEmbeddedFirebird(EmbeddedFirebirdFolder()))
        return;
    StartFirebirdWarmUp(LocalConnectParams(fileName));
}

void EndLocalEngineWarmUp()
{
    EndFirebirdWarmUp();
}

void SetDatabaseActivityHandler(ZDatabaseActivity handler)
{
    // An empty handler switches the reporting off.
    ActivityHandler() = std::move(handler);
}

void SetEmbeddedFirebirdFolder(const QString &folder)
{
    EmbeddedFolder() = folder;
}

QString EmbeddedFirebirdFolder()
{
    if (EmbeddedFolder().isEmpty())
        return GetUserDataFolder() + QStringLiteral("firebird/");
    return EmbeddedFolder();
}

// ---- construction ----

ZDataBase::ZDataBase()
{
    // The static runs the registrations once per process, at the first database object. They must
    // come before the loop below: EntityFactoryOf looks the classes up there, and an unregistered
    // one would silently become a plain ZTableEntry.
    static const bool registered =
        (RegisterUserEntities(), RegisterPictureEntities(), RegisterBildLinkEntities(), RegisterStammdatenEntities(),
         RegisterOrtePersonenEntities(), RegisterFavoritenEntities(), RegisterDiamagazineEntities(),
         RegisterExportDefEntities(), RegisterLaborEntities(), RegisterUserDataEntities(), RegisterGeoEntities(),
         RegisterInquiryEntities(), RegisterGalerieEntities(), RegisterAttributeEntities(), true);
    (void)registered;
    // The dialect is passed as a function because it is known only once a connection is made and
    // can change with the next one; a value taken now would go stale.
    FSpezialFields = std::make_unique<ZSpezialFields>([this] { return FSqlDialect; });
    for (const ZTableDecl &decl : AllTableDecls()) {
        const QString name = QString::fromLatin1(decl.name);
        const QString tableClass = QString::fromLatin1(decl.tableClass);
        std::unique_ptr<ZTable> table;
        // Both of these tables share the film cache of this object, so emptying it affects films
        // and volumes alike.
        if (tableClass == QLatin1String("ZFilmTable") || tableClass == QLatin1String("ZVolumeTable"))
            table = std::make_unique<ZCachedTable>(this, EntityFactoryOf(decl), name);
        else
            table = std::make_unique<ZTable>(this, EntityFactoryOf(decl), name);
        for (const ZIndexDecl &index : IndexDeclsOf(decl.index)) {
            if (index.unique)
                table->AddUniqueIndex(QString::fromLatin1(index.column));
            else
                table->AddIndex(QString::fromLatin1(index.column));
        }
        // Table numbers start at 1 and slots at 0: table 1 lies in slot 0. GetTable and
        // TableByTypeCode subtract the same 1.
        FTables[static_cast<size_t>(decl.index - 1)] = std::move(table);
    }
}

// FinishStoreWrites runs while FClosing is still false and the backend still stands. CloseBackend
// calls it again for callers that close without destroying the object.
ZDataBase::~ZDataBase()
{
    FinishStoreWrites();
    FClosing = true;
    ClearFilmCache();
    CloseBackend();
}

// ---- registry ----

ZTable *ZDataBase::GetTable(int tableIndex)
{
    // Valid numbers run from 1 to TableCount(), both included; others give null. The table stays
    // the property of the database and lives as long as it does.
    if (tableIndex < 1 || tableIndex > TableCount())
        return nullptr;
    return FTables[static_cast<size_t>(tableIndex - 1)].get();
}

ZTable *ZDataBase::TableByTypeCode(const QString &typeCode) const
{
    const ZTableDecl *decl = TableDeclByTypeCode(typeCode);
    return decl ? FTables[static_cast<size_t>(decl->index - 1)].get() : nullptr;
}

// The name must match in letter case too, as the comparison is exact.
ZTable *ZDataBase::TableByName(const QString &name) const
{
    if (name.isEmpty())
        return nullptr;
    for (const auto &table : FTables)
        if (table->Name() == name)
            return table.get();
    return nullptr;
}

// Asks the tables one after the other in number order, so a key found late or not at all costs up
// to one select per table. Use GetTable and FindByUkey when the table is known.
std::unique_ptr<ZDataRecord> ZDataBase::FindRecordByUkey(const QString &key)
{
    if (key.isEmpty())
        return nullptr;
    for (const auto &table : FTables)
        if (std::unique_ptr<ZDataRecord> record = table->FindByUkey(key))
            return record;
    return nullptr;
}

// ---- user-defined columns ----

namespace {




// The definition with number 7 has the column "user7". The functions that look for, add and drop
// the column take the name from here, so a change would part existing columns from their
// definitions.
QString UserColumnName(const ZDataRecord &userData)
{
    return QStringLiteral("user") + QString::number(IntegerOf(userData, ZUserData::FieldNummer));
}

} // namespace

void ZDataBase::AddUserDataDef(const ZDataRecord &userData)
{
    // The row registers itself when inserted: a second registration replaces the first, so one
    // removal takes the definition away.
    RemoveUserDataDef(userData);
    ZUserDataDef def;
    // RemoveUserDataDef compares this stored text with the row's whole key, so keys have to stay
    // within 32 characters for a definition to be found again.
    def.Key = userData.Ukey().left(32);
    def.DataType = IntegerOf(userData, ZUserData::FieldDataTyp);
    def.Number = IntegerOf(userData, ZUserData::FieldNummer);
    def.Size = IntegerOf(userData, ZUserData::FieldGroesse);
    def.Decimals = IntegerOf(userData, ZUserData::FieldDezimal);
    FUserDataDefs[TextOf(userData, ZUserData::FieldObjekt)].append(def);
}

void ZDataBase::RemoveUserDataDef(const ZDataRecord &userData)
{
    const QString key = userData.Ukey();
    // Looks through the definitions of all object types and not just the one the row names now, so
    // the old entry is found even after the row was given another type. AddUserDataDef depends on
    // this when a changed row registers again.
    for (auto it = FUserDataDefs.begin(); it != FUserDataDefs.end(); ++it) {
        for (qsizetype i = 0; i < it->size(); ++i) {
            if (it->at(i).Key == key) {
                it->removeAt(i);
                return;
            }
        }
    }
}

void ZDataBase::ClearUserDataDefs()
{
    FUserDataDefs.clear();
}

QList<ZUserDataDef> ZDataBase::UserDataDefs(const QString &typeCode) const
{
    return FUserDataDefs.value(typeCode);
}

// An unknown object type simply answers false here, while AddUserColumn and DropUserColumn treat
// it as an internal error.
bool ZDataBase::HasUserColumn(const ZDataRecord &userData)
{
    ZTable *table = TableByTypeCode(TextOf(userData, ZUserData::FieldObjekt));
    if (!table)
        return false;
    const QString column = UserColumnName(userData);
    RequireBackend("92E5C0A7B3D14F68A1C8E0B4D7F2A35C");
    QString existsSql;
    QVariantList existsValues;
    // The system tables are asked in the letter case each query expects: number 7 is sought as
    // "USER7" on Firebird and Oracle and as "user7" on MySQL and SQL Server. The names are bound
    // as values because they are data in these queries, not identifiers.
    switch (FSqlDialect) {
    case sqlFirebird:
        existsSql = QStringLiteral("select rdb$field_name from rdb$relation_fields where rdb$relation_name = ? and rdb$field_name = ?");
        existsValues = {table->Name().toUpper(), column.toUpper()};
        break;
    case sqlMySql:
        existsSql = QStringLiteral("select column_name from information_schema.columns where table_schema = database() and table_name = ? and column_name = ?");
        existsValues = {table->Name(), column};
        break;
    case sqlMsSql:
        existsSql = QStringLiteral("select column_name from information_schema.columns where table_name = ? and lower(column_name) = ?");
        existsValues = {table->Name(), column};
        break;
    case sqlOracle:
        existsSql = QStringLiteral("select column_name from user_tab_columns where table_name = ? and column_name = ?");
        existsValues = {table->Name().toUpper(), column.toUpper()};
        break;
    default: ShowInternalError("4B0E7A2C9D3F41B6A5E8C1D0F7B3A962");
    }
    // Only the number of rows matters. RunSelectOn counts a row before it calls the callback, so
    // the one that answers false still makes the count 1.
    return RunSelect(table->Name(), {existsSql, existsValues}, [](const ZDataRow &) { return false; }) > 0;
}

void ZDataBase::AddUserColumn(const ZDataRecord &userData)
{
    ZTable *table = TableByTypeCode(TextOf(userData, ZUserData::FieldObjekt));
    if (!table)
        ShowInternalError("1D6B3F8A0C2E4975B4A1E7C3D9F05B26");
    const QString column = UserColumnName(userData);
    RequireBackend("0C7E2A5D8B1F4396A3E6C9B2D5F8A147");
    // An existing column is left as it is, whatever its type, so adding the same definition twice
    // does not fail.
    const bool exists = HasUserColumn(userData);
    if (exists)
        return;
    // The field object serves only to produce the column's DDL for the dialect. It needs an owner,
    // and this record without a database context is that owner; it is declared first so that it
    // outlives the field.
    ZDataRecord scratch(nullptr);
    std::unique_ptr<ZField> field;
    const auto id = static_cast<uint32_t>(IntegerOf(userData, ZUserData::FieldNummer));
    // Types 0 and 3 both become text columns of 200 characters, type 1 a number and type 2 a
    // boolean. A new type needs a case here before its column can be made.
    switch (IntegerOf(userData, ZUserData::FieldDataTyp)) {
    case 0:
    case 3: field = std::make_unique<ZStringField>(&scratch, 200, column, id); break;
    case 1: field = std::make_unique<ZFloatField>(&scratch, 3, column, id); break;
    case 2: field = std::make_unique<ZBooleanField>(&scratch, column, id); break;
    default: ShowInternalError("C3A81F6D2E0B47959D4C7B2A0E8F1D53");
    }
    // Identifiers cannot be bound as values, so the table name goes into the text in quoted form.
    ExecuteTraced(table->Name(), {QStringLiteral("alter table ") + ZField::QuoteIdentifier(FSqlDialect, table->Name())
                                      + QStringLiteral(" add ") + field->GetColumnDdl(FSqlDialect),
                                  {}});
}

void ZDataBase::DropUserColumn(const ZDataRecord &userData)
{
    ZTable *table = TableByTypeCode(TextOf(userData, ZUserData::FieldObjekt));
    if (!table)
        ShowInternalError("7F2C5A0E8B1D43E6A9C4B7D2E0F5A318");
    const QString column = ZField::QuoteIdentifier(FSqlDialect, UserColumnName(userData));
    QString text = QStringLiteral("alter table ") + ZField::QuoteIdentifier(FSqlDialect, table->Name());
    // Firebird and MySQL take the short form, SQL Server and Oracle want the word "column".
    // Nothing checks that the column exists, so a missing one comes back as the database's own
    // error.
    switch (FSqlDialect) {
    case sqlFirebird:
    case sqlMySql: text += QStringLiteral(" drop ") + column; break;
    case sqlMsSql:
    case sqlOracle: text += QStringLiteral(" drop column ") + column; break;
    default: ShowInternalError("A0D3B6E9C2F54178B5E0A3C6D9F2B487");
    }
    RequireBackend("E8B1D4A7C0F34E29A6B9C2E5D8F1A064");
    ExecuteTraced(table->Name(), {text, {}});
}

// ---- backends ----

bool ZDataBase::IsServer() const
{
    // False also while nothing is open. What counts is how the catalogue was opened, not the
    // engine: a Firebird database reached through a connection file is a server here, a local
    // "fdb" file is not.
    return FBackend && !FLocalFile;
}

// The id marks the place of the call in the error message. Callers use the reference at once, so
// the code counts on ShowInternalError not returning. The dialect test counts on sqlOracle being
// the highest valid value.
ZBackend &ZDataBase::RequireBackend(const char *id) const
{
    if (!FBackend || FSqlDialect > sqlOracle)
        ShowInternalError(id);
    return *FBackend;
}

void ZDataBase::AttachBackend(std::unique_ptr<ZBackend> backend, bool localFile)
{
    MonitorSql(QStringLiteral("connect"), FDatabaseFileName);
    FBackend = std::move(backend);
    // The backend's own answer replaces the dialect that Connect assumed, so statements built from
    // now on fit the engine that is really connected.
    FSqlDialect = FBackend->Dialect();
    FLocalFile = localFile;
    FFirebird = FSqlDialect == sqlFirebird;
    // Other sessions ask the server by this mark whether this one still runs before they take
    // over its lock and connection rows.
    if (!localFile && Session)
        FBackend->SetSessionMark(Session->SessionKey);
    // The facade's selects take the statement path too; it pings before it opens.
    FQuery = std::make_unique<ZQuery>(FSqlDialect, &FBackend->DataSet(), [this] { PingMySql(); },
                                      [this](ZDataSet &dataSet, const QString &text) {
                                          // The row count is taken after the open and handed out
                                          // through the reference, so the query appears in trace
                                          // and timing like any other select.
                                          RunTraced(QStringLiteral("ZQuery"), text, kSelectStatementSlot, [&](int64_t &rows) {
                                              dataSet.Open();
                                              rows = dataSet.RecordCount();
                                          });
                                      });
}

void ZDataBase::CloseBackend()
{
    FinishStoreWrites();
    // Comes while both connections still stand; they are dropped further down.
    DeleteSessionLocks();
    FLockBackend.reset();
    // The query refers to the data set inside the backend, so it has to go first.
    FQuery.reset();
    if (FBackend)
        MonitorSql(QStringLiteral("disconnect"), FDatabaseFileName);
    FBackend.reset();
    // The next connection must start outside any transaction; a depth left over would make its
    // first statements look like part of one.
    FTransactionDepth = 0;
    FTransactionAborted = false;
    // A transaction the closed connection still held never committed.
    if (FWriteTicket)
        *FWriteTicket = ZWriteOutcome::RolledBack;
    FWriteTicket.reset();
    // The dialect and the file name keep their values after a close. Whether something is open is
    // told by the backend pointer, not by them.
    FLocalFile = false;
    FFirebird = false;
}

// Opens the file named by FDatabaseFileName, which has to be set before. True means that the
// backend is attached and the user-defined columns are registered; after false nothing this call
// opened is left open.
bool ZDataBase::Connect(uint8_t dialect)
{
    ZBusyScope loading(FLoading);
    FSqlDialect = dialect;
    bool opened = false;
    switch (dialect) {
    case sqlFirebird: opened = OpenFirebird(FDatabaseFileName); break;
    case sqlMySql: opened = OpenMySql(FDatabaseFileName); break;
    case sqlMsSql: opened = OpenMsSql(FDatabaseFileName); break;
    case sqlOracle: opened = OpenOracle(FDatabaseFileName); break;
    default: ShowInternalError("5C8F1B4E7A0D42B3965E8C1A4D7F0B29");
    }
    if (!opened)
        return false;
    // The first read of the catalogue: a user who may not read its tables gets nothing open,
    // rather than a catalogue whose every select fails.
    try {
        // With true the result set keeps its rows, and Current() only lends them. SelectByKey
        // passes false and takes each row over.
        const std::unique_ptr<ZResultSet> rows = GetTable(1)->SelectAll(true);
        while (rows->Next())
            AddUserDataDef(*rows->Current());
    } catch (const std::exception &error) {
        const QString text = OpenFailureText(FDatabaseFileName, error);
        // The read may have failed part of the way, so the definitions registered so far go as
        // well. The message comes after the close, so no connection is held while the user reads
        // it.
        ClearUserDataDefs();
        CloseBackend();
        ShowErrorMessage(text);
        return false;
    }
    return true;
}

// Gives false without a message when a backend is already attached or the file does not exist. The
// other failures end in a message, apart from the local file described in the catch block below.
bool ZDataBase::OpenBackend(const QString &fileName, uint8_t dialect)
{
    if (FBackend || !QFileInfo::exists(fileName))
        return false;
    // A Firebird file with another suffix, and the file of any other dialect, is read as a
    // connection file that says where the database is.
    const bool local = dialect == sqlFirebird && QFileInfo(fileName).suffix().toLower() == QLatin1String("fdb");
    // Unread, a connection file gives its placeholder host and a network error: it is the file
    // the user has to be told of.
    if (const QString noAccess = local ? QString() : NoReadAccessText(fileName); !noAccess.isEmpty()) {
        ShowErrorMessage(noAccess);
        return false;
    }
    try {
        ZConnectParams params;
        if (local) {
            params = LocalConnectParams(fileName);
        } else {
            const ZIniFile ini(fileName);
            const QString section = QStringLiteral("database");
            // Firebird and MySQL files hold host, database, user and password as separate entries;
            // SQL Server and Oracle files hold one ADO connection string. The comparison rests on
            // the order of the dialect values.
            if (dialect <= sqlMySql) {
                SetHostAndPort(params, ini.ReadString(section, QStringLiteral("host"), kInvalid));
                params.Database = ini.ReadString(section, QStringLiteral("database"), kInvalid);
                params.User = ini.ReadString(section, QStringLiteral("user"), kInvalid);
                params.Password = UnscramblePassword(ini.ReadString(section, QStringLiteral("password"), kInvalid));
                if (Session) {
                    Session->ServerHost = params.Host;
                    Session->DatabaseName = params.Database;
                }
            } else {
                // The ADO text is needed twice: the session takes host and database name from it,
                // and the driver gets it converted to an ODBC string.
                const QString ado = ReadConnectValue(ini.ReadString(section, QStringLiteral("connect"), kInvalid));
                SessionFromConnectString(ado, dialect);
                params.ConnectString = OdbcConnectStringFromAdo(ado, dialect);
            }
            if (dialect != sqlFirebird)
                FContainerFileName = ini.ReadString(QStringLiteral("pictures"), QStringLiteral("pixfile"), kInvalid);
        }
        // The embedded engine reports a catalogue file it may not read as not a database; the
        // file named in a connection file is checked as the open of a local one is.
        if (dialect == sqlFirebird && !local && params.Host.isEmpty()) {
            if (const QString noAccess = NoReadAccessText(params.Database); !noAccess.isEmpty()) {
                ShowErrorMessage(noAccess);
                return false;
            }
        }
        std::unique_ptr<ZBackend> backend;
        switch (dialect) {
        case sqlFirebird:
            PrepareFirebirdClient();
            backend = OpenFirebirdDatabase(params);
            break;
        case sqlMySql: backend = OpenMySqlDatabase(params); break;
        default: backend = OpenOdbcDatabase(dialect, params); break;
        }
        AttachBackend(std::move(backend), local);
        return true;
    } catch (const std::exception &error) {
        // AttachBackend stores the backend before its last steps, so it can be set although the
        // open failed. Left in place it would make each later OpenBackend return false at its
        // first test.
        FBackend.reset();
        // For a local file the message is shown only when CheckOnDiskStructure returns true; for a
        // connection file it is shown in any case.
        if (!local || CheckOnDiskStructure(fileName))
            ShowErrorMessage(OpenFailureText(fileName, error));
        return false;
    }
}

bool ZDataBase::OpenFirebird(const QString &fileName)
{
    return OpenBackend(fileName, sqlFirebird);
}

bool ZDataBase::OpenMySql(const QString &fileName)
{
    return OpenBackend(fileName, sqlMySql);
}

bool ZDataBase::OpenMsSql(const QString &fileName)
{
    return OpenBackend(fileName, sqlMsSql);
}

bool ZDataBase::OpenOracle(const QString &fileName)
{
    return OpenBackend(fileName, sqlOracle);
}

// Does nothing for the other dialects or without a backend, so the statement paths call it without
// a test of their own.
void ZDataBase::PingMySql()
{
    if (FSqlDialect == sqlMySql && FBackend)
        FBackend->Ping();
}

// ---- statements ----

int64_t ZDataBase::ExecSql(const QString &format, const QVariantList &formatArgs, const QVariantList &values)
{
    // Without format arguments the text skips FormatText, so characters with a meaning for
    // formatting stay as written. Data belongs in the bound values; format arguments become part
    // of the statement itself.
    const QString statement = formatArgs.isEmpty() ? format : FormatText(format, formatArgs);
    return ExecuteTraced(QStringLiteral("ExecSQL()"), {statement, values});
}

// The common frame of the statements: activity light, timing, monitor and trace around the call of
// send. The count goes through a reference, so after a failure the trace still shows the rows
// reached until then. LastQueryResult gets name and text at the start, but time and count only on
// success.
int64_t RunOnStatementPath(const QString &traceName, const QString &text, int slot,
                           const std::function<void(int64_t &rows)> &send)
{
    ZActivity activity;
    LastQueryResult.TableName = traceName;
    LastQueryResult.Condition = text;
    StartTiming(slot);
    int64_t rows = 0;
    MonitorSqlEvent(QStringLiteral("execute"), text);
    try {
        send(rows);
    } catch (...) {
        // Has to be called within the catch block, because it throws the current exception again
        // to look at it. The bare throw below then hands the same exception to the caller.
        MonitorCurrentSqlError();
        StopTiming(slot);
        WriteSqlTrace(traceName, text, rows, ElapsedMs(slot));
        throw;
    }
    StopTiming(slot);
    LastQueryResult.ElapsedMs = ElapsedMs(slot);
    LastQueryResult.RowCount = rows;
    WriteSqlTrace(traceName, text, rows, LastQueryResult.ElapsedMs);
    return rows;
}

void MonitorSqlEvent(const QString &category, const QString &text)
{
    if (SQLMonitor)
        SQLMonitor->Log(category, text);
}

void MonitorCurrentSqlError()
{
    // A throw without operand raises the exception being handled, which lets one function read its
    // text for all callers. With no exception in flight it would end the program.
    try {
        throw;
    } catch (const std::exception &error) {
        MonitorSqlEvent(QStringLiteral("error"), QString::fromUtf8(error.what()));
    } catch (...) {
        MonitorSqlEvent(QStringLiteral("error"), QString());
    }
}

int64_t ZDataBase::RunTraced(const QString &traceName, const QString &text, int slot,
                             const std::function<void(int64_t &rows)> &send)
{
    return RunOnStatementPath(traceName, text, slot, send);
}

int64_t ZDataBase::ExecuteTraced(const QString &traceName, const ZStatement &statement)
{
    // Checked before the traced part, so a missing backend raises its internal error without being
    // logged as a failed statement.
    ZBackend &backend = RequireBackend("D7A2E5B8C1F04396A0D3E6B9C2F5A817");
    return RunTraced(traceName, statement.Text, kExecStatementSlot, [&](int64_t &rows) {
        // Inside the callback, so a statement refused because of an aborted transaction still
        // appears in the monitor and the trace, with its error.
        CheckNotAborted();
        PingMySql();
        // Keeps the lowest transaction depth at which a write was sent, with 0 for none. A first
        // write at depth 2 sets 2, a later one at depth 1 lowers it to 1, and one at depth 3
        // changes nothing. It is set before the statement is sent, so a failing write counts too.
        if (FTransactionDepth > 0 && (FFirstWriteDepth == 0 || FTransactionDepth < FFirstWriteDepth))
            FFirstWriteDepth = FTransactionDepth;
        rows = backend.Execute(statement.Text, statement.Values);
    });
}

// For callers that want to look at a database error instead of catching it. Only EDatabaseError
// becomes a result; other exceptions still pass through.
ZExecResult ZDataBase::Execute(const QString &traceName, const ZStatement &statement)
{
    ZExecResult result;
    try {
        result.RowsAffected = ExecuteTraced(traceName, statement);
    } catch (const EDatabaseError &error) {
        result.Ok = false;
        result.Error = QString::fromUtf8(error.what());
        result.Kind = error.Kind();
        result.Code = error.Code();
    }
    return result;
}

void ZDataBase::MonitorSql(const QString &category, const QString &text) const
{
    MonitorSqlEvent(category, text);
}

// Called inside a catch block; the exception goes on to the caller unchanged.
void ZDataBase::MonitorCurrentError() const
{
    MonitorCurrentSqlError();
}

int64_t ZDataBase::RunSelect(const QString &traceName, const ZStatement &select,
                             const std::function<bool(const ZDataRow &)> &onRow)
{
    return RunSelectOn(traceName, select, false, onRow);
}

// The callback decides with its return value whether it wants more rows. The row object it gets is
// the same for the whole select, so a callback must copy what it wants to keep.
int64_t ZDataBase::RunSelectOn(const QString &traceName, const ZStatement &select, bool userWritten,
                               const std::function<bool(const ZDataRow &)> &onRow)
{
    ZBackend &backend = RequireBackend("0C5E8B1D4A7F42E3B6C9D2A5E8F1B370");
    return RunTraced(traceName, select.Text, kSelectStatementSlot, [&](int64_t &rows) {
        PingMySql();
        // The column names are looked up once, at the first row: every row of a select comes
        // through the same columns object.
        std::optional<ZDataSetRow> row;
        const auto onColumns = [&](const ZResultColumns &columns) {
            if (!row)
                row.emplace(columns);
            // Counted before the callback runs, so the row at which it stops is included in the
            // returned number.
            ++rows;
            return onRow(*row);
        };
        if (userWritten)
            backend.SelectUserRows(select.Text, onColumns, select.Values);
        else
            backend.SelectRows(select.Text, select.Values, onColumns);
    });
}

// Reading the limit clears it, so it holds for one taker and cannot leak into a later select.
int ZDataBase::TakeRowLimit()
{
    const int limit = FRowLimit;
    FRowLimit = 0;
    return limit;
}

QString ServerDateStatement(uint8_t dialect)
{
    // Each statement yields one row with one column. MySQL and SQL Server give month and day
    // without leading zeros, as in "2024-3-7", Oracle gives "2024-03-07", and ParseServerDate
    // reads both. Firebird returns a real date, which GetServerDate turns into text itself. An
    // unknown dialect gives an empty text.
    switch (dialect) {
    case sqlFirebird: return QStringLiteral("select current_date from rdb$database");
    case sqlMySql: return QStringLiteral("select date_format(sysdate(), \"%Y-%c-%e\")");
    case sqlMsSql:
        return QStringLiteral("select convert(varchar(4),year(getdate()))+'-'+convert(varchar(2),month(getdate()))"
                              "+'-'+convert(varchar(2),day(getdate()))");
    case sqlOracle: return QStringLiteral("select to_char(sysdate,'YYYY-MM-DD') from dual");
    default: return QString();
    }
}

QDate ZDataBase::GetServerDate()
{
    QString text;
    try {
        const QString select = ServerDateStatement(FSqlDialect);
        // Without a connection or a known dialect the date of this computer is taken, written in
        // the same form so that the parse below fits all cases.
        if (select.isEmpty() || !FQuery) {
            const QDate today = QDate::currentDate();
            text = QStringLiteral("%1-%2-%3").arg(today.year()).arg(today.month()).arg(today.day());
        } else {
            FQuery->SetSQL(select);
            FQuery->Open();
            if (FQuery->RecordCount() == 1) {
                if (FSqlDialect == sqlFirebird) {
                    const QDateTime date = FQuery->FieldAsDateTime(0);
                    text = QStringLiteral("%1-%2-%3").arg(date.date().year()).arg(date.date().month()).arg(date.date().day());
                } else {
                    text = FQuery->FieldAsString(0);
                }
            }
            FQuery->Close();
        }
    } catch (const std::exception &) {
        // A failure is not passed on as a database error: the empty text makes ParseServerDate
        // raise its conversion error, and that is what the caller sees. The same happens when the
        // select does not give exactly one row.
        text.clear();
    }
    return ParseServerDate(text);
}

// ---- the record context ----

QString ZDataBase::UserShortSign() const
{
    return Session ? Session->UserShortSign : QString();
}

QDateTime ZDataBase::Now() const
{
    // The local time of an instant asks the C library for the time zone, which looks at the zone
    // file each time, and every record made for a listed row asks once. A zone's offset from UTC
    // changes only on a whole second, so it is looked up once per second.
    thread_local qint64 second = std::numeric_limits<qint64>::min();
    // Each thread has its own pair of second and offset, so no lock is needed. The smallest
    // possible second as the starting value forces a lookup at a thread's first call.
    thread_local int offset = 0;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Rounds down for times before 1970 as well: -1 ms belongs to second -1, whereas plain
    // division would give 0.
    const qint64 current = now >= 0 ? now / 1000 : (now - 999) / 1000;
    if (current != second) {
        offset = QDateTime::fromMSecsSinceEpoch(current * 1000).offsetFromUtc();
        second = current;
    }
    // The result carries a fixed offset and not the local time zone, so adding days to it does not
    // follow a change to or from summer time.
    return QDateTime::fromMSecsSinceEpoch(now, Qt::OffsetFromUTC, offset);
}

ZRecordSource *ZDataBase::ReferenceSource(int tableIndex)
{
    return GetTable(tableIndex);
}

std::vector<std::unique_ptr<ZDataRecord>> ZDataBase::SelectByKey(int tableIndex, const QString &column, const QString &key)
{
    std::vector<std::unique_ptr<ZDataRecord>> records;
    ZTable *table = GetTable(tableIndex);
    if (!table)
        return records;
    // The column is an identifier and goes into the text in quotes, the key is bound. False leaves
    // the rows to the caller, and the loop puts each one into a unique_ptr at once.
    const std::unique_ptr<ZResultSet> rows =
        table->SelectWhere(ZField::QuoteIdentifier(FSqlDialect, column) + QStringLiteral(" = ?"), false, {key});
    while (rows->Next())
        records.emplace_back(rows->Current());
    return records;
}

namespace {

// A cached row as a record of its own: the caller may keep or change it.
std::unique_ptr<ZDataRecord> CopyOfCachedRow(const ZTable &table, const ZDataRecord &row)
{
    std::unique_ptr<ZDataRecord> copy = table.CreateRecord();
    copy->CopyFieldTexts(row);
    copy->SetModified(false);
    return copy;
}

} // namespace

// Only the outermost close empties the cache: from depth 2 to 1 it stays, from 1 to 0 it is
// cleared. A close without a matching open is ignored, so the depth does not fall below 0.
void ZDataBase::CloseReadCache()
{
    if (FReadCacheDepth > 0 && --FReadCacheDepth == 0)
        FReadCache.clear();
}

// Outside an opened read cache this is a plain select each time. Within one, the first call for a
// table, column and key reads the rows and later calls are served from memory; callers get copies,
// so their changes do not reach the cached rows.
std::vector<std::unique_ptr<ZDataRecord>> ZDataBase::CachedRowsByKey(int tableIndex, const QString &column, const QString &key)
{
    ZTable *table = GetTable(tableIndex);
    if (FReadCacheDepth == 0 || !table)
        return SelectByKey(tableIndex, column, key);
    auto found = FReadCache.find({tableIndex, column, key});
    // An empty result is stored as well, so a key without rows is asked for once. The select runs
    // before the entry is made, so one that throws leaves nothing behind and the next call tries
    // again.
    if (found == FReadCache.end())
        found = FReadCache.emplace(std::tuple{tableIndex, column, key}, SelectByKey(tableIndex, column, key)).first;
    std::vector<std::unique_ptr<ZDataRecord>> copies;
    copies.reserve(found->second.size());
    for (const auto &row : found->second)
        copies.push_back(CopyOfCachedRow(*table, *row));
    return copies;
}

// Fills the read cache for many keys with few selects, so that the CachedRowsByKey calls that
// follow find their rows there. Without an open cache it does nothing, and those calls then select
// one by one.
void ZDataBase::PrefetchRowsByKey(int tableIndex, const QString &column, const QStringList &keys)
{
    ZTable *table = GetTable(tableIndex);
    if (FReadCacheDepth == 0 || !table)
        return;
    QStringList wanted;
    QSet<QString> seen;
    // Empty keys, repeated ones and those already cached are left out; if none remain, no select
    // is sent.
    for (const QString &key : keys)
        if (!key.isEmpty() && !seen.contains(key) && FReadCache.find({tableIndex, column, key}) == FReadCache.end()) {
            seen.insert(key);
            wanted.append(key);
        }
    // Well below every backend's limit of bound values and of an "in" list.
    constexpr qsizetype kKeysPerSelect = 200;
    const QString quoted = ZField::QuoteIdentifier(FSqlDialect, column);
    // 450 wanted keys give three selects with 200, 200 and 50 keys, as mid() cuts the last part at
    // the end of the list.
    for (qsizetype at = 0; at < wanted.size(); at += kKeysPerSelect) {
        const QStringList part = wanted.mid(at, kKeysPerSelect);
        std::map<QString, std::vector<std::unique_ptr<ZDataRecord>>> rows;
        QVariantList values;
        for (const QString &key : part) {
            // Creates an empty list for each key asked. A key without rows is thereby cached as
            // empty, and CachedRowsByKey does not select for it again.
            rows[key];
            values.append(key);
        }
        const std::unique_ptr<ZResultSet> found =
            table->SelectWhere(quoted + QStringLiteral(" in (") + BindMarks(part.size()) + QLatin1Char(')'), false, values);
        while (found->Next()) {
            std::unique_ptr<ZDataRecord> row(found->Current());
            // One select brings the rows of many keys mixed together, so each row is put under its
            // key by the text of the column. The match is exact: a row whose text equals none of
            // the asked keys is dropped.
            const ZField *field = row->Fields().FieldByName(column);
            const auto owner = field ? rows.find(field->AsString()) : rows.end();
            if (owner != rows.end())
                owner->second.push_back(std::move(row));
        }
        // The lists move into the cache only after the whole part has been read, so an error
        // midway leaves no incomplete list there. Parts finished earlier stay cached.
        for (auto &[key, list] : rows)
            FReadCache[{tableIndex, column, key}] = std::move(list);
    }
}

// An unknown table number counts as no rows and raises no error.
int ZDataBase::CountWhere(int tableIndex, const QString &condition, const QVariantList &values)
{
    ZTable *table = GetTable(tableIndex);
    return table ? table->CountWhere(condition, values) : 0;
}
