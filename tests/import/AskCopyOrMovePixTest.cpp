// The copy-or-move question: which answers it offers for a folder inside or outside the volume
// folder, and that every way of closing it without a button means "Abbrechen".
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "AskCopyOrMovePix.h"
#include "FilmAuswaehlen.h"
#include "SelectVolume.h"
#include "ShippedLanguage.h"

namespace {

// Creates real folders in a temporary directory and asks the copy-or-move question about them
// without a user. Ask queues an action first and then enters AskCopyOrMove; the queued action
// finds the open dialog through QApplication, presses something in it, and the returned number is
// what a test compares. The relative-path rule is checked twice per folder, as the plain function
// CopyOrMoveAllowsRelative and as the enabled state of the button. The last two tests only create
// dialogs and read their texts, so nothing has to be answered there.
class AskCopyOrMovePix : public ::testing::Test
{
protected:
    QString Folder(const QString &name)
    {
        // The slash ends both compared paths: ".../Bilder2/" does not begin with ".../Bilder/",
        // though the names without it would match.
        const QString path = Dir.filePath(name) + QLatin1Char('/');
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }
    // Answers the question once it is shown, then returns what the entry routine returned.
    int Ask(const QString &folder, const QString &volume, const std::function<void(TDlgAskCopyOrMovePix &)> &act)
    {
        // Queued before the call below, because that call returns only after the dialog has
        // closed. The zero timer fires in the event loop the modal dialog runs, and the lambda
        // keeps its own copy of act until then.
        QTimer::singleShot(0, [act] {
            auto *dialog = qobject_cast<TDlgAskCopyOrMovePix *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            act(*dialog);
        });
        return AskCopyOrMove(folder, volume);
    }
    QTemporaryDir Dir;
    ZShippedTexts Texts;
};

TEST_F(AskCopyOrMovePix, TheRelativePathIsOfferedOnlyForAFolderInsideTheVolumeFolder)
{
    const QString volume = Folder(QStringLiteral("Bilder"));
    const struct
    {
        const char *Name;
        QString Folder;
        bool Offered;
    } cases[] = {
        {"subfolder", Folder(QStringLiteral("Bilder/Urlaub")), true},
        {"the folder itself", volume, true},
        {"beside it", Folder(QStringLiteral("Andere")), false},
        {"a name that only begins alike", Folder(QStringLiteral("Bilder2")), false},
        {"another letter case", Folder(QStringLiteral("bilder/x")), false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(CopyOrMoveAllowsRelative(row.Folder, volume), row.Offered);
        // Starts as the opposite of the expected state, so the check after Ask fails if the action
        // never ran.
        bool enabled = !row.Offered;
        Ask(row.Folder, volume, [&](TDlgAskCopyOrMovePix &dialog) {
            enabled = dialog.Btn_Relative->isEnabled();
            // The answer is of no interest here, but the dialog must be closed for Ask to return.
            dialog.Btn_Cancel->click();
        });
        EXPECT_EQ(enabled, row.Offered);
    }
}

TEST_F(AskCopyOrMovePix, EachButtonGivesItsAnswerAndClosingOtherwiseCancels)
{
    const QString volume = Folder(QStringLiteral("Bilder"));
    // A folder inside the volume folder, so that Btn_Relative is enabled: click() does nothing on
    // a disabled button, and the question would stay open.
    const QString inside = Folder(QStringLiteral("Bilder/Urlaub"));
    const struct
    {
        const char *Name;
        std::function<void(TDlgAskCopyOrMovePix &)> Act;
        int Answer;
    } cases[] = {
        {"Kopieren", [](TDlgAskCopyOrMovePix &d) { d.Btn_Copy->click(); }, 2},
        {"Verschieben", [](TDlgAskCopyOrMovePix &d) { d.Btn_Move->click(); }, 3},
        {"Relativer Pfad", [](TDlgAskCopyOrMovePix &d) { d.Btn_Relative->click(); }, 4},
        {"Abbrechen", [](TDlgAskCopyOrMovePix &d) { d.Btn_Cancel->click(); }, 1},
        {"Escape", [](TDlgAskCopyOrMovePix &d) { QTest::keyClick(&d, Qt::Key_Escape); }, 1},
        {"close box", [](TDlgAskCopyOrMovePix &d) { d.close(); }, 1},
    };
    // Each row asks anew, since one answer ends its dialog.
    for (const auto &row : cases) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(Ask(inside, volume, row.Act), row.Answer);
    }
}

TEST_F(AskCopyOrMovePix, ShowsTheQuestionsTexts)
{
    TDlgAskCopyOrMovePix *dialog = TDlgOrvena::create<TDlgAskCopyOrMovePix>(false);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Frage"));
    EXPECT_EQ(dialog->Btn_Relative->text(), QStringLiteral("Relativer Pfad"));
    EXPECT_TRUE(dialog->Btn_Copy->isFlat());
    delete dialog;
}

// Translation sets a list's column titles from the language file: without its lines the
// titles would be blank.
TEST_F(AskCopyOrMovePix, TheTargetListsKeepTheirColumnTitlesWhenTranslated)
{
    // Reads the titles from the header item, column by column, so a missing or additional column
    // also fails the comparison.
    auto titles = [](QTreeWidget *list) {
        QStringList texts;
        for (int i = 0; i < list->columnCount(); ++i)
            texts.append(list->headerItem()->text(i));
        return texts;
    };
    std::unique_ptr<TDlgFilmAuswaehlen> films(TDlgOrvena::create<TDlgFilmAuswaehlen>());
    EXPECT_EQ(titles(films->List), (QStringList{"Nummer", "Film", "Datenträger", "Frei"}));
    std::unique_ptr<TDlgSelectVolume> volumes(TDlgOrvena::create<TDlgSelectVolume>());
    EXPECT_EQ(titles(volumes->List), (QStringList{"Datenträger", "Kapazität", "Frei", "Pfad"}));
}

} // namespace
