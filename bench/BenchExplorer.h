#pragma once
// What the benchmarks of the explorer's listings set up alike: the globals the forms read, reset
// when a run ends whichever way, a prompter that fails the run instead of waiting for a user, an
// explorer definition written to the run's folder and parsed from there as the program reads its
// own, and the raw fetch of a listing's select.
#include "BenchTiming.h"
#include "GloVar.h"
#include "PrgConfig.h"
#include "Prompter.h"
#include "database/Customising.h"
#include "database/DataBase.h"
#include "xmlWrapper.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <cstdio>

// A box would wait for a user that an unattended run does not have: its text goes to the error
// output and the search that showed it fails the run.
class ZReportingPrompter : public ZPrompter
{
public:
    ZReportingPrompter() { SetPrompter(this); }
    ~ZReportingPrompter() override { SetPrompter(nullptr); }
    ZModalResult message(ZMessageKind, const QString &text, int) override
    {
        std::fprintf(stderr, "message box: %s\n", qPrintable(text));
        ++Shown;
        return mrCancel;
    }
    int Shown = 0;
};

struct ZInstalledGlobals
{
    ~ZInstalledGlobals()
    {
        Config = nullptr;
        Customising = nullptr;
        DataBase = nullptr;
    }
};

struct ZDefinitionDocument
{
    ZXmlDocument Document = nullptr;
    ~ZDefinitionDocument() { FreeXmlDocument(Document); }
};

// False, with the reason on the error output, when the file cannot be written or parsed.
inline bool LoadExplorerDefinition(const QString &folder, const QByteArray &definition, ZDefinitionDocument &document)
{
    const QString file = folder + QStringLiteral("/definition.xml");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(definition) != definition.size()) {
        std::fprintf(stderr, "cannot write the explorer definition\n");
        return false;
    }
    out.close();
    document.Document = ParseXmlFile(file);
    if (!document.Document) {
        std::fprintf(stderr, "%s\n", GetXmlLastError().constData());
        return false;
    }
    return true;
}

// The floor of a listing: its select's rows as the backend delivers them, each column read once,
// no records made. The milliseconds it took; the rows it read in rows.
inline double RawFetch(ZDataBase &database, const ZStatement &select, int &rows)
{
    QElapsedTimer timer;
    timer.start();
    ZDataSet &dataSet = database.Backend()->DataSet();
    dataSet.SetStatement(select.Text, select.Values);
    dataSet.Open();
    rows = 0;
    qsizetype bytes = 0;
    const int columns = dataSet.FieldCount();
    while (!dataSet.Eof()) {
        for (int column = 0; column < columns; ++column)
            bytes += dataSet.FieldValue(column).toString().size();
        ++rows;
        dataSet.Next();
    }
    dataSet.Close();
    const double ms = Milliseconds(timer);
    if (rows > 0 && bytes == 0)
        std::fprintf(stderr, "the raw fetch read nothing\n");
    return ms;
}
