// The main window's dialogs and docked forms as the user reads them: the translation blanks
// every text the language file lacks, so each designed text needs its line there.
#include "browser/Browser.h"
#include "browser/DlgBrowserAdjustThumbs.h"
#include "browser/DlgBrowserSortieren.h"
#include "browser/DlgBrowserSpalten.h"
#include "options/DlgDatabaseOptionen.h"
#include "panels/DlgFilter.h"
#include "explorer/DlgImportTopics.h"
#include "options/DlgInfoDialog.h"
#include "options/DlgOptionen.h"
#include "panels/DlgPreview.h"
#include "explorer/Explorer.h"
#include "FormTexts.h"
#include "panels/Panels.h"
#include "ShellTestSupport.h"
#include "browser/ThumbCache.h"
#include "imaging/Bitmap.h"

#include <QCoreApplication>
#include <QLabel>
#include <QDir>
#include <QTabWidget>

#include <functional>
#include <memory>

namespace {

class ShellFormTexts : public ShellTest
{
};

struct ZFormCase
{
    const char *Name;
    // Built as designed (untranslated) or as an entry routine creates it.
    std::function<QWidget *(bool translated)> Make;
};

// With ORVENA_SCREENSHOT_DIR set (run under xvfb-run), every page of a dialog as shown; the
// docked forms have no window of their own.
void SaveScreenshots(QWidget &form, const QString &name)
{
    const QString folder = qEnvironmentVariable("ORVENA_SCREENSHOT_DIR");
    if (folder.isEmpty() || form.windowType() != Qt::Dialog)
        return;
    ASSERT_TRUE(QDir().mkpath(folder));
    form.show();
    auto *pages = form.findChild<QTabWidget *>();
    const int count = pages ? pages->count() : 1;
    for (int i = 0; i < count; ++i) {
        if (pages)
            pages->setCurrentIndex(i);
        QCoreApplication::processEvents();
        const QString file = QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(name).arg(i + 1));
        EXPECT_TRUE(form.grab().save(file)) << file.toStdString();
    }
    form.hide();
}

template <class T, class... Args>
QWidget *Make(bool translated, Args &&...args)
{
    if (translated)
        return TDlgOrvena::create<T>(std::forward<Args>(args)...);
    return new T(std::forward<Args>(args)...);
}

TEST_F(ShellFormTexts, EveryTextShownComesFromTheLanguageFile)
{
    TDlgBrowser browser;
    TPrgConfig config;
    const ZFormCase forms[] = {
        {"about box", [](bool t) {
             auto *box = static_cast<TDlgInfoDialog *>(Make<TDlgInfoDialog>(t));
             box->FormCreate();
             return box;
         }},
        {"program options", [&config](bool t) {
             auto *dialog = static_cast<TDlgOptionen *>(Make<TDlgOptionen>(t));
             dialog->LoadSettings(config, 2);
             return dialog;
         }},
        {"database options", [](bool t) { return Make<TDlgDatabaseOptionen>(t); }},
        {"browser columns", [](bool t) { return Make<TDlgBrowserSpalten>(t); }},
        {"browser sort", [](bool t) { return Make<TDlgBrowserSortieren>(t); }},
        {"thumbnail size", [&browser](bool t) { return Make<TDlgBrowserAdjustThumbs>(t, browser); }},
        {"topic import", [](bool t) { return Make<TDlgImportTopics>(t, QStringLiteral("-")); }},
        // Its pages are made when it is first shown.
        {"filter panel", [](bool t) {
             QWidget *panel = Make<TDlgFilter>(t);
             panel->show();
             return panel;
         }},
        {"preview", [](bool t) { return Make<TDlgPreview>(t); }},
        {"description", [](bool t) { return Make<TDlgDescription>(t); }},
        {"technical info", [](bool t) { return Make<TDlgTechnicalInfo>(t); }},
        {"assignment", [](bool t) { return Make<TDlgAssignment>(t); }},
        {"properties", [](bool t) { return Make<TDlgImageProperties>(t); }},
        {"EXIF data", [](bool t) { return Make<TDlgExifDatenAnzeige>(t); }},
        {"explorer", [](bool t) { return Make<TDlgExplorer>(t); }},
    };
    for (const ZFormCase &form : forms) {
        SCOPED_TRACE(form.Name);
        const std::unique_ptr<QWidget> shown = ExpectFormTextsFromLanguageFile(form.Make);
        SaveScreenshots(*shown, shown->objectName());
    }
}

TEST_F(ShellFormTexts, TheCacheFiguresOfTheTechnicalPanelSurviveTheTranslation)
{
    // Set at creation, the figures were blanked by the translation until a picture came.
    CreateThumbnailCache(20);
    ThumbnailCache->ClearCache();
    ThumbnailCache->AddThumb(QStringLiteral("A"), ZBitmap(10, 10));
    std::unique_ptr<TDlgTechnicalInfo> panel(TDlgOrvena::create<TDlgTechnicalInfo>());
    panel->show();
    EXPECT_EQ(panel->Lbl_BilderImCache->text(), QStringLiteral("1 - %1% belegt").arg(ThumbnailCache->FillPercent()));
    EXPECT_EQ(panel->Lbl_CacheSize->text(), QStringLiteral("%1 MB").arg(ThumbnailCache->Budget() / 1024 / 1024));
    ThumbnailCache->ClearCache();
}

} // namespace
