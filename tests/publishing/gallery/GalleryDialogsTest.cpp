// The run options and the progress window. With ORVENA_SCREENSHOT_DIR set, gallery-options.png
// and gallery-progress.png go there (run under xvfb-run to see them as drawn).
#include "GalleryTestSupport.h"

#include "FormTexts.h"
#include "Language.h"
#include "gallery/GalerieExecParam.h"
#include "gallery/GalerieProgress.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace GalleryDialogsTest {

// Both early exits and the drawing leave the form's own state alone apart from showing it, so a
// test should call this after its checks on visibility.
void SaveShot(QWidget &form, const char *name)
{
    const QString folder = qEnvironmentVariable("ORVENA_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    form.show();
    QApplication::processEvents();
    form.grab().save(QDir(folder).filePath(QString::fromLatin1(name)));
}

} // namespace GalleryDialogsTest

class GalleryDialogs : public GalleryCatalogueTest
{
};

TEST_F(GalleryDialogs, EveryTextComesFromTheLanguageFile)
{
    ExpectFormTextsOfEach({{"parameters", FormMaker<TDlgGalerieExecParam>()}, {"progress", FormMaker<TDlgGalerieProgress>()}});
}

TEST_F(GalleryDialogs, CopyResourcesNeedsAResourceFolder)
{
    std::unique_ptr<TDlgGalerieExecParam> dialog(TDlgOrvena::create<TDlgGalerieExecParam>());
    EXPECT_TRUE(dialog->Chk_CopyResources->isChecked());
    // Without a resource folder the box is disabled, and GetCopyResources must say false although
    // the box started out checked.
    dialog->SetHasResourceFolder(false);
    EXPECT_FALSE(dialog->Chk_CopyResources->isEnabled());
    EXPECT_FALSE(dialog->GetCopyResources());
    // Two boxes are ticked and the one for forced pictures is left alone. ApplyTo must carry over
    // the ticks as ForceThumbnails and DontSaveXmlFiles, and leave ForcePictures and CopyResources
    // false.
    dialog->Chk_CreateThumbNails->setChecked(true);
    dialog->Chk_DontSaveXMLFiles->setChecked(true);
    ZOrvenaGallery gallery(*FDb, FGallery);
    dialog->ApplyTo(gallery);
    EXPECT_FALSE(gallery.CopyResources);
    EXPECT_FALSE(gallery.ForcePictures);
    EXPECT_TRUE(gallery.ForceThumbnails);
    EXPECT_TRUE(gallery.DontSaveXmlFiles);
    GalleryDialogsTest::SaveShot(*dialog, "gallery-options.png");
}

TEST_F(GalleryDialogs, EscapeSetsTheCancelFlagAndClosingDoesToo)
{
    std::unique_ptr<TDlgGalerieProgress> window(TDlgOrvena::create<TDlgGalerieProgress>());
    window->show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the flag can be read on the next line.
    // Escape asks for a stop but must leave the window open, unlike the usual behaviour of a
    // QDialog.
    QApplication::sendEvent(window.get(), &escape);
    EXPECT_TRUE(window->Cancelled());
    EXPECT_TRUE(window->isVisible());
    // The flag is still set from Escape. Without clearing it, the last check would pass even if
    // closing the window did nothing.
    window->ClearCancel();
    window->close();
    EXPECT_TRUE(window->Cancelled());
}

// A run from the window: Escape while the pictures are rendered stops it with the cancel text in
// an error box; then the button reads "Schließen" and a press ends the wait.
TEST_F(GalleryDialogs, CancelledRunWaitsForTheCloseButton)
{
    // Six pictures leave work to be done after the first one has been logged, so the cancel falls
    // inside the run.
    AddFilmAlbum(6);

    QString buttonAtEnd;
    bool escaped = false;
    QTimer watch;
    // With interval 0 the timer fires whenever the event loop has nothing else to do. Generate
    // blocks this thread, so the watch runs when events are processed inside that call.
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // The window is created during the run, so it is looked up afresh at every tick; a tick
        // that comes too early finds none and returns.
        TDlgGalerieProgress *window = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *progress = qobject_cast<TDlgGalerieProgress *>(widget))
                window = progress;
        if (!window)
            return;
        // The log line for picture 12-001 proves that rendering has begun. The flag keeps Escape
        // from being sent again at later ticks, where the line is still in the log.
        if (!escaped && window->Logging->toPlainText().contains(FormatLangText(738, {QStringLiteral("12-001"), QStringLiteral("Bild 1")}))) {
            escaped = true;
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(window, &escape);
        } else if (window->Btn_Cancel->text() == GetLangText(266)) {
            buttonAtEnd = window->Btn_Cancel->text();
            GalleryDialogsTest::SaveShot(*window, "gallery-progress.png");
            // Generate waits for this press at the end of a cancelled run; without it the test
            // would hang.
            window->Btn_Cancel->click();
        }
    });
    watch.start();
    ZOrvenaGallery gallery(*FDb, FGallery);
    gallery.Generate(nullptr);
    watch.stop();
    EXPECT_TRUE(escaped);
    EXPECT_EQ(buttonAtEnd, GetLangText(266));
    // One message and no more: the cancel text. The album's index page must be missing, since the
    // run stopped while it was still on the pictures.
    ASSERT_EQ(FPrompter.Messages().size(), 1);
    EXPECT_EQ(FPrompter.Messages().first().Text, GetLangText(8903));
    EXPECT_FALSE(QFileInfo::exists(FOut + QStringLiteral("album/index.html")));
}
