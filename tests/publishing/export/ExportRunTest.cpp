// The export run over a real catalogue: the replace protocol with scripted answers, the checks
// before a run (order of the validation, names that collide, targets that are originals or lie
// in the picture store), the copy of originals and the mode that writes only what is missing.
#include "ExportTestSupport.h"

#include "Language.h"
#include "export/ExportRun.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>

namespace exportruntest {

// Holds a catalogue with three pictures, which the default name mode writes as 12-001.jpg to
// 12-003.jpg. A test changes FOptions or FKeys and then calls Run for a complete export or Refusal
// for the checks alone. Both build a new ZExportRun from the current fields, so changes made
// between two calls take effect.
class ExportRun : public ExportCatalogueTest
{
protected:
    void SetUp() override
    {
        // AddPicture works on the catalogue of the base fixture, so the base set-up has to come
        // first.
        ExportCatalogueTest::SetUp();
        for (int i = 1; i <= 3; ++i)
            FKeys.append(AddPicture(i, QStringLiteral("Bild %1").arg(i)));
        FOptions.Folder = FOut;
    }

    std::vector<ZExportItem> Items() const
    {
        // Only the key is set, so the entries are plain pictures and none is a header. Their order
        // is that of FKeys, which is also the order in which a run asks.
        std::vector<ZExportItem> items;
        for (const QString &key : FKeys) {
            ZExportItem item;
            item.PictureKey = key;
            items.push_back(item);
        }
        return items;
    }

    // Runs with the answers; what was asked, in order.
    QStringList Run(QList<int> answers, bool *finished = nullptr, bool htmlOnly = false)
    {
        QStringList asked;
        // A new run object per call keeps one call's "for all" answer from reaching the next.
        ZExportRun run(*FDb, FOptions, Items());
        run.SetHtmlOnly(htmlOnly);
        // Answers are used from front to back. When none is left the asker cancels, so an
        // unexpected question ends the run without replacing anything and shows in the returned
        // list.
        run.SetAsker([&](const QString &path) {
            asked.append(QFileInfo(path).fileName());
            return answers.isEmpty() ? int(raCancel) : answers.takeFirst();
        });
        // The order is Validate, Prepare, Execute. Problems are reported as ordinary failures
        // here, so a test that expects a refusal uses Refusal instead.
        EXPECT_TRUE(run.Validate().Ok());
        const ZExportProblem problem = run.Prepare();
        EXPECT_TRUE(problem.Ok()) << problem.Text;
        const bool done = run.Execute();
        if (finished)
            *finished = done;
        // A leftover answer means that the run asked less often than the test expected.
        EXPECT_TRUE(answers.isEmpty());
        return asked;
    }

    // Marks each output file so a rewrite shows.
    void MarkOutputs()
    {
        // Creates the files or cuts existing ones back to the three bytes "old". No exported
        // picture can have that content, so Kept can tell the two apart.
        for (const char *name : {"12-001.jpg", "12-002.jpg", "12-003.jpg"}) {
            QFile file(Out(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("old");
        }
    }

    // A missing file counts as not kept, just like a rewritten one. Where the difference matters,
    // the test has to check that the file exists.
    bool Kept(const char *name) const
    {
        QFile file(Out(QString::fromLatin1(name)));
        return file.open(QIODevice::ReadOnly) && file.readAll() == "old";
    }

    // Goes through both checking stages and returns the first problem, or an Ok result when there
    // is none. Execute is not called, so no picture is written.
    ZExportProblem Refusal()
    {
        ZExportRun run(*FDb, FOptions, Items());
        ZExportProblem problem = run.Validate();
        if (problem.Ok())
            problem = run.Prepare();
        return problem;
    }

    // The pictures to export, in order. Tests replace the list when they need pictures of their
    // own.
    QStringList FKeys;
    ZExportOptions FOptions;
};

TEST_F(ExportRun, WritesEveryPictureWhenNothingExists)
{
    bool finished = false;
    EXPECT_TRUE(Run({}, &finished).isEmpty());
    EXPECT_TRUE(finished);
    for (const char *name : {"12-001.jpg", "12-002.jpg", "12-003.jpg"}) {
        // Decoding the file shows that it holds a real JPEG at the full width of 120.
        ZBitmap read;
        LoadJpegFile(Out(QString::fromLatin1(name)), read);
        EXPECT_EQ(read.Width(), 120) << name;
    }
    // No temporary file is left beside them.
    EXPECT_EQ(QDir(FOut).entryList(QDir::Files).size(), 3);
}

TEST_F(ExportRun, ReplaceAnswers)
{
    const struct
    {
        const char *name;
        QList<int> answers;
        int asked;
        bool finished;
        bool kept1, kept2, kept3;
    } cases[] = {
        {"yes replaces and asks again", {raYes, raYes, raYes}, 3, true, false, false, false},
        {"no keeps and asks again", {raNo, raNo, raNo}, 3, true, true, true, true},
        {"yes for all asks once", {raYesForAll}, 1, true, false, false, false},
        {"no for all asks once and keeps all", {raNoForAll}, 1, true, true, true, true},
        {"no, then yes for all", {raNo, raYesForAll}, 2, true, true, false, false},
        {"cancel ends the run at once", {raCancel}, 1, false, true, true, true},
        {"yes, then cancel", {raYes, raCancel}, 2, false, false, true, true},
    };
    for (const auto &c : cases) {
        // The previous row may have replaced files, so the marks are set anew for each row.
        MarkOutputs();
        bool finished = true;
        EXPECT_EQ(Run(c.answers, &finished).size(), c.asked) << c.name;
        EXPECT_EQ(finished, c.finished) << c.name;
        EXPECT_EQ(Kept("12-001.jpg"), c.kept1) << c.name;
        EXPECT_EQ(Kept("12-002.jpg"), c.kept2) << c.name;
        EXPECT_EQ(Kept("12-003.jpg"), c.kept3) << c.name;
    }
}

TEST_F(ExportRun, CancelEndsTheRunAfterTheEntryInWork)
{
    ZExportRun run(*FDb, FOptions, Items());
    int entries = 0;
    run.OnEntry = [&entries](int) { ++entries; };
    // The counter goes up once an entry is done, so the stop is requested after the second. The
    // first two files remain and the third is not begun. No asker is needed because the folder is
    // empty.
    run.Cancelled = [&entries] { return entries == 2; };
    ASSERT_TRUE(run.Prepare().Ok());
    EXPECT_FALSE(run.Execute());
    EXPECT_EQ(run.WrittenFiles().size(), 2);
    EXPECT_FALSE(QFileInfo::exists(Out(QStringLiteral("12-003.jpg"))));
}

TEST_F(ExportRun, ANewRunAsksAgain)
{
    MarkOutputs();
    EXPECT_EQ(Run({raNoForAll}).size(), 1);
    // The first run kept all files, so the second meets the same three. It has to ask once more,
    // since "no for all" ends with its run.
    EXPECT_EQ(Run({raNoForAll}).size(), 1);
}

TEST_F(ExportRun, ATargetThatMayNotBeReplacedEndsTheRunWithItsText)
{
    // A folder of the target's name is nothing the export may replace.
    ASSERT_TRUE(QDir(FOut).mkdir(QStringLiteral("12-001.jpg")));
    bool finished = true;
    EXPECT_EQ(Run({raYes}, &finished).size(), 1);
    EXPECT_FALSE(finished);
    // value(0) gives an empty string when nothing was shown, so a missing message fails the
    // comparison instead of reading past the list.
    EXPECT_EQ(FPrompter.Texts().value(0), FormatLangText(147, {QDir::toNativeSeparators(Out(QStringLiteral("12-001.jpg")))}));
    EXPECT_TRUE(QFileInfo(Out(QStringLiteral("12-001.jpg"))).isDir());
    EXPECT_FALSE(QFileInfo::exists(Out(QStringLiteral("12-002.jpg"))));
}

TEST_F(ExportRun, HtmlOnlyWritesOnlyMissingPicturesWithoutAsking)
{
    MarkOutputs();
    QFile::remove(Out(QStringLiteral("12-002.jpg")));
    // No answers are supplied, so the empty result proves that the two existing files raised no
    // question.
    EXPECT_TRUE(Run({}, nullptr, true).isEmpty());
    EXPECT_TRUE(Kept("12-001.jpg"));
    // More than 100 bytes means a picture was written; a marked file has three.
    EXPECT_TRUE(QFileInfo(Out(QStringLiteral("12-002.jpg"))).size() > 100);
    EXPECT_TRUE(Kept("12-003.jpg"));
}

TEST_F(ExportRun, ValidationComesInItsOrder)
{
    const struct
    {
        const char *name;
        std::function<void(ZExportOptions &)> change;
        int text;
        ZExportPage page;
        const char *field;
    } cases[] = {
        {"embedding without template", [](ZExportOptions &o) { o.HtmlEmbed = true; }, 156, ZExportPage::MainHtml,
         "Edit_HTMLEmbedFile"},
        {"no folder", [](ZExportOptions &o) { o.Folder.clear(); }, 157, ZExportPage::MainOutput, "Btn_Ordner"},
        {"preview without folder", [](ZExportOptions &o) { o.DoPreview = true; }, 160, ZExportPage::PreviewOutput,
         "Btn_PrvOrdner"},
        {"index without template",
         [this](ZExportOptions &o) {
             o.DoPreview = true;
             o.PreviewFolder = FOut;
             o.HtmlIndex = true;
         },
         156, ZExportPage::PreviewHtml, "Edit_HTMLIndexFile"},
        {"overview whose first entry is no header",
         [this](ZExportOptions &o) {
             // Both template names are filled in so that the checks for missing names pass. The
             // three entries are plain pictures, so the overview has no header to begin with.
             o.DoPreview = true;
             o.PreviewFolder = FOut;
             o.Prefix = QStringLiteral("tn_");
             o.HtmlIndex = o.HtmlOverview = true;
             o.HtmlIndexFile = o.HtmlOverviewFile = QStringLiteral("t.html");
             o.HtmlIndexOutFile = o.HtmlOverviewOutFile = QStringLiteral("i.html");
         },
         159, ZExportPage::Pictures, "Files"},
        {"same folder without prefix or suffix",
         [this](ZExportOptions &o) {
             // With one folder for pictures and previews, only a prefix or suffix keeps the names
             // apart. A prefix of blanks counts as none, because it is trimmed away in the name.
             o.DoPreview = true;
             o.PreviewFolder = FOut;
             o.Prefix = QStringLiteral("   ");
         },
         162, ZExportPage::PreviewOutput, "Edit_Prefix"},
        {"embedding template missing",
         [](ZExportOptions &o) {
             // A template that is named but does not exist gives text 153, while one that is not
             // named at all gives 156.
             o.HtmlEmbed = true;
             o.HtmlEmbedFile = QStringLiteral("/nonexistent/page.html");
         },
         153, ZExportPage::MainHtml, "Edit_HTMLEmbedFile"},
    };
    for (const auto &c : cases) {
        // The row changes the shared options, so they are saved here and put back at the end of
        // the loop.
        const ZExportOptions saved = FOptions;
        c.change(FOptions);
        const ZExportProblem problem = Refusal();
        EXPECT_EQ(problem.Text, c.text) << c.name;
        EXPECT_EQ(problem.Page, c.page) << c.name;
        EXPECT_EQ(problem.Field, QString::fromLatin1(c.field)) << c.name;
        FOptions = saved;
    }
    // An empty list is refused by Validate alone, with otherwise valid options.
    ZExportRun empty(*FDb, FOptions, {});
    EXPECT_EQ(empty.Validate().Text, 155);
}

TEST_F(ExportRun, EntriesThatWouldShareAFileAreRefusedBeforeTheRun)
{
    FOptions.NameMode = enMacro;
    // A macro without keys gives every entry the same name.
    FOptions.FileNameMacro = QStringLiteral("same");
    const ZExportProblem problem = Refusal();
    EXPECT_EQ(problem.Text, kExportDuplicateNameText);
    // The arguments name the two entries by film position, since the file name they share would
    // not tell them apart.
    EXPECT_EQ(problem.Args.value(0).toString(), QStringLiteral("12-001"));
    EXPECT_EQ(problem.Args.value(1).toString(), QStringLiteral("12-002"));
    // The clash is found before anything is written, so not even the first picture is in the
    // folder.
    EXPECT_TRUE(QDir(FOut).entryList(QDir::Files).isEmpty());
    // Only the case differs: on a medium that ignores case these are one file too.
    FOptions.FileNameMacro = QStringLiteral("%cpt%");
    // The captions become the names Name.jpg and NAME.jpg, so the comparison has to ignore case.
    FKeys = {AddPicture(4, QStringLiteral("Name")), AddPicture(5, QStringLiteral("NAME"))};
    EXPECT_EQ(Refusal().Text, kExportDuplicateNameText);
}

TEST_F(ExportRun, AnEmptyNameIsRefused)
{
    FOptions.NameMode = enMacro;
    // An unknown key expands to nothing, so no name is left to build a file from.
    FOptions.FileNameMacro = QStringLiteral("%xyz%");
    const ZExportProblem problem = Refusal();
    EXPECT_EQ(problem.Text, kExportBadNameText);
    // Makes sure that a text exists for this problem and can be filled with the arguments it
    // carries.
    EXPECT_FALSE(FormatLangText(problem.Text, problem.Args).isEmpty());
}

TEST_F(ExportRun, OriginalsAndTheStoreAreNeverTargets)
{
    // The folder of the source files, with original names as the names: the export would
    // overwrite the originals.
    FOptions.Folder = FFiles.filePath(QStringLiteral("src")) + QLatin1Char('/');
    FOptions.NameMode = enOriginalName;
    // A copied original keeps its own name and ending, so each target path here is the path of its
    // source.
    FOptions.CopyOrgs = true;
    EXPECT_EQ(Refusal().Text, kExportOwnSourceText);
    // The first folder is the store itself, the second lies one level below the previews. "sub/"
    // is appended directly, so the previews path has to end with a separator or the folder would
    // lie beside the store.
    for (const QString &folder : {FDb->GetPicturesDir(), FDb->GetPreviewsDir() + QStringLiteral("sub/")}) {
        FOptions.Folder = folder;
        const ZExportProblem problem = Refusal();
        EXPECT_EQ(problem.Text, kExportProtectedFolderText) << folder.toStdString();
        EXPECT_EQ(problem.Page, ZExportPage::MainOutput);
    }
}

TEST_F(ExportRun, CopiesOriginalsAndMarksMissingOnesAsBitmaps)
{
    FOptions.CopyOrgs = true;
    FOptions.NameMode = enOriginalName;
    // The source of the second picture is removed before the run, so there is nothing to copy for
    // it.
    QFile::remove(FFiles.filePath(QStringLiteral("src/IMG_0002.JPG")));
    Run({});
    QFile copied(Out(QStringLiteral("IMG_0001.JPG")));
    QFile source(FFiles.filePath(QStringLiteral("src/IMG_0001.JPG")));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // The copy has to match byte for byte; a picture decoded and encoded again would differ.
    EXPECT_EQ(copied.readAll(), source.readAll());
    // The mark's ending is added to the complete original name, so it cannot be taken for the copy
    // IMG_0002.JPG.
    EXPECT_TRUE(QFileInfo::exists(Out(QStringLiteral("IMG_0002.JPG.bmp"))));
    EXPECT_FALSE(QImage(Out(QStringLiteral("IMG_0002.JPG.bmp")), "BMP").isNull());
    // The copy path asks like the rendered files.
    EXPECT_EQ(Run({raNoForAll}).size(), 1);
}

TEST_F(ExportRun, ClippingIsCutFromTheOriginal)
{
    FKeys = {AddPicture(9, QStringLiteral("Ausschnitt"), 120, 80, [](ZDataRecord &r) {
        // The right, blue half only.
        r.FieldByID(ZBild::FieldClipping)->SetAsRect({61, 1, 120, 80});
    })};
    Run({});
    ZBitmap read;
    LoadJpegFile(Out(QStringLiteral("12-009.jpg")), read);
    EXPECT_EQ(read.Width(), 60);
    EXPECT_EQ(read.Height(), 80);
    EXPECT_GT(qBlue(read.Pixel(5, 40)), 200);
    FOptions.DoClipping = false;
    // The name is the same as before, so the file exists and the run needs one yes.
    Run({raYes});
    LoadJpegFile(Out(QStringLiteral("12-009.jpg")), read);
    EXPECT_EQ(read.Width(), 120);

    // A clipping stored for a larger file than the one there now keeps its size; what lies
    // outside the file stays black.
    FOptions.DoClipping = true;
    // Columns 101 to 140 make 40 pixels, but the file ends at column 120. The first 20 columns of
    // the result are blue and the last 20 black, which the samples at 5 and 35 confirm.
    FKeys = {AddPicture(10, QStringLiteral("Zu breit"), 120, 80,
                        [](ZDataRecord &r) { r.FieldByID(ZBild::FieldClipping)->SetAsRect({101, 1, 140, 80}); })};
    Run({});
    LoadJpegFile(Out(QStringLiteral("12-010.jpg")), read);
    EXPECT_EQ(read.Width(), 40);
    EXPECT_GT(qBlue(read.Pixel(5, 40)), 200);
    EXPECT_LT(qBlue(read.Pixel(35, 40)), 40);
}

TEST_F(ExportRun, NamesAreCutToWhatTheFileSystemTakes)
{
    // 200 umlauts are 400 bytes: a file system takes 255 per name.
    const QString umlauts(200, QChar(0xe4));
    FOptions.NameMode = enOriginalName;
    FKeys = {AddPicture(7, QStringLiteral("Lang"), 40, 30,
                        [&](ZDataRecord &r) { r.FieldByID(ZBild::FieldOrgNam)->SetAsString(umlauts + QStringLiteral(".jpg")); })};
    bool finished = false;
    Run({}, &finished);
    ASSERT_TRUE(finished) << FPrompter.Texts().join(QLatin1Char('\n')).toStdString();
    const QStringList written = QDir(FOut).entryList(QDir::Files);
    ASSERT_EQ(written.size(), 1);
    const QString name = written.first();
    EXPECT_LE(name.toUtf8().size(), kExportNameBytes);
    EXPECT_TRUE(name.endsWith(QStringLiteral(".jpg")));
    // What is left has to be the beginning of the original name, so the cut is made at the end and
    // not inside a character.
    EXPECT_TRUE(umlauts.startsWith(name.chopped(4)));
    // Guards against cutting too much: 120 units including the ending are at least 116 umlauts, or
    // 232 bytes.
    EXPECT_GE(name.size(), 120);

    // Two names that differ only behind the cut would write one file.
    FKeys = {AddPicture(8, QStringLiteral("A"), 40, 30,
                        [&](ZDataRecord &r) { r.FieldByID(ZBild::FieldOrgNam)->SetAsString(umlauts + QStringLiteral("a.jpg")); }),
             AddPicture(9, QStringLiteral("B"), 40, 30,
                        [&](ZDataRecord &r) { r.FieldByID(ZBild::FieldOrgNam)->SetAsString(umlauts + QStringLiteral("b.jpg")); })};
    // The letters a and b stand behind 200 umlauts and fall to the cut. The duplicate check
    // therefore has to compare the cut names, not the original ones.
    EXPECT_EQ(Refusal().Text, kExportDuplicateNameText);
}

TEST_F(ExportRun, AFileThatCannotBeWrittenIsNamedInGerman)
{
    ZExportRun run(*FDb, FOptions, Items());
    // Prepare has to succeed while the folder is still there; otherwise the refusal would come
    // before the run and not during it.
    ASSERT_TRUE(run.Prepare().Ok());
    // The folder goes away after the first picture.
    const QString moved = FFiles.filePath(QStringLiteral("moved"));
    run.OnEntry = [&](int entry) {
        if (entry == 1) {
            // cleanPath takes off the trailing separator, so the folder itself is renamed and the
            // path of the second picture leads nowhere.
            ASSERT_TRUE(QDir().rename(QDir::cleanPath(FOut), moved));
        }
    };
    EXPECT_FALSE(run.Execute());
    // A single message shows that the run stops at the first failed file and does not go on to the
    // third.
    ASSERT_EQ(FPrompter.Texts().size(), 1);
    const QString path = QDir::toNativeSeparators(Out(QStringLiteral("12-002.jpg")));
    const QString text = FPrompter.Texts().first();
    // The expected text is built with an empty detail and compared as a beginning, because the
    // wording of the system error differs between platforms. This works only while the detail
    // stands at the end of the text.
    EXPECT_TRUE(text.startsWith(FormatLangText(kExportFileNotWrittenText, {path, QDir::toNativeSeparators(QDir::cleanPath(FOut)), QString()})))
        << text.toStdString();
    EXPECT_GT(text.size(), FormatLangText(kExportFileNotWrittenText, {path, QDir::cleanPath(FOut), QString()}).size())
        << "the system's own words come as the detail";
}

TEST_F(ExportRun, AFolderThatCannotBeWrittenIsRefusedBeforeTheRun)
{
    // Neither level of this path exists. The export does not create it but reports the folder and
    // a reason as arguments.
    FOptions.Folder = FFiles.filePath(QStringLiteral("missing/deeper")) + QLatin1Char('/');
    const ZExportProblem problem = Refusal();
    EXPECT_EQ(problem.Text, kExportFolderNotWritableText);
    EXPECT_EQ(problem.Page, ZExportPage::MainOutput);
    EXPECT_EQ(problem.Args.value(0).toString(), QDir::toNativeSeparators(FOptions.Folder));
    EXPECT_FALSE(problem.Args.value(1).toString().isEmpty());
    // The probe leaves nothing behind in a folder that can be written.
    FOptions.Folder = FOut;
    EXPECT_TRUE(Refusal().Ok());
    // Hidden files are listed too, so a probe file with a hidden name would also be found.
    EXPECT_TRUE(QDir(FOut).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// The watermark as the written file shows it: which cells of the 3 x 3 grid hold text, how
// strongly, and how wide the fitted text runs. The picture is red on the left half and blue on
// the right, the text black, the file PNG so no pixel moves.
TEST_F(ExportRun, TheWaterMarkIsInTheWrittenFile)
{
    struct Cells
    {
        // Counts the changed pixels of each grid cell, row by row, with position 1 at index 0.
        int changed[9] = {};
        // Stays at 255 when no pixel changed, which is the value the row with strength 0 expects.
        int darkest = 255; // the lowest brightest channel of a changed pixel
        int left = INT_MAX, right = -1;
    };
    auto examine = [this](const QString &file) {
        ZBitmap read;
        LoadPngFile(Out(file), read);
        Cells cells;
        EXPECT_EQ(read.Width(), 300);
        for (int y = 0; y < read.Height(); ++y)
            for (int x = 0; x < read.Width(); ++x) {
                // The source is a JPEG: its colours are near red and blue, and mixed at the edge
                // between them.
                if (std::abs(x - read.Width() / 2) < 12)
                    continue;
                // Columns 139 to 161 have been skipped by now. Text at the centre has to be wider
                // than these 23 columns to be noticed.
                const QRgb p = read.Pixel(x, y);
                const QRgb plain = x < read.Width() / 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255);
                // A pixel counts as unchanged when all three channels are within 48 of the plain
                // colour, which absorbs the noise of the JPEG source.
                if (std::abs(qRed(p) - qRed(plain)) < 48 && qGreen(p) < 48 && std::abs(qBlue(p) - qBlue(plain)) < 48)
                    continue;
                // Multiplying before dividing keeps the thirds exact in integers. In a 300 x 150
                // picture, (250, 70) gives row 210 / 150 = 1 and column 750 / 300 = 2, so index 5,
                // which is position 6.
                ++cells.changed[(y * 3 / read.Height()) * 3 + x * 3 / read.Width()];
                // Plain red and plain blue both have a brightest channel of 255, so one measure
                // serves both halves. Black at half strength brings it to about 128 and at full
                // strength to about 0. The minimum picks a fully covered pixel and not a soft edge
                // of a letter.
                cells.darkest = std::min(cells.darkest, std::max({qRed(p), qGreen(p), qBlue(p)}));
                cells.left = std::min(cells.left, x);
                cells.right = std::max(cells.right, x);
            }
        return cells;
    };
    const struct
    {
        const char *name;
        // A bit mask in which bit n - 1 stands for position n, so positions 3 and 7 are 4 + 64 =
        // 68.
        int positions;
        int strength;
        bool fitIn;
        std::vector<int> cells; // positions 1..9 that hold text; fitted text: one of them
        int darkestLow, darkestHigh;
    } cases[] = {
        {"position 1 only, full strength", 1 << 0, 100, false, {1}, 0, 40},
        {"positions 3 and 7", (1 << 2) | (1 << 6), 100, false, {3, 7}, 0, 40},
        {"position 5 at half strength", 1 << 4, 50, false, {5}, 100, 160},
        {"strength 0 changes nothing", 1 << 8, 0, false, {}, 255, 255},
        {"fitted into the picture", 1 << 4, 100, true, {5}, 0, 40},
    };
    FOptions.OutputFormat = efPng;
    FOptions.DoWaterMark = true;
    FOptions.WaterMarkText = QStringLiteral("XXXX");
    FOptions.WaterMarkFont = QFont(QStringLiteral("MS Sans Serif"), 10);
    // Starts above the three pictures of the set-up. Each row then gets its own film position and
    // file name, so no file exists yet and the run asks nothing.
    int position = 20;
    for (const auto &c : cases) {
        FOptions.WaterMarkPositions = c.positions;
        FOptions.WaterMarkStrength = c.strength;
        FOptions.WaterMarkFitIn = c.fitIn;
        FKeys = {AddPicture(++position, QString::fromLatin1(c.name), 300, 150)};
        Run({});
        // Pads the position to three digits like the film position text, which gives 12-021.png
        // for the first row.
        const Cells cells = examine(QStringLiteral("12-%1.png").arg(position, 3, 10, QLatin1Char('0')));
        for (int n = 1; n <= 9; ++n) {
            const bool expected = std::find(c.cells.begin(), c.cells.end(), n) != c.cells.end();
            // Fitted text is wide enough to run into neighbouring cells, so for it only the listed
            // cell is checked and the others may hold text or not.
            if (expected || !c.fitIn) {
                EXPECT_EQ(cells.changed[n - 1] > 0, expected) << c.name << ", position " << n;
            }
        }
        EXPECT_GE(cells.darkest, c.darkestLow) << c.name;
        EXPECT_LE(cells.darkest, c.darkestHigh) << c.name;
        if (c.fitIn) {
            // The fitted text has to span more than 240 of the 300 columns.
            EXPECT_GT(cells.right - cells.left, 300 * 8 / 10) << c.name;
        } else if (c.cells.size() == 1) {
            // Text that is not fitted stays narrower than one grid column, 300 / 3 = 100. Rows
            // with two positions or none are left out, because the span from left to right would
            // mean nothing there.
            EXPECT_LT(cells.right - cells.left, 100) << c.name;
        }
    }
}

} // namespace exportruntest
