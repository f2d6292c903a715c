#pragma once
// The reads the information panels make on every hand-over, kept to as few statements as the
// data allows: one for all the captions a panel needs, assignments included. Every value is
// bound; table names come from the registry.
#include "ObjectTypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

class ZDataBase;

// Registry indexes of the tables the panels read.
namespace paneltables {
constexpr int Bilder = 3;
constexpr int Filmtypen = 4;
constexpr int Diamagazine = 6;
constexpr int Tiere = 9;
constexpr int Personen = 11;
constexpr int Objekte = 12;
constexpr int Hersteller = 14;
constexpr int Hardware = 17;
constexpr int Lagerorte = 22;
constexpr int Lagerplaetze = 23;
constexpr int Laender = 24;
constexpr int Regionen = 25;
constexpr int Staedte = 26;
constexpr int Bildobjekte = 34;
constexpr int Bildpersonen = 35;
constexpr int Bildtiere = 36;
constexpr int Bildhardware = 37;
constexpr int Exifdata = 50;
constexpr int Exifimport = 51;
} // namespace paneltables

// The registry's name of the table.
QString PanelTableName(ZDataBase &database, int tableIndex);

// The rows of the select, each as the texts of the named columns (null columns empty).
QList<QStringList> SelectRows(ZDataBase &database, const QString &traceName, const QString &select,
                              const QVariantList &values, const QStringList &columns);

// Captions of records of several tables read in one statement: single records by key, and the
// records an assignment table links to a picture. Requests for no key are answered empty
// without asking the database.
class ZCaptionBatch
{
public:
    // The request's number for Caption().
    int Add(int tableIndex, const QString &key);
    // The request's number for Captions(): the records of targetTable that linkTable's column
    // links to the picture.
    int AddAssigned(int linkTable, const QString &linkColumn, int targetTable, const QString &pictureKey);
    void Run(ZDataBase &database);
    // Empty for a key that is no record key or whose row does not exist.
    QString Caption(int request) const;
    // In the order the database returns them; a link to a row that is gone gives an empty caption.
    QStringList Captions(int request) const;

private:
    struct ZRequest
    {
        int Table;
        QString Key;
        int LinkTable = -1; // a single record when below 0
        QString LinkColumn;
        QStringList Captions;
    };
    std::vector<ZRequest> FRequests;
};
