// The program's start on the sample catalogue (4 films of 120 pictures, made by gencat as the run
// script makes it), in a fresh home:
//   start_bench --gencat PATH --bare PATH --program-dir DIR [--rounds N]
// Each round starts two processes, in turn which one first: this program in its "--ours" mode,
// which runs the program's own start (main's steps and RunOrvena on the catalogue, definition and
// language file from DIR) until the explorer tree is filled, then opens the film node and selects
// the first film until the browser lists it; and start_bench_bare, which starts Qt, shows an
// empty main window, waits the program's 100 ms open timer, then attaches the same catalogue
// through the client library and runs the statements of the film node and the first film's
// listing, every column read. Both are timed from just before the exec to the moment they report
// (the same monotonic clock). The first round of each is a warm-up (engine folder and the settings
// of a first start written, files cached) and not counted. The run fails when either side listed
// other than 4 films and 120 pictures, or when a hash over the listed pictures' keys and captions
// differs between the sides. It prints "window_shown_ms=" and "tree_filled_ms=" (exec to window,
// exec to tree filled); the last line is "ratio=<to film listed / bare>", the median of the rounds'
// own ratios (each start against the bare one beside it).
#include "BenchCatalogue.h"
#include "BenchTiming.h"
#include "GloVar.h"
#include "MemoryReuse.h"
#include "OrvenaApplication.h"
#include "browser/Browser.h"
#include "entities/Bild.h"
#include "explorer/Explorer.h"
#include "window/Main.h"
#include "window/Program.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace {

constexpr int kFilms = 4;
constexpr int kPictures = 120;

long long MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}


// ---- the program's side, in a process of its own ----

ZExplorerNode *FirstFilmNode(TDlgExplorer &explorer)
{
    for (int row = 0; row < explorer.Model->RootCount(); ++row) {
        ZExplorerNode *root = explorer.Model->Root(row);
        if (root->Data.NodeKind != niFilms)
            continue;
        explorer.ExpandNode(root);
        // Films outside a group hang at the root, grouped ones one level down.
        for (const auto &child : root->Children)
            if (child->Data.NodeKind == niFilm)
                return child.get();
        for (const auto &group : root->Children) {
            explorer.ExpandNode(group.get());
            for (const auto &child : group->Children)
                if (child->Data.NodeKind == niFilm)
                    return child.get();
        }
    }
    return nullptr;
}

int RunOurs(int argc, char **argv, const QString &programDir, const QString &catalogue)
{
    const long long entered = MonotonicNs();
    ReuseFreedMemory();
    OrvenaApplication app(argc, argv);
    UseGermanConventions();
    ProgramDir = QDir(programDir).absolutePath() + QLatin1Char('/');
    long long shown = 0;
    long long treeFilled = 0;
    int filmNodes = 0;
    bool failed = false;
    // Polled from the message loop, as a user looks: the tree is filled once the opened catalogue's
    // root nodes are in it; then the film is clicked and listed once the browser holds its pictures.
    QTimer probe;
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (!MainForm || !DlgExplorer || !DlgBrowser)
            return;
        if (shown == 0 && MainForm->isVisible())
            shown = MonotonicNs();
        if (treeFilled == 0) {
            if (DlgExplorer->Model->RootCount() == 0)
                return;
            treeFilled = MonotonicNs();
            ZExplorerNode *film = FirstFilmNode(*DlgExplorer);
            if (!film) {
                std::fprintf(stderr, "no film node in the explorer tree\n");
                failed = true;
                MainForm->close();
                return;
            }
            filmNodes = 0;
            for (const auto &sibling : film->Parent->Children)
                filmNodes += sibling->Data.NodeKind == niFilm ? 1 : 0;
            DlgExplorer->SelectNode(film);
            return;
        }
        if (DlgBrowser->PictureCount() == 0)
            return;
        const long long listed = MonotonicNs();
        probe.stop();
        // The listed pictures' keys and captions, as the bare side hashes its rows.
        size_t sample = 0;
        for (int i = 0; i < DlgBrowser->PictureCount(); ++i) {
            const std::shared_ptr<ZBild> picture = DlgBrowser->Picture(i);
            sample ^= qHash(picture->Ukey().trimmed() + QLatin1Char('|') + picture->FieldByID(FieldIdCaption)->AsString(), 0);
        }
        std::printf("main_ns=%lld\nshown_ns=%lld\ntree_ns=%lld\nlisted_ns=%lld\nfilms=%d\npictures=%d\nsample=%lld\n", entered,
                    shown, treeFilled, listed, filmNodes, DlgBrowser->PictureCount(),
                    static_cast<long long>(sample & 0x7fffffffffffffffULL));
        std::fflush(stdout);
        MainForm->close();
    });
    probe.start();
    QTimer::singleShot(120000, [&] {
        std::fprintf(stderr, "the start did not list the first film within two minutes\n");
        failed = true;
        if (MainForm)
            MainForm->close();
    });
    const int result = RunOrvena({catalogue});
    return failed ? 1 : result;
}

// ---- the parent ----

struct ZRun
{
    std::map<QString, long long> Values;
    long long Started = 0;
    double Ms(const QString &key) const { return double(Values.at(key) - Started) / 1e6; }
};

bool Launch(const QString &program, const QStringList &arguments, ZRun &run)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    run.Started = MonotonicNs();
    process.start(program, arguments);
    if (!process.waitForFinished(180000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed (exit %d): %s\n", qPrintable(program), process.exitCode(),
                     process.readAllStandardError().constData());
        return false;
    }
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const int equals = line.indexOf('=');
        if (equals > 0)
            run.Values[QString::fromLatin1(line.left(equals))] = line.mid(equals + 1).toLongLong();
    }
    return true;
}

bool Checked(const ZRun &run, const char *side)
{
    if (run.Values.count(QStringLiteral("pictures")) && run.Values.at(QStringLiteral("pictures")) == kPictures &&
        run.Values.count(QStringLiteral("films")) && run.Values.at(QStringLiteral("films")) == kFilms &&
        run.Values.count(QStringLiteral("sample")))
        return true;
    std::fprintf(stderr, "%s listed %lld films and %lld pictures, not %d and %d\n", side,
                 run.Values.count(QStringLiteral("films")) ? run.Values.at(QStringLiteral("films")) : -1,
                 run.Values.count(QStringLiteral("pictures")) ? run.Values.at(QStringLiteral("pictures")) : -1, kFilms,
                 kPictures);
    return false;
}

int RunParent(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("gencat"), QStringLiteral("the catalogue generator"), QStringLiteral("path")});
    parser.addOption({QStringLiteral("bare"), QStringLiteral("the bare client process"), QStringLiteral("path")});
    parser.addOption({QStringLiteral("program-dir"), QStringLiteral("folder of orvena.xml and orvena.lng"), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("rounds"), QStringLiteral("counted rounds"), QStringLiteral("n"), QStringLiteral("7")});
    parser.process(app);
    if (!parser.isSet(QStringLiteral("gencat")) || !parser.isSet(QStringLiteral("bare")) ||
        !parser.isSet(QStringLiteral("program-dir"))) {
        std::fprintf(stderr, "usage: start_bench --gencat PATH --bare PATH --program-dir DIR [--rounds N]\n");
        return 2;
    }
    const int rounds = std::max(5, parser.value(QStringLiteral("rounds")).toInt());
    QTemporaryDir temporary;
    const QString home = temporary.path() + QStringLiteral("/home");
    QDir().mkpath(home);
    // A newcomer's home: no settings, no engine folder; both sides find the same one.
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home + QStringLiteral("/.cache")));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString catalogue = temporary.path() + QStringLiteral("/Beispiel/Beispiel.fdb");
    QDir().mkpath(temporary.path() + QStringLiteral("/Beispiel"));
    {
        QProcess generator;
        generator.setProcessChannelMode(QProcess::ForwardedChannels);
        generator.start(parser.value(QStringLiteral("gencat")),
                        {QStringLiteral("--films"), QString::number(kFilms), QStringLiteral("--pictures"),
                         QString::number(kPictures), QStringLiteral("--out"), catalogue});
        if (!generator.waitForFinished(-1) || generator.exitCode() != 0) {
            std::fprintf(stderr, "the catalogue generator failed\n");
            return 1;
        }
    }
    const QString self = QCoreApplication::applicationFilePath();
    const QStringList oursArguments = {QStringLiteral("--ours"), parser.value(QStringLiteral("program-dir")), catalogue};
    const QString bare = parser.value(QStringLiteral("bare"));

    // The warm-up writes the engine folder and the settings; the bare side then uses the same
    // engine folder, named to the client library as the program names it.
    ZRun warmOurs, warmBare;
    if (!Launch(self, oursArguments, warmOurs) || !Checked(warmOurs, "the program"))
        return 1;
    const QString engine = QDir::cleanPath(EmbeddedFirebirdFolder());
    if (!QFileInfo::exists(engine + QStringLiteral("/firebird.conf"))) {
        std::fprintf(stderr, "the program wrote no engine folder in %s\n", qPrintable(engine));
        return 1;
    }
    qputenv("FIREBIRD", QFile::encodeName(engine));
    qputenv("FIREBIRD_LOCK", QFile::encodeName(engine + QStringLiteral("/lock")));
    if (!Launch(bare, {catalogue}, warmBare) || !Checked(warmBare, "the bare client"))
        return 1;

    std::vector<double> entered, shown, tree, listed, floor;
    std::printf("start on %d films of %d pictures, %d rounds, load %s\n", kFilms, kPictures, rounds,
                qPrintable(MachineLoad()));
    // The same pictures with the same captions on both sides, or one of them listed something else.
    const auto sameSample = [](const ZRun &ours, const ZRun &plain) {
        if (ours.Values.at(QStringLiteral("sample")) == plain.Values.at(QStringLiteral("sample")))
            return true;
        std::fprintf(stderr, "the program listed other pictures or captions than the bare client read\n");
        return false;
    };
    if (!sameSample(warmOurs, warmBare))
        return 1;
    std::vector<double> bareShown;
    for (int round = 0; round < rounds; ++round) {
        ZRun ours, plain;
        bool oursDone = false;
        bool plainDone = false;
        InTurn(round, [&] { oursDone = Launch(self, oursArguments, ours) && Checked(ours, "the program"); },
               [&] { plainDone = Launch(bare, {catalogue}, plain) && Checked(plain, "the bare client"); });
        if (!oursDone || !plainDone || !sameSample(ours, plain))
            return 1;
        bareShown.push_back(plain.Ms(QStringLiteral("shown_ns")));
        entered.push_back(ours.Ms(QStringLiteral("main_ns")));
        shown.push_back(ours.Ms(QStringLiteral("shown_ns")));
        tree.push_back(ours.Ms(QStringLiteral("tree_ns")));
        listed.push_back(ours.Ms(QStringLiteral("listed_ns")));
        floor.push_back(plain.Ms(QStringLiteral("done_ns")));
        std::printf("round %d: in main %.1f ms, window shown %.1f ms, tree filled %.1f ms, first film listed %.1f ms, "
                    "bare window shown %.1f ms, bare done %.1f ms (load %s)\n",
                    round + 1, entered.back(), shown.back(), tree.back(), listed.back(), bareShown.back(), floor.back(),
                    qPrintable(MachineLoad()));
    }
    const double treeMedian = Median(tree);
    const double listedMedian = Median(listed);
    const double floorMedian = Median(floor);
    std::printf("median: in main %.1f ms, window shown %.1f ms, tree filled %.1f ms, first film listed %.1f ms, bare "
                "window shown %.1f ms, bare done %.1f ms (load %s)\n",
                Median(entered), Median(shown), treeMedian, listedMedian, Median(bareShown), floorMedian,
                qPrintable(MachineLoad()));
    std::printf("window_shown_ms=%.1f\n", Median(shown));
    std::printf("tree_filled_ms=%.1f\n", treeMedian);
    std::printf("ratio of the medians %.3f\n", listedMedian / floorMedian);
    std::printf("ratio=%.3f\n", MedianOfRatios(listed, floor));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--ours") == 0) {
        DefaultToOffscreenPlatform();
        return RunOurs(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    return RunParent(argc, argv);
}
