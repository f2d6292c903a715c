// The export run over a real catalogue: the replace protocol with scripted answers, the checks
// before a run (order of the validation, names that collide, targets that are originals or lie
// in the picture store), the copy of originals and the mode that writes only what is missing.
#include "ExportTestSupport.h"

#include "Language.h"
#include "export/ExportRun.h"

#include <QFile>
#include <QFileInfo>

namespace exportruntest {

class ExportRun : public ExportCatalogueTest
{
protected:
    void SetUp() override
    {
        ExportCatalogueTest::SetUp();
        for (int i = 1; i <= 3; ++i)
            FKeys.append(AddPicture(i, QStringLiteral("Bild %1").arg(i)));
        FOptions.Folder = FOut;
    }

    std::vector<ZExportItem> Items() const
    {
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
        ZExportRun run(*FDb, FOptions, Items());
        run.SetHtmlOnly(htmlOnly);
        run.SetAsker([&](const QString &path) {
            asked.append(QFileInfo(path).fileName());
            return answers.isEmpty() ? int(raCancel) : answers.takeFirst();
        });
        EXPECT_TRUE(run.Validate().Ok());
        const ZExportProblem problem = run.Prepare();
        EXPECT_TRUE(problem.Ok()) << problem.Text;
        const bool done = run.Execute();
        if (finished)
            *finished = done;
        EXPECT_TRUE(answers.isEmpty());
        return asked;
    }

    // Marks each output file so a rewrite shows.
    void MarkOutputs()
    {
        for (const char *name : {"12-001.jpg", "12-002.jpg", "12-003.jpg"}) {
            QFile file(Out(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("old");
        }
    }

    bool Kept(const char *name) const
    {
        QFile file(Out(QString::fromLatin1(name)));
        return file.open(QIODevice::ReadOnly) && file.readAll() == "old";
    }

    ZExportProblem Refusal()
    {
        ZExportRun run(*FDb, FOptions, Items());
        ZExportProblem problem = run.Validate();
        if (problem.Ok())
            problem = run.Prepare();
        return problem;
    }

    QStringList FKeys;
    ZExportOptions FOptions;
};

TEST_F(ExportRun, WritesEveryPictureWhenNothingExists)
{
    bool finished = false;
    EXPECT_TRUE(Run({}, &finished).isEmpty());
    EXPECT_TRUE(finished);
    for (const char *name : {"12-001.jpg", "12-002.jpg", "12-003.jpg"}) {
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
    EXPECT_EQ(Run({raNoForAll}).size(), 1);
}

TEST_F(ExportRun, ATargetThatMayNotBeReplacedEndsTheRunWithItsText)
{
    // A folder of the target's name is nothing the export may replace.
    ASSERT_TRUE(QDir(FOut).mkdir(QStringLiteral("12-001.jpg")));
    bool finished = true;
    EXPECT_EQ(Run({raYes}, &finished).size(), 1);
    EXPECT_FALSE(finished);
    EXPECT_EQ(FPrompter.Texts().value(0), FormatLangText(147, {QDir::toNativeSeparators(Out(QStringLiteral("12-001.jpg")))}));
    EXPECT_TRUE(QFileInfo(Out(QStringLiteral("12-001.jpg"))).isDir());
    EXPECT_FALSE(QFileInfo::exists(Out(QStringLiteral("12-002.jpg"))));
}

TEST_F(ExportRun, HtmlOnlyWritesOnlyMissingPicturesWithoutAsking)
{
    MarkOutputs();
    QFile::remove(Out(QStringLiteral("12-002.jpg")));
    EXPECT_TRUE(Run({}, nullptr, true).isEmpty());
    EXPECT_TRUE(Kept("12-001.jpg"));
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
             o.DoPreview = true;
             o.PreviewFolder = FOut;
             o.Prefix = QStringLiteral("   ");
         },
         162, ZExportPage::PreviewOutput, "Edit_Prefix"},
        {"embedding template missing",
         [](ZExportOptions &o) {
             o.HtmlEmbed = true;
             o.HtmlEmbedFile = QStringLiteral("/nonexistent/page.html");
         },
         153, ZExportPage::MainHtml, "Edit_HTMLEmbedFile"},
    };
    for (const auto &c : cases) {
        const ZExportOptions saved = FOptions;
        c.change(FOptions);
        const ZExportProblem problem = Refusal();
        EXPECT_EQ(problem.Text, c.text) << c.name;
        EXPECT_EQ(problem.Page, c.page) << c.name;
        EXPECT_EQ(problem.Field, QString::fromLatin1(c.field)) << c.name;
        FOptions = saved;
    }
    ZExportRun empty(*FDb, FOptions, {});
    EXPECT_EQ(empty.Validate().Text, 155);
}

TEST_F(ExportRun, EntriesThatWouldShareAFileAreRefusedBeforeTheRun)
{
    FOptions.NameMode = enMacro;
    FOptions.FileNameMacro = QStringLiteral("same");
    const ZExportProblem problem = Refusal();
    EXPECT_EQ(problem.Text, kExportDuplicateNameText);
    EXPECT_EQ(problem.Args.value(0).toString(), QStringLiteral("12-001"));
    EXPECT_EQ(problem.Args.value(1).toString(), QStringLiteral("12-002"));
    EXPECT_TRUE(QDir(FOut).entryList(QDir::Files).isEmpty());
    // Only the case differs: on a medium that ignores case these are one file too.
    FOptions.FileNameMacro = QStringLiteral("%cpt%");
    FKeys = {AddPicture(4, QStringLiteral("Name")), AddPicture(5, QStringLiteral("NAME"))};
    EXPECT_EQ(Refusal().Text, kExportDuplicateNameText);
}

TEST_F(ExportRun, AnEmptyNameIsRefused)
{
    FOptions.NameMode = enMacro;
    FOptions.FileNameMacro = QStringLiteral("%xyz%");
    const ZExportProblem problem = Refusal();
    EXPECT_EQ(problem.Text, kExportBadNameText);
    EXPECT_FALSE(FormatLangText(problem.Text, problem.Args).isEmpty());
}

TEST_F(ExportRun, OriginalsAndTheStoreAreNeverTargets)
{
    // The folder of the source files, with original names as the names: the export would
    // overwrite the originals.
    FOptions.Folder = FFiles.filePath(QStringLiteral("src")) + QLatin1Char('/');
    FOptions.NameMode = enOriginalName;
    FOptions.CopyOrgs = true;
    EXPECT_EQ(Refusal().Text, kExportOwnSourceText);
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
    QFile::remove(FFiles.filePath(QStringLiteral("src/IMG_0002.JPG")));
    Run({});
    QFile copied(Out(QStringLiteral("IMG_0001.JPG")));
    QFile source(FFiles.filePath(QStringLiteral("src/IMG_0001.JPG")));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), source.readAll());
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
    Run({raYes});
    LoadJpegFile(Out(QStringLiteral("12-009.jpg")), read);
    EXPECT_EQ(read.Width(), 120);

    // A clipping stored for a larger file than the one there now keeps its size; what lies
    // outside the file stays black.
    FOptions.DoClipping = true;
    FKeys = {AddPicture(10, QStringLiteral("Zu breit"), 120, 80,
                        [](ZDataRecord &r) { r.FieldByID(ZBild::FieldClipping)->SetAsRect({101, 1, 140, 80}); })};
    Run({});
    LoadJpegFile(Out(QStringLiteral("12-010.jpg")), read);
    EXPECT_EQ(read.Width(), 40);
    EXPECT_GT(qBlue(read.Pixel(5, 40)), 200);
    EXPECT_LT(qBlue(read.Pixel(35, 40)), 40);
}

} // namespace exportruntest
