// Lookups by number and name, the highest numbers in use, picture queries, the film cache, the
// delete rule of master records, explorer filling, and the attribute queries of EXIF values.
#include "database/DataBase.h"

#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "entities/Entry.h"
#include "entities/Film.h"
#include "records/TableNumbers.h"

using namespace columndata;

namespace {

// RunUserSelect throws both texts: the first when the statement fails the single-select check, the
// second when a transaction is already open.
constexpr int kNotOneSelectText = 9890;
constexpr int kUserQueryInTransactionText = 9891;

QString KeyText(const ZEntry &entry)
{
    return entry.Ukey();
}

} // namespace

// Null stands both for no match and for several matches, so a caller cannot tell a missing record
// from a duplicated number or name.
std::unique_ptr<ZEntry> ZDataBase::FindOne(int tableIndex, const QString &condition, const QVariantList &values)
{
    const std::unique_ptr<ZResultSet> rows = GetTable(tableIndex)->SelectWhere(condition, true, values);
    if (rows->Count() != 1)
        return nullptr;
    rows->First();
    // The set owns its records: the one answer is copied out of it.
    std::unique_ptr<ZDataRecord> record = GetTable(tableIndex)->CreateRecord();
    record->CopyFieldTexts(*rows->Current());
    record->SetModified(false);
    return AsEntry(std::move(record));
}

std::unique_ptr<ZEntry> ZDataBase::FindUserByShortCode(const QString &shortSign)
{
    return FindOne(tBenutzer, QStringLiteral("kurzzeichen = ?"), {shortSign});
}

std::unique_ptr<ZEntry> ZDataBase::FindSlideTrayByNumber(int number)
{
    return FindOne(tDiamagazine, QStringLiteral("nummer = ?"), {number});
}

std::unique_ptr<ZEntry> ZDataBase::FindFilmByNumber(int number)
{
    return FindOne(tFilme, QStringLiteral("nummer = ?"), {number});
}

std::unique_ptr<ZEntry> ZDataBase::FindQualityByLevel(int level)
{
    return FindOne(tQualitaeten, QStringLiteral("stufe = ?"), {level});
}

std::unique_ptr<ZEntry> ZDataBase::FindHardwareByExif(const QString &make, const QString &model)
{
    // Without both texts there is nothing to identify a device by, so no query runs.
    if (make.isEmpty() || model.isEmpty())
        return nullptr;
    return FindOne(tHardware, QStringLiteral("(exifmake = ?) and (exifmodel = ?)"), {make, model});
}

// The maximum of an empty table is a null column, which becomes an empty text and then 0. Callers
// therefore get 0 for "no number in use yet" as well as for text that is not an integer.
int ZDataBase::QueryMaximum(const QString &select)
{
    PingMySql();
    int maximum = 0;
    int rows = 0;
    RunSelect(QStringLiteral("max()"), {select, {}}, [&](const ZDataRow &row) {
        ++rows;
        maximum = row.ColumnText(0).value_or(QString()).toInt();
        return true;
    });
    return rows == 1 ? maximum : 0;
}

int ZDataBase::MaxSlideTrayNumber()
{
    return QueryMaximum(QStringLiteral("select max(nummer) from diamagazine"));
}

int ZDataBase::MaxFilmNumber()
{
    return QueryMaximum(QStringLiteral("select max(nummer) from filme"));
}

int ZDataBase::MaxQualityLevel()
{
    return QueryMaximum(QStringLiteral("select max(stufe) from qualitaeten"));
}

// Holds the whole answer in memory. The callback never asks to stop, so the row limit taken in
// ReadPictures is what can cut the set short.
std::unique_ptr<ZResultSet> ZDataBase::QueryPictures(const QString &select, const QVariantList &values)
{
    auto result = std::make_unique<ZResultSet>(true);
    QueryPicturesEach(select, values, [&result](std::unique_ptr<ZDataRecord> picture) {
        result->Add(std::move(picture));
        return true;
    });
    return result;
}

int64_t ZDataBase::QueryPicturesEach(const QString &select, const QVariantList &values,
                                     const std::function<bool(std::unique_ptr<ZDataRecord>)> &onPicture,
                                     const std::function<bool(const ZDataRow &)> &acceptRow)
{
    return ReadPictures(select, values, false, onPicture, acceptRow);
}

// Returns the number of rows read, not of pictures delivered. With a limit of 3 and a second row
// refused by acceptRow, onPicture gets two pictures, the result is 3, and reading stops at the
// third row.
int64_t ZDataBase::ReadPictures(const QString &select, const QVariantList &values, bool userWritten,
                                const std::function<bool(std::unique_ptr<ZDataRecord>)> &onPicture,
                                const std::function<bool(const ZDataRow &)> &acceptRow)
{
    // The comparison relies on sqlOracle being the highest of the supported dialect constants.
    if (FSqlDialect > sqlOracle)
        ShowInternalError("2A7D0C3F6B9E41D5A8C1E4B7D0F3A625");
    // Taken once into a local, because the statement text and both stop tests below must work with
    // the same number.
    const int limit = TakeRowLimit();
    const QString text = ApplyRowLimit(FSqlDialect, select, limit);
    ZTable *pictures = GetTable(tBilder);
    int64_t read = 0;
    RunSelectOn(QStringLiteral("querypictures()"), {text, values}, userWritten, [&](const ZDataRow &row) {
        // A refused row still counts towards the limit, but no record is created or loaded for it.
        if (acceptRow && !acceptRow(row)) {
            ++read;
            return limit <= 0 || read < limit;
        }
        std::unique_ptr<ZDataRecord> picture = pictures->CreateRecord();
        picture->LoadFromDataSet(row);
        // Counted before the callback runs, so the picture at which onPicture asks to stop is
        // included in the result.
        ++read;
        // The backends of the two dialects without a limit clause are told only by this stop.
        return onPicture(std::move(picture)) && (limit <= 0 || read < limit);
    });
    return read;
}

namespace {

// Where a quoted text, identifier or comment that starts at i ends (the index after it), under
// the rules of the dialect's own lexer; -1 when it runs to the end of the statement unclosed,
// and 0 when nothing of that kind starts at i. Each rule errs towards "not one select": a
// reading that differed from the server's could hide a second statement from the check.
qsizetype SkipQuotedOrComment(const QString &text, qsizetype i, uint8_t dialect)
{
    const qsizetype size = text.size();
    const QChar c = text.at(i);
    const QChar next = i + 1 < size ? text.at(i + 1) : QChar();
    const bool mySql = dialect == sqlMySql;
    // Line comments end at the line feed alone, in both lexers.
    const auto lineEnd = [&](qsizetype from) {
        // A line comment without a line feed simply ends with the statement; unlike an open quote
        // or block comment it is not reported as unclosed.
        const qsizetype end = text.indexOf(QLatin1Char('\n'), from);
        return end < 0 ? size : end + 1;
    };
    // In MySQL "5--3" gives 0 here, so the caller steps over the minus signs as ordinary text,
    // while "-- 3" is skipped as a comment. A "--" at the very end also counts as a comment.
    if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
        // MySQL takes "--" for a comment only before a blank or a control character; otherwise
        // it is two minus signs.
        if (mySql && i + 2 < size && text.at(i + 2).unicode() > 0x20)
            return 0;
        return lineEnd(i + 2);
    }
    if (mySql && c == QLatin1Char('#'))
        return lineEnd(i + 1);
    if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
        // MySQL runs what stands in "/*!" and "/*M!": that is no comment to look past.
        if (mySql && (text.mid(i + 2, 1) == QLatin1String("!") || text.mid(i + 2, 2) == QLatin1String("M!")))
            return -1;
        const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
        return end < 0 ? -1 : end + 2;
    }
    // Firebird's and Oracle's q'<delimiter>...<delimiter>' quote without doubling.
    if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && next == QLatin1Char('\'')
        && (dialect == sqlFirebird || dialect == sqlOracle)
        && (i == 0 || !(text.at(i - 1).isLetterOrNumber() || text.at(i - 1) == QLatin1Char('_')
                        || text.at(i - 1) == QLatin1Char('$')))) {
        // The character before the q was tested so that a name ending in q, followed by a quote,
        // is not taken for this form. Here the delimiter itself must still exist.
        if (i + 2 >= size)
            return -1;
        const QChar open = text.at(i + 2);
        static const QString opening = QStringLiteral("([{<");
        static const QString closing = QStringLiteral(")]}>");
        // Both strings must keep the same order, since the position in one picks the character in
        // the other. In q'[it's]' the "[" is at 1, so "]'" is searched; it is found at index 7 and
        // 9 is returned, the inner quote being passed over. Any other delimiter closes itself.
        const qsizetype pair = opening.indexOf(open);
        const QChar close = pair >= 0 ? closing.at(pair) : open;
        const qsizetype end = text.indexOf(QString(close) + QLatin1Char('\''), i + 3);
        return end < 0 ? -1 : end + 2;
    }
    QChar quote;
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || (mySql && c == QLatin1Char('`')))
        quote = c;
    else if (dialect == sqlMsSql && c == QLatin1Char('['))
        quote = QLatin1Char(']');
    else
        return 0;
    // MySQL's texts (not its identifiers) take a backslash before any character.
    const bool backslash = mySql && c != QLatin1Char('`');
    // For 'a''b' the quote at index 2 is followed by another, so both are stepped over; the one at
    // index 5 stands alone and 6 is returned. In brackets the same rule applies to "]]".
    for (qsizetype j = i + 1; j < size; ++j) {
        const QChar d = text.at(j);
        if (backslash && d == QLatin1Char('\\')) {
            ++j;
        } else if (d == quote) {
            // A doubled quote stands for itself.
            if (j + 1 < size && text.at(j + 1) == quote)
                ++j;
            else
                return j + 1;
        }
    }
    // No closing character was found, so the caller must treat the rest of the statement as
    // unreadable.
    return -1;
}

} // namespace

// Returns the statement up to its last real token, or an empty text if it is not exactly one
// select. "select 1 ; -- x" gives "select 1": the token at index 7 sets end to 8, and the ";" and
// the comment leave it there. Comments between tokens stay in the text.
QString ZDataBase::SingleSelectText(const QString &statement, uint8_t dialect)
{
    const qsizetype size = statement.size();
    qsizetype end = 0;
    bool ended = false;
    qsizetype i = 0;
    while (i < size) {
        const QChar c = statement.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        const qsizetype skipped = SkipQuotedOrComment(statement, i, dialect);
        if (skipped < 0)
            return QString();
        // Quoted parts also give a positive index, so the first character decides whether the
        // skipped piece was a comment or a token that belongs to the select.
        const bool comment = skipped > 0 && (c == QLatin1Char('-') || c == QLatin1Char('#') || c == QLatin1Char('/'));
        if (comment) {
            i = skipped;
            continue;
        }
        // After the closing ";" only blanks, comments and more ";" may follow.
        if (c == QLatin1Char(';')) {
            ended = true;
            ++i;
            continue;
        }
        // A token behind a ";" means a second statement, so the whole text is refused instead of
        // being cut.
        if (ended)
            return QString();
        i = skipped > 0 ? skipped : i + 1;
        end = i;
    }
    const QString text = statement.left(end).trimmed();
    // A blank must follow the keyword, so "selection" and "select*" are both refused. The size
    // test comes first because at(6) needs a seventh character. A comment in front of the keyword
    // is still part of the text and leads to refusal too.
    if (!text.startsWith(QLatin1String("select"), Qt::CaseInsensitive) || text.size() == 6 || !text.at(6).isSpace())
        return QString();
    return text;
}

bool ZDataBase::IsSingleSelect(const QString &statement, uint8_t dialect)
{
    return !SingleSelectText(statement, dialect).isEmpty();
}

bool ZDataBase::IsSingleSelect(const QString &statement)
{
    // Quoting differs between dialects, so one reading is not enough. In "select '\'; x'" MySQL
    // sees one text, but Firebird closes it after the backslash and finds x behind the ";", so the
    // answer is false.
    for (const uint8_t dialect : {sqlFirebird, sqlMySql, sqlMsSql, sqlOracle}) {
        if (!IsSingleSelect(statement, dialect))
            return false;
    }
    return true;
}

// The index must lie inside the text, as the character there is read without a range check.
qsizetype ZDataBase::QuotedOrCommentEnd(const QString &text, qsizetype i, uint8_t dialect)
{
    return SkipQuotedOrComment(text, i, dialect);
}

int64_t ZDataBase::QueryUserPicturesEach(const QString &select,
                                         const std::function<bool(std::unique_ptr<ZDataRecord>)> &onPicture)
{
    return RunUserSelect(select, [&](const QString &text) { return ReadPictures(text, {}, true, onPicture); });
}

// Takes no row limit, unlike the picture variant; the callback's return value is the means to stop
// early.
int64_t ZDataBase::QueryUserRowsEach(const ZStatement &select, const std::function<bool(const ZDataRow &)> &onRow)
{
    return RunUserSelect(select.Text, [&](const QString &text) {
        return RunSelectOn(QStringLiteral("userquery()"), {text, select.Values}, true, onRow);
    });
}

// Runs read inside a read-only transaction that is rolled back on every way out. Both checks come
// before the transaction starts, so a refused statement leaves the connection and the transaction
// state untouched.
int64_t ZDataBase::RunUserSelect(const QString &select, const std::function<int64_t(const QString &text)> &read)
{
    ZBackend &backend = RequireBackend("9B4E27C1A05D4F83B6E2D17A0C93F5E8");
    const QString text = SingleSelectText(select, FSqlDialect);
    if (text.isEmpty())
        throw EDatabaseError(GetLangText(kNotOneSelectText));
    if (FTransactionDepth > 0)
        throw EDatabaseError(GetLangText(kUserQueryInTransactionText));
    // Must come before the start: a connection replaced afterwards would no longer carry the
    // read-only transaction.
    PingMySql();
    MonitorSql(QStringLiteral("start transaction"), QStringLiteral("read only"));
    backend.StartReadOnlyTransaction();
    // Set after the start has succeeded. If the start throws, the depth stays 0 and the rollback
    // guard below does not exist yet.
    FTransactionDepth = 1;
    FTransactionAborted = false;
    struct ZRollback
    {
        ZDataBase *DataBase;
        ~ZRollback()
        {
            // An exception leaving a destructor ends the program, and this one also runs while an
            // error from read is being passed on.
            try {
                DataBase->RollbackTransaction();
            } catch (const std::exception &) {
                // Nothing was written that a failed rollback could keep.
            }
        }
    } rollback{this};
    return read(text);
}

// ---- film cache ----

void ZDataBase::ClearFilmCache()
{
    // Records handed out by SharedCachedFilm live on with their holders; pointers from
    // FindCachedFilm may dangle after this call.
    FFilmCache.clear();
}

// The cache keeps ownership. Use the pointer briefly, or take SharedCachedFilm when the record
// must outlive a clearing of the cache.
ZDataRecord *ZDataBase::FindCachedFilm(const QString &key) const
{
    const auto it = FFilmCache.find(key);
    return it == FFilmCache.end() ? nullptr : it->second.get();
}

std::shared_ptr<const ZDataRecord> ZDataBase::SharedCachedFilm(const QString &key) const
{
    const auto it = FFilmCache.find(key);
    return it == FFilmCache.end() ? nullptr : it->second;
}

void ZDataBase::AddCachedFilm(std::unique_ptr<ZDataRecord> film)
{
    if (!film)
        return;
    // The key is read before the record is moved into the shared pointer. When the key is already
    // cached, the new record is destroyed, so callers must not keep a raw pointer to it.
    const QString key = film->Ukey();
    // Duplicates are ignored: the first copy stays.
    FFilmCache.emplace(key, std::shared_ptr<ZDataRecord>(std::move(film)));
}

// ---- delete rule ----

bool ZDataBase::CanDelete(ZEntry &entry)
{
    // The type code selects which dependent rows would block the deletion; a type without a branch
    // here may be deleted.
    const QString code = entry.GetTypeCode();
    const QVariantList key{KeyText(entry)};
    if (code == QLatin1String("0401"))
        return GetTable(tHardware)->CountWhere(QStringLiteral("hardwaretyp = ?"), key) == 0;
    if (code == QLatin1String("2100"))
        return GetTable(tVolumes)->CountWhere(QStringLiteral("basevolume = ?"), key) == 0;
    if (code == QLatin1String("0100")) {
        // Uses the count held in the entry itself instead of a query, so the answer is as current
        // as the loaded record. An entry without this field counts as deletable.
        const ZField *count = entry.Fields().FieldByName(QStringLiteral("bilder"));
        return !count || count->AsInteger() < 1;
    }
    if (code == QLatin1String("0023") || code == QLatin1String("0102"))
        return GetTable(tCustomising)->CountWhere(QStringLiteral("custdata = ?"), key) == 0;
    return true;
}

// ---- explorer ----

void ZDataBase::AddExplorerNodes(ZExplorerNode *parent, ZTable &table, ZXmlNode element, const QString &condition,
                                 const QVariantList &values, bool onlyImportableFilms)
{
    // The import filter takes effect for the film table alone; with any other table the flag is
    // ignored.
    const bool films = onlyImportableFilms && table.Name() == QLatin1String("filme");
    const std::unique_ptr<ZResultSet> rows = table.SelectWhere(condition, true, values);
    while (rows->Next()) {
        auto *entry = dynamic_cast<ZEntry *>(rows->Current());
        if (!entry)
            continue;
        if (films) {
            auto *film = dynamic_cast<ZFilm *>(entry);
            if (film && !film->CanImport())
                continue;
        }
        entry->AddExplorerNode(parent, element);
    }
}

int ZDataBase::CountConnections()
{
    if (IsServer())
        RemoveDeadSessions();
    return GetTable(tVerbindungen)->CountAll();
}

// ---- attributes that hold EXIF values ----

QStringList ZDataBase::QueryKeys(const QString &select, const QVariantList &values)
{
    // Keys keep the order of the answer, and a null key is kept as an empty text.
    QStringList keys;
    RunSelect(QStringLiteral("attributes"), {select, values}, [&keys](const ZDataRow &row) {
        keys.append(row.ColumnText(0).value_or(QString()));
        return true;
    });
    return keys;
}

QStringList ZDataBase::GetExifAttrGroups()
{
    // The joins yield a group once per matching attribute and object row, hence the distinct.
    return QueryKeys(QStringLiteral("select distinct ag.ukey   from attrgrpattr aga, attributes a, attrgroups ag, attrgrpobj ago "
                                    " where aga.attribute = a.ukey    and aga.attrgroup = ag.ukey    and ag.ukey = ago.attrgroup "
                                    "   and a.datatype = 6 and ag.enabled = '1' and ago.objekt = '1000' "),
                     {});
}

QStringList ZDataBase::GetObjectAttrGroups(const QString &groupKey, const QString &objectKey)
{
    return QueryKeys(QStringLiteral("select ukey   from attrobjgroups  where attrgroup = ? and objekt = ? "),
                     {groupKey, objectKey});
}

QStringList ZDataBase::GetExifAttributes(const QString &groupKey)
{
    return QueryKeys(QStringLiteral("select a.ukey   from attributes a, attrgrpattr aga  where a.ukey = aga.attribute "
                                    "   and a.datatype = 6    and aga.attrgroup = ?"),
                     {groupKey});
}

void ZDataBase::DeleteExifAttrValues(const QString &objectKey)
{
    // All keys are collected before the first delete, so no row is removed while the select is
    // still being read.
    const QStringList keys =
        QueryKeys(QStringLiteral("select aod.ukey   from attrobjgroups aog, attrobjdata aod, attributes a  where aog.objekt = ? "
                                 "   and aog.ukey = aod.objgroup    and a.ukey = aod.attribute    and a.datatype = 6 "),
                  {objectKey});
    for (const QString &key : keys)
        ExecSql(QStringLiteral("delete from attrobjdata where ukey = ?"), {}, {key});
}

int ZDataBase::NextAttrGroupSortPos(const QString &objectKey)
{
    int position = 0;
    int rows = 0;
    RunSelect(QStringLiteral("attrobjgroups"),
              {QStringLiteral("select max(sortpos) + 1 as sortpos   from attrobjgroups  where objekt = ? "), {objectKey}},
              [&](const ZDataRow &row) {
                  ++rows;
                  position = row.ColumnText(0).value_or(QString()).toInt();
                  return true;
              });
    // An object without groups has a null maximum, and null + 1 stays null, which reads as 0 and
    // becomes position 1. A highest position of 4 gives 5.
    return (rows != 1 || position == 0) ? 1 : position;
}
