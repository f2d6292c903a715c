// The clipping and the exposure dialog over a real catalogue: what they show of a picture, what
// they store in its record, and the store files and browser they bring up to date.
#include <gtest/gtest.h>

#include "PictureDialogTestSupport.h"

#include "AusschnittWaehlen.h"
#include "BelichtungsKorrektur.h"
#include "Format.h"
#include "Language.h"
#include "OrvenaEdit.h"
#include "PictureView.h"
#include "PrgConfig.h"
#include "imaging/Codecs.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <QTimer>


// Checks how clippings and exposure values travel between a picture's record and the dialogs that
// edit them. Stored rectangles count pixels from 1 and selections from 0, both including their
// last pixel, and the first test checks that conversion alone. The others queue their steps with
// WhenShown, and an answer for the prompter where one is needed, before ExecuteClipping or
// ExecuteExposureCorrection opens the dialog. The result of that call says whether something was
// saved; the record is then read anew from the store, and the browser probe lists which pictures
// were reported as changed.
TEST(ClippingConversion, StoredRectanglesAreOneBasedAndLimitedToThePicture)
{
    struct Case
    {
        const char *Name;
        ZRect Stored;
        QRect Selection; // on a picture of 200 x 150
    };
    // On 200 x 150, {101, 51, 400, 300} is first limited to 200 and 150 and then moved down by
    // one, which gives (100,50) to (199,149). A corner at 0 or -5 becomes 0. A rectangle that
    // starts at 300 has no pixel in the picture and gives an empty selection.
    const Case cases[] = {
        {"inside", {11, 21, 60, 70}, QRect(QPoint(10, 20), QPoint(59, 69))},
        {"whole picture", {1, 1, 200, 150}, QRect(0, 0, 200, 150)},
        {"beyond the right and lower edge", {101, 51, 400, 300}, QRect(QPoint(100, 50), QPoint(199, 149))},
        {"corner before the first pixel", {0, -5, 10, 10}, QRect(QPoint(0, 0), QPoint(9, 9))},
        {"wholly outside", {300, 10, 320, 20}, QRect()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QRect selection = ClippingToSelection(c.Stored, 200, 150);
        EXPECT_EQ(selection, c.Selection);
        // Only a rectangle that lay wholly inside can be turned back into itself; one that was
        // limited has lost its former edges.
        if (!selection.isEmpty() && c.Stored.Left >= 1 && c.Stored.Top >= 1 && c.Stored.Right <= 200 &&
            c.Stored.Bottom <= 150) {
            EXPECT_EQ(SelectionToClipping(selection), c.Stored);
        }
    }
}

TEST_F(PictureDialogs, AChosenSelectionIsStoredOneBasedWithNewStoreFilesAndTheBrowserTold)
{
    std::unique_ptr<ZBild> picture = AddFilePicture(200, 150);
    QString shownSize, shownPosition, status;
    WhenShown<TDlgAusschnittWaehlen>([&](TDlgAusschnittWaehlen &d) {
        // Without a clipping the whole picture is selected.
        shownSize = d.Lbl_Rahmengroesse->text();
        shownPosition = d.Lbl_RahmenPosition->text();
        status = d.StatusSize_->text();
        // Both corners belong to the selection: 59 - 10 + 1 and 69 - 20 + 1 make the 50 x 50 the
        // label must show at once.
        d.ImageViewer->SetSelection(QRect(QPoint(10, 20), QPoint(59, 69)));
        EXPECT_EQ(d.Lbl_Rahmengroesse->text(), QStringLiteral("50 x 50"));
        EXPECT_EQ(d.Lbl_RahmenPosition->text(), QStringLiteral("(10,20) / (59,69)"));
        SaveScreenshot(d, QStringLiteral("clipping.png"));
        d.Action_Okay->trigger();
    });
    // The answer has to be waiting before the dialog opens, because the question comes while
    // ExecuteClipping is still running.
    Prompter.AnswerConfirm({mrYes, false, false});
    EXPECT_TRUE(ExecuteClipping(*picture));

    EXPECT_EQ(shownSize, QStringLiteral("200 x 150"));
    EXPECT_EQ(shownPosition, QStringLiteral("(0,0) / (199,149)"));
    EXPECT_EQ(status, QStringLiteral("200 x 150"));
    ASSERT_EQ(Prompter.Confirmations().size(), 1);
    EXPECT_EQ(Prompter.Confirmations()[0].Key, QStringLiteral("PICTURE_DISPLAY_DETAIL_CREATE"));
    // Read anew from the store, so this sees what was written and not merely the object the dialog
    // worked on.
    const ZRect stored = Store.Read<ZBild>(picture->Ukey())->FieldByID(ZBild::FieldClipping)->AsRect();
    EXPECT_EQ(stored, (ZRect{11, 21, 60, 70}));
    // The preview is the clipping's 50 x 50, not the picture's 4 : 3.
    const QImage preview(picture->GetPreviewFileName());
    ASSERT_FALSE(preview.isNull());
    EXPECT_EQ(preview.width(), preview.height());
    EXPECT_TRUE(QFileInfo::exists(picture->GetThumbnailFileName()));
    EXPECT_EQ(Browser.Refreshed, QStringList{picture->Ukey()});
}

TEST_F(PictureDialogs, AStoredClippingIsShownAndOneBeyondTheFileIsLimitedToIt)
{
    struct Case
    {
        const char *Name;
        ZRect Stored;
        QString Position;
    };
    const Case cases[] = {
        {"inside", {11, 21, 60, 70}, QStringLiteral("(10,20) / (59,69)")},
        {"from a larger file that was replaced", {101, 51, 400, 300}, QStringLiteral("(100,50) / (199,149)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Every pass makes a picture of its own, with the clipping set before the record is added,
        // so the dialog finds it as stored data.
        std::unique_ptr<ZBild> picture =
            AddFilePicture(200, 150, [&](ZBild &p) { p.FieldByID(ZBild::FieldClipping)->SetAsRect(c.Stored); });
        QString position;
        WhenShown<TDlgAusschnittWaehlen>([&](TDlgAusschnittWaehlen &d) {
            position = d.Lbl_RahmenPosition->text();
            d.Action_Cancel->trigger();
        });
        EXPECT_FALSE(ExecuteClipping(*picture));
        EXPECT_EQ(position, c.Position);
        // Cancelling leaves the record as it was.
        EXPECT_EQ(Store.Read<ZBild>(picture->Ukey())->FieldByID(ZBild::FieldClipping)->AsRect(), c.Stored);
        // The probe lives as long as the fixture, so this covers the passes before as well.
        EXPECT_TRUE(Browser.Refreshed.isEmpty());
    }
}

TEST_F(PictureDialogs, RemovingAClippingSavesOnlyWhenThereWasOne)
{
    std::unique_ptr<ZBild> clipped =
        AddFilePicture(200, 150, [](ZBild &p) { p.FieldByID(ZBild::FieldClipping)->SetAsRect({11, 11, 60, 60}); });
    std::unique_ptr<ZBild> whole = AddFilePicture(200, 150);
    // Both pictures go through the same steps with the same yes; only the clipping of the first
    // may make a difference.
    for (ZBild *picture : {clipped.get(), whole.get()}) {
        WhenShown<TDlgAusschnittWaehlen>([](TDlgAusschnittWaehlen &d) { d.Action_Remove->trigger(); });
        Prompter.AnswerConfirm({mrYes, false, false});
        EXPECT_EQ(ExecuteClipping(*picture), picture == clipped.get());
        EXPECT_TRUE(Store.Read<ZBild>(picture->Ukey())->FieldByID(ZBild::FieldClipping)->IsNull());
    }
    EXPECT_EQ(Browser.Refreshed, QStringList{clipped->Ukey()});
    // The question is asked for the picture without a clipping too, although nothing is saved for
    // it.
    ASSERT_EQ(Prompter.Confirmations().size(), 2);
    EXPECT_EQ(Prompter.Confirmations()[1].Key, QStringLiteral("PICTURE_DISPLAY_DETAIL_REMOVE"));
}

TEST_F(PictureDialogs, OkOnTheUnchangedWholePictureAndADeclinedConfirmationStoreNothing)
{
    std::unique_ptr<ZBild> picture = AddFilePicture(120, 90);
    WhenShown<TDlgAusschnittWaehlen>([](TDlgAusschnittWaehlen &d) {
        d.Action_Okay->trigger();
    });
    Prompter.AnswerConfirm({mrYes, false, false});
    // Selecting the whole picture means the same as having no clipping, so even with a yes at hand
    // nothing counts as changed.
    EXPECT_FALSE(ExecuteClipping(*picture));
    // The record in memory keeps its missing clipping too.
    EXPECT_TRUE(picture->FieldByID(ZBild::FieldClipping)->IsNull());

    bool stillOpen = false;
    WhenShown<TDlgAusschnittWaehlen>([&](TDlgAusschnittWaehlen &d) {
        // A real part of the picture this time, so that only the refused confirmation keeps it
        // from being stored.
        d.ImageViewer->SetSelection(QRect(0, 0, 10, 10));
        d.Action_Okay->trigger();
        stillOpen = d.isVisible();
    });
    Prompter.AnswerConfirm({mrNo, false, false});
    EXPECT_FALSE(ExecuteClipping(*picture));
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(Store.Read<ZBild>(picture->Ukey())->FieldByID(ZBild::FieldClipping)->IsNull());
}

TEST_F(PictureDialogs, TheFrameRulesShapeTheSelectionAndTheEditsKeepTheirRange)
{
    std::unique_ptr<ZBild> picture = AddFilePicture(640, 480);
    WhenShown<TDlgAusschnittWaehlen>([&](TDlgAusschnittWaehlen &d) {
        // Without a selection OK is off and the texts show nothing.
        d.Chk_UseFrame->setChecked(true);
        EXPECT_FALSE(d.ImageViewer->HasSelection());
        EXPECT_FALSE(d.Action_Okay->isEnabled());
        EXPECT_EQ(d.Lbl_Rahmengroesse->text(), QStringLiteral("0 x 0"));
        EXPECT_EQ(d.ImageViewer->SelectionMode(), ZPictureView::smAspect);
        EXPECT_FALSE(d.Edit_Width->isEnabled());

        // click() acts as the user does and emits clicked(), which setChecked() would not.
        d.Rb_Size->click();
        d.Edit_Width->SetValue(200);
        d.Edit_Height->SetValue(100);
        // Off and on again makes the frame apply with the numbers just set, whatever state the
        // edits left the box in.
        d.Chk_UseFrame->setChecked(false);
        d.Chk_UseFrame->setChecked(true);
        EXPECT_EQ(d.ImageViewer->SelectionMode(), ZPictureView::smFixed);
        // A fixed frame appears at the top left corner in exactly the size entered.
        EXPECT_EQ(d.ImageViewer->Selection(), QRect(0, 0, 200, 100));

        // Absolute sizes stop at the picture's: 800 x 600 is refused on 640 x 480.
        d.Edit_Width->setText(QStringLiteral("800"));
        // This refusal is the source of the single message checked after the dialog, which names
        // the limits 1 and 640. The 640 tried next is the limit itself and still passes.
        EXPECT_FALSE(d.Edit_Width->IsValid(true));
        d.Edit_Width->setText(QStringLiteral("640"));
        EXPECT_TRUE(d.Edit_Width->IsValid(true));
        // With an aspect the two numbers are only a ratio, so 800 is accepted on a picture 640
        // wide.
        d.Rb_Aspect->click();
        d.Edit_Width->setText(QStringLiteral("800"));
        EXPECT_TRUE(d.Edit_Width->IsValid(true));

        // Typing into an edit takes "Anwenden" off.
        d.Edit_Height->setFocus();
        // A real key press, because QLineEdit emits textEdited() for typing but not for setText().
        QTest::keyClick(d.Edit_Height, Qt::Key_5);
        EXPECT_FALSE(d.Chk_UseFrame->isChecked());
        EXPECT_EQ(d.ImageViewer->SelectionMode(), ZPictureView::smFree);
        d.Action_Cancel->trigger();
    });
    EXPECT_FALSE(ExecuteClipping(*picture));
    ASSERT_EQ(Prompter.Messages().size(), 1);
    EXPECT_EQ(Prompter.Messages()[0].Text, FormatLangText(288, {QStringLiteral("1"), QStringLiteral("640")}));
}

TEST_F(PictureDialogs, ExposureShowsTheStoredValuesAndTheResetStoresTheNeutralOnes)
{
    std::unique_ptr<ZBild> picture = AddFilePicture(64, 48, [](ZBild &p) {
        // In the order of ExposureFields, which is also the order in which the edits are read
        // below. Gamma is stored in hundredths: 150 is shown as 1.50.
        const int values[] = {20, -10, 5, 0, 30, 150};
        for (size_t i = 0; i < 6; ++i)
            p.FieldByID(TDlgBelichtungsKorrektur::ExposureFields[i])->SetAsInteger(values[i]);
    });
    // With one colour everywhere, the pixel at (10,10) speaks for the whole view. It differs from
    // the picture file's content, so finding 100 in the dialog shows that it works from the stored
    // preview.
    ZBitmap grey(64, 48);
    grey.Fill(qRgb(100, 100, 100));
    Store.Db->WritePreview(*picture, grey);

    QStringList shown;
    QRgb before = 0, after = 0;
    WhenShown<TDlgBelichtungsKorrektur>([&](TDlgBelichtungsKorrektur &d) {
        for (QLineEdit *edit : {d.Edit_Helligkeit, d.Edit_Helligkeit_Rot, d.Edit_Helligkeit_Gruen,
                                d.Edit_Helligkeit_Blau, d.Edit_Kontrast, d.Edit_Gamma})
            shown.append(edit->text());
        // The original shows the preview uncorrected, the other view with the stored values.
        EXPECT_EQ(d.Image_Original->Bitmap().Pixel(10, 10), qRgb(100, 100, 100));
        before = d.Image_Gamma->Bitmap().Pixel(10, 10);
        SaveScreenshot(d, QStringLiteral("exposure.png"));
        // The reset has to reach the view at once; the record gets the neutral values only through
        // OK and the confirmation.
        d.Action_Reset->trigger();
        after = d.Image_Gamma->Bitmap().Pixel(10, 10);
        d.Action_Okay->trigger();
    });
    Prompter.AnswerConfirm({mrYes, false, false});
    EXPECT_TRUE(ExecuteExposureCorrection(*picture));

    EXPECT_EQ(shown, (QStringList{QStringLiteral("20%"), QStringLiteral("-10%"), QStringLiteral("5%"),
                                  QStringLiteral("0%"), QStringLiteral("30%"),
                                  FormatText(QStringLiteral("%.2f"), {1.5})}));
    EXPECT_NE(before, qRgb(100, 100, 100));
    // Neutral values must give back the very pixel of the preview, with no rounding left behind.
    EXPECT_EQ(after, qRgb(100, 100, 100));
    EXPECT_EQ(Prompter.Confirmations()[0].Key, QStringLiteral("PICTURE_EXPOSURE_SAVE"));
    std::unique_ptr<ZBild> stored = Store.Read<ZBild>(picture->Ukey());
    QList<int> values;
    for (uint32_t field : TDlgBelichtungsKorrektur::ExposureFields)
        values.append(stored->FieldByID(field)->AsInteger());
    // Neutral is 0 for brightness, the three colours and contrast, but 100 for gamma, which stands
    // for a factor of 1.00.
    EXPECT_EQ(values, (QList<int>{0, 0, 0, 0, 0, 100}));
    EXPECT_EQ(Browser.Refreshed, QStringList{picture->Ukey()});
}

TEST_F(PictureDialogs, ExposureCancelledOrNotConfirmedLeavesTheRecord)
{
    std::unique_ptr<ZBild> picture =
        AddFilePicture(32, 32, [](ZBild &p) { p.FieldByID(ZBild::FieldBrightness)->SetAsInteger(40); });
    // Both ways out use the same picture: the first pass must leave the 40 in place for the second
    // to start from.
    for (bool confirmDeclined : {false, true}) {
        SCOPED_TRACE(confirmDeclined ? "declined" : "cancelled");
        WhenShown<TDlgBelichtungsKorrektur>([&](TDlgBelichtungsKorrektur &d) {
            d.Tb_Helligkeit->setValue(-70);
            EXPECT_EQ(d.Edit_Helligkeit->text(), QStringLiteral("-70%"));
            if (confirmDeclined) {
                // The no given here leaves the dialog open with the slider still moved, so the
                // cancel below is what ends it.
                d.Action_Okay->trigger();
                EXPECT_TRUE(d.isVisible());
            }
            d.Action_Cancel->trigger();
        });
        // Though written after the steps, this runs before them: they wait until
        // ExecuteExposureCorrection shows the dialog.
        if (confirmDeclined)
            Prompter.AnswerConfirm({mrNo, false, false});
        EXPECT_FALSE(ExecuteExposureCorrection(*picture));
        // The caller's object is checked beside the store, because a value tried on the slider
        // must not stay behind in it either.
        EXPECT_EQ(picture->FieldByID(ZBild::FieldBrightness)->AsInteger(), 40);
        EXPECT_EQ(Store.Read<ZBild>(picture->Ukey())->FieldByID(ZBild::FieldBrightness)->AsInteger(), 40);
    }
    EXPECT_TRUE(Browser.Refreshed.isEmpty());
}

TEST_F(PictureDialogs, TheFrameChoiceAndItsSizesAreKeptForTheNextTime)
{
    // Declared before the configuration that keeps its data there, so the folder is removed only
    // after that object is gone.
    QTemporaryDir settings;
    TPrgConfig config(settings.filePath(QStringLiteral("registry")));
    TPrgConfig *previous = Config;
    // The dialog reaches its settings through this global pointer. It points at a local object
    // until it is put back below, so the checks in between must not leave the test early, as an
    // ASSERT would.
    Config = &config;
    std::unique_ptr<ZBild> picture = AddFilePicture(640, 480);
    WhenShown<TDlgAusschnittWaehlen>([](TDlgAusschnittWaehlen &d) {
        d.Rb_Size->click();
        d.Edit_Width->SetValue(320);
        d.Edit_Height->SetValue(200);
        // Cancelling drops the clipping but not the frame choice: the kind of frame and its sizes
        // must survive it.
        d.Action_Cancel->trigger();
    });
    EXPECT_FALSE(ExecuteClipping(*picture));
    // The flags start as the opposite of the expected values and the sizes at 0, so a second
    // dialog that never ran cannot pass.
    bool size = false, frame = true;
    int width = 0, height = 0;
    QRect selection;
    WhenShown<TDlgAusschnittWaehlen>([&](TDlgAusschnittWaehlen &d) {
        size = d.Rb_Size->isChecked();
        frame = d.Chk_UseFrame->isChecked();
        width = d.Edit_Width->GetAsInteger();
        height = d.Edit_Height->GetAsInteger();
        selection = d.ImageViewer->Selection();
        d.Action_Cancel->trigger();
    });
    EXPECT_FALSE(ExecuteClipping(*picture));
    // Put back before the final checks, and before the local configuration is destroyed at the end
    // of the test.
    Config = previous;
    EXPECT_TRUE(size);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    // "Anwenden" is not kept: the picture's own selection shows until it is set again.
    EXPECT_FALSE(frame);
    EXPECT_EQ(selection, QRect(0, 0, 640, 480));
}
