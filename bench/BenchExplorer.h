#pragma once
// What the benchmarks of the explorer's listings set up alike: the globals the forms read, reset
// when a run ends whichever way, and an explorer definition written to the run's folder and
// parsed from there as the program reads its own.
#include "GloVar.h"
#include "PrgConfig.h"
#include "database/Customising.h"
#include "database/DataBase.h"
#include "xmlWrapper.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>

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
