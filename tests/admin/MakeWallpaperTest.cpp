// The desktop wallpaper: how a picture is cut and fitted to the screen, what the dialog loads
// again when its switches change, and what reaches the desktop, always a fake one.
#include <gtest/gtest.h>

#include "PictureDialogTestSupport.h"

#include "Language.h"
#include "MakeWallpaper.h"
#include "PictureView.h"
#include "records/Session.h"

#include <QCheckBox>
#include <QImage>

namespace {

// Registers itself through SetWallpaperDesktop for as long as it lives and passes nullptr on
// destruction, so no pointer to a dead fake is left behind for the next test.
class ZFakeDesktop : public ZWallpaperDesktop
{
public:
    ZFakeDesktop() { SetWallpaperDesktop(this); }
    ~ZFakeDesktop() override { SetWallpaperDesktop(nullptr); }
    QSize ScreenSize() const override { return Screen; }
    QColor BackgroundColor() const override { return Qt::darkCyan; }
    QString ProfileFolder() const override { return Profile.path() + QLatin1Char('/'); }
    bool SetWallpaper(const QString &fileName, QString &error) override
    {
        // The name is recorded before the refusal is looked at, so a refused attempt counts in Set
        // as well. The refusal test relies on this for its count of two.
        Set.append(fileName);
        if (!Refusal.isEmpty())
            error = Refusal;
        return Refusal.isEmpty();
    }

    // The expected sizes and pixel positions of the dialog tests are worked out for this 5:4
    // screen, so a change here means new numbers there.
    QSize Screen{1280, 1024};
    // Empty means the desktop accepts the picture. Other text makes SetWallpaper fail and comes
    // back as the error.
    QString Refusal;
    QStringList Set;
    // The wallpaper file is really written, into this temporary folder, which QTemporaryDir
    // removes together with the fixture.
    QTemporaryDir Profile;
};

class Wallpaper : public PictureDialogs
{
protected:
    // gtest builds a new fixture for each test, so Set and Refusal start out empty.
    ZFakeDesktop Desktop;
    // The user may edit pictures, so the clipping and exposure commands are offered.
    ZSession FSession;
};

} // namespace

TEST(WallpaperGeometry, CutsAndFitsToTheScreen)
{
    struct Case
    {
        const char *Name;
        QSize Picture;
        bool Correct, Fit;
        // In the coordinates of the original picture. Fitted is the size after scaling, and
        // ScreenCut lies within that fitted picture.
        QRect AspectCut;
        QSize Fitted;
        QRect ScreenCut;
    };
    const QSize screen(1280, 1024);
    // For 3000 x 2000 the full height of 2000 allows a width of 2000 * 1280 / 1024 = 2500, so 500
    // columns go, 250 on each side. The screen then takes the middle: (2500 - 1280) / 2 = 610 and
    // (2000 - 1024) / 2 = 488. Fitting uses the smaller of the two scales: 800 x 600 grows by 1.6,
    // not 1.7, and becomes 1280 x 960.
    const Case cases[] = {
        {"proportion: the cut, then its centre", {3000, 2000}, true, false, {250, 0, 2500, 2000}, {2500, 2000}, {610, 488, 1280, 1024}},
        {"proportion and fitted", {3000, 2000}, true, true, {250, 0, 2500, 2000}, {1280, 1024}, {0, 0, 1280, 1024}},
        {"neither, smaller than the screen", {800, 600}, false, false, {0, 0, 800, 600}, {800, 600}, {0, 0, 800, 600}},
        {"neither, wider than the screen", {2000, 600}, false, false, {0, 0, 2000, 600}, {2000, 600}, {360, 0, 1280, 600}},
        {"proportion of an upright picture", {1000, 2000}, true, false, {0, 600, 1000, 800}, {1000, 800}, {0, 0, 1000, 800}},
        {"fitted, wider than the screen's proportion", {800, 600}, false, true, {0, 0, 800, 600}, {1280, 960}, {0, 0, 1280, 960}},
        {"fitted, narrower", {600, 800}, false, true, {0, 0, 600, 800}, {768, 1024}, {0, 0, 768, 1024}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const ZWallpaperGeometry g = WallpaperGeometry(c.Picture, screen, c.Correct, c.Fit);
        EXPECT_EQ(g.AspectCut, c.AspectCut);
        EXPECT_EQ(g.Fitted, c.Fitted);
        EXPECT_EQ(g.ScreenCut, c.ScreenCut);
    }
}

TEST(WallpaperDesktopParts, FileNameColourAndCommands)
{
    // None, one or two trailing slashes lead to the same file. An empty profile gives an empty
    // name, not a file in the root folder.
    const std::pair<QString, QString> names[] = {
        {QStringLiteral("/home/anna/"), QStringLiteral("/home/anna/orvena_wallpaper.bmp")},
        {QStringLiteral("/home/anna"), QStringLiteral("/home/anna/orvena_wallpaper.bmp")},
        {QStringLiteral("/home/anna//"), QStringLiteral("/home/anna/orvena_wallpaper.bmp")},
        {QString(), QString()},
    };
    for (const auto &[profile, file] : names)
        EXPECT_EQ(WallpaperFileName(profile), file) << profile.toStdString();

    // Extra blanks around the three numbers do no harm. Too few numbers, letters or a part above
    // 255 give black.
    const std::pair<const char *, QColor> colours[] = {
        {"58 110 165", QColor(58, 110, 165)}, {" 1  2 3 ", QColor(1, 2, 3)}, {"", Qt::black},
        {"1 2", Qt::black},                   {"a b c", Qt::black},          {"300 0 0", Qt::black},
    };
    for (const auto &[text, colour] : colours)
        EXPECT_EQ(ParseDesktopColour(QString::fromLatin1(text)), colour) << text;

    const QString file = QStringLiteral("/home/anna/orvena_wallpaper.bmp");
    // The desktop name may be a list with colons, and GNOME is found as its second part. The
    // picture goes to gsettings as a file URI, while KDE below gets the plain path.
    const QList<ZDesktopCommand> gnome = WallpaperCommands(QStringLiteral("ubuntu:GNOME"), file);
    ASSERT_EQ(gnome.size(), 2);
    EXPECT_EQ(gnome[0].Program, QStringLiteral("gsettings"));
    EXPECT_EQ(gnome[0].Arguments, (QStringList{QStringLiteral("set"), QStringLiteral("org.gnome.desktop.background"),
                                               QStringLiteral("picture-uri"), QStringLiteral("file://") + file}));
    const QList<ZDesktopCommand> kde = WallpaperCommands(QStringLiteral("KDE"), file);
    ASSERT_EQ(kde.size(), 1);
    EXPECT_EQ(kde[0].Arguments, QStringList{file});
    // A file name is one argument, never text a shell reads.
    const QString odd = QStringLiteral("/home/a b/$(x);'.bmp");
    // The blank, the dollar sign and the quote must arrive unchanged, neither escaped nor split.
    EXPECT_EQ(WallpaperCommands(QStringLiteral("MATE"), odd)[0].Arguments.last(), odd);
    EXPECT_TRUE(WallpaperCommands(QString(), file).isEmpty());
    EXPECT_TRUE(WallpaperCommands(QStringLiteral("Unknown"), file).isEmpty());
}

TEST_F(Wallpaper, TheCutCentreOfTheScreenReachesTheDesktopAndFittingScalesTheCut)
{
    // The same size as the first two geometry cases, so their numbers hold here too.
    std::unique_ptr<ZBild> picture = AddFilePicture(3000, 2000, {}, true);
    const QString expectedFile = WallpaperFileName(Desktop.ProfileFolder());
    for (bool fit : {false, true}) {
        SCOPED_TRACE(fit ? "fitted" : "cut");
        // Each flag starts with the opposite of what is expected, so a dialog that never appears
        // fails the test.
        bool okBefore = true, okAfter = false, closed = false;
        QSize preview;
        WhenShown<TDlgMakeWallpaper>([&](TDlgMakeWallpaper &d) {
            okBefore = d.Action_Okay->isEnabled();
            // click() toggles, so the steps count on the box being off whenever a dialog opens.
            d.Chk_CorrectAspectRatio->click();
            if (fit)
                d.Chk_FitIn->click();
            d.Action_Preview->trigger();
            okAfter = d.Action_Okay->isEnabled();
            EXPECT_FALSE(d.Action_Preview->isEnabled());
            // Both rounds end at 1280 x 1024, and a quarter of that is 320 x 256.
            preview = QSize(d.Image_Desktop->PictureWidth(), d.Image_Desktop->PictureHeight());
            if (!fit)
                SaveScreenshot(d, QStringLiteral("wallpaper.png"));
            d.Action_Okay->trigger();
            closed = !d.isVisible();
        });
        ExecuteMakeWallpaper(*picture);
        EXPECT_FALSE(okBefore);
        EXPECT_TRUE(okAfter);
        EXPECT_TRUE(closed);
        // The desktop preview is the result reduced to the panel's width of 320.
        EXPECT_EQ(preview, QSize(320, 256));
        ASSERT_EQ(Desktop.Set, QStringList{expectedFile});
        // Both rounds write the same file name, so the list is emptied for the next round to find
        // exactly one entry again.
        Desktop.Set.clear();
        const QImage written(expectedFile, "BMP");
        ASSERT_FALSE(written.isNull());
        EXPECT_EQ(written.size(), QSize(1280, 1024));
        // Exact colours are compared only without fitting, because scaling blends neighbouring
        // pixels.
        if (!fit) {
            // Cut at (250, 0) for the proportion, then from (610, 488) for the screen.
            EXPECT_EQ(written.pixel(0, 0), TestColour(860, 488));
            // The opposite corner must come from (2139, 1511) of the picture, which shows that the
            // cut was neither shifted nor scaled.
            EXPECT_EQ(written.pixel(1279, 1023), TestColour(860 + 1279, 488 + 1023));
        }
    }
    EXPECT_TRUE(Prompter.Messages().isEmpty());
}

TEST_F(Wallpaper, SwitchesLoadThePictureAgainWithOrWithoutClippingAndRotation)
{
    std::unique_ptr<ZBild> picture = AddFilePicture(200, 150, [](ZBild &p) {
        // Left, top, right and bottom, with both ends included: 60 - 11 + 1 = 50 wide and 50 - 21
        // + 1 = 30 high.
        p.FieldByID(ZBild::FieldClipping)->SetAsRect({11, 21, 60, 50});
        p.FieldByID(ZBild::FieldRotation)->SetAsInteger(1);
    }, true);
    QList<QSize> working;
    QRgb corner = 0;
    WhenShown<TDlgMakeWallpaper>([&](TDlgMakeWallpaper &d) {
        auto preview = [&] {
            d.Action_Preview->trigger();
            working.append(QSize(d.Working().Width(), d.Working().Height()));
        };
        preview(); // clipped to 50 x 30 and turned right
        // The switch only marks the picture for loading again. The working picture changes with
        // the next preview, and until then Apply stays disabled.
        d.Chk_DoClipping->click();
        EXPECT_TRUE(d.ReloadPending());
        EXPECT_TRUE(d.Action_Preview->isEnabled());
        EXPECT_FALSE(d.Action_Apply->isEnabled());
        // Without clipping the exposure may still be edited, the clipping not.
        EXPECT_FALSE(d.Action_DisplayDetail->isEnabled());
        EXPECT_TRUE(d.Action_Exposure->isEnabled());
        preview(); // the whole file, turned
        d.Chk_DoRotation->click();
        preview(); // as it lies in the file
        corner = d.Working().Pixel(0, 0);
        // Leaving by Cancel after three previews must not have touched the desktop, which the
        // empty Set confirms below.
        d.Action_Cancel->trigger();
    });
    ExecuteMakeWallpaper(*picture);
    EXPECT_EQ(working, (QList<QSize>{{30, 50}, {150, 200}, {200, 150}}));
    EXPECT_EQ(corner, TestColour(0, 0));
    EXPECT_TRUE(Desktop.Set.isEmpty());
}

TEST_F(Wallpaper, ADesktopThatRefusesIsReportedAndTheDialogStaysOpen)
{
    std::unique_ptr<ZBild> picture = AddFilePicture(64, 48, {}, true);
    Desktop.Refusal = QStringLiteral("kein Befehl");
    bool open = false;
    WhenShown<TDlgMakeWallpaper>([&](TDlgMakeWallpaper &d) {
        d.Action_Preview->trigger();
        d.Action_Okay->trigger();
        open = d.isVisible();
        // "Übernehmen" keeps the dialog and asks for a new preview.
        d.Action_Apply->trigger();
        EXPECT_TRUE(d.ReloadPending());
        EXPECT_FALSE(d.Action_Okay->isEnabled());
        d.Action_Cancel->trigger();
    });
    ExecuteMakeWallpaper(*picture);
    EXPECT_TRUE(open);
    // One attempt from Okay and one from Apply, each refused and each reported with its own
    // message.
    EXPECT_EQ(Desktop.Set.size(), 2);
    ASSERT_EQ(Prompter.Messages().size(), 2);
    EXPECT_EQ(Prompter.Messages()[0].Kind, ZMessageKind::Error);
    EXPECT_EQ(Prompter.Messages()[0].Text,
              FormatLangText(9530, {WallpaperFileName(Desktop.ProfileFolder()), QStringLiteral("kein Befehl")}));
}
