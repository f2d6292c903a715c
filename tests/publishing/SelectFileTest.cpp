// The choice of a file in a fixed folder: which files it lists for an extension list, and what
// the two entry routines give back on confirming and on cancelling.
#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "SelectFile.h"
#include "ShippedLanguage.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Creates an empty file, as the folder list goes by names alone. The ASSERT needs a function that
// returns void.
void Touch(const QDir &dir, const QString &name)
{
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// Gives each test a fresh folder with seven files and a subfolder. The hidden file and the
// subfolder both end in .xsl, so a list that took them would show it.
class SelectFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        Folder = QDir(FDir.path());
        // Mixed case and no alphabetical order, so a list left in creation order or sorted by
        // character code, with README before a.xsl, would fail.
        for (const char *name : {"Page.XSL", "page.xslt", "notes.txt", "README", "b.xsl", "a.xsl", ".hidden.xsl"})
            Touch(Folder, QString::fromLatin1(name));
        ASSERT_TRUE(Folder.mkdir(QStringLiteral("folder.xsl")));
    }
    ZShippedTexts Texts;
    QTemporaryDir FDir;
    QDir Folder;
};

} // namespace

TEST_F(SelectFile, ListsTheOrdinaryFilesWhoseExtensionTheListTakes)
{
    struct Case
    {
        const char *Name;
        QString Extensions;
        QStringList Listed;
    };
    // Each mask ends in a semicolon, and the extension is compared whole: "*.xsl;" takes Page.XSL
    // but not page.xslt. "*;" stands for names without an extension, not for all names.
    const Case cases[] = {
        {"one extension, compared in lower case", QStringLiteral("*.xsl;"),
         {QStringLiteral("a.xsl"), QStringLiteral("b.xsl"), QStringLiteral("Page.XSL")}},
        {"files without extension", QStringLiteral("*;"), {QStringLiteral("README")}},
        {"two extensions", QStringLiteral("*.txt;*.xslt;"), {QStringLiteral("notes.txt"), QStringLiteral("page.xslt")}},
        {"empty list takes every file", QString(),
         {QStringLiteral("a.xsl"), QStringLiteral("b.xsl"), QStringLiteral("notes.txt"), QStringLiteral("Page.XSL"),
          QStringLiteral("page.xslt"), QStringLiteral("README")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(FilesInFolder(Folder.path(), c.Extensions), c.Listed);
        // A trailing separator on the folder changes nothing.
        EXPECT_EQ(FilesInFolder(Folder.path() + QLatin1Char('/'), c.Extensions), c.Listed);
    }
    // A folder that does not exist gives an empty list, not a failure.
    EXPECT_TRUE(FilesInFolder(Folder.filePath(QStringLiteral("missing")), QString()).isEmpty());
}

TEST_F(SelectFile, OneFileConfirmedOrCancelled)
{
    QString name = QStringLiteral("unchanged");
    // The script has to be set before the call below, which returns only once the dialog has
    // ended.
    WhenShown<TDlgSelectFile>([](TDlgSelectFile &d) {
        EXPECT_EQ(d.ListView->headerItem()->text(0), QStringLiteral("Dateiname"));
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Datei auswählen"));
        // The first item is selected at start.
        EXPECT_TRUE(d.Action_Okay->isEnabled());
        EXPECT_EQ(d.SelectedNames(), QStringList{QStringLiteral("a.xsl")});
        // The rows are a.xsl, b.xsl and Page.XSL, so row 2 differs from the start selection and
        // shows that the name keeps its case.
        d.ListView->setCurrentItem(d.ListView->topLevelItem(2));
        d.Action_Okay->trigger();
    });
    EXPECT_TRUE(ChooseFileInFolder(Folder.path(), QStringLiteral("*.xsl;"), name));
    EXPECT_EQ(name, QStringLiteral("Page.XSL"));

    WhenShown<TDlgSelectFile>([](TDlgSelectFile &d) { d.Action_Cancel->trigger(); });
    // The name still holds the earlier choice; a.xsl here would mean that the start selection was
    // handed over despite the cancel.
    EXPECT_FALSE(ChooseFileInFolder(Folder.path(), QStringLiteral("*.xsl;"), name));
    EXPECT_EQ(name, QStringLiteral("Page.XSL"));
}

TEST_F(SelectFile, ThreeOfFiveChosenInListOrder)
{
    QStringList names{QStringLiteral("old")};
    WhenShown<TDlgSelectFile>([](TDlgSelectFile &d) {
        ASSERT_EQ(d.ListView->topLevelItemCount(), 6);
        // Drops the row selected at start, so the three rows below are the whole selection.
        d.ListView->clearSelection();
        // Selected out of order on purpose: the result must come in list order, rows 0, 2 and 4.
        for (int row : {4, 0, 2})
            d.ListView->topLevelItem(row)->setSelected(true);
        SaveScreenshot(d, QStringLiteral("select-files.png"));
        d.Action_Okay->trigger();
    });
    // The chosen names replace "old", they are not added to it.
    EXPECT_TRUE(ChooseFilesInFolder(Folder.path(), QString(), names));
    EXPECT_EQ(names, (QStringList{QStringLiteral("a.xsl"), QStringLiteral("notes.txt"), QStringLiteral("page.xslt")}));

    WhenShown<TDlgSelectFile>([](TDlgSelectFile &d) { d.Action_Cancel->trigger(); });
    EXPECT_FALSE(ChooseFilesInFolder(Folder.path(), QString(), names));
    EXPECT_EQ(names.size(), 3);
}

TEST_F(SelectFile, AnEmptyFolderLeavesOkOffAndOnlyCancelEnds)
{
    QTemporaryDir empty;
    QString name;
    // Both start with the opposite of what is expected, so a script that did not run fails the
    // test.
    bool okEnabled = true, openAfterOk = false;
    WhenShown<TDlgSelectFile>([&](TDlgSelectFile &d) {
        okEnabled = d.Action_Okay->isEnabled();
        d.Action_Okay->trigger();
        openAfterOk = d.isVisible();
        // Needed to end the dialog, as OK is off and must have left it open.
        d.Action_Cancel->trigger();
    });
    EXPECT_FALSE(ChooseFileInFolder(empty.path(), QString(), name));
    EXPECT_FALSE(okEnabled);
    EXPECT_TRUE(openAfterOk);
}
