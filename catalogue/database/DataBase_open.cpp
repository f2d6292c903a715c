// Opening and closing a catalogue by its file name, and the conversion of old catalogue files
// (".bdb" table streams, ".oxf" XML) into a new local database: the readers, the in-memory tables
// they fill, the null texts and the copy into the new file.
#include "database/DataBase.h"

#include "Fortschrittanzeige.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "PrgConfig.h"
#include "database/backends/FirebirdBackend.h"
#include "legacy/TableStream.h"
#include "legacy/XmlStreamReader.h"
#include "records/ColumnTable.h"
#include "records/MemTable.h"
#include "entities/UserData.h"
#include "records/TableNumbers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

#include <algorithm>

using namespace columndata;

namespace {

constexpr int kNotCatalogueText = 409;
constexpr int kUnknownFileText = 468;
constexpr int kLoadingXmlText = 708;
constexpr int kCopyingText = 774;
constexpr int kAlreadyThereText = 9307;
constexpr int kCannotReadText = 9310;
constexpr int kCannotRenameText = 9313;
constexpr int kDamagedFileText = 9350;
constexpr int kOldStructureText = 9351;
constexpr int kTablesNotMadeText = 9352;
constexpr int kNoTablesText = 9502;
constexpr int kDamagedTableCodeText = 9503;

bool IsTypeCode(const QByteArray &code)
{
    return code.size() == 4 && std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// isc_wrong_ods: the engine's refusal of a file of an on-disk structure it does not read (the
// Firebird 1.5 files of older catalogues have structure 10, this engine reads 12 and up).
constexpr int kWrongOdsCode = 335544379;


constexpr int kOpenDamagedText = 9551;
constexpr int kOpenInUseText = 9552;
constexpr int kOpenNoAccessText = 9553;
constexpr int kOpenUnreachableText = 9554;
constexpr int kOpenFailedText = 9555;

// The engines' error numbers by what the user can do about them. Firebird's are nine digits,
// those of MySQL, SQL Server and Oracle shorter, so one table serves every backend.
int OpenFailureTextOf(int code)
{
    switch (code) {
    case 335544323: // isc_bad_db_format: no database file at all
    case 335544335: // isc_db_corrupt
    case 335544344: // isc_io_error: a read past the end of a cut-off file
    case 335544379: // isc_wrong_ods
        return kOpenDamagedText;
    case 335544345: // isc_lock_conflict
    case 335544510: // isc_lock_timeout
    case 335544528: // isc_shutdown: the database is shut down for maintenance
        return kOpenInUseText;
    case 335544352: // isc_no_priv
    case 335544472: // isc_login
    case 1142:      // MySQL: no right on a table
    case 1143:      // MySQL: no right on a column
    case 1017:      // Oracle: user or password wrong
    case 18456:     // SQL Server: login failed
        return kOpenNoAccessText;
    case 335544721: // isc_network_error
    case 2005:      // MySQL: unknown host
    case 12154:     // Oracle: service name unknown
    case 12541:     // Oracle: no listener
        return kOpenUnreachableText;
    default: return kOpenFailedText;
    }
}

const QString kConvertingSuffix = QStringLiteral(".converting");

ZDataBase::ZConvertQuestion &ConvertQuestion()
{
    static ZDataBase::ZConvertQuestion question;
    return question;
}

ZDataBase::ZConvertTableUpdate &ConvertTableUpdate()
{
    static ZDataBase::ZConvertTableUpdate update;
    return update;
}

QString Extension(const QString &fileName)
{
    return QFileInfo(fileName).suffix().toLower();
}

bool HasReadOnlyAttribute(const QString &fileName)
{
    return QFileInfo::exists(fileName) && !(QFile::permissions(fileName) & QFileDevice::WriteOwner);
}

void StartGauge(QProgressBar *gauge, int maximum)
{
    if (!gauge)
        return;
    gauge->setRange(0, std::max(maximum, 0));
    gauge->setValue(0);
}

void StepGauge(QProgressBar *gauge)
{
    if (gauge && gauge->value() < gauge->maximum())
        gauge->setValue(gauge->value() + 1);
}

// The loading window of an old file with the hourglass, and the loading flag when given, for
// as long as the reading or copying runs, however it ends.
class ZLoadScope
{
public:
    ZLoadScope(bool *loading, const QString &caption = QString()) : FLoading(loading)
    {
        if (FLoading)
            *FLoading = true;
        FCursor = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
        if (FCursor)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        FForm = TDlgOrvena::create<TDlgLoadDataProgress>(ActiveOwnerForm());
        if (!caption.isEmpty())
            FForm->setWindowTitle(caption);
    }
    ~ZLoadScope()
    {
        if (FForm) {
            FForm->hide();
            delete FForm.data();
        }
        if (FCursor)
            QGuiApplication::restoreOverrideCursor();
        if (FLoading)
            *FLoading = false;
    }
    ZLoadScope(const ZLoadScope &) = delete;
    ZLoadScope &operator=(const ZLoadScope &) = delete;

    TDlgLoadDataProgress *Form() const { return FForm; }

private:
    bool *FLoading;
    bool FCursor = false;
    QPointer<TDlgLoadDataProgress> FForm;
};

class ZDialectScope
{
public:
    ZDialectScope(uint8_t &dialect, uint8_t value) : FDialect(dialect), FSaved(dialect) { FDialect = value; }
    ~ZDialectScope() { FDialect = FSaved; }
    ZDialectScope(const ZDialectScope &) = delete;
    ZDialectScope &operator=(const ZDialectScope &) = delete;

private:
    uint8_t &FDialect;
    uint8_t FSaved;
};

// The text an empty column of an imported row gets by the kind of the entity's field; none for
// the texts and memos, which stay empty.
std::optional<QString> NullTextOf(const ZField &field)
{
    if (dynamic_cast<const ZBooleanField *>(&field))
        return QStringLiteral("0");
    if (dynamic_cast<const ZDateField *>(&field))
        return QStringLiteral("00000000");
    if (dynamic_cast<const ZDateTimeField *>(&field))
        return QStringLiteral("00000000000000");
    if (dynamic_cast<const ZTimeField *>(&field))
        return QStringLiteral("000000");
    if (dynamic_cast<const ZDataRecordField *>(&field))
        return QStringLiteral("-");
    if (dynamic_cast<const ZIntegerField *>(&field) || dynamic_cast<const ZInt64Field *>(&field) ||
        dynamic_cast<const ZFloatField *>(&field))
        return QStringLiteral("0");
    if (dynamic_cast<const ZStringField *>(&field) || dynamic_cast<const ZMemoField *>(&field))
        return std::nullopt;
    if (dynamic_cast<const ZRectField *>(&field) || dynamic_cast<const ZFileDataField *>(&field))
        return QStringLiteral("0,0,0,0");
    if (dynamic_cast<const ZCoordField *>(&field))
        return ZCoordField::EmptyText;
    ShowInternalError("3E9A1C5B7D2F4860A1B4C7E0D3F6A925");
}

ZDataBase &DataBaseOf(const ZTable &table)
{
    auto *database = dynamic_cast<ZDataBase *>(table.DataBase());
    if (!database)
        ShowInternalError("B7240E9C1A5D4F38B2E6C0A4D8F1B367");
    return *database;
}

} // namespace

// ---- hooks ----

void ZDataBase::SetConvertQuestion(ZConvertQuestion question)
{
    ConvertQuestion() = std::move(question);
}

void ZDataBase::SetConvertTableUpdate(ZConvertTableUpdate update)
{
    ConvertTableUpdate() = std::move(update);
}

// ---- file name, opening, closing ----

QString OpenFailureText(const QString &fileName, const std::exception &error)
{
    int text = kOpenFailedText;
    const QFileInfo info(fileName);
    // The engine reports a file it may not read as an I/O error like a damaged one; the file's
    // own rights tell them apart.
    if (info.suffix().toLower() == QLatin1String("fdb") && info.exists() && !info.isReadable())
        text = kOpenNoAccessText;
    else if (const auto *database = dynamic_cast<const EDatabaseError *>(&error)) {
        // A server's outage already says in German what happened and what to do, with the
        // client library's words; a wrapper for files would misname it (an unknown database
        // is no damaged file).
        if (!MySqlOutageText(database->Code(), {}, {}).isEmpty())
            return QString::fromUtf8(error.what()).trimmed();
        text = OpenFailureTextOf(database->Code());
    }
    return FormatLangText(text, {QDir::toNativeSeparators(fileName), QString::fromUtf8(error.what()).trimmed()});
}

QString NoReadAccessText(const QString &fileName)
{
    // An open, not the permission bits: it is what the engine will meet (ACLs, a folder on the
    // way that may not be entered, another user's file).
    QFile probe(fileName);
    if (!probe.exists() || probe.open(QIODevice::ReadOnly))
        return QString();
    return FormatLangText(kOpenNoAccessText, {QDir::toNativeSeparators(fileName), probe.errorString()});
}

void ZDataBase::SetFileName(const QString &fileName)
{
    static const QStringList extensions = {QStringLiteral("fdb"),   QStringLiteral("fbc"), QStringLiteral("mysql"),
                                           QStringLiteral("ado"),   QStringLiteral("ora"), QStringLiteral("bdb"),
                                           QStringLiteral("oxf")};
    FDatabaseFileName.clear();
    FContainerFileName.clear();
    if (extensions.contains(Extension(fileName)))
        FDatabaseFileName = fileName;
}

QString ZDataBase::ConvertedFileName(const QString &oldFile)
{
    const QString suffix = QFileInfo(oldFile).suffix();
    if (suffix.isEmpty())
        return oldFile + QStringLiteral(".fdb");
    return oldFile.left(oldFile.size() - suffix.size() - 1) + QStringLiteral(".fdb");
}

bool ZDataBase::OpenDatabase()
{
    QString extension = Extension(FDatabaseFileName);
    if (extension == QLatin1String("oxf") || extension == QLatin1String("bdb")) {
        if (!ConvertQuestion())
            ShowInternalError("5A0C3E7B9D1F42A6B8E2C4F0A6D9B153");
        if (!ConvertQuestion()())
            return false;
        const QString oldFile = FDatabaseFileName;
        bool read = false;
        try {
            read = extension == QLatin1String("oxf") ? ReadXmlCatalogue(oldFile) : ReadBinaryCatalogue(oldFile);
            if (read)
                ConvertToFirebird(oldFile);
        } catch (const EInternalError &) {
            Close();
            throw;
        } catch (const EOldCatalogueError &error) {
            Close();
            ShowInfo(FormatLangText(kDamagedFileText, {oldFile, QString::fromUtf8(error.what())}));
            return false;
        } catch (const std::exception &error) {
            Close();
            ShowInfo(QString::fromUtf8(error.what()));
            return false;
        }
        Close();
        if (!read)
            return false;
        SetFileName(ConvertedFileName(oldFile));
        extension = QStringLiteral("fdb");
    }

    bool opened = false;
    if (extension == QLatin1String("fdb")) {
        opened = Connect(sqlFirebird);
        if (opened) {
            FLocalFile = true;
            FFirebird = true;
        }
    } else if (extension == QLatin1String("fbc")) {
        opened = Connect(sqlFirebird);
        if (opened)
            FFirebird = true;
    } else if (extension == QLatin1String("mysql")) {
        opened = Connect(sqlMySql);
    } else if (extension == QLatin1String("ado")) {
        opened = Connect(sqlMsSql);
    } else if (extension == QLatin1String("ora")) {
        opened = Connect(sqlOracle);
    } else {
        ShowLangFatal(kUnknownFileText);
        return false;
    }
    return opened;
}

void ZDataBase::Close()
{
    FinishStoreWrites();
    FClosing = true;
    SetFileName(QString());
    for (int index = 1; index <= TableCount(); ++index)
        GetTable(index)->ClearMemTable();
    ClearUserDataDefs();
    FLocalFile = false;
    FFirebird = false;
    FSqlDialect = sqlFirebird;
    FClosing = false;
}

bool ZDataBase::CheckOnDiskStructure(const QString &fileName)
{
    // A missing file or an engine that cannot be set up is the connect's to report.
    if (!QFileInfo::exists(fileName) || !PrepareEmbeddedFirebird(EmbeddedFirebirdFolder()))
        return true;
    // Only the engine knows which structures it reads: a trial attach asks it. Only after an open
    // failed, since a second attach made every start wait for it.
    try {
        OpenFirebirdDatabase(LocalConnectParams(fileName)).reset();
    } catch (const EDatabaseError &error) {
        if (error.Code() == kWrongOdsCode) {
            ShowLangErrorFmt(kOldStructureText, {fileName});
            return false;
        }
    }
    return true;
}

// ---- reading old files ----

void ZDataBase::CreateAllMemTables()
{
    for (int index = 1; index <= TableCount(); ++index)
        GetTable(index)->CreateMemTable();
}

bool ZDataBase::ReadBinaryCatalogue(const QString &fileName)
{
    ZLoadScope scope(&FLoading);
    TDlgLoadDataProgress *form = scope.Form();
    const QString name = QFileInfo(fileName).completeBaseName();
    form->Lbl_Datenbank_->setText(name);
    if (HasReadOnlyAttribute(fileName))
        SetReadOnly(true);
    StartGauge(form->TotalGauge, TableCount());
    form->show();

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EDatabaseError(FormatLangText(kCannotReadText, {fileName, file.errorString()}));
    ZStreamInput input(file);
    const QByteArray header = input.ReadUpTo(8);
    if (header.size() < 8 || !header.startsWith("ORVENA")) {
        ShowLangError(kNotCatalogueText);
        return false;
    }
    // A file of nothing but its header would convert into an empty catalogue without a word.
    if (input.Remaining() < 4)
        throw EOldCatalogueError(GetLangText(kNoTablesText));
    for (;;) {
        const qint64 position = input.Position();
        QByteArray code = input.ReadUpTo(4);
        if (code.size() < 4)
            break;
        if (const qsizetype zero = code.indexOf('\0'); zero >= 0)
            code.truncate(zero);
        // Every table has a code of four digits: anything else is no code the old program
        // wrote, and passing over its stream would drop that table's rows without a word.
        if (!IsTypeCode(code))
            throw EOldCatalogueError(FormatLangText(kDamagedTableCodeText, {QString::number(position)}));
        if (ZTable *table = TableByTypeCode(QString::fromLatin1(code))) {
            form->Lbl_Datenbank_->setText(name + QStringLiteral(" (") + table->Name() + QLatin1Char(')'));
            StepGauge(form->TotalGauge);
            QCoreApplication::processEvents();
            table->CreateMemTable();
            table->LoadBinary(input, form->TableGauge);
        } else {
            ZStreamTable scratch;
            ReadTableStream(input, scratch);
        }
    }
    file.close();
    CreateAllMemTables();
    return true;
}

bool ZDataBase::ReadXmlCatalogue(const QString &fileName)
{
    ZLoadScope scope(&FLoading);
    TDlgLoadDataProgress *form = scope.Form();
    const QFileInfo info(fileName);
    form->Lbl_Datenbank_->setText(FormatLangText(kLoadingXmlText, {info.completeBaseName()}));
    if (HasReadOnlyAttribute(fileName))
        SetReadOnly(true);
    form->show();

    ZXmlStreamReader reader;
    if (!reader.Open(fileName))
        throw EDatabaseError(FormatLangText(kCannotReadText, {fileName, reader.ErrorText()}));
    // A document type, comments or processing instructions may stand before the root; the
    // reader loads nothing a document type names.
    bool found = reader.Read();
    while (found && reader.Type() != ZXmlStreamReader::NodeType::Element)
        found = reader.Read();
    if (!found || reader.Name() != QLatin1String("orvena")) {
        ShowFatalMessage(QStringLiteral("Invalid XML document!"));
        return false;
    }
    StartGauge(form->TotalGauge, reader.Attribute("items").toInt());
    form->Lbl_Datenbank_->setText(info.fileName());
    bool more = reader.Read();
    while (more) {
        if (reader.Type() == ZXmlStreamReader::NodeType::Element) {
            ZTable *table = TableByName(reader.Name());
            if (!table) {
                more = reader.Next();
                continue;
            }
            form->Lbl_Datenbank_->setText(info.fileName() + QStringLiteral(" (") + table->Name() + QLatin1Char(')'));
            StartGauge(form->TableGauge, reader.Attribute("items").toInt());
            QCoreApplication::processEvents();
            // The file spells the reserved columns as no backend does.
            const ZDialectScope xmlDialect(FSqlDialect, sqlXmlFile);
            table->CreateMemTable();
            table->LoadXml(reader, form);
        }
        more = reader.Read();
    }
    // The reader stops at the first fault: what came before it is no whole catalogue.
    if (reader.Failed())
        throw EOldCatalogueError(reader.ErrorText());
    CreateAllMemTables();
    return true;
}

void ZDataBase::FillNullTexts(ZMemTable &dataSet, int row, const ZDataRecord &record)
{
    for (int column = 0; column < dataSet.ColumnCount(); ++column) {
        if (!dataSet.Text(row, column).isEmpty())
            continue;
        const QString name = dataSet.Column(column).Name;
        const ZField *field = record.GetFields().FieldByName(name);
        if (!field)
            field = record.GetFields().FieldByName(ZSpezialFields::TranslateColumnName(dataSet.Dialect(), FSqlDialect, name));
        if (!field)
            ShowInternalError("C4E8A2F6B0D3417995A1E7C3B5D9F062");
        if (const std::optional<QString> text = NullTextOf(*field))
            dataSet.SetValue(row, column, *text);
    }
}

// ---- the conversion ----

void ZDataBase::RunConvertTableUpdate(const ZConnectParams &params, bool skipTables, bool skipIndexes)
{
    if (!ConvertTableUpdate())
        ShowInternalError("8D1F4B7A0C3E49E2B6A9D5C8F1E4B07A");
    if (!ConvertTableUpdate()(params, skipTables, skipIndexes))
        throw EDatabaseError(GetLangText(kTablesNotMadeText));
}

void ZDataBase::ConvertToFirebird(const QString &oldFile)
{
    // The conversion runs before any database is opened; it makes the new file its own backend.
    if (FBackend)
        ShowInternalError("E2A6C0F4B8D1473A9C5E1B7D3F0A6C48");
    const QString newFile = ConvertedFileName(oldFile);
    if (QFileInfo::exists(newFile))
        throw EDatabaseError(FormatLangText(kAlreadyThereText, {newFile}));
    // The new file gets its name only when everything went through: a conversion that fails
    // half-way leaves nothing an open could take for a catalogue, and the next try starts afresh.
    // A file of this name is what an interrupted conversion left.
    const QString partFile = newFile + kConvertingSuffix;
    QFile::remove(partFile);
    PrepareFirebirdClient();

    const ZConnectParams params = LocalConnectParams(partFile);
    try {
        CreateFirebirdDatabase(params).reset();
        RunConvertTableUpdate(params, false, true);

        AttachBackend(OpenFirebirdDatabase(params), true);
        for (auto it = FUserDataDefs.cbegin(); it != FUserDataDefs.cend(); ++it) {
            for (const ZUserDataDef &def : it.value()) {
                const std::unique_ptr<ZDataRecord> userData = GetTable(tUserdata)->CreateRecord();
                userData->FieldByID(ZUserData::FieldNummer)->LoadStorageText(QString::number(def.Number));
                userData->FieldByID(ZUserData::FieldObjekt)->LoadStorageText(it.key());
                userData->FieldByID(ZUserData::FieldDataTyp)->LoadStorageText(QString::number(def.DataType));
                AddUserColumn(*userData);
            }
        }
        CopyMemTables(newFile);
        CloseBackend();

        RunConvertTableUpdate(params, true, false);
        QFile part(partFile);
        if (!part.rename(newFile))
            throw EDatabaseError(FormatLangText(kCannotRenameText, {partFile, part.errorString()}));
    } catch (...) {
        CloseBackend();
        QFile::remove(partFile);
        throw;
    }
}

void ZDataBase::CopyMemTables(const QString &newFile)
{
    ZLoadScope scope(nullptr, GetLangText(kCopyingText));
    TDlgLoadDataProgress *form = scope.Form();
    const QString label = QFileInfo(newFile).fileName().toLower();
    int total = TableCount();
    for (int index = 1; index <= TableCount(); ++index)
        if (const ZMemTable *memTable = GetTable(index)->MemTable())
            total += memTable->RowCount();
    StartGauge(form->TotalGauge, total);
    form->show();

    // The old settings bring their own version row, which the unique index made afterwards would
    // refuse beside the one the first update wrote; the second update writes it anew.
    ExecuteTraced(QStringLiteral("customising"), {QStringLiteral("delete from customising where custkey = ?"), {ZCustomising::VersionKey}});

    for (int index = 1; index <= TableCount(); ++index) {
        ZTable *table = GetTable(index);
        form->Lbl_Datenbank_->setText(label + QStringLiteral(" (") + table->Name() + QLatin1Char(')'));
        StepGauge(form->TotalGauge);
        const ZMemTable *memTable = table->MemTable();
        const int rows = memTable ? memTable->RowCount() : 0;
        StartGauge(form->TableGauge, rows);
        if (rows == 0)
            continue;
        // Columns of user fields defined after the table was read are not in it: they take the
        // null text of their kind.
        QHash<QString, QString> fallback;
        const std::unique_ptr<ZDataRecord> fresh = table->CreateRecord();
        for (const auto &field : fresh->GetFields()) {
            const QString name = ZSpezialFields::TranslateColumnName(FSqlDialect, memTable->Dialect(), field->ColumnName());
            if (memTable->ColumnIndex(name) < 0)
                fallback.insert(field->ColumnName(), NullTextOf(*field).value_or(QString()));
        }
        for (int row = 0; row < rows; ++row) {
            StepGauge(form->TotalGauge);
            StepGauge(form->TableGauge);
            QCoreApplication::processEvents();
            const std::unique_ptr<ZDataRecord> record = table->CreateRecord();
            record->LoadFromDataSet(ZMemTableRow(*memTable, row, FSqlDialect, &fallback));
            // A row without a key cannot go into the table; it gets one, as new rows do.
            if (record->Ukey().isEmpty())
                record->FieldByID(FieldIdUkey)->LoadStorageText(NewRecordKey());
            const ZStatement insert = record->BuildInsertStatement(sqlFirebird, ZSqlTextMode::Bound);
            ExecuteTraced(table->Name(), insert);
        }
    }
}

// ---- the tables' in-memory tables ----

void ZTable::ZMemTableDeleter::operator()(ZMemTable *table) const
{
    delete table;
}

void ZTable::CreateMemTable()
{
    if (FMemTable)
        return;
    ZFieldDefs defs;
    const std::unique_ptr<ZDataRecord> fresh = CreateRecord();
    for (const auto &field : fresh->GetFields())
        field->AddFieldDef(defs);
    FMemTable.reset(new ZMemTable(FName, defs, FDataBase ? FDataBase->SqlDialect() : uint8_t(sqlXmlFile)));
}

void ZTable::ClearMemTable()
{
    FMemTable.reset();
}

void ZTable::LoadProgress(int percent)
{
    if (FLoadGauge)
        FLoadGauge->setValue(std::clamp(percent + FLoadOffset, FLoadGauge->minimum(), FLoadGauge->maximum()));
}

void ZTable::RegisterUserData(int firstRow)
{
    ZDataBase &database = DataBaseOf(*this);
    for (int row = firstRow; row < FMemTable->RowCount(); ++row) {
        const std::unique_ptr<ZDataRecord> userData = CreateRecord();
        userData->LoadFromDataSet(ZMemTableRow(*FMemTable, row, database.SqlDialect()));
        database.AddUserDataDef(*userData);
    }
}

void ZTable::LoadBinary(ZStreamInput &stream, QProgressBar *gauge)
{
    ZDataBase &database = DataBaseOf(*this);
    // The gauge is the loading window's: it is forgotten however the load ends.
    struct ZGaugeHook
    {
        ZTable &Table;
        ~ZGaugeHook()
        {
            Table.FLoadGauge = nullptr;
            Table.FLoadOffset = 0;
        }
    } hook{*this};
    FLoadGauge = gauge;
    FLoadOffset = 0;
    StartGauge(gauge, 200);

    ZStreamTable streamTable;
    ReadTableStream(stream, streamTable, [this](int percent) { LoadProgress(percent); });

    FLoadOffset = 100;
    CreateMemTable();
    ZMemTable &table = *FMemTable;
    QList<int> columns;
    for (const ZStreamFieldDef &field : streamTable.Fields)
        columns.append(table.ColumnIndexFromAnyDialect(field.Name));
    const int firstRow = table.RowCount();
    const qsizetype count = streamTable.Rows.size();
    for (qsizetype i = 0; i < count; ++i) {
        const ZStreamRow &source = streamTable.Rows[i];
        if (source.UpdateStatus == 3)
            continue;
        const int row = table.AppendRow();
        for (qsizetype j = 0; j < columns.size() && j < source.Values.size(); ++j)
            if (columns[j] >= 0)
                table.SetValue(row, columns[j], source.Values[j]);
        if (i % 100 == 99)
            LoadProgress(static_cast<int>((i + 1) * 100 / count));
    }
    const std::unique_ptr<ZDataRecord> fresh = CreateRecord();
    for (int row = firstRow; row < table.RowCount(); ++row)
        database.FillNullTexts(table, row, *fresh);
    LoadProgress(100);
    if (FRegistryIndex == tUserdata)
        RegisterUserData(firstRow);
}

void ZTable::LoadXml(ZXmlStreamReader &reader, TDlgLoadDataProgress *form)
{
    ZDataBase &database = DataBaseOf(*this);
    CreateMemTable();
    ZMemTable &table = *FMemTable;
    const int firstRow = table.RowCount();
    const int keyColumn = table.ColumnIndex(QStringLiteral("ukey"));
    const std::unique_ptr<ZDataRecord> fresh = CreateRecord();
    // <table/> has no end element to wait for.
    if (!reader.IsEmptyElement()) {
        const int depth = reader.Depth();
        bool more = reader.Read();
        while (more) {
            if (reader.Type() == ZXmlStreamReader::NodeType::EndElement && reader.Depth() == depth)
                break;
            if (reader.Type() != ZXmlStreamReader::NodeType::Element) {
                more = reader.Read();
                continue;
            }
            if (reader.Name() != QLatin1String("item")) {
                more = reader.Next();
                continue;
            }
            if (form) {
                StepGauge(form->TotalGauge);
                StepGauge(form->TableGauge);
            }
            const int row = table.AppendRow();
            if (FRegistryIndex == tExifdata && keyColumn >= 0)
                table.SetValue(row, keyColumn, NewRecordKey());
            if (!reader.IsEmptyElement()) {
                const int itemDepth = reader.Depth();
                bool inItem = reader.Read();
                while (inItem && !(reader.Type() == ZXmlStreamReader::NodeType::EndElement && reader.Depth() == itemDepth)) {
                    if (reader.Type() == ZXmlStreamReader::NodeType::Element) {
                        const int column = table.ColumnIndex(reader.Name());
                        const QString text = reader.ReadElementText();
                        if (column >= 0 && !text.isEmpty())
                            table.SetValue(row, column, text);
                    }
                    inItem = reader.Read();
                }
            }
            database.FillNullTexts(table, row, *fresh);
            more = reader.Read();
        }
    }
    if (FRegistryIndex == tUserdata)
        RegisterUserData(firstRow);
}
