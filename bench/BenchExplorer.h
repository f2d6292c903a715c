#pragma once
// What the benchmarks of the explorer's listings set up alike: a prompter that fails the run
// instead of waiting for a user, and an explorer definition written to the run's folder and parsed
// from there as the program reads its own.
#include "Prompter.h"
#include "xmlWrapper.h"

#include <QByteArray>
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
