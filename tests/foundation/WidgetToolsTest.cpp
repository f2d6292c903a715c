/*
 * Checks helpers that depend on the file system, the locale, font metrics or live widgets: file
 * sizes and their display, the shortening of paths to a pixel width, and the checks for empty
 * edits. Path widths are measured from sample texts in the font in use, so the cases do not hang
 * on one font. The edit test shows a real window, and a scripted prompter collects the messages
 * for comparison with the language texts.
 */
#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "ByteSize.h"
#include "Language.h"
#include "ScriptedPrompter.h"
#include "ShippedLanguage.h"
#include "Tools.h"

namespace {

TEST(FileSizeOf, SizesBeyondFourGigabytesMissingFilesAndFolders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile small(dir.filePath(QStringLiteral("klein.jpg")));
    ASSERT_TRUE(small.open(QIODevice::WriteOnly));
    small.write(QByteArray(1234, 'x'));
    small.close();
    EXPECT_EQ(FileSizeOf(small.fileName()), 1234);
    // A sparse file: a size that a 32-bit count would wrap, without writing five gigabytes.
    QFile large(dir.filePath(QStringLiteral("gross.tif")));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    // Widened before the shift, as 5 << 30 overflows an int. Cut to 32 bits, this size would read
    // as 1 GiB, 1073741824.
    const qint64 fiveGiB = qint64(5) << 30;
    ASSERT_TRUE(large.resize(fiveGiB));
    large.close();
    EXPECT_EQ(FileSizeOf(large.fileName()), fiveGiB);
    // A missing file gives 0 just as an empty one would, so 0 does not tell whether the file
    // exists.
    EXPECT_EQ(FileSizeOf(dir.filePath(QStringLiteral("fehlt.jpg"))), 0);
    EXPECT_EQ(FileSizeOf(dir.path()), 0) << "a folder is no file";
}

// One routine for every size the program shows; the lists and panels rounded one file's size
// three ways ("1,6 MB", "1 MB", "1.600 KB").
TEST(FormatByteSize, OneRoundingForEveryRange)
{
    struct Case
    {
        const char *Name;
        int64_t Bytes;
        const char *Expected;
    };
    // Kilobytes are rounded up, larger units to one decimal: 1677722 / 1048576 is 1.6. The unit
    // has to follow the rounded value, since 1048575 bytes would round up to 1.024 KB and are
    // shown as 1,0 MB.
    const Case cases[] = {
        {"nothing", 0, "0 KB"},
        {"one byte is a kilobyte started", 1, "1 KB"},
        {"just one kilobyte", 1024, "1 KB"},
        {"a byte more rounds up", 1025, "2 KB"},
        {"below a megabyte", 1023 * 1024, "1.023 KB"},
        {"just under a megabyte is no 1.024 KB", 1024 * 1024 - 1, "1,0 MB"},
        {"one file of 1.6 MiB", 1677722, "1,6 MB"},
        {"rounded to one decimal", 1024 * 1024 * 5 / 4 + 60000, "1,3 MB"},
        {"just under a gigabyte is no 1.024,0 MB", (int64_t(1) << 30) - 1, "1,0 GB"},
        {"five gigabytes", int64_t(5) << 30, "5,0 GB"},
    };
    // As a German user sees them.
    const QLocale before;
    // The default locale belongs to the whole process and is put back below. The loop uses EXPECT,
    // because the early return of an ASSERT would leave German set for later tests.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const Case &c : cases)
        EXPECT_EQ(FormatByteSize(c.Bytes), QString::fromUtf8(c.Expected)) << c.Name;
    QLocale::setDefault(before);
}

struct FitCase
{
    const char *Name;
    QString Path;
    QString WidthOf; // the width is this text's; empty: one pixel
    QString Expected;
};

TEST(FitPathToWidth, KeepsRootAndNameAndShortensTheFoldersBetween)
{
    // At one pixel nothing fits, and what remains is the shortest form: root, dots and file name.
    // It is wider than asked, so callers cannot count on a fit. A drive or a share such as
    // //server/fotos belongs to the root and is kept whole.
    const QList<FitCase> cases = {
        {"FittingPathUnchanged", "/home/anna/bild.jpg", "/home/anna/bild.jpg", "/home/anna/bild.jpg"},
        {"TrailingSeparatorDropped", "/home/anna/", "/home/anna", "/home/anna"},
        // The folders lose characters from the front until the rest fits.
        {"FoldersGiveWayFromTheFront", "/home/anna/Bilder/bild.jpg", "/.../anna/Bilder/bild.jpg", "/.../anna/Bilder/bild.jpg"},
        {"CutMayFallInsideAFolderName", "/home/anna/Bilder/bild.jpg", "/...nna/Bilder/bild.jpg", "/...nna/Bilder/bild.jpg"},
        {"TooNarrowKeepsOnlyTheName", "/home/anna/Bilder/bild.jpg", "", "/.../bild.jpg"},
        {"DriveStays", "C:/Bilder/2026/bild.jpg", "C:/.../2026/bild.jpg", "C:/.../2026/bild.jpg"},
        {"NetworkShareStays", "//server/fotos/Bilder/2026/bild.jpg", "", "//server/fotos/.../bild.jpg"},
    };
    const QFontMetrics metrics(QApplication::font());
    for (const FitCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const int width = c.WidthOf.isEmpty() ? 1 : metrics.horizontalAdvance(c.WidthOf);
        EXPECT_EQ(FitPathToWidth(c.Path, metrics, width), c.Expected);
    }
}

TEST(FitPathToWidth, LabelGivesFontAndWidth)
{
    QLabel label;
    label.setFixedWidth(label.fontMetrics().horizontalAdvance(QStringLiteral("/.../Urlaub/bild0001.jpg")));
    const QString fitted = FitPathToLabel(QStringLiteral("/home/fotograf/Archiv/Urlaub/bild0001.jpg"), &label);
    EXPECT_EQ(fitted, QStringLiteral("/.../Urlaub/bild0001.jpg"));
}

// An edit on the second page of a tab widget, inside a group of its own, while the first page
// is shown: the check has to find the page through the nesting.
class RequiredEditTest : public ::testing::Test
{
protected:
    // Waits for activation because hasFocus() is true only in the active window. The tab widget
    // and the layouts put the widgets below FWindow, which deletes them, so FTabs and FEdit must
    // not be deleted separately.
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&FWindow);
        FTabs = new QTabWidget(&FWindow);
        layout->addWidget(FTabs);
        FTabs->addTab(new QLineEdit, QStringLiteral("Allgemein"));
        auto *page = new QWidget;
        auto *group = new QWidget(page);
        (new QVBoxLayout(page))->addWidget(group);
        FEdit = new QLineEdit(group);
        (new QVBoxLayout(group))->addWidget(FEdit);
        FTabs->addTab(page, QStringLiteral("Datei"));
        FWindow.show();
        FWindow.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&FWindow));
        FTabs->setCurrentIndex(0);
    }
    ZShippedTexts FTexts;
    QWidget FWindow;
    QTabWidget *FTabs = nullptr;
    QLineEdit *FEdit = nullptr;
};

TEST_F(RequiredEditTest, EmptyEditIsReportedAndBroughtToFront)
{
    struct Case
    {
        const char *Name;
        bool (*Check)(QLineEdit *);
        bool EmptyResult;
        int Text;
    };
    // The two checks answer opposite questions: for an empty edit CheckRequiredEdit returns false
    // and IsEmptyFileEdit returns true.
    const Case cases[] = {
        {"CheckRequiredEdit", CheckRequiredEdit, false, 88},
        {"IsEmptyFileEdit", IsEmptyFileEdit, true, 195},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        FTabs->setCurrentIndex(0);
        FEdit->clear();
        // A new one for each row, so that the message count starts at zero; it has to exist before
        // the check runs.
        ZScriptedPrompter prompter;
        EXPECT_EQ(c.Check(FEdit), c.EmptyResult);
        ASSERT_EQ(prompter.Messages().size(), 1);
        EXPECT_EQ(prompter.Messages()[0].Kind, ZMessageKind::Error);
        // Without this, a missing language text would compare equal to an empty message.
        EXPECT_FALSE(GetLangText(c.Text).isEmpty());
        EXPECT_EQ(prompter.Messages()[0].Text, GetLangText(c.Text));
        EXPECT_EQ(FTabs->currentIndex(), 1);
        EXPECT_TRUE(FEdit->hasFocus());

        // Back to the first page, so that an unwanted jump by the second call would show. The
        // count then stays at 1, from the empty edit before.
        FTabs->setCurrentIndex(0);
        FEdit->setText(QStringLiteral("bild.jpg"));
        EXPECT_EQ(c.Check(FEdit), !c.EmptyResult);
        EXPECT_EQ(prompter.Messages().size(), 1) << "an edit with text is no error";
        EXPECT_EQ(FTabs->currentIndex(), 0) << "and stays where it is";
    }
}

} // namespace
