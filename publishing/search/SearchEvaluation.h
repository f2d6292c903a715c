#pragma once
// The search's evaluation without its dialog: the statements of each category (one table, the
// row's key always bound), which rows of a list run them, how a list's sets are combined, and
// the batches in which the result's pictures are read.
#include "search/SearchRows.h"

#include "records/Records.h"

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

// A batch of pictures the browser reads in one statement.
constexpr int kPictureBatchSize = 50;

// An evaluation that cannot go on for a reason the user must read (a user query that cannot be
// completed); the dialog shows the message and the evaluation ends.
class ESearchError : public std::runtime_error
{
public:
    explicit ESearchError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// Where an evaluation spends its time, summed since the last reset: the statements (run and
// read, with the rows they read) and the combining of sets. The benchmark reads it; it costs two
// clock reads per step.
struct ZSearchTimings
{
    int64_t StatementNs = 0;
    int64_t CombineNs = 0;
    int Statements = 0;
    int64_t Rows = 0;
};
ZSearchTimings &SearchTimings();

// Adds the time from its making to its end to a counter of the timings.
class ZSearchTimed
{
public:
    explicit ZSearchTimed(int64_t &counter) : FCounter(counter) { FTimer.start(); }
    ~ZSearchTimed() { FCounter += FTimer.nsecsElapsed(); }
    ZSearchTimed(const ZSearchTimed &) = delete;
    ZSearchTimed &operator=(const ZSearchTimed &) = delete;

private:
    int64_t &FCounter;
    QElapsedTimer FTimer;
};

// The category's statements: each selects the criterion's key and the picture's for the keys
// put in place of "%1" as "?" marks; none for attributes, user queries and the total list.
const QStringList &CategoryStatements(uint8_t searchType);
// The statements of the location list's three levels, country first.
const QStringList &LocationStatements();

// Asks a user query's placeholders: true when the statement may run, with its text filled in
// and the values of its "?" marks.
using ZSqlParameterAsker = std::function<bool(ZStatement &statement, const QString &title)>;

// The rows that run statements, by the statements they run, and how many rows of their kind
// the list holds, checked or not (a check list holds every film, say, and its checked share
// tells what share of the pictures its statements find).
struct ZStatementRows
{
    QStringList Statements;
    std::vector<ZSearchRow *> Rows;
    size_t Candidates = 0;
};
// Empties every row's keys and notes the rows that run statements as the category's rules say
// (check lists only their checked rows, group nodes through their children, each location level
// with its own statement); an attribute's or user query's row gets its keys at once.
std::vector<ZStatementRows> PrepareCategoryRows(uint8_t searchType, ZSearchRows &rows, const ZSqlParameterAsker &askParameters);

// Gives each row the keys of its pictures as the category's rules say (check lists only their
// checked rows, group nodes through their children), on the open database; the rows' keys are
// bound, a batch of rows to a statement.
void EvaluateCategoryRows(uint8_t searchType, ZSearchRows &rows, const ZSqlParameterAsker &askParameters);

// A category's rows to evaluate.
struct ZCategoryRows
{
    uint8_t SearchType;
    ZSearchRows *Rows;
};
// As EvaluateCategoryRows for each category, together: the statements that compare a column of
// the picture's own row (films, qualities, slide trays, the location levels, a picture's camera)
// are read, beyond a batch of rows, in one pass over the pictures that hold one of their keys.
void EvaluateCategoriesRows(const std::vector<ZCategoryRows> &categories, const ZSqlParameterAsker &askParameters);

// The keys of a user query's row, the first column of each row its select gives: the query read
// by key, its "%s" completed with that key, its placeholders asked; empty when the query is gone
// or the user cancelled. A statement the database refuses raises ESearchError with a message
// that names the query, the database's own text after it.
ZKeySet UserQueryKeys(const QString &queryKey, int order, const ZSqlParameterAsker &askParameters);
// The statement text with each "%s" outside the placeholders replaced by the key as the text
// of a literal (quotes doubled) and "%%" by "%"; ESearchError for any other percent sequence.
QString CompleteUserQuery(const QString &text, const QString &key, const QString &caption);

// Whether a row of the list (result rows left out, at any level) is a criterion that an
// evaluation would run: a row without a check box or a checked one.
bool HasCriterion(const ZSearchRows &rows);

// The list's rows (result rows left out) gathered into sets and combined: united for a check
// list's category, else intersected. "ODER" chains a row's set with the following rows'.
ZKeySet CombineRowSets(const ZSearchRows &rows, bool unite);

// Runs a select of the evaluation, its time and number added to the timings.
void RunSearchSelect(const ZStatement &statement, const std::function<void(const ZDataRow &)> &onRow);

// Whether the dialect's servers compare texts without letter case, as MariaDB's and SQL
// Server's default collations do; Firebird and Oracle compare them exactly.
bool ComparesWithoutLetterCase(uint8_t dialect);

// The rows of one statement's batches by their trimmed keys, found again by the key a server
// gives back: exactly, and where the open database compares without letter case also in the
// stored spelling it gives back.
class ZRowsByKey
{
public:
    explicit ZRowsByKey(const std::vector<ZSearchRow *> &rows);
    // The distinct keys, in the rows' order.
    const QStringList &Keys() const { return FKeys; }
    const std::vector<ZSearchRow *> *Find(const QString &stored) const;

private:
    QStringList FKeys;
    QHash<QString, std::vector<ZSearchRow *>> FByKey;
    QHash<QString, QString> FByFoldedKey;
};
// The pattern with "?" marks for count keys from start in place of "%1", the keys bound.
ZStatement KeyBatchStatement(const QString &pattern, const QStringList &keys, qsizetype start, qsizetype count);

// The conditions "ukey in (?,...)" with their keys, at most batchSize keys each, from the front
// of the set.
std::vector<ZStatement> PictureBatches(const ZKeySet &keys, int batchSize = kPictureBatchSize);
