// The import's film and volume choice with the real property dialogs: a film or a volume made
// there is inserted by its dialog, listed, chosen and found again in the catalogue.
#include "PropertyDialogTestSupport.h"

#include "FilmAuswaehlen.h"
#include "masterdata/FilmEigenschaften.h"
#include "SelectVolume.h"
#include "masterdata/VolumeEigenschaften.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

namespace importtargetproperties {

using columndata::tFilme;
using columndata::tVolumes;


TEST_F(PropertyDialogTest, AFilmMadeInTheFilmChoiceIsSavedListedChosenAndFoundAgain)
{
    ZScriptedPrompter prompter;
    QStringList listed;
    int proposed = 0;
    QTimer::singleShot(0, [&] {
        auto *choice = qobject_cast<TDlgFilmAuswaehlen *>(QApplication::activeModalWidget());
        ASSERT_NE(choice, nullptr);
        ZDialogScript film([&](TDlgEigenschaften &dialog) {
            proposed = qobject_cast<TDlgFilmEigenschaften *>(&dialog)->Edit_Nummer->value();
            dialog.Edit_Bezeichnung->setText(QStringLiteral("Sommer"));
            // A dialog that cannot save is cancelled, so the choice around it does not hang.
            if (!dialog.Action_OkayExecute()) {
                ADD_FAILURE() << "the new record was not saved";
                dialog.Action_CancelExecute();
            }
        }, QStringLiteral("DlgFilmEigenschaften"));
        choice->Action_NewFilm->trigger();
        EXPECT_TRUE(film.Fired());
        listed = choice->ListedKeys();
        choice->Action_OK->trigger();
        // Nothing to choose: the choice is cancelled instead of waiting for ever.
        if (choice->isVisible())
            choice->Action_Cancel->trigger();
    });
    const QString chosen = ExecuteChooseFilm(1, {});
    // The dialog inserted the film: before, a keyed record went in as an existing one and its
    // save ended in "row lost".
    EXPECT_TRUE(prompter.Texts().isEmpty()) << prompter.Texts().join(QLatin1Char('\n')).toStdString();
    ASSERT_FALSE(chosen.isEmpty());
    EXPECT_EQ(listed, QStringList{chosen});
    EXPECT_EQ(proposed, 1);
    EXPECT_EQ(Column(tFilme, chosen, QStringLiteral("caption")), QStringLiteral("Sommer"));
    EXPECT_EQ(Column(tFilme, chosen, QStringLiteral("nummer")), QStringLiteral("1"));
}

TEST_F(PropertyDialogTest, AVolumeMadeInTheVolumeChoiceIsSavedListedChosenAndFoundAgain)
{
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/bilder/");
    QDir().mkpath(path);
    ZScriptedPrompter prompter;
    prompter.AnswerBrowse(path);
    QStringList listed;
    QTimer::singleShot(0, [&] {
        auto *choice = qobject_cast<TDlgSelectVolume *>(QApplication::activeModalWidget());
        ASSERT_NE(choice, nullptr);
        ZDialogScript volume([&](TDlgEigenschaften &dialog) {
            dialog.Edit_Bezeichnung->setText(QStringLiteral("Bilder"));
            qobject_cast<TDlgVolumeEigenschaften *>(&dialog)->Btn_GetPath->click();
            // A dialog that cannot save is cancelled, so the choice around it does not hang.
            if (!dialog.Action_OkayExecute()) {
                ADD_FAILURE() << "the new record was not saved";
                dialog.Action_CancelExecute();
            }
        }, QStringLiteral("DlgVolumeEigenschaften"));
        choice->Action_NewVolume->trigger();
        EXPECT_TRUE(volume.Fired());
        listed = choice->ListedKeys();
        choice->Action_OK->trigger();
        // Nothing to choose: the choice is cancelled instead of waiting for ever.
        if (choice->isVisible())
            choice->Action_Cancel->trigger();
    });
    const QString chosen = ExecuteSelectVolume();
    EXPECT_TRUE(prompter.Texts().isEmpty()) << prompter.Texts().join(QLatin1Char('\n')).toStdString();
    ASSERT_FALSE(chosen.isEmpty());
    EXPECT_TRUE(listed.contains(chosen));
    EXPECT_EQ(Column(tVolumes, chosen, QStringLiteral("caption")), QStringLiteral("Bilder"));
    EXPECT_EQ(Column(tVolumes, chosen, QStringLiteral("path")), path);

    // A film made for that volume starts on it and is offered for it.
    QString filmChosen;
    QTimer::singleShot(0, [&] {
        auto *choice = qobject_cast<TDlgFilmAuswaehlen *>(QApplication::activeModalWidget());
        ASSERT_NE(choice, nullptr);
        ZDialogScript film([&](TDlgEigenschaften &dialog) {
            dialog.Edit_Bezeichnung->setText(QStringLiteral("Auf Bilder"));
            // A dialog that cannot save is cancelled, so the choice around it does not hang.
            if (!dialog.Action_OkayExecute()) {
                ADD_FAILURE() << "the new record was not saved";
                dialog.Action_CancelExecute();
            }
        }, QStringLiteral("DlgFilmEigenschaften"));
        choice->Action_NewFilm->trigger();
        choice->Action_OK->trigger();
        // Nothing to choose: the choice is cancelled instead of waiting for ever.
        if (choice->isVisible())
            choice->Action_Cancel->trigger();
    });
    filmChosen = ExecuteChooseFilmOnVolume(1, chosen);
    ASSERT_FALSE(filmChosen.isEmpty());
    EXPECT_EQ(Column(tFilme, filmChosen, QStringLiteral("volume")), chosen);
}

} // namespace importtargetproperties
