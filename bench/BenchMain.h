#pragma once
// The common start of the benchmarks that make their catalogue with gencat: the heap kept as the
// program keeps it, the offscreen platform, the options "--gencat PATH" and one count, a temporary folder (or the one "--keep DIR"
// or else the environment's ORVENA_BENCH_KEEP names, kept for the next run: a run through ctest
// can then use a catalogue generated before), and errors as exit 1.
#include "BenchCatalogue.h"
#include "MemoryReuse.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <exception>
#include <functional>

// run(gencat, count, folder) does the work in folder; its result is the exit code.
inline int RunGencatBench(int argc, char **argv, const char *name, const QString &countOption,
                          const QString &countHelp, const QString &defaultCount,
                          const std::function<int(const QString &, int, const QString &)> &run)
{
    ReuseFreedMemory();
    DefaultToOffscreenPlatform();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("gencat"), QStringLiteral("the catalogue generator"), QStringLiteral("path")});
    parser.addOption({countOption, countHelp, QStringLiteral("n"), defaultCount});
    parser.addOption({QStringLiteral("keep"), QStringLiteral("folder for the catalogue, kept for the next run"), QStringLiteral("dir")});
    parser.process(app);
    if (!parser.isSet(QStringLiteral("gencat"))) {
        std::fprintf(stderr, "usage: %s --gencat PATH [--%s N] [--keep DIR]\n", name, qPrintable(countOption));
        return 2;
    }
    try {
        const QString keep = parser.isSet(QStringLiteral("keep")) ? parser.value(QStringLiteral("keep"))
                                                                  : qEnvironmentVariable("ORVENA_BENCH_KEEP");
        if (!keep.isEmpty()) {
            QDir().mkpath(keep);
            return run(parser.value(QStringLiteral("gencat")), parser.value(countOption).toInt(), keep);
        }
        QTemporaryDir temporary;
        return run(parser.value(QStringLiteral("gencat")), parser.value(countOption).toInt(), temporary.path());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
