/*
 * Drives the picture viewer and its slide show through a whole session: opening from the browser's
 * selection, paging, zooming, decoding ahead, editing and deleting. A typical test inserts
 * pictures with files, lists and selects them in the browser, opens a viewer on that browser and
 * calls its action methods, then compares keys, positions or pixels. The keys and paths of the
 * inserted pictures are kept in two parallel lists, so one index names a picture in both. The
 * slide show's clock is replaced through a factory that has to be in place before a viewer opens.
 * The picture pipeline, the frame and the gamma rule are also called without a viewer.
 */
#include "viewer/ViewPicture.h"
#include "entities/Bild.h"

#include "Language.h"
#include "PictureTestSupport.h"
#include "ScriptedPrompter.h"
#include "imaging/FormatRegistry.h"

#include <QAction>
#include <QLabel>
#include <QTest>

#include <sched.h>
#include <unistd.h>

#include <set>

namespace {

// The CPUs the test's thread may run on while it lives, the first count of those it may use
// already, then of the others online; the viewer sizes its read-ahead by them. Ok() is false when
// the machine has fewer.
class ZViewPictureTestCpus
{
public:
    // Picks the CPUs in two passes over the online numbers. If the thread may use 2 and 3 of four
    // CPUs and count is 3, the first pass takes 2 and 3 and the second adds 0.
    explicit ZViewPictureTestCpus(int count)
    {
        CPU_ZERO(&FSaved);
        // The old mask is read before anything else, because the first pass chooses from it and
        // the destructor puts it back. The 0 stands for the calling thread.
        sched_getaffinity(0, sizeof FSaved, &FSaved);
        cpu_set_t mask;
        CPU_ZERO(&mask);
        int taken = 0;
        const int online = int(sysconf(_SC_NPROCESSORS_ONLN));
        // A CPU already in the new mask is passed over, so the second pass does not count those of
        // the first again.
        for (int pass = 0; pass < 2; ++pass)
            for (int cpu = 0; cpu < online && cpu < CPU_SETSIZE && taken < count; ++cpu)
                if (!CPU_ISSET(cpu, &mask) && (pass == 1 || CPU_ISSET(cpu, &FSaved))) {
                    CPU_SET(cpu, &mask);
                    ++taken;
                }
        // With too few CPUs the comparison fails first and the thread's mask stays as it was.
        FOk = taken == count && sched_setaffinity(0, sizeof mask, &mask) == 0;
    }
    ~ZViewPictureTestCpus() { sched_setaffinity(0, sizeof FSaved, &FSaved); }
    bool Ok() const { return FOk; }

private:
    cpu_set_t FSaved;
    bool FOk = false;
};

// The slide show's clock in the test's hand: the test fires it.
class ZFakeSlideTimer : public ZSlideTimer
{
public:
    // Starting a running timer again just replaces its interval.
    void Start(int milliseconds) override
    {
        FInterval = milliseconds;
        FActive = true;
    }
    void Stop() override { FActive = false; }
    bool IsActive() const override { return FActive; }
    int Interval() const override { return FInterval; }
    // Leaves the timer active, so it behaves as a repeating one: it runs on until the viewer calls
    // Stop. A failed assertion here leaves Fire but not the test that called it.
    void Fire()
    {
        ASSERT_TRUE(FActive) << "the slide show's timer is not running";
        OnTimeout();
    }

private:
    bool FActive = false;
    int FInterval = 0;
};

} // namespace

// Owns the viewer under test and keeps a borrowed pointer to the timer made last, which the
// viewer's side owns.
class ViewPictureTest : public PictureCatalogueTest
{
protected:
    void SetUp() override
    {
        PictureCatalogueTest::SetUp();
        // Keeps the raw pointer before ownership passes to the caller, so that a test can fire the
        // timer later. The factory captures the fixture and must not outlive it, which is why
        // TearDown empties it.
        SetSlideTimerFactory([this] {
            auto timer = std::make_unique<ZFakeSlideTimer>();
            FTimer = timer.get();
            return timer;
        });
    }

    void TearDown() override
    {
        // The viewer was created on the browser, so it must be gone before the base class takes
        // its set-up down.
        FViewer.reset();
        SetSlideTimerFactory({});
        PictureCatalogueTest::TearDown();
    }

    // count pictures with files of their own, each another colour.
    void InsertPictures(int count, int width = 64, int height = 48)
    {
        // Counting starts at 1, so FKeys[0] belongs to "Bild 1". From the seventh picture on the
        // red value passes 255 and qRgb keeps its low eight bits: 280 becomes 24, still a colour
        // of its own.
        for (int i = 1; i <= count; ++i) {
            const QString file = WriteJpeg(QStringLiteral("p%1.jpg").arg(i), width, height, qRgb(40 * i, 255 - 40 * i, 90));
            FPaths.append(file);
            FKeys.append(InsertFilePicture(i, QStringLiteral("Bild %1").arg(i), file));
        }
    }

    // Mode 0 opens the plain viewer and mode 1 the slide show. The new viewer is made before the
    // old one is destroyed, and a reference from an earlier call is dead afterwards. Without
    // dialogs given, the commands that need one are disabled.
    TDlgViewPicture &Open(int mode, const ZPictureDialogs &dialogs = {})
    {
        FViewer.reset(TDlgViewPicture::Create(nullptr, mode, *FBrowser, dialogs));
        FViewer->resize(640, 480);
        return *FViewer;
    }

    // The viewer shown without a frame from the first of count pictures of 320 x 240.
    TDlgViewPicture &ShowFromTheFirst(int count)
    {
        InsertPictures(count, 320, 240);
        ListAll();
        // One selected row makes the viewer take the whole list, so the other pictures can follow.
        SelectRows({0});
        // A frame would be drawn over the edges, and the callers compare the whole shown picture
        // with a bare decode.
        Config->Viewer->SetShowFrame(false);
        TDlgViewPicture &viewer = Open(0);
        viewer.show();
        return viewer;
    }

    // Empty when the viewer has no current picture; it needs an open viewer.
    QString CurrentKey() const { return FViewer->CurrentPicture() ? FViewer->CurrentPicture()->Ukey() : QString(); }

    QStringList FKeys;
    QStringList FPaths;
    // Not owned, and null until a viewer has asked the factory for a timer.
    ZFakeSlideTimer *FTimer = nullptr;
    std::unique_ptr<TDlgViewPicture> FViewer;
};

TEST_F(ViewPictureTest, OneSelectedPictureShowsTheWholeListFromItSeveralOnlyThemselves)
{
    InsertPictures(5);
    ListAll();
    SelectRows({2});
    TDlgViewPicture &all = Open(0);
    EXPECT_EQ(all.PictureCount(), 5);
    // Rows count from 0 and positions from 1, so row 2 is position 3.
    EXPECT_EQ(all.PicturePosition(), 3);
    EXPECT_EQ(CurrentKey(), FKeys[2]);
    EXPECT_TRUE(all.Action_PrevPicture->isEnabled());

    SelectRows({1, 3, 4});
    // Replaces the first viewer, so the reference named all must not be used from here on.
    TDlgViewPicture &some = Open(0);
    EXPECT_EQ(some.PictureCount(), 3);
    EXPECT_EQ(CurrentKey(), FKeys[1]);
    EXPECT_FALSE(some.Action_FirstPicture->isEnabled());
    EXPECT_FALSE(some.Action_PrevPicture->isEnabled());
    EXPECT_TRUE(some.Action_NextPicture->isEnabled());
    // The last of the three chosen rows is row 4, which holds "Bild 5"; position and count refer
    // to the selection, not to the list of five.
    some.Action_LastPictureExecute();
    EXPECT_EQ(CurrentKey(), FKeys[4]);
    EXPECT_FALSE(some.Action_NextPicture->isEnabled());
    EXPECT_FALSE(some.Action_LastPicture->isEnabled());
    EXPECT_EQ(some.StatusPanels[4]->text(), QStringLiteral("3 / 3"));
    EXPECT_EQ(some.StatusPanels[5]->text(), QStringLiteral("Bild 5"));
    // At the end the viewer stays.
    EXPECT_FALSE(some.NextPicture());
    EXPECT_EQ(some.PicturePosition(), 3);
}

TEST_F(ViewPictureTest, ZoomStepsAndTheirCaptions)
{
    InsertPictures(1);
    ListAll();
    TDlgViewPicture &viewer = Open(0);
    // The zoom that is set, the steps the two captions must then name, and whether each direction
    // is still open.
    struct Case
    {
        const char *name;
        int zoom, in, out;
        bool inEnabled, outEnabled;
    };
    // From 105 zooming in leads to 120, past the 110 that 100 steps to, while zooming out leads to
    // 100. Values beyond the ends act like the end itself: 5000 like 1600 and -7 like 2. At an end
    // the caption names that end and its action is disabled.
    const Case cases[] = {
        {"between steps", 105, 120, 100, true, true},
        {"on a step", 100, 110, 50, true, true},
        {"largest", 1600, 1600, 800, false, true},
        {"above the largest", 5000, 1600, 800, false, true},
        {"smallest", 2, 5, 2, true, false},
        {"below zero", -7, 5, 2, true, false},
    };
    for (const Case &c : cases) {
        viewer.SetZoomPercent(c.zoom);
        EXPECT_EQ(viewer.Action_ZoomIn->text(), FormatLangText(178, {c.in})) << c.name;
        EXPECT_EQ(viewer.Action_ZoomOut->text(), FormatLangText(178, {c.out})) << c.name;
        EXPECT_EQ(viewer.Action_ZoomIn->isEnabled(), c.inEnabled) << c.name;
        EXPECT_EQ(viewer.Action_ZoomOut->isEnabled(), c.outEnabled) << c.name;
        // Even -7 must leave a zoom above zero.
        EXPECT_GT(viewer.CurrentZoom(), 0) << c.name;
    }
    viewer.SetZoomPercent(105);
    viewer.Action_ZoomInExecute();
    EXPECT_EQ(viewer.CurrentZoom(), 120);
    EXPECT_EQ(viewer.StatusPanels[3]->text(), QStringLiteral("120%"));
    // Zooming in has moved the viewer to 120, so the starting value is set again.
    viewer.SetZoomPercent(105);
    viewer.Action_ZoomOutExecute();
    EXPECT_EQ(viewer.CurrentZoom(), 100);
    // The captions above are compared with text from this same function, so its result is checked
    // once against a literal.
    EXPECT_EQ(FormatLangText(178, {120}), QStringLiteral("Zoom 120%"));
}

TEST_F(ViewPictureTest, ThePipelineTurnsGreysCorrectsAndCutsTheClippingInsideTheBitmap)
{
    // The file is wider than high, so a quarter turn shows in the sizes: 40 x 20 becomes 20 x 40.
    const QString file = WriteJpeg(QStringLiteral("quer.jpg"), 40, 20, qRgb(220, 30, 30));
    const QString key = InsertFilePicture(1, QStringLiteral("quer"), file, [](ZBild &p) {
        p.FieldByID(ZBild::FieldRotation)->SetAsInteger(1);
        p.FieldByID(ZBild::FieldGrayscale)->SetAsBoolean(true);
    });
    std::unique_ptr<ZBild> picture = Read(key);
    ZBitmap bitmap;
    ASSERT_TRUE(BuildViewerPicture(*FDataBase, *picture, {}, {}, bitmap));
    EXPECT_EQ(bitmap.Width(), 20);
    EXPECT_EQ(bitmap.Height(), 40);
    // The centre of the turned bitmap. Grey means equal channels; the margin of 2 allows for
    // rounding.
    QColor middle = bitmap.ToQImage().pixelColor(10, 20);
    EXPECT_LE(std::abs(middle.red() - middle.green()), 2);

    ZViewerSwitches colour;
    colour.NoGrayScale = true;
    ASSERT_TRUE(BuildViewerPicture(*FDataBase, *picture, colour, {}, bitmap));
    middle = bitmap.ToQImage().pixelColor(10, 20);
    // Without the grey step the file's own red is back, about 220 against 30, which leaves plenty
    // of room for JPEG losses.
    EXPECT_GT(middle.red(), middle.green() + 100);

    // A clipping that reaches past the file's edges: only what lies inside is cut.
    picture->FieldByID(ZBild::FieldRotation)->SetAsInteger(0);
    picture->FieldByID(ZBild::FieldClipping)->SetAsRect({11, 11, 60, 60});
    ASSERT_TRUE(BuildViewerPicture(*FDataBase, *picture, colour, {}, bitmap));
    // The clipping counts pixels from 1: columns 11 to 40 make 30 and rows 11 to 20 make 10. What
    // the rectangle names beyond 40 and 20 is dropped.
    EXPECT_EQ(bitmap.Width(), 30);
    EXPECT_EQ(bitmap.Height(), 10);
    // A copy of the colour switches, so the picture stays red while clipping is switched off too.
    ZViewerSwitches whole = colour;
    whole.NoClipping = true;
    ASSERT_TRUE(BuildViewerPicture(*FDataBase, *picture, whole, {}, bitmap));
    EXPECT_EQ(bitmap.Width(), 40);

    // Exposure: a brightened picture is lighter unless the switch is on.
    picture->FieldByID(ZBild::FieldBrightness)->SetAsInteger(60);
    ASSERT_TRUE(BuildViewerPicture(*FDataBase, *picture, whole, {}, bitmap));
    // Green starts near 30 and has room to rise, whereas red at 220 could soon reach its limit and
    // hide the difference.
    const int brightened = bitmap.ToQImage().pixelColor(20, 10).green();
    whole.NoExposure = true;
    ASSERT_TRUE(BuildViewerPicture(*FDataBase, *picture, whole, {}, bitmap));
    EXPECT_GT(brightened, bitmap.ToQImage().pixelColor(20, 10).green() + 20);
}

TEST(ViewerFrame, BandsOnlyOnPicturesOfFiftyPixelsAndMore)
{
    QImage small(40, 80, QImage::Format_RGB888);
    small.fill(Qt::black);
    const QImage before = small;
    // The width of 40 is below the limit although the height of 80 is not, so one short side is
    // enough to leave the picture alone.
    DrawViewerFrame(small, 5, 100, Qt::white);
    EXPECT_EQ(small, before);

    QImage large(100, 80, QImage::Format_RGB888);
    large.fill(Qt::black);
    DrawViewerFrame(large, 5, 50, Qt::white); // at half zoom the band is 10 pixels wide
    // Column 9 is the last one inside a band of 10 and column 12 lies past it. Row 75 below tests
    // the bottom band, which covers rows 70 to 79.
    EXPECT_EQ(large.pixelColor(9, 40), QColor(Qt::white));
    EXPECT_EQ(large.pixelColor(12, 40), QColor(Qt::black));
    EXPECT_EQ(large.pixelColor(50, 75), QColor(Qt::white));
}

TEST_F(ViewPictureTest, APictureGoneFromTheCatalogueIsSkippedAndDropped)
{
    InsertPictures(3);
    ListAll();
    SelectRows({0});
    TDlgViewPicture &viewer = Open(0);
    // Deletes the row straight in the database, so the viewer's list still names the picture until
    // paging comes to it.
    FDataBase->ExecSql(QStringLiteral("delete from bilder where ukey = ?"), {}, {FKeys[1]});
    viewer.Action_NextPictureExecute();
    EXPECT_EQ(CurrentKey(), FKeys[2]);
    EXPECT_EQ(viewer.PictureCount(), 2);
    // The third picture is now second, because the missing one has left the list as well.
    EXPECT_EQ(viewer.PicturePosition(), 2);
}

TEST_F(ViewPictureTest, TheNextPictureIsDecodedAheadAndShownAsABareDecodeGivesIt)
{
    TDlgViewPicture &viewer = ShowFromTheFirst(3);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    EXPECT_EQ(viewer.DecodedAheadKey(), FKeys[1]);
    // Worked out for the size of the viewer's image area, so that the bare decode below is made at
    // the same scale as the one shown.
    const ZImageLoadOptions options =
        FullscreenDecodeOptions(FPaths[1], viewer.ImageViewer->width(), viewer.ImageViewer->height());
    viewer.Action_NextPictureExecute();
    EXPECT_EQ(CurrentKey(), FKeys[1]);
    EXPECT_EQ(viewer.DecodedAheadKey(), FKeys[2]);
    ZBitmap bare;
    LoadImageFile(FPaths[1], bare, options);
    // Both images are brought to one pixel format, so the comparison is about the pixels alone.
    EXPECT_EQ(viewer.ImageViewer->Picture().convertToFormat(QImage::Format_RGB888), bare.ToQImage());
    // At the last picture there is nothing ahead.
    viewer.Action_NextPictureExecute();
    EXPECT_TRUE(viewer.DecodedAheadKey().isEmpty());
}

TEST_F(ViewPictureTest, TheTwoFollowingPicturesAreDecodedAheadAndAWorkerGoesOnWhenItsPageStillFollows)
{
    // One CPU: two pictures ahead.
    const ZViewPictureTestCpus cpus(1);
    ASSERT_TRUE(cpus.Ok());
    TDlgViewPicture &viewer = ShowFromTheFirst(5);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    // The order counts as well: the nearest picture comes first.
    EXPECT_EQ(viewer.DecodedAheadKeys(), QStringList({FKeys[1], FKeys[2]}));
    const ZImageLoadOptions options =
        FullscreenDecodeOptions(FPaths[2], viewer.ImageViewer->width(), viewer.ImageViewer->height());
    // Two keys at once: the second page takes the picture its worker made meanwhile.
    viewer.Action_NextPictureExecute();
    // No event loop runs between the two calls, so the second page comes while the work for the
    // first may still be going on.
    viewer.Action_NextPictureExecute();
    EXPECT_EQ(CurrentKey(), FKeys[2]);
    EXPECT_EQ(viewer.DecodedAheadKeys(), QStringList({FKeys[3], FKeys[4]}));
    ZBitmap bare;
    LoadImageFile(FPaths[2], bare, options);
    EXPECT_EQ(viewer.ImageViewer->Picture().convertToFormat(QImage::Format_RGB888), bare.ToQImage());
    // Back: the pages after the shown one are made again, the one beyond them dropped.
    viewer.Action_PrevPictureExecute();
    EXPECT_EQ(CurrentKey(), FKeys[1]);
    EXPECT_EQ(viewer.DecodedAheadKeys(), QStringList({FKeys[2], FKeys[3]}));
    // The options were worked out for another file, but fit here because all the pictures are 320
    // x 240.
    LoadImageFile(FPaths[1], bare, options);
    EXPECT_EQ(viewer.ImageViewer->Picture().convertToFormat(QImage::Format_RGB888), bare.ToQImage());
    // A picture gone from the list takes its worker along.
    FDataBase->ExecSql(QStringLiteral("delete from bilder where ukey = ?"), {}, {FKeys[2]});
    viewer.Action_NextPictureExecute();
    EXPECT_EQ(CurrentKey(), FKeys[3]);
    // The deleted picture was the first one ahead. Paging passes over it to the fourth, and after
    // that just the fifth is left to decode.
    EXPECT_EQ(viewer.DecodedAheadKeys(), QStringList({FKeys[4]}));
    LoadImageFile(FPaths[3], bare, options);
    EXPECT_EQ(viewer.ImageViewer->Picture().convertToFormat(QImage::Format_RGB888), bare.ToQImage());
}

// One picture ahead per CPU the process may use, two at least, eight at most; taken when the
// viewer opens.
TEST_F(ViewPictureTest, ThePicturesDecodedAheadFollowTheUsableCpus)
{
    struct Row
    {
        const char *Name;
        int Cpus;
        int Ahead;
    };
    for (const Row &row : {Row{"one CPU", 1, 2}, Row{"three CPUs", 3, 3}, Row{"four CPUs", 4, 4}}) {
        SCOPED_TRACE(row.Name);
        // Has to stand before the viewer is opened, because the depth is fixed then; the mask is
        // put back at the end of each round.
        const ZViewPictureTestCpus cpus(row.Cpus);
        if (!cpus.Ok())
            continue; // the machine has fewer
        // The pictures are made in the first round the machine can run and serve the later ones
        // too.
        if (FKeys.isEmpty()) {
            // Seven suffice for the deepest row: with four ahead, the second page needs the
            // pictures up to the sixth.
            InsertPictures(7, 320, 240);
            ListAll();
            Config->Viewer->SetShowFrame(false);
        }
        SelectRows({0});
        TDlgViewPicture &viewer = Open(0);
        viewer.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
        EXPECT_EQ(viewer.ReadAheadWorkers(), row.Ahead);
        EXPECT_EQ(viewer.DecodedAheadKeys(), FKeys.mid(1, row.Ahead));
        viewer.Action_NextPictureExecute();
        EXPECT_EQ(CurrentKey(), FKeys[1]);
        EXPECT_EQ(viewer.DecodedAheadKeys(), FKeys.mid(2, row.Ahead));
        // Closes the viewer while the round's CPU mask is still in force.
        FViewer.reset();
    }
    // Asks the rule directly, so that counts the test machine may not have are covered too: 1 is
    // raised to 2, and 9 and 64 are held at 8.
    for (const auto &[cpus, ahead] : {std::pair{1, 2}, {2, 2}, {5, 5}, {8, 8}, {9, 8}, {64, 8}})
        EXPECT_EQ(TDlgViewPicture::ReadAheadDepth(cpus), ahead) << cpus << " CPUs";
}

// Pictures large enough for kept memory: a page takes the block an earlier page gave back, and
// must show its own picture in it, none of the one before (each picture has a colour of its
// own, and every other one is smaller than its block).
TEST_F(ViewPictureTest, APageInTheMemoryOfAnEarlierPageShowsOnlyItsOwnPicture)
{
    // Picture 0 is the one shown on opening, which leaves seven pages to turn.
    constexpr int kPictures = 8;
    for (int i = 0; i < kPictures; ++i) {
        const QSize size = i % 2 ? QSize(780, 690) : QSize(800, 700);
        const QString file = WriteJpeg(QStringLiteral("gross%1.jpg").arg(i), size.width(), size.height(),
                                       qRgb(30 * i, 250 - 30 * i, (90 + 70 * i) % 256));
        FPaths.append(file);
        FKeys.append(InsertFilePicture(i + 1, QStringLiteral("Bild %1").arg(i), file));
    }
    ListAll();
    SelectRows({0});
    Config->Viewer->SetShowFrame(false);
    // Full size: every picture is larger than a huge page.
    const int scale = Config->GetLoadJpgFullscreen();
    // The setting is changed before the viewer opens, so its first decodes already use it.
    Config->SetLoadJpgFullscreen(1);
    // The deleter puts the setting back on leaving the test, also when an ASSERT returns early.
    // The fixture pointer is there because unique_ptr calls no deleter for null; nothing is
    // deleted through it.
    const std::unique_ptr<void, std::function<void(void *)>> restore(this, [scale](void *) { Config->SetLoadJpgFullscreen(scale); });
    TDlgViewPicture &viewer = Open(0);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    std::set<const uchar *> blocks;
    for (int page = 1; page < kPictures; ++page) {
        viewer.Action_NextPictureExecute();
        ASSERT_EQ(CurrentKey(), FKeys[page]);
        ZBitmap bare;
        LoadImageFile(FPaths[page], bare);
        EXPECT_EQ(viewer.ImageViewer->Picture().convertToFormat(QImage::Format_RGB888), bare.ToQImage()) << page;
        // Notes the address of the shown pixels; constBits reads it without making a copy of its
        // own.
        blocks.insert(viewer.ImageViewer->Picture().constBits());
    }
    // Seven pages in seven different blocks would mean no memory was used again, so at least one
    // address must have come twice.
    EXPECT_LT(int(blocks.size()), kPictures - 1) << "no page took the memory of an earlier one";
}

TEST_F(ViewPictureTest, TheSlideShowsEndByItsSettings)
{
    InsertPictures(3);
    ListAll();
    SelectRows({1}); // the slide show starts at the first picture all the same
    // How a show is configured and what must hold after its third tick: the position, or 0 for a
    // closed window, and whether the timer still runs.
    struct Case
    {
        const char *name;
        bool infinite, autoClose;
        int positionAfterTheThird; // 0: closed
        bool timerRunning;
    };
    const Case cases[] = {
        {"infinite", true, false, 1, true},
        {"closing", false, true, 0, false},
        {"staying", false, false, 3, false},
    };
    for (const Case &c : cases) {
        // The settings are made before the show opens, so each round's show starts with its own.
        Config->SlideShow->SetInfinite(c.infinite);
        Config->SlideShow->SetAutoClose(c.autoClose);
        Config->SlideShow->SetDelay(3);
        TDlgViewPicture &show = Open(1);
        show.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&show)) << c.name;
        EXPECT_EQ(show.PicturePosition(), 1) << c.name;
        // The delay is set in seconds, the timer runs in milliseconds.
        EXPECT_EQ(FTimer->Interval(), 3000) << c.name;
        FTimer->Fire();
        FTimer->Fire();
        EXPECT_EQ(CurrentKey(), FKeys[2]) << c.name;
        // Two ticks have led from the first picture to the third and last; this one has no next
        // picture and brings out the configured ending.
        FTimer->Fire();
        // Lets events that are still waiting from the close be handled before the window is looked
        // at.
        QCoreApplication::processEvents();
        if (c.positionAfterTheThird == 0) {
            EXPECT_FALSE(show.isVisible()) << c.name;
        } else {
            EXPECT_TRUE(show.isVisible()) << c.name;
            EXPECT_EQ(show.PicturePosition(), c.positionAfterTheThird) << c.name;
        }
        // Closing hides the window but FViewer still holds the viewer, so the timer can be read in
        // the closed case too.
        EXPECT_EQ(FTimer->IsActive(), c.timerRunning) << c.name;
    }
}

TEST_F(ViewPictureTest, StoppStartAndTheDelayOfTheRunningShow)
{
    InsertPictures(2);
    ListAll();
    FBrowser->Selection()->clearSelection();
    // An impossible delay, to show that the show holds it to one second while the stored value
    // stays as it is.
    Config->SlideShow->SetDelay(-4);
    TDlgViewPicture &show = Open(1);
    // Without a selection the show has every listed picture.
    EXPECT_EQ(show.PictureCount(), 2);
    show.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&show));
    // Never below a second.
    EXPECT_EQ(FTimer->Interval(), 1000);
    show.Action_StoppExecute();
    EXPECT_FALSE(FTimer->IsActive());
    EXPECT_FALSE(show.Action_Stopp->isEnabled());
    EXPECT_TRUE(show.Action_Start->isEnabled());
    show.DelayActions[5].first->trigger(); // "10 Sekunden"
    // Choosing a delay while the show is stopped must not set it going; the ten seconds count from
    // the next start.
    EXPECT_FALSE(FTimer->IsActive());
    show.Action_StartExecute();
    EXPECT_EQ(FTimer->Interval(), 10000);
    show.Action_SlideNextPictureExecute();
    EXPECT_EQ(show.PicturePosition(), 2);
    // Paging by hand does not stop a running show.
    EXPECT_TRUE(FTimer->IsActive());
    show.Action_SlidePrevPictureExecute();
    EXPECT_EQ(show.PicturePosition(), 1);
    // The stored delay is not the show's.
    EXPECT_EQ(Config->SlideShow->GetDelay(), -4);
}

TEST_F(ViewPictureTest, DeletingTheOnlyPictureClosesTheViewer)
{
    InsertPictures(1);
    ListAll();
    ZPictureDialogs dialogs;
    // Answers the question with yes for the record and no for the file on disk, which is why the
    // file must still exist at the end.
    dialogs.AskPictureDeletion = [](bool &deleteFiles) {
        deleteFiles = false;
        return true;
    };
    TDlgViewPicture &viewer = Open(0, dialogs);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    // The command is enabled here because a deletion dialog was handed over.
    ASSERT_TRUE(viewer.Action_DeleteFromDatabase->isEnabled());
    viewer.Action_DeleteFromDatabaseExecute();
    EXPECT_FALSE(Read(FKeys[0]));
    EXPECT_EQ(FBrowser->PictureCount(), 0);
    EXPECT_FALSE(viewer.isVisible());
    EXPECT_TRUE(QFileInfo::exists(FPaths[0]));
}

TEST_F(ViewPictureTest, DeletingInTheMiddleShowsThePictureThatMovedIntoThePlace)
{
    InsertPictures(3);
    ListAll();
    SelectRows({1});
    ZPictureDialogs dialogs;
    dialogs.AskPictureDeletion = [](bool &) { return true; };
    TDlgViewPicture &viewer = Open(0, dialogs);
    viewer.Action_DeleteFromDatabaseExecute();
    // The third picture moves up to position 2. The second deletion then takes the last place
    // away, and the viewer steps back to the first picture.
    EXPECT_EQ(CurrentKey(), FKeys[2]);
    EXPECT_EQ(viewer.PicturePosition(), 2);
    viewer.Action_DeleteFromDatabaseExecute(); // the last: the new last one
    EXPECT_EQ(CurrentKey(), FKeys[0]);
    EXPECT_EQ(viewer.PictureCount(), 1);
}

TEST_F(ViewPictureTest, EditCommandsWithoutTheirDialogsAreDisabledAndGreyIsSavedAndShown)
{
    InsertPictures(1);
    ListAll();
    TDlgViewPicture &viewer = Open(0);
    // No dialogs were handed over, so the commands that would open one must be off, while grey
    // needs none and stays on.
    for (QAction *action : {viewer.Action_Properties, viewer.Action_Topics, viewer.Action_Persons,
                            viewer.Action_Exposure, viewer.Action_DeleteFromDatabase, viewer.Action_AddToFavorites})
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    ASSERT_TRUE(viewer.Action_GrayScale->isEnabled());
    EXPECT_EQ(viewer.Action_GrayScale->text(), GetLangText(85));
    viewer.Action_GrayScaleExecute();
    EXPECT_TRUE(Read(FKeys[0])->FieldByID(ZBild::FieldGrayscale)->AsBoolean());
    // The caption changes from text 85 to text 84 once the picture is grey, so the same action
    // offers the way back.
    EXPECT_EQ(viewer.Action_GrayScale->text(), GetLangText(84));
    const QColor shown = viewer.ImageViewer->Picture().pixelColor(10, 10);
    // The file's colour has 40 red against 215 green, so nearly equal channels prove that the
    // shown picture was made anew.
    EXPECT_LE(std::abs(shown.red() - shown.green()), 2);
    // Saving must not leave its transaction open.
    EXPECT_FALSE(FDataBase->InTransaction());
}

TEST_F(ViewPictureTest, TheCursorComesBackAfterTwentyMovesAndGoesWithTheNextPicture)
{
    InsertPictures(2);
    ListAll();
    SelectRows({0});
    TDlgViewPicture &viewer = Open(0);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    EXPECT_EQ(viewer.cursor().shape(), Qt::BlankCursor);
    for (int i = 0; i < 20; ++i)
        viewer.NoteMouseMove();
    EXPECT_EQ(viewer.cursor().shape(), Qt::BlankCursor);
    // Twenty moves are still ignored; the twenty-first brings the arrow back.
    viewer.NoteMouseMove();
    EXPECT_EQ(viewer.cursor().shape(), Qt::ArrowCursor);
    viewer.Action_NextPictureExecute();
    EXPECT_EQ(viewer.cursor().shape(), Qt::BlankCursor);
}

namespace ViewPictureTest_gamma {

// The viewer's gamma of 140 stands in for a stored 0 and also for a stored 100, which counts as no
// gamma of the picture's own; a stored 120 wins over it.
TEST(ViewerRecipeGamma, APictureWithoutAGammaOfItsOwnTakesTheViewersOne)
{
    // Old catalogues store 0 where no gamma was ever set; the picture keeps it as stored.
    ZViewerSwitches switches;
    switches.GammaUse = true;
    switches.GammaValue = 140;
    const struct
    {
        int stored;
        int applied;
    } cases[] = {{0, 140}, {100, 140}, {120, 120}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        ZBild picture(nullptr);
        // Loads the value as stored text, the way a 0 from an old catalogue would come in.
        picture.FieldByID(ZBild::FieldGamma)->LoadStorageText(QString::number(c.stored));
        EXPECT_EQ(ViewerRecipe(picture, switches).Gamma, c.applied);
    }
}

} // namespace ViewPictureTest_gamma
