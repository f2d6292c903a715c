// The lab data dialog on a real catalogue with the shipped texts: what it shows of several
// pictures, what OK writes into them and what it leaves.
#include "PictureDescriptionTestSupport.h"

#include "FormTexts.h"
#include "pictures/Labordaten.h"
#include "OrvenaEdit.h"
#include "entities/Labor.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

using columndata::tFilmtypen;
using columndata::tHardware;
using columndata::tProzesse;

namespace labdatadialogtest {

// Exercises the lab data dialog against rows in a real database: a test inserts films, processes
// and pictures, opens the dialog on a list of picture keys through RunLab, works the widgets
// inside the callback and then reads the stored pictures back. A field shows a value only when the
// pictures agree on it, and the save box beside it decides whether OK writes it. The callback has
// to end the dialog itself, by Cancel or by a confirmed OK. The answer to the confirmation has to
// be scripted before OK is triggered, because the question comes up while the action is still
// running.
class LabDataDialog : public PictureDescriptionTest
{
protected:
    // The type decides whether the dialog offers the process: the tests expect type 1 in its list
    // and type 2 not. Without a paper key the photo paper field is left unset, which the dialog
    // shows as an empty paper label.
    QString AddProcess(const QString &caption, int type, const QString &paper = QString())
    {
        return AddCaptionedRow(*FDb, tProzesse, caption, [&](ZDataRecord &process) {
            process.FieldByID(ZProzess::FieldProzessTyp)->SetAsInteger(type);
            if (!paper.isEmpty())
                process.FieldByID(ZProzess::FieldFotopapier)->SetAsString(paper);
        });
    }

    // The size matters because the dialog appends it to the caption: 240 and 300 turn "Multigrade
    // IV" into "Multigrade IV (240 x 300)".
    QString AddPaper(const QString &caption, int width, int height)
    {
        return AddCaptionedRow(*FDb, tHardware, caption, [&](ZDataRecord &paper) {
            paper.Fields().FieldByName(QStringLiteral("width"))->SetAsInteger(width);
            paper.Fields().FieldByName(QStringLiteral("height"))->SetAsInteger(height);
        });
    }

    // A true result does not mean that anything was written: it also comes back after Cancel, so
    // the tests look at the stored rows to learn what happened.
    bool RunLab(const QStringList &keys, const std::function<void(TDlgLabordaten &)> &act)
    {
        return Run<TDlgLabordaten>(ExecuteLabData, keys, act);
    }

    // OK, confirmed with the browser updated at once.
    static void Confirm(ZScriptedPrompter &prompter, TDlgLabordaten &dialog)
    {
        // Queued first, since trigger() returns only after the dialog has asked its question and
        // used the answer.
        prompter.AnswerConfirm({mrYes, false, false});
        dialog.Action_Okay->trigger();
    }

    // Six boxes cover eight values, because cyan, magenta and yellow share Chk_Save_Filterung.
    static QList<QCheckBox *> Boxes(TDlgLabordaten &d)
    {
        return {d.Chk_Save_PosProzess, d.Chk_Save_Vergroesserung, d.Chk_Save_LabBlende,
                d.Chk_Save_LabZeit,    d.Chk_Save_Gradation,      d.Chk_Save_Filterung};
    }
};

TEST_F(LabDataDialog, SharedValuesAreShownDifferingOnesStayEmptyAndEveryBoxOpensUnticked)
{
    // The paper comes first because RA-4 refers to it by key; the dialog finds the paper through
    // the process, not through the picture.
    const QString paper = AddPaper(QStringLiteral("Multigrade IV"), 240, 300);
    const QString ra4 = AddProcess(QStringLiteral("RA-4"), 1, paper);
    const QString c41 = AddProcess(QStringLiteral("C-41"), 2);
    // Added after RA-4 but expected before it in the list, so the check of the offered names also
    // covers their sorting.
    AddProcess(QStringLiteral("Ilfochrome"), 1);
    const QString portra = AddCaptionedRow(*FDb, tFilmtypen, QStringLiteral("Portra 400"));
    const QString hp5 = AddCaptionedRow(*FDb, tFilmtypen, QStringLiteral("HP5 plus"));
    // The two films differ in their type and share the negative process C-41, which gives one film
    // label that must stay empty and one that must be filled.
    const auto film = [&](const QString &type) {
        return AddFilm(type, [&](ZDataRecord &f) {
            f.FieldByID(ZFilm::FieldFilmTyp)->SetAsString(type);
            f.FieldByID(ZFilm::FieldNegativProzess)->SetAsString(c41);
        });
    };
    const QString filmA = film(portra);
    const QString filmB = film(hp5);
    // Only film, aperture and magenta vary between the two pictures. The other values are the same
    // in both, and yellow is never set.
    const auto picture = [&](const QString &onFilm, double aperture, int magenta) {
        return AddPicture(onFilm, [&](ZDataRecord &p) {
            p.FieldByID(ZBild::FieldPositivProzess)->SetAsString(ra4);
            p.FieldByID(ZBild::FieldVergroesserung)->SetAsFloat(2.5);
            p.FieldByID(ZBild::FieldLabBlende)->SetAsFloat(aperture);
            p.FieldByID(ZBild::FieldLabZeit)->SetAsFloat(0);
            p.FieldByID(ZBild::FieldGradation)->SetAsString(QStringLiteral("3"));
            p.FieldByID(ZBild::FieldFilterCyan)->SetAsInteger(5);
            p.FieldByID(ZBild::FieldFilterMagenta)->SetAsInteger(magenta);
        });
    };
    const QStringList keys = {picture(filmA, 8, 10), picture(filmB, 11, 20)};

    ASSERT_TRUE(RunLab(keys, [&](TDlgLabordaten &d) {
        SaveScreenshot(d, QStringLiteral("DlgLabordaten.png"));
        // The number in the title is the number of keys handed to RunLab.
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Labordaten (2 Bilder)"));
        // Only positive processes are offered.
        QStringList offered;
        for (int i = 0; i < d.Cb_PosProzess_->count(); ++i)
            offered.append(d.Cb_PosProzess_->itemText(i));
        EXPECT_EQ(offered, QStringList({QStringLiteral("Ilfochrome"), QStringLiteral("RA-4")}));
        EXPECT_EQ(d.Cb_PosProzess_->currentText(), QStringLiteral("RA-4"));
        EXPECT_EQ(d.Lbl_Fotopapier_->text(), QStringLiteral("Multigrade IV (240 x 300)"));
        // The films' types differ, their negative process is the same.
        EXPECT_EQ(d.Lbl_Filmtyp_->text(), QString());
        EXPECT_EQ(d.Lbl_NegProzess_->text(), QStringLiteral("C-41"));
        EXPECT_EQ(d.Edit_Vergroesserung->GetValue().toDouble(), 2.5);
        // The apertures are 8 and 11, so there is no common value to show.
        EXPECT_EQ(d.Edit_LabBlende->text(), QString());
        // The catalogue keeps no empty numbers: a shared 0 is none and shows empty.
        EXPECT_EQ(d.Edit_LabZeit->text(), QString());
        EXPECT_EQ(d.Edit_FilterCyan->GetValue().toDouble(), 5);
        EXPECT_EQ(d.Edit_FilterMagenta->text(), QString());
        // Empty for another reason than magenta: no picture has a yellow value, whereas the
        // magentas 10 and 20 differ.
        EXPECT_EQ(d.Edit_FilterYellow->text(), QString());
        EXPECT_EQ(d.ChosenGradation(), QStringLiteral("3"));
        // The shared values were filled in while loading, and that must not tick a box as typing
        // does; otherwise an untouched dialog would already have fields marked for writing.
        for (QCheckBox *box : Boxes(d))
            EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
        d.Action_Cancel->trigger();
    }));
    // A transaction left open by the cancelled dialog would show here.
    EXPECT_FALSE(FDb->InTransaction());
}

// A stored gradation that matches no radio button must leave the group without a choice instead of
// falling back to some button.
TEST_F(LabDataDialog, OnlyAStoredGradationOfTheItemsIsChosen)
{
    const QString film = AddFilm(QStringLiteral("Film"));
    const struct
    {
        const char *Stored;
        const char *Chosen;
    } cases[] = {{"00", "00"}, {"6", "6"}, {"7", ""}, {"", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Stored);
        const QString picture = AddPicture(film, [&](ZDataRecord &p) {
            p.FieldByID(ZBild::FieldGradation)->SetAsString(QString::fromLatin1(c.Stored));
        });
        ASSERT_TRUE(RunLab({picture}, [&](TDlgLabordaten &d) {
            EXPECT_EQ(d.ChosenGradation(), QString::fromLatin1(c.Chosen));
            int checked = 0;
            // Counted separately from ChosenGradation, so that a button still checked beside an
            // empty result, or two checked at once, is noticed.
            for (QRadioButton *item : d.Rg_Gradation->findChildren<QRadioButton *>())
                checked += item->isChecked() ? 1 : 0;
            // The first character tells whether a button is expected. In "00" it is the digit '0',
            // which is a non-zero char, so one checked button is expected.
            EXPECT_EQ(checked, c.Chosen[0] ? 1 : 0);
            d.Action_Cancel->trigger();
        }));
    }
}

// The positive process of the film takes precedence over the one stored in the picture, both when
// showing and when writing.
TEST_F(LabDataDialog, TheFilmsPositiveProcessIsShownAndAChosenOneReachesOnlyPicturesWhoseFilmHasNone)
{
    const QString ra4 = AddProcess(QStringLiteral("RA-4"), 1);
    const QString cibachrome = AddProcess(QStringLiteral("Cibachrome"), 1);
    const QString ilfochrome = AddProcess(QStringLiteral("Ilfochrome"), 1);
    const QString slideFilm = AddFilm(QStringLiteral("Dia"), [&](ZDataRecord &f) {
        f.FieldByID(ZFilm::FieldPositivProzess)->SetAsString(cibachrome);
    });
    const QString plainFilm = AddFilm(QStringLiteral("Negativ"));
    // Both pictures store RA-4 themselves, so a difference between them in the dialog can come
    // only from their films.
    const auto own = [&](ZDataRecord &p) { p.FieldByID(ZBild::FieldPositivProzess)->SetAsString(ra4); };
    const QString onSlideFilm = AddPicture(slideFilm, own);
    const QString onPlainFilm = AddPicture(plainFilm, own);

    // The picture itself holds RA-4; Cibachrome is shown because its film names that process.
    ASSERT_TRUE(RunLab({onSlideFilm}, [&](TDlgLabordaten &d) {
        EXPECT_EQ(d.Cb_PosProzess_->currentText(), QStringLiteral("Cibachrome"));
        // A process without photo paper has nothing to show.
        EXPECT_EQ(d.Lbl_Fotopapier_->text(), QString());
        d.Action_Cancel->trigger();
    }));

    // Declared outside the callback so that the recorded confirmations can still be read once the
    // dialog has closed.
    ZScriptedPrompter prompter;
    ASSERT_TRUE(RunLab({onSlideFilm, onPlainFilm}, [&](TDlgLabordaten &d) {
        // The pictures' processes in force differ: none is chosen.
        EXPECT_EQ(d.Cb_PosProzess_->currentIndex(), -1);
        // Choosing an entry ticks the save box by itself; the test never touches the box.
        SelectComboKey(d.Cb_PosProzess_, ilfochrome);
        EXPECT_TRUE(d.Chk_Save_PosProzess->isChecked());
        Confirm(prompter, d);
        EXPECT_FALSE(d.isVisible());
    }));
    // The picture on the slide film keeps RA-4 although Ilfochrome was confirmed for both, since
    // its film's Cibachrome is in force. Only the picture on the plain film takes the new process.
    EXPECT_EQ(Text(onSlideFilm, ZBild::FieldPositivProzess), ra4);
    EXPECT_EQ(Text(onPlainFilm, ZBild::FieldPositivProzess), ilfochrome);
    ASSERT_EQ(prompter.Confirmations().size(), 1);
    EXPECT_EQ(prompter.Confirmations()[0].Key, QStringLiteral("PICTURE_LABORATORY_SAVE"));
    EXPECT_TRUE(prompter.Confirmations()[0].WithUpdate);
}

// Each case changes one thing in the dialog, confirms, and then checks both pictures: the touched
// field must hold the new value, and the untouched fields it looks at must hold what each picture
// had before.
TEST_F(LabDataDialog, OkWritesTheTickedFieldsIntoEveryPictureAndLeavesTheOthers)
{
    const QString process = AddProcess(QStringLiteral("RA-4"), 1);
    const QString film = AddFilm(QStringLiteral("Film"));
    struct Values
    {
        double Enlargement;
        double Aperture;
        const char *Gradation;
        int Cyan, Magenta, Yellow;
    };
    struct Case
    {
        const char *Name;
        std::function<void(TDlgLabordaten &)> Act;
        // The expected values of both pictures, each as stored before unless the case says.
        std::function<void(const QString &picture, const Values &before)> Check;
    };
    // Enlargement, cyan and yellow agree and are shown; aperture, gradation and magenta differ and
    // start empty. The cases depend on this split, so changing a number here can change what they
    // test.
    const Values first = {2.5, 8, "2", 5, 10, 15};
    const Values second = {2.5, 11, "4", 5, 20, 15};
    const Case cases[] = {
        {"changing cyan writes all three filters, the empty magenta as none",
         [](TDlgLabordaten &d) { d.Edit_FilterCyan->setText(QStringLiteral("7")); },
         [this](const QString &p, const Values &before) {
             EXPECT_EQ(Number(p, ZBild::FieldFilterCyan), 7);
             // The three filters are written together under one box. Magenta was 10 and 20, its
             // field is therefore empty, and both pictures end with 0. Yellow was 15 in both and
             // is written back as 15.
             EXPECT_EQ(Number(p, ZBild::FieldFilterMagenta), 0);
             EXPECT_EQ(Number(p, ZBild::FieldFilterYellow), 15);
             EXPECT_EQ(Number(p, ZBild::FieldLabBlende), before.Aperture);
             EXPECT_EQ(Text(p, ZBild::FieldGradation), QString::fromLatin1(before.Gradation));
         }},
        {"no gradation empties every picture's",
         [](TDlgLabordaten &d) { d.Menu_KeineGradation->trigger(); },
         [this](const QString &p, const Values &before) {
             EXPECT_EQ(Text(p, ZBild::FieldGradation), QString());
             EXPECT_EQ(Number(p, ZBild::FieldFilterMagenta), before.Magenta);
         }},
        {"a chosen gradation goes to every picture",
         [](TDlgLabordaten &d) { d.Rg_Gradation->findChildren<QRadioButton *>().at(0)->click(); },
         [this](const QString &p, const Values &) { EXPECT_EQ(Text(p, ZBild::FieldGradation), QStringLiteral("00")); }},
        {"an enlargement typed writes it, the differing aperture stays",
         [](TDlgLabordaten &d) { d.Edit_Vergroesserung->setText(d.Edit_Vergroesserung->FormatValue(4)); },
         [this](const QString &p, const Values &before) {
             EXPECT_EQ(Number(p, ZBild::FieldVergroesserung), 4);
             EXPECT_EQ(Number(p, ZBild::FieldLabBlende), before.Aperture);
             EXPECT_EQ(Text(p, ZBild::FieldGradation), QString::fromLatin1(before.Gradation));
         }},
        {"the ticked box of a differing field empties it",
         [](TDlgLabordaten &d) { d.Chk_Save_LabBlende->setChecked(true); },
         [this](const QString &p, const Values &) { EXPECT_EQ(Number(p, ZBild::FieldLabBlende), 0); }},
        {"Delete in the process list takes the process away",
         [](TDlgLabordaten &d) {
             // Only the key press is sent; the box must be ticked as a result of it, or OK would
             // leave the process in place.
             QTest::keyClick(d.Cb_PosProzess_, Qt::Key_Delete);
             EXPECT_TRUE(d.Chk_Save_PosProzess->isChecked());
         },
         [this](const QString &p, const Values &) { EXPECT_EQ(Text(p, ZBild::FieldPositivProzess), QStringLiteral("-")); }},
    };
    // Each round stores two fresh pictures and uses its own prompter, so no case sees values or
    // answers left by the one before.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QStringList keys;
        for (const Values &v : {first, second})
            keys.append(AddPicture(film, [&](ZDataRecord &p) {
                p.FieldByID(ZBild::FieldPositivProzess)->SetAsString(process);
                p.FieldByID(ZBild::FieldVergroesserung)->SetAsFloat(v.Enlargement);
                p.FieldByID(ZBild::FieldLabBlende)->SetAsFloat(v.Aperture);
                p.FieldByID(ZBild::FieldGradation)->SetAsString(QString::fromLatin1(v.Gradation));
                p.FieldByID(ZBild::FieldFilterCyan)->SetAsInteger(v.Cyan);
                p.FieldByID(ZBild::FieldFilterMagenta)->SetAsInteger(v.Magenta);
                p.FieldByID(ZBild::FieldFilterYellow)->SetAsInteger(v.Yellow);
            }));
        ZScriptedPrompter prompter;
        ASSERT_TRUE(RunLab(keys, [&](TDlgLabordaten &d) {
            c.Act(d);
            Confirm(prompter, d);
        }));
        // The keys were appended in the order first, second, so each index pairs a picture with
        // the values it was stored with.
        c.Check(keys[0], first);
        c.Check(keys[1], second);
        EXPECT_FALSE(FDb->InTransaction());
    }
}

TEST_F(LabDataDialog, CancelAndADeclinedConfirmationWriteNothing)
{
    const QString film = AddFilm(QStringLiteral("Film"));
    const QString picture =
        AddPicture(film, [](ZDataRecord &p) { p.FieldByID(ZBild::FieldVergroesserung)->SetAsFloat(2); });
    // Shared by both halves of the test. The check of the box makes sure there really was
    // something to write, so an unchanged picture afterwards means more than an untouched dialog.
    const auto typeEnlargement = [](TDlgLabordaten &d) {
        d.Edit_Vergroesserung->setText(d.Edit_Vergroesserung->FormatValue(5));
        EXPECT_TRUE(d.Chk_Save_Vergroesserung->isChecked());
    };

    ASSERT_TRUE(RunLab({picture}, [&](TDlgLabordaten &d) {
        typeEnlargement(d);
        d.Action_Cancel->trigger();
    }));
    EXPECT_EQ(Number(picture, ZBild::FieldVergroesserung), 2);

    ZScriptedPrompter prompter;
    ASSERT_TRUE(RunLab({picture}, [&](TDlgLabordaten &d) {
        typeEnlargement(d);
        // The answer mrNo ends only the saving. The dialog has to be cancelled afterwards for
        // RunLab to return.
        prompter.AnswerConfirm({mrNo, false, false});
        d.Action_Okay->trigger();
        // Declined: the dialog stays open for more editing.
        EXPECT_TRUE(d.isVisible());
        d.Action_Cancel->trigger();
    }));
    EXPECT_EQ(Number(picture, ZBild::FieldVergroesserung), 2);
    EXPECT_FALSE(FDb->InTransaction());
}

// The range of the aperture is 2.8 to 22: 32 is refused with a message naming both bounds, and 16
// is then accepted in the same dialog.
TEST_F(LabDataDialog, AValueOutOfRangeIsReportedAndKeepsOkFromWriting)
{
    const QString film = AddFilm(QStringLiteral("Film"));
    const QString picture = AddPicture(film);
    ZScriptedPrompter prompter;
    ASSERT_TRUE(RunLab({picture}, [&](TDlgLabordaten &d) {
        // A widget gets the keyboard focus only in an active window, so the test waits for
        // activation before it calls setFocus.
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        d.Edit_LabBlende->setFocus();
        d.Edit_LabBlende->setText(d.Edit_LabBlende->FormatValue(32));
        d.Action_Okay->trigger();
        EXPECT_TRUE(d.isVisible());
        // The range is checked before the question is asked, so a refused value must leave no
        // confirmation behind.
        EXPECT_TRUE(prompter.Confirmations().isEmpty());
        ASSERT_EQ(prompter.Texts().size(), 1);
        // The bounds are formatted by the same edit, so the expected text has the decimal
        // separator the dialog uses.
        EXPECT_EQ(prompter.Texts()[0], QStringLiteral("Der Wert muss zwischen %1 und %2 liegen.")
                                           .arg(d.Edit_LabBlende->FormatValue(2.8), d.Edit_LabBlende->FormatValue(22)));
        d.Edit_LabBlende->setText(d.Edit_LabBlende->FormatValue(16));
        Confirm(prompter, d);
    }));
    // Only the corrected 16 may arrive; the refused 32 must not have left the dialog blocked.
    EXPECT_EQ(Number(picture, ZBild::FieldLabBlende), 16);
}

} // namespace labdatadialogtest
