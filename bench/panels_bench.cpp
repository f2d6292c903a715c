// Statements the docked panels run per hand-over, on a generated catalogue:
//   panels_bench --gencat PATH [--pictures N]
// Every panel sits in a dock of its own, all of them visible, and each picture of the film is
// handed to all six; the statements are counted through the database's activity handler. Each
// hand-over is checked: every panel but the EXIF panel holds the picture, and the EXIF and assignment panels list
// as many rows as the catalogue has for it (counted beforehand); a wrong one fails the run. One
// line per panel with its statements per hand-over, the machine's load, then
// "queries_per_handover=<all panels>".
#include "BenchCatalogue.h"
#include "BenchMain.h"
#include "BenchTiming.h"
#include "panels/DlgPreview.h"
#include "GloVar.h"
#include "ObjectTypes.h"
#include "Language.h"
#include "panels/Panels.h"
#include "browser/ThumbCache.h"
#include "database/Customising.h"
#include "database/DataBase.h"
#include "database/backends/FirebirdBackend.h"
#include "entities/Bild.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDockWidget>
#include <QListWidget>
#include <QStandardItemModel>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

// The table number Run gives to GetTable; the records it reads are cast to ZBild without a check,
// so the number and that cast have to change together.
constexpr int tBilder = 3;

// Nests panel, layout, content widget and dock under the window through Qt's parent ownership. The
// returned pointer is therefore not the caller's to delete and is valid only while the window
// lives.
template <class T> T *AddPanel(QMainWindow &window, Qt::DockWidgetArea area, const char *name)
{
    auto *dock = new QDockWidget(QString::fromLatin1(name), &window);
    dock->setObjectName(QLatin1String(name));
    auto *content = new QWidget(dock);
    auto *layout = new QVBoxLayout(content);
    T *panel = TDlgOrvena::create<T>(content);
    layout->addWidget(panel);
    dock->setWidget(content);
    window.addDockWidget(area, dock);
    return panel;
}

// Works in three stages: read the pictures, count the rows expected for each, then hand the
// pictures over and compare. The first failure returns 1 before any figure is printed.
int Run(const QString &gencat, int count, const QString &folder)
{
    const QString file = folder + QStringLiteral("/panels.fdb");
    if (!GenerateOneFilmCatalogue(gencat, count, file))
        return 1;
    // Declared ahead of the pictures, so that on an early return too the records are destroyed
    // before the session.
    ZBenchSession session;
    if (!session.Open(file, folder))
        return 1;
    ZDataBase &database = session.Database;
    CreateThumbnailCache(20);

    std::vector<std::shared_ptr<ZBild>> pictures;
    {
        // The condition holds for each row, so the whole table is read. Each shared_ptr takes over
        // its record and deletes it later, which relies on the result set not deleting it as well.
        // The inner block closes the result set before the counting starts.
        std::unique_ptr<ZResultSet> rows = database.GetTable(tBilder)->SelectWhere(QStringLiteral("1 = 1"), false);
        while (rows->Next())
            pictures.emplace_back(static_cast<ZBild *>(rows->Current()));
    }
    // Also keeps the averages below from dividing by zero.
    if (pictures.empty()) {
        std::fprintf(stderr, "the catalogue has no pictures\n");
        return 1;
    }

    // What the panels must list, counted before the statements are.
    std::map<QString, int> exifRows, personRows, hardwareRows;
    // The select has to name its columns bild and n, as they are read by name. A null bild is
    // counted under the empty key, a null n as 0.
    const auto countPerPicture = [&database](const QString &select, std::map<QString, int> &counts) {
        database.RunSelect(QStringLiteral("bench"), ZStatement{select, {}}, [&counts](const ZDataRow &row) {
            counts[row.ColumnText(QStringLiteral("bild")).value_or(QString())] =
                row.ColumnText(QStringLiteral("n")).value_or(QString()).toInt();
            return true;
        });
    };
    countPerPicture(QStringLiteral("select bild, count(*) as n from exifdata group by bild"), exifRows);
    countPerPicture(QStringLiteral("select bild, count(*) as n from bildpersonen group by bild"), personRows);
    countPerPicture(QStringLiteral("select bild, count(*) as n from bildhardware group by bild"), hardwareRows);
    // A grouped select returns no row for a picture without entries, so a missing key means 0.
    const auto rowsOf = [](const std::map<QString, int> &counts, const QString &key) {
        const auto found = counts.find(key);
        return found == counts.end() ? 0 : found->second;
    };

    int statements = 0;
    // Only a call with true adds one, so a start and the end that follows it count once.
    SetDatabaseActivityHandler([&statements](bool active) { statements += active ? 1 : 0; });
    // Takes the handler away on the early returns too. Being declared after the counter, it is
    // destroyed first, so the handler never outlives the int it refers to.
    struct ZHandlerReset
    {
        ~ZHandlerReset() { SetDatabaseActivityHandler({}); }
    } handlerReset;
    {
        QMainWindow window;
        window.resize(1600, 1200);
        // Panel is borrowed from the window; Statements is the sum over the pictures and is
        // divided only when printed.
        struct ZMeasured
        {
            const char *Name;
            TDlgImageDockWindow *Panel;
            int Statements = 0;
        };
        // These two keep their own types because their lists are read below; the other panels are
        // reached through the base class alone.
        auto *exif = AddPanel<TDlgExifDatenAnzeige>(window, Qt::LeftDockWidgetArea, "exif");
        auto *assignment = AddPanel<TDlgAssignment>(window, Qt::BottomDockWidgetArea, "assignment");
        std::vector<ZMeasured> panels = {
            {"preview", AddPanel<TDlgPreview>(window, Qt::LeftDockWidgetArea, "preview")},
            {"exif", exif},
            {"properties", AddPanel<TDlgImageProperties>(window, Qt::RightDockWidgetArea, "properties")},
            {"description", AddPanel<TDlgDescription>(window, Qt::RightDockWidgetArea, "description")},
            {"assignment", assignment},
            {"technical", AddPanel<TDlgTechnicalInfo>(window, Qt::BottomDockWidgetArea, "technical")},
        };
        // Statements run while the window comes up do not enter the result, as the counter is set
        // to zero before each hand-over.
        window.show();
        QApplication::processEvents();
        for (const ZMeasured &panel : panels)
            if (!panel.Panel->DockVisible()) {
                std::fprintf(stderr, "panel %s is not visible\n", panel.Name);
                return 1;
            }

        int shownRows = 0;
        QElapsedTimer timer;
        // The time spans the row checks as well as the hand-overs.
        timer.start();
        for (const std::shared_ptr<ZBild> &picture : pictures) {
            for (ZMeasured &panel : panels) {
                // Starting from zero here credits a panel with just the statements that run before
                // its SetDockPicture returns.
                statements = 0;
                panel.Panel->SetDockPicture(picture);
                panel.Statements += statements;
                // The EXIF panel lets its picture go once shown (its rows are checked below).
                if (panel.Panel != exif && panel.Panel->CurrentPicture != picture) {
                    std::fprintf(stderr, "panel %s does not hold picture %s\n", panel.Name, qPrintable(picture->Ukey()));
                    return 1;
                }
            }
            const QString key = picture->Ukey();
            // Camera and lens are fields of the picture itself and add one row each when they hold
            // a record key; further hardware comes from bildhardware. A camera, no lens and two
            // such rows make 1 + 0 + 2 = 3.
            const int hardware = (IsRecordKey(picture->FieldByID(ZBild::FieldKamera)->AsString()) ? 1 : 0)
                                 + (IsRecordKey(picture->FieldByID(ZBild::FieldObjektiv)->AsString()) ? 1 : 0)
                                 + rowsOf(hardwareRows, key);
            // Compared for equality, so rows left over from the previous picture fail the run just
            // as missing ones do.
            if (exif->ListModel->rowCount() != rowsOf(exifRows, key)
                || assignment->Lb_Personen->count() != rowsOf(personRows, key)
                || assignment->Lb_Hardware->count() != hardware) {
                std::fprintf(stderr, "picture %s: %d EXIF rows, %d persons, %d hardware rows shown; %d, %d, %d in the catalogue\n",
                             qPrintable(key), exif->ListModel->rowCount(), assignment->Lb_Personen->count(),
                             assignment->Lb_Hardware->count(), rowsOf(exifRows, key), rowsOf(personRows, key), hardware);
                return 1;
            }
            shownRows += exif->ListModel->rowCount() + assignment->Lb_Personen->count() + assignment->Lb_Hardware->count();
        }
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        double all = 0;
        for (const ZMeasured &panel : panels) {
            // 300 statements over 200 pictures give 1.50; the cast keeps the fraction. The total
            // is the sum of these averages, so a second panel at 0.50 would bring it to 2.00.
            const double each = double(panel.Statements) / double(pictures.size());
            all += each;
            std::printf("%-12s %.2f statements per hand-over\n", panel.Name, each);
        }
        std::printf("%zu pictures handed to six panels in %.1f ms (%.2f ms each), %d EXIF, person and hardware rows "
                    "shown as the catalogue has them\n",
                    pictures.size(), ms, ms / double(pictures.size()), shownRows);
        std::printf("load: %s\n", qPrintable(MachineLoad()));
        std::printf("queries_per_handover=%.2f\n", all);
    }
    // The window and its panels are already destroyed here, and the pictures go while the session
    // is still open. The guard sets the same empty handler once more on return.
    SetDatabaseActivityHandler({});
    pictures.clear();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return RunGencatBench(argc, argv, "panels_bench", QStringLiteral("pictures"), QStringLiteral("pictures of the film"),
                          QStringLiteral("200"), Run);
}
