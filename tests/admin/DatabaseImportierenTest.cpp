// The import settings dialog over a real catalogue: what it shows of the settings, the rules
// between its controls, and what OK writes back.
#include <gtest/gtest.h>

#include "StoreTestSupport.h"

#include "DatabaseImportieren.h"
#include "DialogTestSupport.h"
#include "ExifImportSelect.h"
#include "ExifImportTag.h"
#include "ExifTestFiles.h"
#include "OpenDialog.h"
#include "PrgConfig.h"
#include "OrvenaEdit.h"
#include "OrvenaLists.h"
#include "entities/Inquiry.h"

#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QStandardItemModel>
#include <QRadioButton>
#include <QSlider>
#include <QScopeGuard>
#include <QTimer>
#include <QTreeWidget>

namespace {

// gtest builds a new fixture object for each test, so settings, tag rows and recorded messages do
// not carry over from one test to the next. A test puts its settings and rows into Store before it
// calls Open, because Open loads the dialog from them. It then works the dialog's controls, calls
// Action_OkayExecute or triggers another action, and reads the outcome from the controls, from
// Stored or Column, or from Prompter.
class DatabaseImportierenTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps gtest from running the test body, so the tests use Store.Db
    // without checking it again.
    void SetUp() override { ASSERT_NE(Store.Db, nullptr); }

    // Loads the settings into the controls and then shows the dialog without a modal loop, so the
    // test keeps control and calls the handlers itself. It has to be really shown: the failed save
    // test checks isVisible to tell that the dialog stayed open. The caller owns the dialog.
    std::unique_ptr<TDlgDatabaseImportieren> Open()
    {
        auto dialog = std::unique_ptr<TDlgDatabaseImportieren>(TDlgOrvena::create<TDlgDatabaseImportieren>());
        dialog->LoadSettings();
        dialog->show();
        return dialog;
    }

    // The settings as the catalogue holds them after OK.
    std::unique_ptr<ZCustomising> Stored() { return std::make_unique<ZCustomising>(Store.Db.get()); }

    // Reads one column straight from the catalogue's backend, so the result is what the tables
    // hold and not what the dialog or the settings object remember.
    QStringList Column(const QString &select) { return ReadColumn(*Store.Db->Backend(), select); }

    ZStoreCatalogue Store;
    ZShippedTexts Texts;
    // Records the messages the dialog raises, so a test can check their number, kind and text.
    ZScriptedPrompter Prompter;
};

TEST_F(DatabaseImportierenTest, WithoutAStrategyTheDialogAsksForTheFilmAndOkStoresIt)
{
    // Set in memory only, without SaveCustomising: the dialog works on these settings, and the
    // save done by OK is what brings them to the catalogue that Stored reads.
    for (int flag : {27, 28, 29, 30})
        Store.Settings->SetBool1Flag(flag, false);
    auto dialog = Open();
    EXPECT_TRUE(dialog->Rb_ImportAskForFilm->isChecked());
    EXPECT_FALSE(dialog->Chk_AutoCreateFilms->isEnabled());
    ASSERT_TRUE(dialog->Action_OkayExecute());
    const auto stored = Stored();
    EXPECT_TRUE(stored->GetBool1Flag(27));
    EXPECT_FALSE(stored->GetBool1Flag(28));
    EXPECT_FALSE(stored->GetBool1Flag(30));
}

// The two maps drive both the writing and the checking, so an entry added to one of them is
// covered in both directions. A new value must respect the rules between the controls and the
// ranges of the edits, or the dialog will change it on the way.
TEST_F(DatabaseImportierenTest, EveryFlagAndKeyComesBackAsItWasStored)
{
    // Settings that the rules keep as they are: stored copies off, so the volume boxes may be on.
    const std::map<int, bool> flags{{1, true},  {2, true},  {3, true},  {4, false}, {5, true},  {6, false},
                                    {7, true},  {8, false}, {10, false}, {11, true}, {13, true}, {14, false},
                                    {16, true}, {17, true}, {18, true},  {19, true}, {20, false}, {21, true},
                                    {22, false}, {23, true}, {24, true}, {25, true}, {26, true},  {27, false},
                                    {28, true}, {29, true}, {30, false}};
    for (const auto &[flag, on] : flags)
        Store.Settings->SetBool1Flag(flag, on);
    // Positions the dialog does not edit keep their values.
    Store.Settings->SetBool1Flag(12, true);
    Store.Settings->SetBool1Flag(31, true);
    // The sizes 1024 and 768 lie within the 300 to 2000 the edits accept. A value outside would be
    // shown at the nearest limit and could not come back unchanged.
    const std::map<int, int> keys{{10002, 35}, {10003, 60}, {10004, 85}, {10005, 1024}, {10006, 768},
                                  {10009, 2},  {10010, 0},  {10012, 32}, {10015, 3},    {10016, 1},
                                  {10017, 650}, {10020, 2}};
    for (const auto &[key, value] : keys)
        Store.Settings->SetInteger(key, value);
    // The blanks are there on purpose: OK trims the text, so "  Scan " comes back as "Scan".
    Store.Settings->SetString(30002, QStringLiteral("  Scan "));
    ASSERT_TRUE(Store.Settings->SaveCustomising());

    auto dialog = Open();
    // Two samples of what is shown before OK: the slider takes its 60 from key 10003 and the combo
    // its 32 from key 10012.
    EXPECT_EQ(dialog->Tb_PrvCompression->value(), 60);
    EXPECT_EQ(dialog->Cb_CrcSize->currentText(), QStringLiteral("32"));
    // Of the strategy flags 27, 28 and 30 only 28 is on. That selects filling existing films, the
    // one strategy that allows automatic films.
    EXPECT_TRUE(dialog->Chk_AutoCreateFilms->isEnabled());
    ASSERT_TRUE(dialog->Action_OkayExecute());
    const auto stored = Stored();
    for (const auto &[flag, on] : flags)
        EXPECT_EQ(stored->GetBool1Flag(flag), on) << "flag " << flag;
    EXPECT_TRUE(stored->GetBool1Flag(12));
    EXPECT_TRUE(stored->GetBool1Flag(31));
    for (const auto &[key, value] : keys)
        EXPECT_EQ(stored->GetInteger(key), value) << "key " << key;
    EXPECT_EQ(stored->GetString(30002), QStringLiteral("Scan"));
    // No group was ever set in this test; "-" is how OK stores an empty choice.
    EXPECT_EQ(stored->GetString(30003), QStringLiteral("-"));
}

TEST_F(DatabaseImportierenTest, SwitchingChecksumsOffAndOnResetsTheBlockCountToEight)
{
    Store.Settings->SetBool1Flag(17, true);
    Store.Settings->SetBool1Flag(18, true);
    // 64 differs from the 8 that the reset gives, so the reset can be told from a value that was
    // merely kept.
    Store.Settings->SetInteger(10012, 64);
    auto dialog = Open();
    EXPECT_EQ(dialog->Cb_CrcSize->currentText(), QStringLiteral("64"));
    // Switching the checksums off unticks and locks the duplicate check too, since it depends on
    // them.
    dialog->Chk_BuildCRC32->click();
    EXPECT_FALSE(dialog->Chk_NoDublets->isChecked());
    EXPECT_FALSE(dialog->Chk_NoDublets->isEnabled());
    EXPECT_FALSE(dialog->Cb_CrcSize->isEnabled());
    // Switching back on unlocks the block count but restores nothing: the 64 is gone, and the
    // duplicate check stays off and is stored that way as flag 18.
    dialog->Chk_BuildCRC32->click();
    EXPECT_TRUE(dialog->Cb_CrcSize->isEnabled());
    EXPECT_EQ(dialog->Cb_CrcSize->currentText(), QStringLiteral("8"));
    ASSERT_TRUE(dialog->Action_OkayExecute());
    EXPECT_EQ(Stored()->GetInteger(10012), 8);
    EXPECT_FALSE(Stored()->GetBool1Flag(18));
}

TEST_F(DatabaseImportierenTest, TheControlsFollowTheirRules)
{
    // The test sets no settings of its own, so the boxes start as the store delivers them. The
    // conditional clicks below bring a box to a known state first. click() does nothing on a
    // disabled button, so each step also needs the enabling that the step before it brought about.
    auto dialog = Open();
    // Stored copies on: no film needs a volume, and nothing creates volumes.
    if (!dialog->Chk_Not_DoNotStore->isChecked())
        dialog->Chk_Not_DoNotStore->click();
    EXPECT_TRUE(dialog->Chk_DelPixAfterImport->isEnabled());
    EXPECT_TRUE(dialog->Edit_HorzMax->isEnabled());
    EXPECT_FALSE(dialog->Chk_MdtFilmVolume->isEnabled());
    EXPECT_FALSE(dialog->Chk_AutoCreateVolumes->isEnabled());
    // Worked while it is still enabled, so that switching the stored copies off has to clear the
    // box as well as lock it.
    dialog->Chk_DelPixAfterImport->click();
    dialog->Chk_Not_DoNotStore->click();
    EXPECT_FALSE(dialog->Chk_DelPixAfterImport->isChecked());
    EXPECT_FALSE(dialog->Chk_DelPixAfterImport->isEnabled());
    EXPECT_FALSE(dialog->Tb_PicCompression->isEnabled());
    EXPECT_TRUE(dialog->Chk_MdtFilmVolume->isEnabled());
    // A chain of two rules: without stored copies the volume may be made mandatory, and only a
    // mandatory volume lets volumes be created automatically.
    EXPECT_FALSE(dialog->Chk_AutoCreateVolumes->isEnabled());
    dialog->Chk_MdtFilmVolume->click();
    EXPECT_TRUE(dialog->Chk_AutoCreateVolumes->isEnabled());
    dialog->Chk_AutoCreateVolumes->click();
    // Both volume boxes are ticked by now, so this one click has to clear the whole chain.
    dialog->Chk_Not_DoNotStore->click();
    EXPECT_FALSE(dialog->Chk_MdtFilmVolume->isChecked());
    EXPECT_FALSE(dialog->Chk_AutoCreateVolumes->isChecked());

    // Automatic films only while existing films are filled.
    dialog->Rb_ImportFillFilms->click();
    ASSERT_TRUE(dialog->Chk_AutoCreateFilms->isEnabled());
    dialog->Chk_AutoCreateFilms->click();
    dialog->Rb_ImportCreateFilms->click();
    EXPECT_FALSE(dialog->Chk_AutoCreateFilms->isChecked());
    EXPECT_FALSE(dialog->Chk_AutoCreateFilms->isEnabled());

    // Topics are created only while topics are taken at all.
    if (!dialog->Chk_IPTCThemen->isChecked())
        dialog->Chk_IPTCThemen->click();
    // Ticked while topics are taken, so that the next click shows the dependent box being cleared
    // and not just disabled.
    dialog->Chk_IPTCAutoThema->click();
    ASSERT_TRUE(dialog->Chk_IPTCAutoThema->isChecked());
    dialog->Chk_IPTCThemen->click();
    EXPECT_FALSE(dialog->Chk_IPTCAutoThema->isChecked());
    EXPECT_FALSE(dialog->Chk_IPTCAutoThema->isEnabled());
}

TEST_F(DatabaseImportierenTest, DeleteInAFilmGroupComboStoresNoGroup)
{
    // AddRow hands back the key of the new row. The settings store that key, and the combo has to
    // find its entry by it.
    const QString group = Store.AddRow(TableIndex("filmgroups"), QStringLiteral("Urlaub"));
    const QString type = Store.AddRow(TableIndex("filmtypen"), QStringLiteral("Dia"));
    Store.Settings->SetString(30003, group);
    Store.Settings->SetString(30004, type);
    auto dialog = Open();
    QString shown;
    GetComboKey(dialog->Cb_Filmgroups, shown);
    ASSERT_EQ(shown, group);
    // sendEvent delivers at once and leaves the event with the caller, so it may live on the
    // stack.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(dialog->Cb_Filmgroups, &press);
    ASSERT_TRUE(dialog->Action_OkayExecute());
    EXPECT_EQ(Stored()->GetString(30003), QStringLiteral("-"));
    // The film type is the control sample: only the combo that received the key is reset.
    EXPECT_EQ(Stored()->GetString(30004), type);
}

TEST_F(DatabaseImportierenTest, NumericEditsShowMissingKeysAtTheirMinimumAndRefuseValuesOutsideTheirRange)
{
    Store.Settings->Remove(10005);
    // 5000 is above the upper limit of 2000, so the edit shows 2000, while the missing key 10005
    // shows the lower limit of 300.
    Store.Settings->SetInteger(10006, 5000);
    ASSERT_TRUE(Store.Settings->SaveCustomising());
    auto dialog = Open();
    EXPECT_EQ(dialog->Edit_HorzMax->GetAsInteger(), 300);
    EXPECT_EQ(dialog->Edit_VertMax->GetAsInteger(), 2000);
    // 20000 is over the limit of 10000. OK must return false and name the allowed range in exactly
    // one error message.
    dialog->Edit_AutoVolumeMaxSize->setText(QStringLiteral("20000"));
    EXPECT_FALSE(dialog->Action_OkayExecute());
    ASSERT_EQ(Prompter.Messages().size(), 1);
    EXPECT_EQ(Prompter.Messages()[0].Kind, ZMessageKind::Error);
    EXPECT_EQ(Prompter.Messages()[0].Text, FormatLangText(288, {QStringLiteral("0"), QStringLiteral("10000")}));
    // A refused OK writes nothing at all: the catalogue still has 5000, not the 2000 that the edit
    // shows.
    EXPECT_EQ(Stored()->GetInteger(10006), 5000);
}

TEST_F(DatabaseImportierenTest, AddedTagsAreStoredInLowerCaseAndLoadedOnesKeepTheirCase)
{
    ZTable *tags = Store.Db->GetTable(TableIndex("exifimport"));
    // Written through the table and not through the dialog, because the dialog would turn a typed
    // tag into lower case.
    std::unique_ptr<ZDataRecord> row = tags->CreateRecord();
    row->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    row->FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Objektiv"));
    row->FieldByID(ZExifImport::FieldTag)->SetAsString(QStringLiteral("LensModel"));
    row->InsertRecord();

    auto dialog = Open();
    ASSERT_EQ(dialog->Lv_ExifImport->topLevelItemCount(), 1);
    EXPECT_EQ(dialog->Lv_ExifImport->topLevelItem(0)->text(0), QStringLiteral("LensModel"));
    // The tag dialog, answered as a user would: a tag typed with capitals.
    auto answer = [](const QString &tag, const QString &caption) {
        // The timer has to be queued before the action is triggered, since trigger() returns only
        // when the tag dialog closes. It fires inside that dialog's own event loop, where the
        // dialog is the active modal widget.
        QTimer::singleShot(0, [tag, caption] {
            auto *form = qobject_cast<TDlgExifImportTag *>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            form->Edit_Tag->setText(tag);
            form->Edit_Caption->setText(caption);
            form->Action_OK->trigger();
        });
    };
    // Tag and caption are both trimmed, but only the tag is lowered: " ISOSpeed " becomes
    // "isospeed", while "Empfindlichkeit" keeps its capital.
    answer(QStringLiteral(" ISOSpeed "), QStringLiteral(" Empfindlichkeit "));
    dialog->Action_AddTag->trigger();
    // Listed already, under any letter case: not added again.
    answer(QStringLiteral("lensmodel"), QStringLiteral("Doppelt"));
    dialog->Action_AddTag->trigger();
    ASSERT_EQ(dialog->Lv_ExifImport->topLevelItemCount(), 2);
    ASSERT_TRUE(dialog->Action_OkayExecute());
    // The expected order is that of the character codes, in which the capital L comes before the
    // small i.
    EXPECT_EQ(Column(QStringLiteral("select tag from exifimport order by tag")),
              (QStringList{QStringLiteral("LensModel"), QStringLiteral("isospeed")}));
    EXPECT_EQ(Column(QStringLiteral("select caption from exifimport where tag = 'isospeed'")),
              QStringList{QStringLiteral("Empfindlichkeit")});
}

// A save that fails after the tag rows were replaced: the error is shown, the dialog stays open,
// the tag rows are those of before and the settings in memory too, so no later save writes
// what this OK failed to write.
TEST_F(DatabaseImportierenTest, AFailedSaveIsShownKeepsTheDialogOpenAndRollsBackWhatOkWrote)
{
    ZTable *tags = Store.Db->GetTable(TableIndex("exifimport"));
    std::unique_ptr<ZDataRecord> row = tags->CreateRecord();
    row->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    row->FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Objektiv"));
    row->FieldByID(ZExifImport::FieldTag)->SetAsString(QStringLiteral("LensModel"));
    row->InsertRecord();
    Store.Settings->SetBool1Flag(14, false);
    ASSERT_TRUE(Store.Settings->SaveCustomising());
    // Has to come after SaveCustomising above, because from here on writing the settings fails.
    BlockCustomisingWrites(*Store.Db);

    auto dialog = Open();
    dialog->Chk_ImportUseFileName->setChecked(true);
    // Adds a second tag without the tag dialog, so OK has changed tag rows to write before the
    // settings fail.
    ASSERT_TRUE(dialog->AppendTag(QStringLiteral("isospeed"), QStringLiteral("Empfindlichkeit")));
    EXPECT_FALSE(dialog->Action_OkayExecute());
    ASSERT_EQ(Prompter.Messages().size(), 1);
    EXPECT_EQ(Prompter.Messages()[0].Kind, ZMessageKind::Error);
    EXPECT_TRUE(Prompter.Messages()[0].Text.contains(QStringLiteral("Einstellungen gesperrt")));
    // The failed OK must end its own transaction; one left open would take in whatever is written
    // next.
    EXPECT_FALSE(Store.Db->InTransaction());
    EXPECT_EQ(Column(QStringLiteral("select tag from exifimport")), QStringList{QStringLiteral("LensModel")});
    // The first check reads the settings in memory, the second a fresh load from the catalogue.
    // Both must be back at off, although the box is ticked.
    EXPECT_FALSE(Store.Settings->GetBool1Flag(14));
    EXPECT_FALSE(Stored()->GetBool1Flag(14));
    // Still open with the user's choices.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->Chk_ImportUseFileName->isChecked());
}

// "Importieren" on the EXIF tab: the picture open dialog from the folder last used for pictures,
// then the tag choice of the first file chosen; a cancel in either dialog adds nothing.
TEST_F(DatabaseImportierenTest, ImportingTagsTakesTheTickedTagsOfTheFirstPictureChosen)
{
    ZTable *tags = Store.Db->GetTable(TableIndex("exifimport"));
    std::unique_ptr<ZDataRecord> row = tags->CreateRecord();
    row->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    row->FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Hersteller"));
    row->FieldByID(ZExifImport::FieldTag)->SetAsString(QStringLiteral("Make"));
    row->InsertRecord();

    const QDir folder(Store.Path(QStringLiteral("bilder")));
    // mkpath with "." creates the folder that the QDir itself stands for.
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    const QString sample = folder.filePath(QStringLiteral("kamera.jpg"));
    WriteJpegWithExif(sample, [](Exiv2::ExifData &data) {
        data["Exif.Image.Make"] = std::string("Beispiel");
        data["Exif.Image.Model"] = std::string("VX 100");
    });
    // Chosen second: should its tags be asked for, the missing EXIF gives a warning and no tags.
    WritePlainJpeg(folder.filePath(QStringLiteral("ohne.jpg")));
    // Config is a global pointer, lent to a local object for this test. The guard below also
    // restores it when a failed ASSERT leaves the test early, and being declared after config it
    // runs before config is destroyed.
    TPrgConfig *oldConfig = Config;
    TPrgConfig config(Store.Path(QStringLiteral("settings.reg")));
    config.SetPixOpenDirectory(folder.path() + QLatin1Char('/'));
    Config = &config;
    const auto restore = qScopeGuard([oldConfig] { Config = oldConfig; });

    struct Run
    {
        const char *Name;
        bool Open;     // "Öffnen" in the picture open dialog, else "Abbrechen"
        bool TakeTags; // OK in the tag choice, else cancel
        // The tags expected in the list after the run, in sorted order.
        QStringList Listed;
    };
    const Run runs[] = {
        // "make" is listed already under another letter case: only "model" comes.
        {"both accepted", true, true, {"Make", "model"}},
        {"pictures cancelled", false, true, {"Make"}},
        {"tags cancelled", true, false, {"Make"}},
    };
    for (const Run &run : runs) {
        SCOPED_TRACE(run.Name);
        // Each run opens a new dialog and none presses OK, so every run starts from the one stored
        // tag "Make".
        auto dialog = Open();
        QString startedIn;
        QStringList offered;
        // Both scripts must exist before the action is triggered, as the modal dialogs open and
        // close within that one call. They pass what they saw out through the captured locals.
        ZModalScript<TDlgOpenDialog> pictures([&](TDlgOpenDialog &d) {
            startedIn = d.CurrentFolder();
            for (const char *name : {"kamera.jpg", "ohne.jpg"}) {
                const QList<QListWidgetItem *> items = d.ListView->findItems(QLatin1String(name), Qt::MatchExactly);
                ASSERT_EQ(items.size(), 1) << name;
                items.front()->setSelected(true);
            }
            (run.Open ? d.Action_Open : d.Action_Cancel)->trigger();
        });
        ZModalScript<TDlgExifImportSelect> choice([&](TDlgExifImportSelect &d) {
            for (int i = 0; i < d.ListModel->rowCount(); ++i) {
                QStandardItem *item = d.ListModel->item(i, 0);
                offered.append(item->text());
                // Ticks "make" as well, although it is listed already, so that the check for
                // duplicates has something to reject.
                if (item->text() == QStringLiteral("make") || item->text() == QStringLiteral("model"))
                    item->setCheckState(Qt::Checked);
            }
            (run.TakeTags ? d.Action_OK : d.Action_Cancel)->trigger();
        });
        dialog->Action_ImportTags->trigger();
        EXPECT_TRUE(pictures.Fired());
        // Canonical paths are compared, so a trailing slash or a symbolic link in the temporary
        // path makes no difference.
        EXPECT_EQ(QDir(startedIn).canonicalPath(), folder.canonicalPath());
        // The tag choice may appear only when the picture dialog was accepted.
        EXPECT_EQ(choice.Fired(), run.Open);
        if (run.Open) {
            // The match is exact: the tags come in lower case, and only those of kamera.jpg are
            // offered.
            EXPECT_EQ(offered, (QStringList{QStringLiteral("make"), QStringLiteral("model")}));
        }
        QStringList listed;
        for (int i = 0; i < dialog->Lv_ExifImport->topLevelItemCount(); ++i)
            listed.append(dialog->Lv_ExifImport->topLevelItem(i)->text(0));
        listed.sort();
        EXPECT_EQ(listed, run.Listed);
        // An empty message list shows that the second picture was not asked for its tags.
        EXPECT_TRUE(Prompter.Messages().isEmpty()) << Prompter.Texts().join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace
