// Statements the docked panels run per hand-over, on a generated catalogue:
//   panels_bench --gencat PATH [--pictures N]
// Every panel sits in a dock of its own, all of them visible, and each picture of the film is
// handed to all six; the statements are counted through the database's activity handler. One
// line per panel with its statements per hand-over, then "queries_per_handover=<all panels>".
#include "BenchCatalogue.h"
#include "BenchMain.h"
#include "panels/DlgPreview.h"
#include "GloVar.h"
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
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int tBilder = 3;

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

int Run(const QString &gencat, int count, const QString &folder)
{
    const QString file = folder + QStringLiteral("/panels.fdb");
    if (!GenerateOneFilmCatalogue(gencat, count, file))
        return 1;
    ZDataBase database;
    if (!AttachLocalCatalogue(database, file))
        return 1;
    DataBase = &database;
    ZCustomising settings(&database);
    Customising = &settings;
    CreateThumbnailCache(20);
    // No language file: every text is empty, which changes no statement.
    LoadLanguageFileFrom(folder + QStringLiteral("/none.lng"));

    std::vector<std::shared_ptr<ZBild>> pictures;
    {
        std::unique_ptr<ZResultSet> rows = database.GetTable(tBilder)->SelectWhere(QStringLiteral("1 = 1"), false);
        while (rows->Next())
            pictures.emplace_back(static_cast<ZBild *>(rows->Current()));
    }
    if (pictures.empty()) {
        std::fprintf(stderr, "the catalogue has no pictures\n");
        return 1;
    }

    int statements = 0;
    SetDatabaseActivityHandler([&statements](bool active) { statements += active ? 1 : 0; });
    {
        QMainWindow window;
        window.resize(1600, 1200);
        struct ZMeasured
        {
            const char *Name;
            TDlgImageDockWindow *Panel;
            int Statements = 0;
        };
        std::vector<ZMeasured> panels = {
            {"preview", AddPanel<TDlgPreview>(window, Qt::LeftDockWidgetArea, "preview")},
            {"exif", AddPanel<TDlgExifDatenAnzeige>(window, Qt::LeftDockWidgetArea, "exif")},
            {"properties", AddPanel<TDlgImageProperties>(window, Qt::RightDockWidgetArea, "properties")},
            {"description", AddPanel<TDlgDescription>(window, Qt::RightDockWidgetArea, "description")},
            {"assignment", AddPanel<TDlgAssignment>(window, Qt::BottomDockWidgetArea, "assignment")},
            {"technical", AddPanel<TDlgTechnicalInfo>(window, Qt::BottomDockWidgetArea, "technical")},
        };
        window.show();
        QApplication::processEvents();
        for (const ZMeasured &panel : panels)
            if (!panel.Panel->DockVisible()) {
                std::fprintf(stderr, "panel %s is not visible\n", panel.Name);
                return 1;
            }

        QElapsedTimer timer;
        timer.start();
        for (const std::shared_ptr<ZBild> &picture : pictures) {
            for (ZMeasured &panel : panels) {
                statements = 0;
                panel.Panel->SetDockPicture(picture);
                panel.Statements += statements;
            }
        }
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        double all = 0;
        for (const ZMeasured &panel : panels) {
            const double each = double(panel.Statements) / double(pictures.size());
            all += each;
            std::printf("%-12s %.2f statements per hand-over\n", panel.Name, each);
        }
        std::printf("%zu pictures handed to six panels in %.1f ms (%.2f ms each)\n", pictures.size(), ms,
                    ms / double(pictures.size()));
        std::printf("queries_per_handover=%.2f\n", all);
    }
    SetDatabaseActivityHandler({});
    pictures.clear();
    Customising = nullptr;
    DataBase = nullptr;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return RunGencatBench(argc, argv, "panels_bench", QStringLiteral("pictures"), QStringLiteral("pictures of the film"),
                          QStringLiteral("200"), Run);
}
