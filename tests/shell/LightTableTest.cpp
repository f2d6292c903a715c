// The light table: its layout by the number of pictures, the captions that fit their boxes,
// and what its actions write into the catalogue.
#include "DialogTestSupport.h"
#include "viewer/Leuchtpult.h"
#include "MessageBoxes.h"
#include "PictureTestSupport.h"
#include "ScriptedPrompter.h"

#include <QAction>
#include <QApplication>

namespace lighttabletest {

// Checks the light table on two levels: the free functions for grid and captions with plain
// numbers, and the dialog on a catalogue of three pictures. The dialog tests get their form from
// the fixture, which passes in the callbacks standing for the sub-dialogs and lays out the cells.
// A test then selects cells, runs an action and reads the rows back from the catalogue. Cell
// number, picture index and key index mean the same picture throughout.
TEST(LightTableLayoutTest, ThePictureCountChoosesTheGridAndTheViewSizeTheCells)
{
    struct Case
    {
        int Count, Width, Height;
        ZLightTableLayout Expected;
    };
    // A cell is its share of the view less 10: 1200 / 4 = 300 gives a width of 290. A width ending
    // in a half goes to the even number, so 1006 / 4 = 251.5 becomes 252 and then 242. The height
    // drops its fraction: 800 / 3 = 266.67 gives 266 and then 256. The counts 0 and 13 lie outside
    // the grids and give a default layout.
    const Case cases[] = {
        {2, 1200, 800, {2, 1, 590, 790}},   {4, 1200, 800, {2, 2, 590, 390}},  {5, 1200, 800, {3, 2, 390, 390}},
        {7, 1200, 800, {4, 2, 290, 390}},   {9, 1200, 800, {3, 3, 390, 256}},  {10, 1200, 800, {4, 3, 290, 256}},
        {12, 1000, 700, {4, 3, 240, 223}},
        // 1002 / 4 = 250.5 goes to the even 250.
        {12, 1002, 700, {4, 3, 240, 223}},  {12, 1006, 700, {4, 3, 242, 223}},
        {0, 1200, 800, {}},                 {13, 1200, 800, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Count);
        const ZLightTableLayout layout = LightTableLayout(c.Count, c.Width, c.Height);
        EXPECT_EQ(layout.Columns, c.Expected.Columns);
        EXPECT_EQ(layout.Rows, c.Expected.Rows);
        EXPECT_EQ(layout.ThumbWidth, c.Expected.ThumbWidth);
        EXPECT_EQ(layout.ThumbHeight, c.Expected.ThumbHeight);
    }
    ZScriptedPrompter prompter;
    // One picture is treated differently from 0 or 13: it throws, and the prompter records the
    // error under its identifier.
    EXPECT_THROW(LightTableLayout(1, 1200, 800), EInternalError);
    EXPECT_EQ(prompter.InternalErrors(), QStringList{QStringLiteral("3E06F252031B46CB9F74ABBF8F51E9CC")});
}

TEST(LightTableLayoutTest, ACaptionWiderThanItsBoxEndsInDotsAndFits)
{
    // The font differs between machines, so the long text is checked by properties that hold for
    // each font and not by exact results.
    const QFontMetrics metrics(QApplication::font());
    const QString longText = QStringLiteral("Sonnenuntergang über dem Hafen von Neapel im Herbst");
    for (int width : {40, 80, 150}) {
        SCOPED_TRACE(width);
        const QString fitted = FitCaption(longText, metrics, width);
        EXPECT_TRUE(fitted.endsWith(QLatin1String("...")));
        EXPECT_LE(metrics.horizontalAdvance(fitted), width);
        // Without the three dots the rest must be an unchanged beginning of the caption.
        EXPECT_TRUE(longText.startsWith(fitted.chopped(3)));
    }
    EXPECT_EQ(FitCaption(QStringLiteral("Hafen"), metrics, 400), QStringLiteral("Hafen"));
}

// Holds the three pictures both as keys, for reading the catalogue, and as the list the dialog
// works on.
class LightTable : public PictureCatalogueTest
{
protected:
    // Three pictures with files, the second in grey scale, all listed and handed over.
    void SetUp() override
    {
        PictureCatalogueTest::SetUp();
        for (int i = 0; i < 3; ++i)
            FKeys.append(InsertFilePicture(i + 1, QStringLiteral("Bild %1").arg(i + 1),
                                           WriteJpeg(QStringLiteral("p%1.jpg").arg(i), 400, 300, qRgb(200, 40 * i, 0)),
                                           [i](ZBild &p) { p.FieldByID(ZBild::FieldGrayscale)->SetAsBoolean(i == 1); }));
        ListAll();
        // Taken from the browser in row order, which must match the insertion order of FKeys,
        // since the tests use one index for both.
        for (int row = 0; row < FBrowser->PictureCount(); ++row)
            FPictures.push_back(FBrowser->Picture(row));
    }

    // Builds the dialog without showing it. Without an argument all callbacks are empty, which is
    // enough for an action that opens no sub-dialog.
    std::unique_ptr<TDlgLeuchtpult> Form(ZLightTableDialogs dialogs = {})
    {
        auto form = std::make_unique<TDlgLeuchtpult>(FPictures, std::move(dialogs));
        form->translate();
        form->resize(1200, 800);
        // The viewer gets its size before FillView, because the cells are computed from it.
        form->ThumbViewer->resize(1100, 700);
        form->FillView();
        return form;
    }

    // Reads the row from the catalogue and not the object in FPictures, so a change that was not
    // saved shows up.
    bool Gray(const QString &key) { return Read(key)->FieldByID(ZBild::FieldGrayscale)->AsBoolean(); }

    QStringList FKeys;
    ZPictureList FPictures;
};

TEST_F(LightTable, EachPictureGetsACellAndTheActionsFollowTheSelection)
{
    // The callbacks stand in the order exposure, clipping, quality. They do nothing here, but
    // their actions need them to become enabled.
    auto form = Form({[](ZBild &) { return false; }, [](ZBild &) { return false; }, [](ZBild &) { return false; }});
    ASSERT_EQ(form->ThumbViewer->CellCount(), 3);
    EXPECT_EQ(form->ThumbViewer->Layout().Columns, 2);
    struct Case
    {
        QList<int> Selected;
        bool One, Several;
    };
    // Exposure and clipping want exactly one picture; grey scale and quality accept one or more.
    for (const Case &c : {Case{{}, false, false}, Case{{1}, true, true}, Case{{0, 2}, false, true}}) {
        SCOPED_TRACE(c.Selected.size());
        form->ThumbViewer->Select(c.Selected);
        EXPECT_EQ(form->Action_Belichtungskorrektur->isEnabled(), c.One);
        EXPECT_EQ(form->Action_Ausschnitt->isEnabled(), c.One);
        EXPECT_EQ(form->Action_Grayscale->isEnabled(), c.Several);
        EXPECT_EQ(form->Action_Quality->isEnabled(), c.Several);
    }
    SaveScreenshot(*form, QStringLiteral("light-table.png"));
}

TEST_F(LightTable, GreyScaleTurnsEachSelectedPictureItsOwnWay)
{
    auto form = Form();
    form->ThumbViewer->Select({0, 1, 2});
    {
        // The refused question must leave the pictures alone. The block ends this prompter before
        // the next one takes over with the other answer.
        ZScriptedPrompter prompter({mrNo});
        form->Action_GrayscaleExecute();
    }
    EXPECT_FALSE(Gray(FKeys[0]));
    {
        ZScriptedPrompter prompter({mrYes});
        form->Action_GrayscaleExecute();
    }
    EXPECT_TRUE(Gray(FKeys[0]));
    // The second picture was grey from SetUp and loses it while the others gain it: each row is
    // inverted by itself, not set to a common value.
    EXPECT_FALSE(Gray(FKeys[1]));
    EXPECT_TRUE(Gray(FKeys[2]));
    EXPECT_FALSE(FDataBase->InTransaction());
}

TEST_F(LightTable, TheQualityOfTheFirstGoesToEverySelectedPicture)
{
    const QString good = AddCaptionedRow(*FDataBase, FDataBase->TableByName(QStringLiteral("qualitaeten"))->RegistryIndex(),
                                         QStringLiteral("Gut"));
    QStringList asked;
    auto form = Form({{}, {}, [&](ZBild &picture) {
                          asked.append(picture.Ukey());
                          picture.FieldByID(ZBild::FieldQualitaet)->SetAsString(good);
                          // The callback saves its own picture; passing the value on to the rest
                          // of the selection is left to the action.
                          picture.UpdateRecord();
                          return true;
                      }});
    form->ThumbViewer->Select({0, 2});
    form->Action_QualityExecute();
    // The dialog is asked once, for the first selected picture, although two are selected.
    EXPECT_EQ(asked, QStringList{FKeys[0]});
    EXPECT_EQ(Read(FKeys[0])->FieldByID(ZBild::FieldQualitaet)->AsString(), good);
    EXPECT_EQ(Read(FKeys[2])->FieldByID(ZBild::FieldQualitaet)->AsString(), good);
    EXPECT_NE(Read(FKeys[1])->FieldByID(ZBild::FieldQualitaet)->AsString(), good);
    EXPECT_FALSE(FDataBase->InTransaction());
}

TEST_F(LightTable, TheExposureDialogEditsTheOneSelectedPictureInItsTransaction)
{
    QStringList edited;
    bool inTransaction = false;
    auto form = Form({[&](ZBild &picture) {
                          edited.append(picture.Ukey());
                          // Sampled inside the callback, because the transaction has to be open
                          // while the dialog edits and closed again once the action returns.
                          inTransaction = FDataBase->InTransaction();
                          return true;
                      },
                      {},
                      {}});
    form->ThumbViewer->Select({1});
    form->Action_Belichtungskorrektur->trigger();
    EXPECT_EQ(edited, QStringList{FKeys[1]});
    EXPECT_TRUE(inTransaction);
    EXPECT_FALSE(FDataBase->InTransaction());
    // One picture is selected, so the missing callback alone keeps this action disabled.
    EXPECT_FALSE(form->Action_Ausschnitt->isEnabled()) << "no clipping dialog installed";
}

} // namespace lighttabletest
