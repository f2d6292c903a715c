// User data definitions and their columns; user queries.
#include "entities/UserData.h"

#include "Language.h"
#include "database/DataBase.h"
#include "entities/EntrySupport.h"
#include "records/ColumnTable.h"

#include <QRegularExpression>

using namespace entrysupport;

namespace {

constexpr int kNotASelectText = 9862;
constexpr int kQueryInTransactionText = 9863;

// Ends the user query's transaction whatever happens in it: its select must leave nothing.
class ZRolledBack
{
public:
    explicit ZRolledBack(ZDataBase &database) : FDataBase(database) { FDataBase.BeginTransaction(); }
    ~ZRolledBack()
    {
        try {
            FDataBase.RollbackTransaction();
        } catch (...) {
            // The select's own error, if any, is the one the caller hears about.
        }
    }
    ZRolledBack(const ZRolledBack &) = delete;
    ZRolledBack &operator=(const ZRolledBack &) = delete;

private:
    ZDataBase &FDataBase;
};

} // namespace

QString ZUserData::GetDisplayText() const
{
    return QStringLiteral("(%1) %2")
        .arg(FieldByID(FieldNummer)->AsInteger() - NumberBase, 2, 10, QLatin1Char('0'))
        .arg(FieldByID(FieldIdCaption)->AsString());
}

void ZUserData::InsertRecord()
{
    ZEntry::InsertRecord();
    DataBaseOf(*this, "2F7C0A9E5B3D41D8A6E2C9F1B4D7A038").AddUserDataDef(*this);
}

void ZUserData::DeleteRecord()
{
    ZDataBase &database = DataBaseOf(*this, "9B4E1D7A3C0F4586B2E9A5C8D1F4B760");
    ZEntry::DeleteRecord();
    // The schema changes once the row work has committed, alone: on MySQL and Oracle it would
    // commit the caller's open transaction with it, past any rollback, and everywhere the
    // records made meanwhile keep the column as long as the row may come back. Should the drop
    // fail then, the column stays behind, unused, with its values.
    auto definition = std::make_shared<ZUserData>(&database);
    definition->CopyFieldTexts(*this);
    database.RunAfterCommit([&database, definition] {
        // A definition whose column was never added (or whose type has no table) has none to drop.
        if (database.HasUserColumn(*definition))
            database.DropUserColumn(*definition);
        database.RemoveUserDataDef(*definition);
    });
}

QString ZUserQuery::SingleSelect(const QString &text)
{
    static const QRegularExpression leadingSelect(QStringLiteral("^select\\s"), QRegularExpression::CaseInsensitiveOption);
    QString select = text.trimmed();
    if (select.endsWith(QLatin1Char(';')))
        select = select.left(select.size() - 1).trimmed();
    // A ";" anywhere else could start a second statement; one inside a literal is refused too.
    if (select.contains(QLatin1Char(';')) || !leadingSelect.match(select).hasMatch())
        return QString();
    return select;
}

int64_t ZUserQuery::QueryPictures(const std::function<bool(std::unique_ptr<ZDataRecord>)> &onPicture)
{
    const QString caption = FieldByID(FieldIdCaption)->AsString();
    const QString select = SingleSelect(FieldByID(FieldSqlQuery)->AsString());
    if (select.isEmpty())
        throw EDatabaseError(FormatLangText(kNotASelectText, {caption}));
    ZDataBase &database = DataBaseOf(*this, "3E6A9D2C5F8B41E7A0C3D6F9B2E5A418");
    // Rolling back would end the caller's own transaction with it.
    if (database.InTransaction())
        throw EDatabaseError(FormatLangText(kQueryInTransactionText, {caption}));
    if (database.SqlDialect() == sqlMySql)
        database.ExecSql(QStringLiteral("set transaction read only"));
    ZRolledBack transaction(database);
    return database.QueryPicturesEach(select, {}, onPicture);
}

void RegisterUserDataEntities()
{
    RegisterEntityClass(QStringLiteral("ZUserData"), CreateEntryOf<ZUserData>);
    RegisterEntityClass(QStringLiteral("ZUserQuery"), CreateEntryOf<ZUserQuery>);
}
