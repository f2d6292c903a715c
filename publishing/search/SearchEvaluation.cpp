#include "search/SearchEvaluation.h"

#include "GloVar.h"
#include "Language.h"
#include "search/SqlParameters.h"
#include "database/DataBase.h"
#include "entities/Attribute.h"
#include "fields/Fields.h"
#include "records/TableNumbers.h"

#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace searchevaluation {

constexpr int kUserQueryPercentText = 8600;
constexpr int kUserQueryFailedText = 9000;
// Beyond a batch of rows on the columns of the picture's own row, their pictures are read in
// one pass over all pictures.
constexpr size_t kOwnColumnPassRows = kPictureBatchSize;
// The most values Firebird takes in one "in" list.
constexpr qsizetype kMostKeysInList = 1500;
// Up to this share of the pictures (the checked rows' share of their lists, summed over the
// columns), the pass reads only the pictures that hold a key; beyond it, every picture. Firebird
// reads a picture through the columns' indexes at about twice the cost of reading it in a pass
// over the table: at 200 of 250 films checked the restricted pass took twice as long.
constexpr double kRestrictedPassShare = 0.4;

// The statements of the categories. Each selects the criterion's key beside the picture's, for
// the keys of up to a batch of rows at once ("%1" becomes their "?" marks): the rows of a check
// list, two hundred films say, then cost a few statements instead of one each.
const QHash<int, QStringList> &StatementTable()
{
    static const QHash<int, QStringList> table = {
        {stPersons, {QStringLiteral("select person, bild from bildpersonen where person in (%1)")}},
        {stAnimals, {QStringLiteral("select tier, bild from bildtiere where tier in (%1)")}},
        {stObjects, {QStringLiteral("select objekt, bild from bildobjekte where objekt in (%1)")}},
        {stQualities, {QStringLiteral("select qualitaet, ukey from bilder where qualitaet in (%1)")}},
        {stExports, {QStringLiteral("select exportdef, bild from exportdefentries where exportdef in (%1)")}},
        {stFavourites, {QStringLiteral("select favorit, bild from favbilder where favorit in (%1)")}},
        {stFilmkinds,
         {QStringLiteral("select ft.filmart, b.ukey from filmtypen ft, filme f, bilder b where ft.filmart in (%1) and f.filmtyp = ft.ukey and b.film = f.ukey")}},
        {stFilms, {QStringLiteral("select film, ukey from bilder where film in (%1)")}},
        {stFilmtypes, {QStringLiteral("select f.filmtyp, b.ukey from bilder b, filme f where f.filmtyp in (%1) and f.ukey = b.film")}},
        {stSlideTrays, {QStringLiteral("select diamagazin, ukey from bilder where diamagazin in (%1)")}},
        {stTopics, {QStringLiteral("select thema, bild from bildthemen where thema in (%1)")}},
        {stVolumes, {QStringLiteral("select f.volume, b.ukey from bilder b, filme f where f.volume in (%1) and f.ukey = b.film")}},
        {stKeywords, {QStringLiteral("select normiert, bild from bildwoerter where normiert in (%1)")}},
        {stHardware,
         {QStringLiteral("select kamera, ukey from bilder where kamera in (%1)"),
          QStringLiteral("select objektiv, ukey from bilder where objektiv in (%1)"),
          QStringLiteral("select f.kamera, b.ukey from bilder b, filme f where b.film = f.ukey and f.kamera in (%1)"),
          QStringLiteral("select bh.hardware, b.ukey from bilder b, bildhardware bh where b.ukey = bh.bild and bh.hardware in (%1)")}},
        {stManufacturer,
         {QStringLiteral("select h.hersteller, b.ukey from bilder b, hardware h where b.kamera = h.ukey and h.hersteller in (%1)"),
          QStringLiteral("select h.hersteller, b.ukey from bilder b, hardware h where b.objektiv = h.ukey and h.hersteller in (%1)"),
          QStringLiteral("select h.hersteller, b.ukey from bilder b, filme f, hardware h where b.film = f.ukey and f.kamera = h.ukey and h.hersteller in (%1)"),
          QStringLiteral("select ft.hersteller, b.ukey from bilder b, filme f, filmtypen ft where f.ukey = b.film and ft.ukey = f.filmtyp and ft.hersteller in (%1)"),
          QStringLiteral("select d.hersteller, b.ukey from bilder b, diamagazine d where b.diamagazin = d.ukey and d.hersteller in (%1)"),
          QStringLiteral("select h.hersteller, b.ukey from bilder b, bildhardware bh, hardware h where b.ukey = bh.bild and bh.hardware = h.ukey and h.hersteller in (%1)")}},
        {stProcesses,
         {QStringLiteral("select positivprozess, ukey from bilder where positivprozess in (%1)"),
          QStringLiteral("select f.positivprozess, b.ukey from bilder b, filme f where b.film = f.ukey and f.positivprozess in (%1)"),
          QStringLiteral("select f.negativprozess, b.ukey from bilder b, filme f where b.film = f.ukey and f.negativprozess in (%1)")}},
    };
    return table;
}

// Runs the statement for the rows' keys, a batch at a time, and adds to every row the pictures
// found for its key. Every key is bound.
void RunBatched(const QString &pattern, const std::vector<ZSearchRow *> &rows)
{
    const ZRowsByKey byKey(rows);
    for (qsizetype start = 0; start < byKey.Keys().size(); start += kPictureBatchSize)
        RunSearchSelect(KeyBatchStatement(pattern, byKey.Keys(), start, kPictureBatchSize), [&](const ZDataRow &row) {
            const QString picture = row.ColumnText(1).value_or(QString()).trimmed();
            const std::vector<ZSearchRow *> *found = byKey.Find(row.ColumnText(0).value_or(QString()));
            if (found && !picture.isEmpty())
                for (ZSearchRow *target : *found)
                    target->Keys->push_back(picture);
        });
}

// The column of the picture's own row that the statement compares with the keys, when that is
// all it does ("select X, ukey from bilder where X in (%1)"); empty for any other statement.
QString OwnColumn(const QString &statement)
{
    static const QRegularExpression form(QStringLiteral("^select (\\w+), ukey from bilder where \\1 in \\(%1\\)$"));
    const QRegularExpressionMatch match = form.match(statement);
    return match.hasMatch() ? match.captured(1) : QString();
}

// The rows whose statements compare a column of the picture's own row, by that column.
struct ZColumnRows
{
    QString Column;
    QString Statement;
    std::vector<ZSearchRow *> Rows;
    // The share of the pictures the rows' keys are expected to find.
    double Share = 0;
};

// The rows of the columns from one pass over the pictures, each picture given to the rows of
// every column whose key it holds. One statement reads the table once for all columns, where a
// statement per batch of keys would meet the same pictures again and again. Where the checked
// rows find a small share of the pictures, the pass reads only the pictures that hold one of the
// keys (the columns' key lists joined by "or", which the engines serve through the columns'
// indexes), so a large catalogue is not read whole for a few films; else, or when a list is
// longer than Firebird takes in one "in", it reads every picture.
void RunOwnColumnsPass(const std::vector<ZColumnRows> &columns)
{
    std::vector<ZRowsByKey> byKeys;
    QStringList selected;
    QStringList conditions;
    ZStatement statement;
    double share = 0;
    for (const ZColumnRows &column : columns)
        share += column.Share;
    bool restricted = share <= kRestrictedPassShare;
    for (const ZColumnRows &column : columns) {
        byKeys.emplace_back(column.Rows);
        selected.append(column.Column);
        const QStringList &keys = byKeys.back().Keys();
        restricted = restricted && keys.size() <= kMostKeysInList;
        conditions.append(column.Column + QStringLiteral(" in (") + BindMarks(keys.size()) + QLatin1Char(')'));
        for (const QString &key : keys)
            statement.Values.append(key);
    }
    statement.Text = QStringLiteral("select ukey, ") + selected.join(QStringLiteral(", ")) + QStringLiteral(" from bilder");
    if (restricted)
        statement.Text += QStringLiteral(" where ") + conditions.join(QStringLiteral(" or "));
    else
        statement.Values.clear();
    RunSearchSelect(statement,
                    [&](const ZDataRow &row) {
                        const QString picture = row.ColumnText(0).value_or(QString()).trimmed();
                        if (picture.isEmpty())
                            return;
                        for (size_t c = 0; c < byKeys.size(); ++c) {
                            // A column without a value holds no row's key.
                            const QString value = row.ColumnText(static_cast<int>(c) + 1).value_or(QString());
                            if (value.isEmpty())
                                continue;
                            if (const std::vector<ZSearchRow *> *found = byKeys[c].Find(value))
                                for (ZSearchRow *target : *found)
                                    target->Keys->push_back(picture);
                        }
                    });
}

bool RunsStatements(const ZSearchRow &row)
{
    return row.CheckKind == ZCheckKind::None || (row.HasPlainCheckBox() && row.Checked());
}

ZKeySet AttributeKeys(const ZSearchRow &row)
{
    std::unique_ptr<ZDataRecord> attribute = DataBase->GetTable(columndata::tAttributes)->FindByUkey(row.Key);
    if (!attribute)
        return {};
    const QStringList found = ZAttribute::FindPicturesByAttribute(*attribute, row.Value1, row.Value2);
    ZKeySet keys(found.begin(), found.end());
    NormalizeKeySet(keys);
    return keys;
}

// Empties the keys of the node and of every node below it, and notes the checked ones under
// their level.
void PrepareLocation(ZSearchRow &row, int level, std::array<std::vector<ZSearchRow *>, 3> &pending, std::array<size_t, 3> &candidates)
{
    row.ResetKeys();
    const auto index = static_cast<size_t>(std::min(level, 2));
    ++candidates[index];
    if (row.Checked())
        pending[index].push_back(&row);
    for (auto &child : row.Children)
        PrepareLocation(*child, level + 1, pending, candidates);
}

// Empties the row's keys; a row that runs the category's statements is noted, an attribute or a
// user query runs its own at once.
void PrepareRow(uint8_t searchType, ZSearchRow &row, const ZSqlParameterAsker &askParameters, std::vector<ZSearchRow *> &pending)
{
    ZKeySet &keys = row.ResetKeys();
    if (!RunsStatements(row))
        return;
    switch (searchType) {
    case stAttributes: keys = AttributeKeys(row); break;
    case stUserQueries: keys = UserQueryKeys(row.Key, row.Order, askParameters); break;
    default: pending.push_back(&row); break;
    }
}

// A row and the rows that its "ODER" chains to it, from index on; index ends on the last row
// of the chain.
ZKeySet ChainedSet(const std::vector<const ZSearchRow *> &rows, size_t &index)
{
    std::vector<ZKeySet> chain;
    while (true) {
        const ZSearchRow &row = *rows[index];
        if (row.Keys)
            chain.push_back(*row.Keys);
        if (row.Operator != loOr || index + 1 >= rows.size())
            break;
        ++index;
    }
    return chain.empty() ? ZKeySet() : UniteKeySets(chain);
}

std::vector<const ZSearchRow *> WithoutResult(const ZSearchRows &rows)
{
    std::vector<const ZSearchRow *> kept;
    for (const auto &row : rows)
        if (!row->Result)
            kept.push_back(row.get());
    return kept;
}

void CollectLocationSets(const ZSearchRow &row, std::vector<ZKeySet> &sets)
{
    sets.push_back(row.Keys.value_or(ZKeySet()));
    for (const auto &child : row.Children)
        CollectLocationSets(*child, sets);
}

} // namespace searchevaluation

ZSearchTimings &SearchTimings()
{
    static ZSearchTimings timings;
    return timings;
}

const QStringList &LocationStatements()
{
    static const QStringList statements = {
        QStringLiteral("select land, ukey from bilder where land in (%1)"),
        QStringLiteral("select region, ukey from bilder where region in (%1)"),
        QStringLiteral("select stadt, ukey from bilder where stadt in (%1)"),
    };
    return statements;
}

const QStringList &CategoryStatements(uint8_t searchType)
{
    static const QStringList none;
    const auto &table = searchevaluation::StatementTable();
    const auto it = table.constFind(searchType);
    return it == table.constEnd() ? none : *it;
}

std::vector<ZStatementRows> PrepareCategoryRows(uint8_t searchType, ZSearchRows &rows, const ZSqlParameterAsker &askParameters)
{
    std::vector<ZSearchRow *> pending;
    size_t candidates = 0;
    std::array<std::vector<ZSearchRow *>, 3> locations;
    std::array<size_t, 3> locationCandidates{};
    for (auto &row : rows) {
        if (row->Result)
            continue;
        if (searchType == stLocations) {
            searchevaluation::PrepareLocation(*row, 0, locations, locationCandidates);
        } else if (row->Group) {
            row->ResetKeys();
            candidates += row->Children.size();
            for (auto &child : row->Children)
                searchevaluation::PrepareRow(searchType, *child, askParameters, pending);
        } else {
            ++candidates;
            searchevaluation::PrepareRow(searchType, *row, askParameters, pending);
        }
    }
    std::vector<ZStatementRows> prepared;
    if (!pending.empty())
        prepared.push_back({CategoryStatements(searchType), std::move(pending), candidates});
    for (size_t level = 0; level < locations.size(); ++level)
        if (!locations[level].empty())
            prepared.push_back({{LocationStatements().at(static_cast<qsizetype>(level))}, std::move(locations[level]),
                                locationCandidates[level]});
    return prepared;
}

void EvaluateCategoryRows(uint8_t searchType, ZSearchRows &rows, const ZSqlParameterAsker &askParameters)
{
    EvaluateCategoriesRows({{searchType, &rows}}, askParameters);
}

void EvaluateCategoriesRows(const std::vector<ZCategoryRows> &categories, const ZSqlParameterAsker &askParameters)
{
    std::vector<ZStatementRows> prepared;
    for (const ZCategoryRows &category : categories)
        for (ZStatementRows &rows : PrepareCategoryRows(category.SearchType, *category.Rows, askParameters))
            prepared.push_back(std::move(rows));
    std::vector<searchevaluation::ZColumnRows> columns;
    std::vector<std::pair<QString, const std::vector<ZSearchRow *> *>> others;
    for (const ZStatementRows &rows : prepared)
        for (const QString &statement : rows.Statements) {
            const QString column = searchevaluation::OwnColumn(statement);
            auto same = std::find_if(columns.begin(), columns.end(), [&column](const auto &c) { return c.Column == column; });
            const double share = double(rows.Rows.size()) / double(std::max<size_t>(rows.Candidates, rows.Rows.size()));
            if (column.isEmpty()) {
                others.emplace_back(statement, &rows.Rows);
            } else if (same != columns.end()) {
                same->Rows.insert(same->Rows.end(), rows.Rows.begin(), rows.Rows.end());
                same->Share += share;
            } else {
                columns.push_back({column, statement, rows.Rows, share});
            }
        }
    // Few rows are read through the columns' indexes, each column with its own statement.
    size_t ownRows = 0;
    for (const searchevaluation::ZColumnRows &column : columns)
        ownRows += column.Rows.size();
    if (ownRows > searchevaluation::kOwnColumnPassRows)
        searchevaluation::RunOwnColumnsPass(columns);
    else
        for (const searchevaluation::ZColumnRows &column : columns)
            others.emplace_back(column.Statement, &column.Rows);
    for (const auto &[statement, rows] : others)
        searchevaluation::RunBatched(statement, *rows);
    const ZSearchTimed timed(SearchTimings().CombineNs);
    for (const ZStatementRows &rows : prepared)
        for (ZSearchRow *row : rows.Rows)
            NormalizeKeySet(*row->Keys);
}

QString CompleteUserQuery(const QString &text, const QString &key, const QString &caption)
{
    // The placeholders are copied as they stand: what the user types into them later is no
    // format of this one.
    QString completed;
    qsizetype from = 0;
    QRegularExpressionMatchIterator matches = SqlParameterPattern().globalMatch(text);
    auto complete = [&](qsizetype end) {
        for (qsizetype i = from; i < end; ++i) {
            const QChar c = text.at(i);
            if (c != QLatin1Char('%')) {
                completed += c;
                continue;
            }
            const QChar next = i + 1 < end ? text.at(i + 1) : QChar();
            if (next == QLatin1Char('s'))
                completed += QString(key).replace(QLatin1Char('\''), QLatin1String("''"));
            else if (next == QLatin1Char('%'))
                completed += QLatin1Char('%');
            else
                throw ESearchError(FormatLangText(searchevaluation::kUserQueryPercentText, {caption}));
            ++i;
        }
    };
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        complete(match.capturedStart());
        completed += match.captured();
        from = match.capturedEnd();
    }
    complete(text.size());
    return completed;
}

ZKeySet UserQueryKeys(const QString &queryKey, int order, const ZSqlParameterAsker &askParameters)
{
    std::unique_ptr<ZDataRecord> query = DataBase->GetTable(columndata::tUserqueries)->FindByUkey(queryKey);
    ZField *sql = query ? query->Fields().FieldByName(QStringLiteral("sqlquery")) : nullptr;
    if (!sql)
        return {};
    const QString caption = query->FieldByID(FieldIdCaption)->AsString();
    ZStatement statement{CompleteUserQuery(sql->AsStrings().join(QLatin1Char('\n')), queryKey, caption), {}};
    if (!askParameters(statement, QStringLiteral("%1: %2").arg(order).arg(caption)))
        return {};
    ZKeySet keys;
    try {
        // Through the one path a user's own statement runs on: one select, read-only, rolled back.
        DataBase->QueryUserRowsEach(statement, [&keys](const ZDataRow &row) {
            const QString key = row.ColumnText(0).value_or(QString()).trimmed();
            if (!key.isEmpty())
                keys.push_back(key);
            return true;
        });
    } catch (const EDatabaseError &error) {
        throw ESearchError(FormatLangText(searchevaluation::kUserQueryFailedText, {caption, QString::fromUtf8(error.what()).trimmed()}));
    }
    NormalizeKeySet(keys);
    return keys;
}

bool HasCriterion(const ZSearchRows &rows)
{
    return std::any_of(rows.begin(), rows.end(), [](const auto &row) {
        if (row->Result)
            return false;
        // A group node is no criterion of its own: its films or trays are.
        if (!row->Group && (row->CheckKind == ZCheckKind::None || row->Checked()))
            return true;
        return HasCriterion(row->Children);
    });
}

ZKeySet CombineRowSets(const ZSearchRows &rows, bool unite)
{
    const ZSearchTimed timed(SearchTimings().CombineNs);
    const std::vector<const ZSearchRow *> top = searchevaluation::WithoutResult(rows);
    std::vector<ZKeySet> sets;
    for (size_t i = 0; i < top.size(); ++i) {
        const ZSearchRow &row = *top[i];
        if (row.ThreeLevel) {
            searchevaluation::CollectLocationSets(row, sets);
        } else if (row.Group) {
            std::vector<const ZSearchRow *> children;
            for (const auto &child : row.Children)
                children.push_back(child.get());
            for (size_t c = 0; c < children.size(); ++c)
                sets.push_back(searchevaluation::ChainedSet(children, c));
        } else {
            sets.push_back(searchevaluation::ChainedSet(top, i));
        }
    }
    return unite ? UniteKeySets(sets) : IntersectKeySets(sets);
}

void RunSearchSelect(const ZStatement &statement, const std::function<void(const ZDataRow &)> &onRow)
{
    const ZSearchTimed timed(SearchTimings().StatementNs);
    ++SearchTimings().Statements;
    int64_t &rows = SearchTimings().Rows;
    DataBase->RunSelect(QStringLiteral("search"), statement, [&onRow, &rows](const ZDataRow &row) {
        ++rows;
        onRow(row);
        return true;
    });
}

bool ComparesWithoutLetterCase(uint8_t dialect)
{
    switch (dialect) {
    case sqlMySql:
    case sqlMsSql: return true;
    default: return false;
    }
}

ZRowsByKey::ZRowsByKey(const std::vector<ZSearchRow *> &rows)
{
    for (ZSearchRow *row : rows) {
        const QString key = row->Key.trimmed();
        if (!FByKey.contains(key))
            FKeys.append(key);
        FByKey[key].push_back(row);
    }
    // A pass over every picture meets far more values than keys: a value that is no key is
    // folded only where the server would have found it under another letter case, as its own
    // "in" does; on Firebird "abc" is not the key "ABC", though the pass reads it.
    if (DataBase && ComparesWithoutLetterCase(DataBase->SqlDialect()))
        for (const QString &key : FKeys)
            FByFoldedKey.insert(key.toCaseFolded(), key);
}

const std::vector<ZSearchRow *> *ZRowsByKey::Find(const QString &stored) const
{
    // A server that compares without letter case gives back the stored spelling.
    const QString key = stored.trimmed();
    auto found = FByKey.constFind(key);
    if (found == FByKey.constEnd() && !FByFoldedKey.isEmpty())
        found = FByKey.constFind(FByFoldedKey.value(key.toCaseFolded()));
    return found == FByKey.constEnd() ? nullptr : &*found;
}

ZStatement KeyBatchStatement(const QString &pattern, const QStringList &keys, qsizetype start, qsizetype count)
{
    ZStatement statement;
    const QStringList part = keys.mid(start, count);
    for (const QString &key : part)
        statement.Values.append(key);
    statement.Text = pattern.arg(BindMarks(part.size()));
    return statement;
}

std::vector<ZStatement> PictureBatches(const ZKeySet &keys, int batchSize)
{
    std::vector<ZStatement> batches;
    for (size_t start = 0; start < keys.size(); start += static_cast<size_t>(batchSize)) {
        const size_t end = std::min(keys.size(), start + static_cast<size_t>(batchSize));
        ZStatement batch;
        for (size_t i = start; i < end; ++i)
            batch.Values.append(keys[i]);
        batch.Text = QStringLiteral("ukey in (") + BindMarks(qsizetype(end - start)) + QLatin1Char(')');
        batches.push_back(std::move(batch));
    }
    return batches;
}
