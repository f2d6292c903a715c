/*
 * Turns many small caption lookups into one statement. Add and AddAssigned only record requests
 * and return their numbers; Run joins the requests into one select that tags each row with its
 * request's number and files the captions under it; Caption and Captions then read them back.
 * Before Run each answer is empty.
 */
#include "panels/PanelQueries.h"

#include "database/DataBase.h"

QString PanelTableName(ZDataBase &database, int tableIndex)
{
    return database.GetTable(tableIndex)->Name();
}

QList<QStringList> SelectRows(ZDataBase &database, const QString &traceName, const QString &select,
                              const QVariantList &values, const QStringList &columns)
{
    QList<QStringList> rows;
    database.RunSelect(traceName, ZStatement{select, values}, [&rows, &columns](const ZDataRow &row) {
        QStringList texts;
        // The texts follow the order of columns, so callers can read them by position.
        for (const QString &column : columns)
            texts.append(row.ColumnText(column).value_or(QString()));
        rows.append(texts);
        return true;
    });
    return rows;
}

int ZCaptionBatch::Add(int tableIndex, const QString &key)
{
    FRequests.push_back({tableIndex, key, -1, QString(), {}});
    return static_cast<int>(FRequests.size()) - 1;
}

int ZCaptionBatch::AddAssigned(int linkTable, const QString &linkColumn, int targetTable, const QString &pictureKey)
{
    FRequests.push_back({targetTable, pictureKey, linkTable, linkColumn, {}});
    return static_cast<int>(FRequests.size()) - 1;
}

void ZCaptionBatch::Run(ZDataBase &database)
{
    QStringList parts;
    QVariantList values;
    for (size_t i = 0; i < FRequests.size(); ++i) {
        const ZRequest &request = FRequests[i];
        // A skipped request still keeps its number, as nr is the index in FRequests and not the
        // position among the parts.
        if (!IsRecordKey(request.Key))
            continue;
        if (request.LinkTable < 0)
            parts.append(QStringLiteral("select %1 as nr, caption from %2 where ukey = ?")
                             .arg(i)
                             .arg(PanelTableName(database, request.Table)));
        else
            parts.append(QStringLiteral("select %1 as nr, t.caption from %2 l left join %3 t on t.ukey = l.%4 where l.bild = ?")
                             .arg(i)
                             .arg(PanelTableName(database, request.LinkTable), PanelTableName(database, request.Table),
                                  request.LinkColumn));
        // One value per part, appended in the same order, so each placeholder meets its own key.
        values.append(request.Key);
    }
    if (parts.isEmpty())
        return;
    // A plain union would drop equal rows, so two linked records with the same caption would
    // become one.
    const QString select = parts.join(QStringLiteral(" union all "));
    const QList<QStringList> rows =
        SelectRows(database, QStringLiteral("captions"), select, values, {QStringLiteral("nr"), QStringLiteral("caption")});
    // Captions are appended, so a second Run on the same batch would add them again.
    for (const QStringList &row : rows) {
        bool ok = false;
        const int request = row.value(0).toInt(&ok);
        if (ok && request >= 0 && request < static_cast<int>(FRequests.size()))
            FRequests[static_cast<size_t>(request)].Captions.append(row.value(1));
    }
}

QString ZCaptionBatch::Caption(int request) const
{
    return Captions(request).value(0);
}

QStringList ZCaptionBatch::Captions(int request) const
{
    if (request < 0 || request >= static_cast<int>(FRequests.size()))
        return {};
    return FRequests[static_cast<size_t>(request)].Captions;
}
