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

// What a run of the choice saw: the record its new-record action made and it chose, and what it
// listed after the dialog had saved.
struct ZMadeInChoice
{
    QString Chosen;
    QStringList Listed;
    bool Fired = false;
};

// Runs the choice (run opens it) and, in it, makes a new record through the real property
// dialog: fill types into the dialog, which then saves; the new record is chosen.
template <class Choice>
ZMadeInChoice MakeInChoice(QAction *Choice::*newAction, const QString &dialogName,
                           const std::function<void(TDlgEigenschaften &)> &fill, const std::function<QString()> &run)
{
    ZMadeInChoice made;
    QTimer::singleShot(0, [&] {
        auto *choice = qobject_cast<Choice *>(QApplication::activeModalWidget());
        ASSERT_NE(choice, nullptr);
        ZDialogScript script([&](TDlgEigenschaften &dialog) {
            fill(dialog);
            // A dialog that cannot save is cancelled, so the choice around it does not hang.
            if (!dialog.Action_OkayExecute()) {
                ADD_FAILURE() << "the new record was not saved";
                dialog.Action_CancelExecute();
            }
        }, dialogName);
        (choice->*newAction)->trigger();
        made.Fired = script.Fired();
        made.Listed = choice->ListedKeys();
        choice->Action_OK->trigger();
        // Nothing to choose: the choice is cancelled instead of waiting for ever.
        if (choice->isVisible())
            choice->Action_Cancel->trigger();
    });
    made.Chosen = run();
    return made;
}

struct ZTargetCase
{
    const char *Name;
    // detail: what the case's dialog showed that Check looks at.
    std::function<ZMadeInChoice(ZScriptedPrompter &prompter, QString &detail)> Make;
    std::function<void(const ZMadeInChoice &made, const QString &detail)> Check;
};

TEST_F(PropertyDialogTest, ARecordMadeInTheImportsChoiceIsSavedListedChosenAndFoundAgain)
{
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/bilder/");
    QDir().mkpath(path);
    const ZTargetCase cases[] = {
        {"film",
         [](ZScriptedPrompter &, QString &proposed) {
             return MakeInChoice<TDlgFilmAuswaehlen>(
                 &TDlgFilmAuswaehlen::Action_NewFilm, QStringLiteral("DlgFilmEigenschaften"),
                 [&](TDlgEigenschaften &dialog) {
                     proposed = QString::number(qobject_cast<TDlgFilmEigenschaften *>(&dialog)->Edit_Nummer->value());
                     dialog.Edit_Bezeichnung->setText(QStringLiteral("Sommer"));
                 },
                 [] { return ExecuteChooseFilm(1, {}); });
         },
         [this](const ZMadeInChoice &made, const QString &proposed) {
             EXPECT_EQ(made.Listed, QStringList{made.Chosen});
             EXPECT_EQ(proposed, QStringLiteral("1"));
             EXPECT_EQ(Column(tFilme, made.Chosen, QStringLiteral("caption")), QStringLiteral("Sommer"));
             EXPECT_EQ(Column(tFilme, made.Chosen, QStringLiteral("nummer")), QStringLiteral("1"));
         }},
        {"volume",
         [&path](ZScriptedPrompter &prompter, QString &) {
             prompter.AnswerBrowse(path);
             return MakeInChoice<TDlgSelectVolume>(
                 &TDlgSelectVolume::Action_NewVolume, QStringLiteral("DlgVolumeEigenschaften"),
                 [](TDlgEigenschaften &dialog) {
                     dialog.Edit_Bezeichnung->setText(QStringLiteral("Bilder"));
                     qobject_cast<TDlgVolumeEigenschaften *>(&dialog)->Btn_GetPath->click();
                 },
                 [] { return ExecuteSelectVolume(); });
         },
         [this, &path](const ZMadeInChoice &made, const QString &) {
             EXPECT_TRUE(made.Listed.contains(made.Chosen));
             EXPECT_EQ(Column(tVolumes, made.Chosen, QStringLiteral("caption")), QStringLiteral("Bilder"));
             EXPECT_EQ(Column(tVolumes, made.Chosen, QStringLiteral("path")), path);
             // A film made for that volume starts on it and is offered for it.
             const ZMadeInChoice film = MakeInChoice<TDlgFilmAuswaehlen>(
                 &TDlgFilmAuswaehlen::Action_NewFilm, QStringLiteral("DlgFilmEigenschaften"),
                 [](TDlgEigenschaften &dialog) { dialog.Edit_Bezeichnung->setText(QStringLiteral("Auf Bilder")); },
                 [&made] { return ExecuteChooseFilmOnVolume(1, made.Chosen); });
             ASSERT_FALSE(film.Chosen.isEmpty());
             EXPECT_EQ(Column(tFilme, film.Chosen, QStringLiteral("volume")), made.Chosen);
         }},
    };
    for (const ZTargetCase &c : cases) {
        SCOPED_TRACE(c.Name);
        ZScriptedPrompter prompter;
        QString detail;
        const ZMadeInChoice made = c.Make(prompter, detail);
        EXPECT_TRUE(made.Fired);
        // The dialog inserted the record: before, a keyed record went in as an existing one and
        // its save ended in "row lost".
        EXPECT_TRUE(prompter.Texts().isEmpty()) << prompter.Texts().join(QLatin1Char('\n')).toStdString();
        ASSERT_FALSE(made.Chosen.isEmpty());
        c.Check(made, detail);
    }
}

} // namespace importtargetproperties
