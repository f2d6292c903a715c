// The floor of start_bench, a process of its own that links only Qt Widgets and the Firebird client:
//   start_bench_bare DATABASE
// It starts Qt, shows an empty main window, waits the 100 ms the program's main window waits
// after it is shown before it opens its catalogue, then attaches the catalogue through the
// embedded engine (FIREBIRD names the engine folder) and runs the statements the explorer's film
// node and the first film's listing need, every row fetched and every column read typed. It
// prints "shown_ns=" and "done_ns=" (CLOCK_MONOTONIC), "films=<n>", "pictures=<n>" and
// "sample=<n>", a hash over the listed pictures' keys and captions that the program's side
// prints alike.
#include "BenchBareFirebird.h"

#include <QApplication>
#include <QHash>
#include <QMainWindow>
#include <QTimer>

#include <time.h>

#include <cstdio>
#include <exception>

namespace {

long long MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The program's wait between its window shown and the catalogue opened.
constexpr int kOpenDelayMs = 100;

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: start_bench_bare DATABASE\n");
        return 2;
    }
    QApplication app(argc, argv);
    const QString file = QString::fromLocal8Bit(argv[1]);
    QMainWindow window;
    window.resize(1200, 800);
    window.show();
    const long long shown = MonotonicNs();
    int result = 1;
    QTimer::singleShot(kOpenDelayMs, &window, [&] {
        try {
            ZBareFirebird bare(file);
            bare.Select(QStringLiteral("select * from filmgroups"), {}, [](const ZBareFirebird::ZRow &) {});
            QString film;
            const int films = bare.Select(QStringLiteral("select * from filme where filmgroup = ?"), {QStringLiteral("-")},
                                          [&film](const ZBareFirebird::ZRow &row) {
                                              if (film.isEmpty())
                                                  film = row.Values[size_t(row.Column("UKEY"))].toString().trimmed();
                                          });
            size_t sample = 0;
            const int pictures = film.isEmpty() ? 0 :
                bare.Select(QStringLiteral("select * from bilder where film = ? order by filmpos"), {film},
                            [&sample](const ZBareFirebird::ZRow &row) {
                                const QString key = row.Values[size_t(row.Column("UKEY"))].toString().trimmed();
                                sample ^= qHash(key + QLatin1Char('|') + row.Values[size_t(row.Column("CAPTION"))].toString(), 0);
                            });
            const long long done = MonotonicNs();
            std::printf("shown_ns=%lld\ndone_ns=%lld\nfilms=%d\npictures=%d\nsample=%lld\n", shown, done, films, pictures,
                        static_cast<long long>(sample & 0x7fffffffffffffffULL));
            result = 0;
        } catch (const std::exception &error) {
            std::fprintf(stderr, "%s\n", error.what());
        }
        window.close();
    });
    app.exec();
    return result;
}
