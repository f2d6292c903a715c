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
        for (const QString &column : columns)
            texts.append(row.ColumnText(column).value_or(QString()));
        rows.append(texts);
        return true;
    });
    return rows;
}

QStringList AssignedCaptions(ZDataBase &database, int linkTable, const QString &linkColumn, int targetTable,
                             const QString &pictureKey)
{
    const QString link = PanelTableName(database, linkTable);
    const QString select = QStringLiteral("select t.caption from %1 l left join %2 t on t.ukey = l.%3 where l.bild = ?")
                               .arg(link, PanelTableName(database, targetTable), linkColumn);
    QStringList captions;
    for (const QStringList &row : SelectRows(database, link, select, {pictureKey}, {QStringLiteral("caption")}))
        captions.append(row.value(0));
    return captions;
}

int ZCaptionBatch::Add(int tableIndex, const QString &key)
{
    FRequests.push_back({tableIndex, key, QString()});
    return static_cast<int>(FRequests.size()) - 1;
}

void ZCaptionBatch::Run(ZDataBase &database)
{
    QStringList parts;
    QVariantList values;
    for (size_t i = 0; i < FRequests.size(); ++i) {
        if (!IsRecordKey(FRequests[i].Key))
            continue;
        parts.append(QStringLiteral("select %1 as nr, caption from %2 where ukey = ?")
                         .arg(i)
                         .arg(PanelTableName(database, FRequests[i].Table)));
        values.append(FRequests[i].Key);
    }
    if (parts.isEmpty())
        return;
    const QString select = parts.join(QStringLiteral(" union all "));
    const QList<QStringList> rows =
        SelectRows(database, QStringLiteral("captions"), select, values, {QStringLiteral("nr"), QStringLiteral("caption")});
    for (const QStringList &row : rows) {
        bool ok = false;
        const int request = row.value(0).toInt(&ok);
        if (ok && request >= 0 && request < static_cast<int>(FRequests.size()))
            FRequests[static_cast<size_t>(request)].Caption = row.value(1);
    }
}

QString ZCaptionBatch::Caption(int request) const
{
    if (request < 0 || request >= static_cast<int>(FRequests.size()))
        return QString();
    return FRequests[static_cast<size_t>(request)].Caption;
}
