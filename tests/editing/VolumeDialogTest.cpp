// The volume dialog and the insert-medium prompt: base volumes that cannot close a loop, paths
// that fit their column, removable media with their label, the occupancy, the built-in volumes,
// and the prompt a missing medium brings up, played with a fake drive.
#include "PropertyDialogTestSupport.h"

#include "DialogTestSupport.h"

#include "masterdata/AskForMedia.h"
#include "DriveInfoFake.h"
#include "Language.h"
#include "masterdata/VolumeEigenschaften.h"
#include "entities/Volume.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace volumedialog {

using columndata::tFilme;
using columndata::tVolumes;

// Goes by column name and takes text for any column; the tests write flags as "1".
void Set(ZDataRecord &r, const char *column, const QString &value)
{
    r.Fields().FieldByName(QString::fromLatin1(column))->SetAsString(value);
}

TDlgVolumeEigenschaften &Volume(TDlgEigenschaften &dialog)
{
    auto *volume = qobject_cast<TDlgVolumeEigenschaften *>(&dialog);
    EXPECT_NE(volume, nullptr);
    return *volume;
}

// The captions keep the order of the list, so comparing them checks the order offered as well as
// the choice.
QStringList Captions(const TRecordComboBox *combo)
{
    QStringList captions;
    for (int i = 0; i < combo->count(); ++i)
        captions.append(combo->itemText(i));
    return captions;
}

// Waits without waiting: the medium is looked for again at once.
class ZCountingClock : public ZMediumClock
{
public:
    // Installs itself as the clock for its lifetime, so it has to be created before the code that
    // waits.
    ZCountingClock() { SetMediumClock(this); }
    ~ZCountingClock() override { SetMediumClock(nullptr); }
    void Wait(int) override { ++Waits; }
    int Waits = 0;
};

// The real prompt over a scripted prompter, installed for its lifetime.
class ZMediumPromptInstalled
{
public:
    // Questions go to the medium prompter first, which is built over inner. The destructor puts
    // inner back in charge, so inner must be declared earlier and outlive this object.
    explicit ZMediumPromptInstalled(ZPrompter &inner) : FPrompter(inner), FInner(inner) { SetPrompter(&FPrompter); }
    ~ZMediumPromptInstalled() { SetPrompter(&FInner); }

private:
    ZMediumDialogPrompter FPrompter;
    ZPrompter &FInner;
};

// What the user does at one showing of the prompt: a medium put in (none: nothing) and the
// button pressed.
struct ZPromptStep
{
    QString Insert;
    // The button's object name, by which the script finds it in the prompt.
    const char *Button;
    bool NoAskAnymore = false;
};

// Answers each showing of the insert-medium prompt with the next step; records what it showed.
class ZPromptScript
{
public:
    // The call under test blocks in the modal prompt, so the steps are played by a timer, which
    // keeps firing in the prompt's own event loop. The drive is held by reference and has to
    // outlive the script.
    ZPromptScript(ZFakeDrive &drive, QList<ZPromptStep> steps) : FDrive(drive), FSteps(std::move(steps))
    {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
        FTimer.start();
    }
    // Fewer showings than steps would otherwise go unnoticed; the steps left over make the test
    // fail here.
    ~ZPromptScript() { EXPECT_TRUE(FSteps.isEmpty()) << FSteps.size() << " prompt step(s) never came"; }
    QStringList DriveNames;
    QStringList FileNames;

private:
    void Poll()
    {
        // The cast gives null for any other modal window and when there is none, and the tick then
        // does nothing.
        auto *prompt = qobject_cast<TDlgAskForMedia *>(QApplication::activeModalWidget());
        if (!prompt || prompt == FLast || FSteps.isEmpty())
            return;
        // Noted before the rest, so that a tick arriving while this showing is still being
        // answered does not use up a second step.
        FLast = prompt;
        DriveNames.append(prompt->Lbl_DriveName->text());
        FileNames.append(prompt->Lbl_BildName->text());
        SaveScreenshot(*prompt, QStringLiteral("medium-einlegen.png"));
        const ZPromptStep step = FSteps.takeFirst();
        // The medium goes in before the button is pressed, so that a retry already finds it in the
        // drive.
        if (!step.Insert.isEmpty())
            FDrive.Insert(step.Insert);
        prompt->Chk_NoAskAnymore->setChecked(step.NoAskAnymore);
        prompt->findChild<QPushButton *>(QString::fromLatin1(step.Button))->click();
    }

    ZFakeDrive &FDrive;
    QList<ZPromptStep> FSteps;
    QTimer FTimer;
    // A QPointer becomes null when its dialog is destroyed. A later prompt that happens to get the
    // same address is therefore not mistaken for the one already answered.
    QPointer<TDlgAskForMedia> FLast;
};


class VolumeDialogTest : public PropertyDialogTest
{
protected:
    // The base "-" means none and makes the path absolute; any other value is the key of the
    // volume the path is relative to. The extra function runs last and can overrule what was set
    // before.
    QString AddVolume(const char *caption, const QString &path, const QString &base = QStringLiteral("-"),
                      const std::function<void(ZDataRecord &)> &more = {})
    {
        return AddCaptionedRow(*FDb, tVolumes, QString::fromUtf8(caption), [&](ZDataRecord &r) {
            Set(r, "path", path);
            Set(r, "basevolume", base);
            Set(r, "pathtype", QString::number(base == QLatin1String("-") ? ZVolume::PathAbsolute : ZVolume::PathBaseVolume));
            if (more)
                more(r);
        });
    }
    // Opens the dialog just to read its list and cancels it, so nothing is stored between two
    // calls. An empty key stands for a new volume.
    QStringList OfferedBases(const QString &key)
    {
        QStringList offered;
        ZDialogScript script([&](TDlgEigenschaften &dialog) {
            offered = Captions(Volume(dialog).Cb_BaseVolume_);
            dialog.Action_CancelExecute();
        });
        if (key.isEmpty()) {
            QString ignored;
            NewEntityOfType(QStringLiteral("2100"), ignored);
        } else {
            RunPropertyDialog(ReadEntry(tVolumes, key));
        }
        return offered;
    }
    QTemporaryDir FRoot;
    // Creates the folder as well, so a volume placed there causes no question about a missing one.
    // The path ends with its separator, the form in which paths are stored.
    QString Folder(const QString &name)
    {
        const QString path = FRoot.path() + QLatin1Char('/') + name + QLatin1Char('/');
        QDir().mkpath(path);
        return path;
    }
};

TEST_F(VolumeDialogTest, AVolumeIsNeverOfferedAsBaseOfItselfOrOfAVolumeThatBuildsOnIt)
{
    ZScriptedPrompter prompter;
    // The first volume of a catalogue has nothing to build on.
    bool relativeOffered = true;
    // The flag above starts as true, so the later EXPECT_FALSE fails if the script never ran. This
    // part has to come before the volumes are added.
    ZDialogScript first([&](TDlgEigenschaften &dialog) {
        relativeOffered = Volume(dialog).Rb_RelativVolume->isEnabled();
        EXPECT_TRUE(Volume(dialog).Rb_Absolut->isChecked());
        dialog.Action_CancelExecute();
    });
    QString none;
    NewEntityOfType(QStringLiteral("2100"), none);
    EXPECT_TRUE(first.Fired());
    EXPECT_FALSE(relativeOffered);
    const QString a = AddVolume("A", Folder(QStringLiteral("a")));
    // B builds on A and C on B, which gives a chain of three. D stands alone.
    const QString b = AddVolume("B", QStringLiteral("b/"), a);
    const QString c = AddVolume("C", QStringLiteral("c/"), b);
    AddVolume("D", Folder(QStringLiteral("d")));
    // This volume and the next, which allows no volumes below it, appear in none of the expected
    // lists, although neither could close a loop.
    AddVolume("Versteckt", Folder(QStringLiteral("h")), QStringLiteral("-"), [](ZDataRecord &r) { Set(r, "hidden", QStringLiteral("1")); });
    AddVolume("Ohne Volumes", Folder(QStringLiteral("n")), QStringLiteral("-"),
              [](ZDataRecord &r) { Set(r, "novolumes", QStringLiteral("1")); });
    struct Case
    {
        const char *Name;
        QString Key;
        QStringList Offered;
    };
    // For B, the list leaves out B itself and C, which builds on it, but keeps A and D. For A,
    // both B and C drop out because C reaches A through B, so D alone is left.
    const Case cases[] = {
        {"the root of a chain", a, {QStringLiteral("D")}},
        {"the middle of a chain", b, {QStringLiteral("A"), QStringLiteral("D")}},
        {"the end of a chain", c, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("D")}},
        {"a new volume", QString(), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(OfferedBases(c.Key), c.Offered);
    }
}

TEST_F(VolumeDialogTest, ALoopThatAnotherSessionMadeMeanwhileIsRefused)
{
    ZScriptedPrompter prompter;
    const QString a = AddVolume("A", Folder(QStringLiteral("a")));
    const QString d = AddVolume("D", Folder(QStringLiteral("d")));
    ZDialogScript script([&](TDlgEigenschaften &dialog) {
        TDlgVolumeEigenschaften &volume = Volume(dialog);
        volume.Rb_RelativVolume->click();
        // At this moment D stands alone and is a valid choice. The list was right when it was
        // filled.
        SelectComboKey(volume.Cb_BaseVolume_, d);
        volume.Edit_Path->setText(QStringLiteral("a/"));
        // Meanwhile D is put below A elsewhere: A below D would close the loop.
        FDb->ExecSql(QStringLiteral("update volumes set basevolume = ?, pathtype = 2 where ukey = ?"), {}, {a, d});
        // The save has to follow the stored chain again instead of relying on the list: D now
        // leads to A, so A below D would lead back to itself.
        EXPECT_FALSE(dialog.Action_OkayExecute());
        dialog.Action_CancelExecute();
    });
    EXPECT_TRUE(RunPropertyDialog(ReadEntry(tVolumes, a)).isEmpty());
    EXPECT_EQ(prompter.Texts(), QStringList{FormatLangText(8301, {QStringLiteral("D")})});
    // A keeps its old base, so the refused save changed nothing in the row.
    EXPECT_EQ(Column(tVolumes, a, QStringLiteral("basevolume")), QStringLiteral("-"));
    EXPECT_FALSE(FDb->InTransaction());
}

TEST_F(VolumeDialogTest, APathIsCheckedForItsLengthItsFormAndItsFolder)
{
    const QString base = AddVolume("Basis", Folder(QStringLiteral("basis")));
    const QString existing = Folder(QStringLiteral("da"));
    // Longer than the column, in two names each short enough for the file system.
    const QString tooLong = FRoot.path() + QLatin1Char('/') + QStringLiteral("x").repeated(130) + QLatin1Char('/')
                            + QStringLiteral("y").repeated(130) + QLatin1Char('/');
    struct Case
    {
        const char *Name;
        QString Chosen;      // the folder the folder dialog gives, absolute
        QString Relative;    // else the path typed relative to the base volume
        QList<ZModalResult> Answers;
        QStringList Texts;
        bool Saved;
    };
    // In the first path the two names of 130 letters and their separators make 262 characters,
    // above the limit of 255 even before the root folder is counted. The last case expects the
    // question to show the full path, the folder of the base volume followed by the relative part.
    const Case cases[] = {
        {"a path longer than its column", tooLong, QString(), {}, {FormatLangText(8300, {255, tooLong.size()})}, false},
        {"a drive below a volume", QString(), QStringLiteral("c:/bilder/"), {}, {GetLangText(237)}, false},
        {"a share below a volume", QString(), QStringLiteral("a//b/"), {}, {GetLangText(237)}, false},
        {"a missing folder, not accepted", FRoot.path() + QStringLiteral("/fehlt/"), QString(), {mrNo},
         {FormatLangText(239, {QDir::toNativeSeparators(FRoot.path() + QStringLiteral("/fehlt/"))})}, false},
        {"a missing folder, accepted", FRoot.path() + QStringLiteral("/fehlt/"), QString(), {mrYes},
         {FormatLangText(239, {QDir::toNativeSeparators(FRoot.path() + QStringLiteral("/fehlt/"))})}, true},
        {"an existing folder", existing, QString(), {}, {}, true},
        {"a missing folder below a volume, accepted", QString(), QStringLiteral("unten/"), {mrYes},
         {FormatLangText(239, {QDir::toNativeSeparators(FRoot.path() + QStringLiteral("/basis/unten/"))})}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ZScriptedPrompter prompter(c.Answers);
        // The answer for the folder dialog is prepared only where the case uses it; the others
        // type a path below the base volume.
        if (!c.Chosen.isEmpty())
            prompter.AnswerBrowse(c.Chosen);
        ZDialogScript script([&](TDlgEigenschaften &dialog) {
            TDlgVolumeEigenschaften &volume = Volume(dialog);
            dialog.Edit_Bezeichnung->setText(QString::fromLatin1(c.Name));
            if (c.Chosen.isEmpty()) {
                volume.Rb_RelativVolume->click();
                SelectComboKey(volume.Cb_BaseVolume_, base);
                volume.Edit_Path->setText(c.Relative);
            } else {
                volume.Btn_GetPath->click();
                EXPECT_EQ(volume.Edit_Path->text(), c.Chosen);
            }
            // A missing folder is a question and not an error: no refuses the save, yes stores the
            // path as it is.
            EXPECT_EQ(dialog.Action_OkayExecute(), c.Saved);
            if (!c.Saved)
                dialog.Action_CancelExecute();
        });
        QString key;
        NewEntityOfType(QStringLiteral("2100"), key);
        EXPECT_EQ(prompter.Texts(), c.Texts);
        EXPECT_EQ(!key.isEmpty(), c.Saved);
        if (c.Saved) {
            // A relative path is stored without its base, although the question about it named the
            // joined path.
            EXPECT_EQ(Column(tVolumes, key, QStringLiteral("path")), c.Chosen.isEmpty() ? c.Relative : c.Chosen);
        }
    }
}

// The path edit looked like one but was read-only, so a typed path was dropped without a word.
TEST_F(VolumeDialogTest, ATypedPathIsStoredWithItsSeparatorOrRefusedInGerman)
{
    const QString base = AddVolume("Basis", Folder(QStringLiteral("basis")));
    const QString existing = Folder(QStringLiteral("getippt"));
    const QString file = FRoot.path() + QStringLiteral("/datei.jpg");
    {
        // Opening for writing creates the file, and an empty one is enough to stand in the place
        // of a folder.
        QFile touch(file);
        ASSERT_TRUE(touch.open(QIODevice::WriteOnly));
    }
    struct Case
    {
        const char *Name;
        bool BelowBase;
        QString Typed;
        QList<ZModalResult> Answers;
        QStringList Texts;
        QString Stored; // empty: not saved
    };
    // Without the last character the path lacks its separator. The first case also puts blanks
    // around it and expects both repaired on saving, while the edit still shows the text exactly
    // as typed.
    const QString existingBare = existing.chopped(1);
    const Case cases[] = {
        {"an existing folder without its separator", false, QStringLiteral("  ") + existingBare + QStringLiteral(" "), {},
         {}, existing},
        {"an existing folder with its separator", false, existing, {}, {}, existing},
        {"a file, not a folder", false, file, {}, {FormatLangText(9272, {QDir::toNativeSeparators(file)})}, QString()},
        {"a missing folder below a volume, accepted", true, QStringLiteral("neu"), {mrYes},
         {FormatLangText(239, {QDir::toNativeSeparators(FRoot.path() + QStringLiteral("/basis/neu/"))})},
         QStringLiteral("neu/")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ZScriptedPrompter prompter(c.Answers);
        ZDialogScript script([&](TDlgEigenschaften &dialog) {
            TDlgVolumeEigenschaften &volume = Volume(dialog);
            EXPECT_FALSE(volume.Edit_Path->isReadOnly());
            EXPECT_EQ(volume.Btn_GetPath->text(), GetLangText(9271));
            // Typed key by key, like the path below, so the test fails if an edit takes no
            // keyboard input. Setting the text directly would succeed even on a read-only edit.
            QTest::keyClicks(dialog.Edit_Bezeichnung, QString::fromLatin1(c.Name));
            if (c.BelowBase) {
                volume.Rb_RelativVolume->click();
                SelectComboKey(volume.Cb_BaseVolume_, base);
            }
            // Key strokes add to what is there, so the edit is emptied first.
            volume.Edit_Path->clear();
            QTest::keyClicks(volume.Edit_Path, c.Typed);
            EXPECT_EQ(volume.Edit_Path->text(), c.Typed);
            // Clicks the real button instead of calling its action, so the connection between the
            // two is tested too.
            QTest::mouseClick(dialog.Button_Okay, Qt::LeftButton);
            if (c.Stored.isEmpty()) {
                EXPECT_TRUE(dialog.isVisible());
                dialog.Action_CancelExecute();
            }
        });
        QString key;
        NewEntityOfType(QStringLiteral("2100"), key);
        EXPECT_TRUE(script.Fired());
        EXPECT_EQ(prompter.Texts(), c.Texts);
        // Saved exactly when the case names a stored path; an empty one means refused.
        EXPECT_EQ(key.isEmpty(), c.Stored.isEmpty());
        if (!key.isEmpty()) {
            EXPECT_EQ(Column(tVolumes, key, QStringLiteral("path")), c.Stored);
        }
    }
}

TEST_F(VolumeDialogTest, AFolderOnAMediumMarksTheVolumeRemovableAndKeepsTheMediumsLabel)
{
    const QString mount = FRoot.path() + QStringLiteral("/cdrom/");
    ZFakeDrive drive(mount);
    drive.AddMedium(QStringLiteral("URLAUB_1"), {QStringLiteral("bild1.jpg")});
    // The medium has to be in before the folder is chosen, because its label is taken from the
    // drive.
    drive.Insert(QStringLiteral("URLAUB_1"));
    ZScriptedPrompter prompter;
    prompter.AnswerBrowse(mount);
    ZDialogScript script([&](TDlgEigenschaften &dialog) {
        TDlgVolumeEigenschaften &volume = Volume(dialog);
        dialog.Edit_Bezeichnung->setText(QStringLiteral("Urlaub"));
        // Loading on demand makes sense for removable media alone, so the box opens once the other
        // one is ticked, here by the choice of the folder.
        EXPECT_FALSE(volume.Chk_Demand->isEnabled());
        volume.Btn_GetPath->click();
        EXPECT_TRUE(volume.Chk_IsRemovable->isChecked());
        EXPECT_TRUE(volume.Chk_Demand->isEnabled());
        volume.Chk_Demand->setChecked(true);
        SaveScreenshot(dialog, QStringLiteral("volume.png"));
        EXPECT_TRUE(dialog.Action_OkayExecute());
    });
    QString key;
    NewEntityOfType(QStringLiteral("2100"), key);
    ASSERT_FALSE(key.isEmpty());
    EXPECT_EQ(Column(tVolumes, key, QStringLiteral("drivename")), QStringLiteral("URLAUB_1"));
    EXPECT_EQ(Column(tVolumes, key, QStringLiteral("isremovable")), QStringLiteral("1"));
    EXPECT_EQ(Column(tVolumes, key, QStringLiteral("demand")), QStringLiteral("1"));

    // With the medium out its folder is missing, which the user accepts twice; relative to a
    // volume there is no medium of its own.
    drive.Eject();
    // One yes for the Apply and one for the OK below, as each save asks again about the missing
    // folder.
    prompter.Answer(mrYes);
    prompter.Answer(mrYes);
    // Needed although its key is not used: without a second volume there would be no base to
    // offer, and the choice of a relative path would be disabled.
    const QString other = AddVolume("Andere", Folder(QStringLiteral("andere")));
    ZDialogScript again([&](TDlgEigenschaften &dialog) {
        TDlgVolumeEigenschaften &volume = Volume(dialog);
        EXPECT_TRUE(volume.Chk_Demand->isChecked());
        // Ticked so that the switch to a relative path has something to clear.
        volume.Chk_UNCNotation->setChecked(true);
        volume.Rb_RelativVolume->click();
        EXPECT_FALSE(volume.Chk_IsRemovable->isChecked());
        EXPECT_FALSE(volume.Chk_IsRemovable->isEnabled());
        EXPECT_FALSE(volume.Chk_Demand->isChecked());
        EXPECT_FALSE(volume.Chk_UNCNotation->isChecked());
        EXPECT_FALSE(volume.Chk_UNCNotation->isEnabled());
        // Going back to an absolute path does not bring the cleared boxes back, so the volume is
        // saved as not removable at first.
        volume.Rb_Absolut->click();
        // Apply saves and leaves the dialog open, which lets the test read the row between the two
        // saves. The label has gone along with the removable mark.
        EXPECT_TRUE(dialog.Action_ApplyExecute());
        EXPECT_EQ(Column(tVolumes, key, QStringLiteral("drivename")), QString());
        volume.Chk_IsRemovable->click();
        EXPECT_TRUE(dialog.Action_OkayExecute());
    });
    EXPECT_EQ(RunPropertyDialog(ReadEntry(tVolumes, key)), key);
    EXPECT_EQ(Column(tVolumes, key, QStringLiteral("isremovable")), QStringLiteral("1"));
    // Ticking the removable box again does not tick the demand box, so the 1 stored by the first
    // dialog has become 0.
    EXPECT_EQ(Column(tVolumes, key, QStringLiteral("demand")), QStringLiteral("0"));
    (void)other;
}

TEST_F(VolumeDialogTest, TheUncBoxTurnsAPathOnAShareIntoTheSharesForm)
{
    ZFakeDrive drive(FRoot.path() + QStringLiteral("/cdrom/"));
    const QString mounted = Folder(QStringLiteral("netz"));
    // The folder is made to look like a mounted share. The start of a path is then replaced by the
    // share's name and the rest is kept: the chosen folder 2025/ below it becomes
    // //server/fotos/2025/.
    drive.MountShare(mounted, QStringLiteral("//server/fotos/"));
    ZScriptedPrompter prompter({mrYes});
    prompter.AnswerBrowse(mounted + QStringLiteral("2025/"));
    QString shown;
    ZDialogScript script([&](TDlgEigenschaften &dialog) {
        TDlgVolumeEigenschaften &volume = Volume(dialog);
        dialog.Edit_Bezeichnung->setText(QStringLiteral("Netz"));
        // The box is ticked before the folder is chosen, so the choice itself delivers the
        // converted path.
        volume.Chk_UNCNotation->click();
        volume.Btn_GetPath->click();
        shown = volume.Edit_Path->text();
        EXPECT_TRUE(dialog.Action_OkayExecute());
    });
    QString key;
    NewEntityOfType(QStringLiteral("2100"), key);
    EXPECT_EQ(shown, QStringLiteral("//server/fotos/2025/"));
    EXPECT_EQ(Column(tVolumes, key, QStringLiteral("uncnotation")), QStringLiteral("1"));
}

TEST_F(VolumeDialogTest, TheOccupancyShowsTheUsedShareOfTheMaximumSize)
{
    ZScriptedPrompter prompter;
    const QString key = AddVolume("Platte", Folder(QStringLiteral("platte")), QStringLiteral("-"),
                                  [](ZDataRecord &r) { Set(r, "maxsize", QStringLiteral("500")); });
    // The film's 600 exceed the volume's maximum of 500. That would be 120%, so the first label
    // shows that the share stops at 100% and the bar at its end.
    AddCaptionedRow(*FDb, tFilme, QStringLiteral("Film"), [&](ZDataRecord &r) {
        Set(r, "volume", key);
        r.FieldByID(ZFilm::FieldSize)->SetAsInt64(600);
    });
    QStringList labels;
    ZDialogScript script([&](TDlgEigenschaften &dialog) {
        TDlgVolumeEigenschaften &volume = Volume(dialog);
        labels.append(volume.Label_Belegung_->text());
        EXPECT_EQ(volume.Pb_Belegung->value(), volume.Pb_Belegung->maximum());
        // A change of the maximum counts at once, without a save: 600 of 1200 is 50%. A maximum of
        // 0 gives 0% instead of a division by zero.
        volume.Edit_MaxSize->setValue(1200);
        labels.append(volume.Label_Belegung_->text());
        volume.Edit_MaxSize->setValue(0);
        labels.append(volume.Label_Belegung_->text());
        EXPECT_EQ(volume.Pb_Belegung->value(), 0);
        dialog.Action_CancelExecute();
    });
    RunPropertyDialog(ReadEntry(tVolumes, key));
    EXPECT_EQ(labels, (QStringList{QStringLiteral("100%"), QStringLiteral("50%"), QStringLiteral("0%")}));
}

TEST_F(VolumeDialogTest, TheBuiltInVolumesLetOnlyTheirPathChange)
{
    ZScriptedPrompter prompter;
    const QString key = QStringLiteral("CE8DFB05CE724E72849B78819D9BB495");
    // The row is added under this very key if the catalogue does not have it yet, since the dialog
    // recognises a built-in volume by its key and not by its caption.
    if (!FDb->GetTable(tVolumes)->FindByUkey(key))
        AddCaptionedRow(*FDb, tVolumes, QStringLiteral("Vorschauen"), [&](ZDataRecord &r) {
            r.FieldByID(FieldIdUkey)->SetAsString(key);
            Set(r, "path", Folder(QStringLiteral("vorschau")));
        });
    ZDialogScript script([&](TDlgEigenschaften &dialog) {
        TDlgVolumeEigenschaften &volume = Volume(dialog);
        // The casts bring the different controls to one pointer type, which the list in the loop
        // needs.
        for (QWidget *locked : {static_cast<QWidget *>(dialog.Edit_Bezeichnung), static_cast<QWidget *>(volume.Edit_MaxSize),
                                static_cast<QWidget *>(volume.Chk_IsRemovable), static_cast<QWidget *>(volume.Chk_Demand),
                                static_cast<QWidget *>(volume.Chk_NoFilms), static_cast<QWidget *>(volume.Chk_NoVolumes)})
            EXPECT_FALSE(locked->isEnabled()) << locked->objectName().toStdString();
        EXPECT_TRUE(volume.Btn_GetPath->isEnabled());
        EXPECT_TRUE(volume.Rb_Absolut->isEnabled());
        // Switching the kind of path also sets the state of the removable box, as an earlier test
        // shows. For a built-in volume that must not unlock it.
        volume.Rb_RelativDatenbank->click();
        EXPECT_FALSE(volume.Chk_IsRemovable->isEnabled());
        dialog.Action_CancelExecute();
    });
    RunPropertyDialog(ReadEntry(tVolumes, key));
    EXPECT_TRUE(script.Fired());
}

TEST_F(VolumeDialogTest, TheInsertMediumPromptAsksUntilTheRightMediumIsInOrTheUserGivesUp)
{
    const QString mount = FRoot.path() + QStringLiteral("/cdrom/");
    ZFakeDrive drive(mount);
    drive.AddMedium(QStringLiteral("URLAUB_1"), {QStringLiteral("bild1.jpg")});
    drive.AddMedium(QStringLiteral("URLAUB_2"), {QStringLiteral("bild7.jpg")});
    const QString key = AddVolume("Urlaub", mount, QStringLiteral("-"), [](ZDataRecord &r) {
        Set(r, "isremovable", QStringLiteral("1"));
        Set(r, "demand", QStringLiteral("1"));
        Set(r, "drivename", QStringLiteral("URLAUB_1"));
    });
    // This picture is on URLAUB_1 alone, the label stored with the volume, so the other medium
    // cannot satisfy the search.
    const QString wanted = mount + QStringLiteral("bild1.jpg");
    struct Case
    {
        const char *Name;
        QList<ZPromptStep> Steps;
        bool Found;
        bool Aborted;
        QString Demand;
    };
    // The ignored case comes last because it changes the stored volume: demand goes from 1 to 0
    // and would apply to any case after it. Cancel and ignore both find nothing, but cancel alone
    // reports an abort.
    const Case cases[] = {
        {"inserted", {{QStringLiteral("URLAUB_1"), "Btn_Retry"}}, true, false, QStringLiteral("1")},
        {"cancelled", {{QString(), "Btn_Cancel"}}, false, true, QStringLiteral("1")},
        {"wrong label first",
         {{QStringLiteral("URLAUB_2"), "Btn_Retry"}, {QStringLiteral("URLAUB_1"), "Btn_Retry"}}, true, false,
         QStringLiteral("1")},
        {"ignored, not to be asked again", {{QString(), "Btn_Ignore", true}}, false, false, QStringLiteral("0")},
    };
    ZScriptedPrompter inner;
    // Declared after inner and therefore destroyed before it, so inner is put back as the prompter
    // while it still exists.
    ZMediumPromptInstalled installed(inner);
    ZCountingClock clock;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts with an empty drive; otherwise the medium of the previous one would be
        // found without a prompt.
        drive.Eject();
        // Read again for each case, so no state of the volume object carries over from the one
        // before.
        std::unique_ptr<ZEntry> entry = ReadEntry(tVolumes, key);
        auto *volume = dynamic_cast<ZVolume *>(entry.get());
        ASSERT_NE(volume, nullptr);
        bool aborted = false;
        bool found = false;
        QStringList driveNames;
        QStringList fileNames;
        {
            // The script must be running before the call below blocks. The block ends its life
            // right after the call, which checks for steps left over, so its records are copied
            // out first.
            ZPromptScript script(drive, c.Steps);
            found = volume->AskForMedium(wanted, aborted);
            driveNames = script.DriveNames;
            fileNames = script.FileNames;
        }
        EXPECT_EQ(found, c.Found);
        EXPECT_EQ(aborted, c.Aborted);
        // One entry for each step, so the number of showings is checked too. After URLAUB_2 went
        // in, the prompt still names URLAUB_1, the medium it wants and not the one it found.
        EXPECT_EQ(driveNames, QStringList(c.Steps.size(), QStringLiteral("URLAUB_1")));
        EXPECT_EQ(fileNames, QStringList(c.Steps.size(), wanted));
        // Read from the table, which shows that the choice not to be asked again is stored and
        // outlasts the volume object.
        EXPECT_EQ(Column(tVolumes, key, QStringLiteral("demand")), c.Demand);
    }
    // Every other question still goes to the prompter underneath.
    EXPECT_TRUE(inner.Texts().isEmpty());
}

} // namespace volumedialog
