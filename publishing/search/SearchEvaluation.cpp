#include "search/SearchEvaluation.h"

#include "GloVar.h"
#include "Language.h"
#include "search/SqlParameters.h"
#include "database/DataBase.h"
#include "entities/Attribute.h"
#include "fields/Fields.h"
#include "records/TableNumbers.h"

#include <QHash>

namespace searchevaluation {

constexpr int kUserQueryPercentText = 8600;

// The statements of the categories, the row's key bound where the patterns of old quoted it.
const QHash<int, QStringList> &StatementTable()
{
    static const QHash<int, QStringList> table = {
        {stPersons, {QStringLiteral("select bild from bildpersonen where person = ?")}},
        {stAnimals, {QStringLiteral("select bild from bildtiere where tier = ?")}},
        {stObjects, {QStringLiteral("select bild from bildobjekte where objekt = ?")}},
        {stQualities, {QStringLiteral("select ukey from bilder where qualitaet = ?")}},
        {stExports, {QStringLiteral("select bild from exportdefentries where exportdef = ?")}},
        {stFavourites, {QStringLiteral("select bild from favbilder where favorit = ?")}},
        {stFilmkinds,
         {QStringLiteral("select b.ukey from filmtypen ft, filme f, bilder b where ft.filmart = ? and f.filmtyp = ft.ukey and b.film = f.ukey")}},
        {stFilms, {QStringLiteral("select ukey from bilder where film = ?")}},
        {stFilmtypes, {QStringLiteral("select b.ukey from bilder b, filme f where f.filmtyp = ? and f.ukey = b.film")}},
        {stSlideTrays, {QStringLiteral("select ukey from bilder where diamagazin = ?")}},
        {stTopics, {QStringLiteral("select bild from bildthemen where thema = ?")}},
        {stVolumes, {QStringLiteral("select b.ukey from bilder b, filme f where f.volume = ? and f.ukey = b.film")}},
        {stKeywords, {QStringLiteral("select bild from bildwoerter where normiert = ?")}},
        {stHardware,
         {QStringLiteral("select distinct ukey from bilder where kamera = ?"),
          QStringLiteral("select distinct ukey from bilder where objektiv = ?"),
          QStringLiteral("select distinct b.ukey from bilder b, filme f where b.film = f.ukey and f.kamera = ?"),
          QStringLiteral("select distinct b.ukey from bilder b, bildhardware bh where b.ukey = bh.bild and bh.hardware = ?")}},
        {stManufacturer,
         {QStringLiteral("select distinct b.ukey from bilder b, hardware h where b.kamera = h.ukey and h.hersteller = ?"),
          QStringLiteral("select distinct b.ukey from bilder b, hardware h where b.objektiv = h.ukey and h.hersteller = ?"),
          QStringLiteral("select distinct b.ukey from bilder b, filme f, hardware h where b.film = f.ukey and f.kamera = h.ukey and h.hersteller = ?"),
          QStringLiteral("select distinct b.ukey from bilder b, filme f, filmtypen ft where f.ukey = b.film and ft.ukey = f.filmtyp and ft.hersteller = ?"),
          QStringLiteral("select distinct b.ukey from bilder b, diamagazine d where b.diamagazin = d.ukey and d.hersteller = ?"),
          QStringLiteral("select distinct b.ukey from bilder b, bildhardware bh, hardware h where b.ukey = bh.bild and bh.hardware = h.ukey and h.hersteller = ?")}},
        {stProcesses,
         {QStringLiteral("select distinct ukey from bilder where positivprozess = ?"),
          QStringLiteral("select distinct b.ukey from bilder b, filme f where b.film = f.ukey and f.positivprozess = ?"),
          QStringLiteral("select distinct b.ukey from bilder b, filme f where b.film = f.ukey and f.negativprozess = ?")}},
    };
    return table;
}

// The three levels of the location list, country first.
const QStringList &LocationStatements()
{
    static const QStringList statements = {
        QStringLiteral("select ukey from bilder where land = ?"),
        QStringLiteral("select ukey from bilder where region = ?"),
        QStringLiteral("select ukey from bilder where stadt = ?"),
    };
    return statements;
}

void RunInto(const QStringList &statements, const QString &key, ZKeySet &keys)
{
    for (const QString &text : statements)
        DataBase->RunSelect(QStringLiteral("search"), {text, {key}}, [&keys](const ZDataRow &row) {
            const QString value = row.ColumnText(0).value_or(QString()).trimmed();
            if (!value.isEmpty())
                keys.push_back(value);
            return true;
        });
    NormalizeKeySet(keys);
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

void EvaluateLocation(ZSearchRow &row, int level)
{
    ZKeySet &keys = row.ResetKeys();
    if (row.Checked())
        RunInto({LocationStatements().at(std::min(level, 2))}, row.Key, keys);
    for (auto &child : row.Children)
        EvaluateLocation(*child, level + 1);
}

void EvaluateRow(uint8_t searchType, ZSearchRow &row, const ZSqlParameterAsker &askParameters)
{
    ZKeySet &keys = row.ResetKeys();
    if (!RunsStatements(row))
        return;
    switch (searchType) {
    case stAttributes: keys = AttributeKeys(row); break;
    case stUserQueries: keys = UserQueryKeys(row.Key, row.Order, askParameters); break;
    default: RunInto(CategoryStatements(searchType), row.Key, keys); break;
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

bool IsUniteCategory(uint8_t searchType)
{
    switch (searchType) {
    case stQualities:
    case stFilmkinds:
    case stFilms:
    case stFilmtypes:
    case stSlideTrays:
    case stProcesses:
    case stLocations:
    case stVolumes: return true;
    default: return false;
    }
}

const QStringList &CategoryStatements(uint8_t searchType)
{
    static const QStringList none;
    const auto &table = searchevaluation::StatementTable();
    const auto it = table.constFind(searchType);
    return it == table.constEnd() ? none : *it;
}

void EvaluateCategoryRows(uint8_t searchType, ZSearchRows &rows, const ZSqlParameterAsker &askParameters)
{
    for (auto &row : rows) {
        if (row->Result)
            continue;
        if (searchType == stLocations) {
            searchevaluation::EvaluateLocation(*row, 0);
        } else if (row->Group) {
            row->ResetKeys();
            for (auto &child : row->Children)
                searchevaluation::EvaluateRow(searchType, *child, askParameters);
        } else {
            searchevaluation::EvaluateRow(searchType, *row, askParameters);
        }
    }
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
    QStringList lines = CompleteUserQuery(sql->AsStrings().join(QLatin1Char('\n')), queryKey, caption).split(QLatin1Char('\n'));
    if (!askParameters(lines, QStringLiteral("%1: %2").arg(order).arg(caption)))
        return {};
    ZKeySet keys;
    // Through the one path a user's own statement runs on: one select, read-only, rolled back.
    DataBase->QueryUserPicturesEach(lines.join(QLatin1Char('\n')), [&keys](std::unique_ptr<ZDataRecord> picture) {
        keys.push_back(picture->Ukey());
        return true;
    });
    NormalizeKeySet(keys);
    return keys;
}

ZKeySet CombineRowSets(const ZSearchRows &rows, bool unite)
{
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

std::vector<ZStatement> PictureBatches(const ZKeySet &keys, int batchSize)
{
    std::vector<ZStatement> batches;
    for (size_t start = 0; start < keys.size(); start += static_cast<size_t>(batchSize)) {
        const size_t end = std::min(keys.size(), start + static_cast<size_t>(batchSize));
        ZStatement batch;
        QStringList marks;
        for (size_t i = start; i < end; ++i) {
            marks.append(QStringLiteral("?"));
            batch.Values.append(keys[i]);
        }
        batch.Text = QStringLiteral("ukey in (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
        batches.push_back(std::move(batch));
    }
    return batches;
}
