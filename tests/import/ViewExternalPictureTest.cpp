/*
 * Drives the external picture viewer from code and checks what it shows, after first testing the
 * plain functions for zoom steps, file lists and the index following a deletion. The viewer tests
 * write small pictures into a temporary folder, open the viewer on them and read back its actions,
 * status panels and picture. Some of them also set globals that must be cleared again: Config,
 * pointed at a configuration local to the test, and the preview panel source, as which a fake
 * registers itself. A scripted prompter supplies the answers to the delete questions.
 */
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QFile>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <gtest/gtest.h>

#include "Language.h"
#include "LanguageSource.h"
#include "PrgConfig.h"
#include "ScriptedPrompter.h"
#include "ViewExternalPicture.h"
#include "imaging/Codecs.h"

namespace {

// The colour does not survive exactly, since JPEG is lossy; tests compare pixels read back from
// these files through Near.
QString WritePicture(const QDir &dir, const QString &name, int width, int height, QRgb colour)
{
    ZBitmap bitmap(width, height);
    bitmap.Fill(colour);
    const QString path = dir.filePath(name);
    SaveJpegFile(bitmap, path, 95);
    return path;
}

// Saves what the window shows when ORVENA_SCREENSHOTS names a folder (run under xvfb-run to look
// at the viewer); the assertions stand either way.
void Keep(QWidget &widget, const char *name)
{
    const QByteArray folder = qgetenv("ORVENA_SCREENSHOTS");
    if (!folder.isEmpty())
        widget.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromLatin1(name) + ".png"));
}

// Each channel may be off by up to 23 either way, enough for JPEG rounding yet far too little to
// confuse the test colours with each other.
bool Near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) < 24 && std::abs(qGreen(a) - qGreen(b)) < 24 && std::abs(qBlue(a) - qBlue(b)) < 24;
}

} // namespace

TEST(ViewerZoom, StepsGoFromTheFirstStepNotBelow)
{
    // A zoom between two steps need not go to its neighbour: 37 zooms in to 100, although 50 is a
    // step too, as 100 zooming out shows. At the ends the target stays within 2 and 1600, so 5000
    // zooming "in" falls to 1600 and 1 zooming "out" rises to 2.
    const struct
    {
        int zoom;
        int in;
        int out;
    } cases[] = {{37, 100, 25}, {800, 1600, 400}, {100, 110, 50}, {2, 5, 2}, {1600, 1600, 800}, {1, 5, 2},
                 {5000, 1600, 800}, {101, 120, 100}};
    for (const auto &c : cases) {
        EXPECT_EQ(ViewerZoomInTarget(c.zoom), c.in) << c.zoom;
        EXPECT_EQ(ViewerZoomOutTarget(c.zoom), c.out) << c.zoom;
    }
}

TEST(ViewerFileList, OneSelectedTakesAllSeveralTakeThemselves)
{
    QList<ZShellListItem> items;
    for (int i = 0; i < 30; ++i)
        items.append({QStringLiteral("/p/%1.jpg").arg(i), false, false});
    // From here on, items behind position 10 are one further along than their number: items[20] is
    // /p/19.jpg. The start index must count files and not items, so it has to come out as 19.
    items.insert(10, {QString(), false, false}); // a shell item without a path
    items[20].Selected = items[20].Focused = true;
    QStringList files;
    int start = -1;
    ASSERT_TRUE(BuildExternalFileList(items, files, start));
    EXPECT_EQ(files.size(), 30);
    EXPECT_EQ(files[start], items[20].Path);

    // The focus stays on item 20, which is no longer selected. The start is then the first of the
    // selected files, not the focused one.
    items[20].Selected = false;
    for (int i : {3, 7, 25})
        items[i].Selected = true;
    ASSERT_TRUE(BuildExternalFileList(items, files, start));
    EXPECT_EQ(files, (QStringList{items[3].Path, items[7].Path, items[25].Path}));
    EXPECT_EQ(start, 0);

    // The second argument is the number of files left after the deletion, not before it.
    EXPECT_EQ(IndexAfterDelete(0, 2), 0);  // the new first
    EXPECT_EQ(IndexAfterDelete(1, 2), 1);  // the one that took its place
    EXPECT_EQ(IndexAfterDelete(2, 2), 1);  // the new last
    EXPECT_EQ(IndexAfterDelete(0, 0), -1); // none left
}

TEST(ExternalViewer, PagesZoomsAndShowsAMissingFileAsNotFound)
{
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    // The viewer's settings as they stand by default: a white frame of 10 pixels.
    TPrgConfig config(dir.filePath(QStringLiteral("registry")));
    // The global points at a local object, so it has to be reset before this test returns.
    Config = &config;
    // The program's own texts, so captions and the zoom steps' captions show as the user sees them.
    QFile source(QStringLiteral(ORVENA_SOURCE_DIR "/resources/orvena.de.txt"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray lng;
    QString error;
    ASSERT_TRUE(BuildLanguageFile(source.readAll(), lng, error)) << error.toStdString();
    QFile lngFile(dir.filePath(QStringLiteral("orvena.lng")));
    ASSERT_TRUE(lngFile.open(QIODevice::WriteOnly));
    lngFile.write(lng);
    // Closing writes out what is still buffered; the loader opens the file by name and would
    // otherwise see it incomplete.
    lngFile.close();
    ASSERT_TRUE(LoadLanguageFileFrom(lngFile.fileName()));
    // The middle path is never written to disk, which makes index 1 the missing file.
    const QStringList files = {WritePicture(dir, QStringLiteral("a.jpg"), 640, 480, qRgb(0, 0, 255)),
                               dir.filePath(QStringLiteral("gone.jpg")),
                               WritePicture(dir, QStringLiteral("c.jpg"), 40, 40, qRgb(0, 200, 0))};
    QList<ZShellListItem> items;
    for (const QString &f : files)
        items.append({f, false, false});
    // With a single item selected the viewer takes the whole list, hence "1 / 3" below.
    items[0].Selected = items[0].Focused = true;
    QPointer<TDlgViewExternalPicture> viewer = TDlgViewExternalPicture::CreateFromShellList(nullptr, items);
    ASSERT_TRUE(viewer);
    // Closing must not free the viewer here, because the test deletes it itself at the end.
    viewer->setAttribute(Qt::WA_DeleteOnClose, false);
    viewer->resize(1024, 768);
    viewer->show();
    // Lets the pending show and layout events run before the window's state is read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(viewer->Action_FirstPicture->isEnabled());
    EXPECT_FALSE(viewer->Action_PrevPicture->isEnabled());
    EXPECT_TRUE(viewer->Action_NextPicture->isEnabled());
    EXPECT_TRUE(viewer->Action_Rotate->isEnabled());
    EXPECT_EQ(viewer->StatusPanels[1]->text(), QStringLiteral("1 / 3"));
    EXPECT_EQ(viewer->StatusPanels[2]->text(), QDir::toNativeSeparators(files[0]));
    const QImage shown = viewer->View->Picture();
    // Decoded at the smallest scale that still covers the view's smaller side: here in full.
    EXPECT_EQ(shown.width(), 640);
    // The decoded centre is compared with a tolerance, the frame exactly, as it is drawn after
    // decoding. It covers the picture's own edge: the width stays 640 and does not grow by the
    // frame.
    EXPECT_TRUE(Near(shown.pixel(shown.width() / 2, shown.height() / 2), qRgb(0, 0, 255)));
    EXPECT_EQ(shown.pixel(0, 0), qRgb(255, 255, 255)); // the frame
    Keep(*viewer, "viewer-picture");

    // Zoom from the shrunk size, then in steps.
    EXPECT_EQ(viewer->Action_NextPicture->text(), QStringLiteral("Nächstes Bild"));
    // The captions announce the step the next click would take, with the same targets as in the
    // zoom table above: 100 and 25 for 37.
    viewer->SetZoomPercent(37);
    EXPECT_EQ(viewer->Action_ZoomIn->text(), QStringLiteral("Zoom 100%"));
    EXPECT_EQ(viewer->Action_ZoomOut->text(), QStringLiteral("Zoom 25%"));
    viewer->ZoomIn();
    EXPECT_EQ(viewer->ZoomStepValue(), 100);
    EXPECT_EQ(viewer->StatusPanels[0]->text(), QStringLiteral("100%"));
    viewer->SetZoomPercent(800);
    viewer->ZoomIn();
    EXPECT_EQ(viewer->ZoomStepValue(), 1600);
    // 1600 is the top step, so there is nothing left to zoom in to.
    EXPECT_FALSE(viewer->Action_ZoomIn->isEnabled());
    viewer->AutoShrink();

    // A file that cannot be found does not stop the paging or get skipped: it keeps its index and
    // a 300 x 200 picture with red in it stands in for it.
    viewer->NextPicture();
    EXPECT_EQ(viewer->CurrentIndex(), 1);
    const QImage missing = viewer->View->Picture();
    EXPECT_EQ(missing.size(), QSize(300, 200));
    EXPECT_EQ(missing.pixel(150, 150), qRgb(255, 0, 0));
    Keep(*viewer, "viewer-not-found");
    viewer->NextPicture();
    EXPECT_FALSE(viewer->Action_NextPicture->isEnabled());
    EXPECT_TRUE(viewer->Action_FirstPicture->isEnabled());
    // 40 x 40 is below the frame's minimum: the picture is as decoded, green to the edge.
    EXPECT_TRUE(Near(viewer->View->Picture().pixel(0, 0), qRgb(0, 200, 0)));
    viewer->FirstPicture();
    EXPECT_EQ(viewer->CurrentIndex(), 0);
    // The viewer goes first, so that Config stays valid for as long as the viewer exists.
    delete viewer;
    Config = nullptr;
    FreeLanguageFile();
}

TEST(ExternalViewer, DeleteGoesToTheTrashAndTheLastFileClosesTheViewer)
{
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    // The trash of this run, not the user's.
    QTemporaryDir data;
    // The desktop trash lies below this folder, so the variable must be set before the first
    // deletion and put back at the end. If it was unset it comes back empty, which the XDG rules
    // treat alike.
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    const QString a = WritePicture(dir, QStringLiteral("a.jpg"), 64, 64, qRgb(10, 10, 10));
    const QString b = WritePicture(dir, QStringLiteral("b.jpg"), 64, 64, qRgb(200, 10, 10));
    auto *viewer = TDlgOrvena::create<TDlgViewExternalPicture>(QStringList{a, b}, 0, nullptr);
    // Becomes null once the viewer is destroyed; the raw pointer would not tell.
    QPointer<TDlgViewExternalPicture> guard(viewer);
    viewer->show();
    {
        // The answers are used up in order: No for the first call, Yes for the second. The inner
        // block ends this prompter before the next one is made.
        ZScriptedPrompter prompter({mrNo, mrYes});
        viewer->DeleteCurrent(); // No: nothing happens
        EXPECT_TRUE(QFile::exists(a));
        viewer->DeleteCurrent();
        ASSERT_EQ(prompter.Confirmations().size(), 2);
        EXPECT_EQ(prompter.Confirmations()[0].Key, QStringLiteral("VIEWER_DELETE_EXTERNAL"));
    }
    EXPECT_FALSE(QFile::exists(a));
    // Index 0 was removed with one file left, so b moves up into its place.
    EXPECT_EQ(viewer->Files(), QStringList{b});
    EXPECT_EQ(viewer->CurrentFile(), b);
    {
        ZScriptedPrompter prompter({mrYes});
        viewer->DeleteCurrent();
    }
    // The viewer frees itself through a deferred delete. No event loop is running in the test, so
    // the event has to be sent by hand before the guard is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard); // closed and freed itself
    EXPECT_FALSE(QFile::exists(b));
    // Both files were moved, not erased, and the refused first attempt added nothing.
    EXPECT_EQ(QDir(data.path() + QStringLiteral("/Trash/files")).entryList(QDir::Files).size(), 2);
    qputenv("XDG_DATA_HOME", oldData);
}

TEST(ExternalViewer, AFailingTrashKeepsTheFile)
{
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    const QString a = WritePicture(dir, QStringLiteral("a.jpg"), 64, 64, qRgb(10, 10, 10));
    auto *viewer = TDlgOrvena::create<TDlgViewExternalPicture>(QStringList{a}, 0, nullptr);
    viewer->setAttribute(Qt::WA_DeleteOnClose, false);
    // Replaces the step that moves files to the trash with one that reports failure and leaves the
    // file alone.
    viewer->Trash = [](const QStringList &paths) {
        ZShellResult result;
        result.Error = ZShellError::Trash;
        result.Path = paths.value(0);
        return result;
    };
    {
        ZScriptedPrompter prompter({mrYes});
        viewer->DeleteCurrent();
        ASSERT_EQ(prompter.Messages().size(), 2); // the question and the error
        EXPECT_EQ(prompter.Messages()[1].Kind, ZMessageKind::Error);
    }
    EXPECT_TRUE(QFile::exists(a));
    // The list may lose an entry only after the trash has succeeded; otherwise the viewer would
    // drop a file that still exists.
    EXPECT_EQ(viewer->Files(), QStringList{a});
    delete viewer;
}

namespace {

// The preview panel as the main window shows a file in it.
class ZFakePreviewPanel : public ZPreviewPanelSource
{
public:
    // Registration lasts exactly as long as the object, so the global source never points at a
    // panel that is gone.
    ZFakePreviewPanel() { SetPreviewPanelSource(this); }
    ~ZFakePreviewPanel() override { SetPreviewPanelSource(nullptr); }
    QString ShownFile() const override { return File; }
    QImage ShownBitmap() const override { return Bitmap; }
    QString File;
    QImage Bitmap;
};

} // namespace

TEST(ExternalViewer, AFileThePreviewPanelDecodedAlikeIsCopiedFromIt)
{
    QTemporaryDir tmp;
    QDir dir(tmp.path());
    TPrgConfig config(dir.filePath(QStringLiteral("registry")));
    Config = &config;
    // JPEG files in full, whatever the view's size: a read one shows the file's own size.
    config.SetLoadJpgFullscreen(1);
    // Size tells where a picture came from: 200 x 150 was read from disk, 120 x 90 copied from the
    // panel. Magenta occurs in none of the files.
    QImage onDisk(200, 150, QImage::Format_RGB32);
    onDisk.fill(qRgb(0, 200, 0));
    const QString png = dir.filePath(QStringLiteral("p.png"));
    ASSERT_TRUE(onDisk.save(png, "PNG"));
    // A name of no registered format; the library still reads it by its content.
    const QString unknown = dir.filePath(QStringLiteral("p.unbekannt"));
    ASSERT_TRUE(QFile::copy(png, unknown));
    const QString jpeg = WritePicture(dir, QStringLiteral("j.jpg"), 200, 150, qRgb(0, 0, 255));
    QImage panelPicture(120, 90, QImage::Format_RGB32);
    panelPicture.fill(qRgb(255, 0, 255));

    enum Expect { Copied, Read };
    struct Case
    {
        const char *name;
        QString file;
        QString shown; // the panel's file
        bool panelHasPicture;
        int rawFullscreen;
        int rawPreview;
        Expect expect;
    };
    // Copying needs the panel to show the same file and to hold a picture of it. A registered
    // format also needs equal RAW settings for both views, an unregistered one does not, and a
    // JPEG is read again in either case.
    const Case cases[] = {
        {"a registered format, RAW decoded alike", png, png, true, 1, 1, Copied},
        {"a registered format, RAW decoded otherwise", png, png, true, 0, 1, Read},
        {"the panel shows another file", png, jpeg, true, 1, 1, Read},
        {"the panel could not read the file", png, png, false, 1, 1, Read},
        {"JPEG: the panel decodes at its own scale", jpeg, jpeg, true, 1, 1, Read},
        {"no registered format, RAW settings apart", unknown, unknown, true, 0, 1, Copied},
        {"no registered format, the panel shows another", unknown, png, true, 1, 1, Read},
    };
    ZFakePreviewPanel panel;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        panel.File = c.shown;
        // A null image plays the panel that failed to read its file. Otherwise the panel's image
        // shares its pixels with panelPicture until one of them is written to, which is why
        // panelPicture is checked after the loop.
        panel.Bitmap = c.panelHasPicture ? panelPicture : QImage();
        config.SetLoadRawFullscreen(c.rawFullscreen);
        config.SetLoadRawPreview(c.rawPreview);
        // A fresh viewer for each case keeps earlier pictures out of the result. It is never
        // shown, so loading is called directly.
        TDlgViewExternalPicture viewer(QStringList{c.file}, 0);
        viewer.resize(800, 600);
        viewer.LoadCurrentPicture();
        const QImage shown = viewer.View->Picture();
        EXPECT_EQ(shown.size(), c.expect == Copied ? QSize(120, 90) : QSize(200, 150));
        if (c.expect == Copied) {
            // The centre of 120 x 90, well clear of the frame.
            EXPECT_TRUE(Near(shown.pixel(60, 45), qRgb(255, 0, 255)));
        }
    }
    // The panel's own picture stays as it was under the frame drawn into the copy.
    EXPECT_EQ(panelPicture.pixel(0, 0), qRgb(255, 0, 255));
    Config = nullptr;
}
