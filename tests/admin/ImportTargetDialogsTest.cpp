// The film and volume choices of the import over a real catalogue: which films and volumes they
// offer, how they show their free room, and the new film or volume made from them.
#include <gtest/gtest.h>

#include "StoreTestSupport.h"

#include "FilmAuswaehlen.h"
#include "SelectVolume.h"
#include "records/Session.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Fixture for dialogs that block their caller. Each test queues a zero-delay timer first and then
// calls the choice function. The timer fires inside the dialog's own event loop, where it reads
// the list and triggers an action that closes the dialog, and only then does the blocked call
// return its key.
class ImportTargets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test works on a null
        // database.
        ASSERT_NE(Store.Db, nullptr);
        // The old pointer has to be saved before the next line overwrites the global.
        FPreviousSession = Session;
        Session = &FSession;
    }
    // Runs before the fixture's members are destroyed, so the global never outlives the FSession
    // it points to.
    void TearDown() override { Session = FPreviousSession; }

    // Use a fresh one for each call: Keys is replaced, but FreeTexts is appended to and would keep
    // the rows of an earlier dialog.
    struct Shown
    {
        QStringList Keys;
        QStringList FreeTexts;
    };
    // Runs the choice, notes what it lists and picks the row of the key (cancels without one).
    QString Choose(const std::function<QString()> &run, Shown &shown, const QString &pick = QString())
    {
        // Must be queued before run(), which does not return while the dialog is open. The
        // reference to shown stays valid because the caller's object outlives that call. An ASSERT
        // in here leaves only the lambda, not the test.
        QTimer::singleShot(0, [&shown, pick] {
            auto *dialog = qobject_cast<TDlgFilmAuswaehlen *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shown.Keys = dialog->ListedKeys();
            for (int i = 0; i < dialog->List->topLevelItemCount(); ++i) {
                QTreeWidgetItem *row = dialog->List->topLevelItem(i);
                shown.FreeTexts.append(row->text(3));
                // The row carries its record key as user data in column 0. If no row matches, the
                // selection stays as the dialog made it and OK is still triggered.
                if (row->data(0, Qt::UserRole).toString() == pick)
                    dialog->List->setCurrentItem(row);
            }
            (pick.isEmpty() ? dialog->Action_Cancel : dialog->Action_OK)->trigger();
        });
        return run();
    }

    // Declared first, so it is built before the texts, prompter and session and destroyed after
    // them.
    ZStoreCatalogue Store;
    ZShippedTexts Texts;
    ZScriptedPrompter Prompter;
    // A user with every right may make new films.
    ZSession FSession;
    ZSession *FPreviousSession = nullptr;
};

TEST_F(ImportTargets, OffersOnlyFilmsWithRoomOnACandidateVolumeOrWithoutVolume)
{
    Store.Settings->SetBool1Flag(11, true);
    const QString a = Store.AddVolume(QStringLiteral("A"), Store.Path(QStringLiteral("a/")), ZVolume::PathAbsolute);
    const QString b = Store.AddVolume(QStringLiteral("B"), Store.Path(QStringLiteral("b/")), ZVolume::PathAbsolute);
    const QString c = Store.AddVolume(QStringLiteral("C"), Store.Path(QStringLiteral("c/")), ZVolume::PathAbsolute);
    const QString full = Store.AddVolume(QStringLiteral("voll"), Store.Path(QStringLiteral("f/")), ZVolume::PathAbsolute,
                                         QString(), NewRecordKey(), false,
                                         [](ZVolume &v) { v.FieldByID(ZVolume::FieldMaxSize)->SetAsInteger(10); });
    // Creates a film with the values the filter looks at. The number also decides its place in the
    // expected lists.
    auto film = [&](int number, const QString &volume, int maxPics, int pictures, bool closed = false, int size = 0) {
        return Store.AddFilm(number, volume, [=](ZFilm &f) {
            f.FieldByID(ZFilm::FieldMaxPics)->SetAsInteger(maxPics);
            f.FieldByID(ZFilm::FieldBilder)->SetAsInteger(pictures);
            f.FieldByID(ZFilm::FieldNoImport)->SetAsBoolean(closed);
            f.FieldByID(ZFilm::FieldSize)->SetAsInt64(size);
        });
    };
    // Film 4 is created before film 3, and the candidates are passed as b, a, so the expected
    // order can come only from the film number.
    const QString onB = film(4, b, 36, 0);
    const QString onA = film(3, a, 36, 0);
    const QString without = film(5, QString(), 36, 0);
    const QString onC = film(6, c, 36, 0);
    const QString closed = film(7, QString(), 36, 0, true);
    const QString filled = film(8, QString(), 36, 36);
    const QString onFull = film(9, full, 36, 0, false, 10);
    Shown shown;
    // Of the seven films 3, 4 and 5 remain. Films 6 and 9 lie on volumes outside the candidate
    // list, 7 is closed for import, and 8 has 36 - 36 = 0 positions left.
    EXPECT_EQ(Choose([&] { return ExecuteChooseFilm(1, {b, a}); }, shown, onB), onB);
    // Sorted by number.
    EXPECT_EQ(shown.Keys, (QStringList{onA, onB, without}));

    Shown all;
    // With 0 as first argument the closed and filled films stay, and an empty list without the
    // third argument sets no limit on volumes, so all seven appear.
    EXPECT_EQ(Choose([&] { return ExecuteChooseFilm(0, {}); }, all), QString());
    EXPECT_EQ(all.Keys, (QStringList{onA, onB, without, onC, closed, filled, onFull}));

    // A list given and empty (the import's folder is under no volume): films without volume.
    Shown none;
    EXPECT_EQ(Choose([&] { return ExecuteChooseFilm(0, {}, true); }, none), QString());
    EXPECT_EQ(none.Keys, (QStringList{without, closed, filled}));

    Shown onVolume;
    // Unlike the choice with candidates, this one leaves out film 5, which has no volume.
    Choose([&] { return ExecuteChooseFilmOnVolume(1, a); }, onVolume);
    EXPECT_EQ(onVolume.Keys, QStringList{onA});
}

TEST_F(ImportTargets, TheFreeColumnShowsPositionsAndTheVolumesRoom)
{
    Store.Settings->SetBool1Flag(11, true);
    const QString volume = Store.AddVolume(QStringLiteral("V"), Store.Path(QStringLiteral("v/")), ZVolume::PathAbsolute,
                                           QString(), NewRecordKey(), false,
                                           [](ZVolume &v) { v.FieldByID(ZVolume::FieldMaxSize)->SetAsInteger(500); });
    const QString film = Store.AddFilm(1, volume, [](ZFilm &f) {
        f.FieldByID(ZFilm::FieldMaxPics)->SetAsInteger(36);
        f.FieldByID(ZFilm::FieldBilder)->SetAsInteger(30);
        f.FieldByID(ZFilm::FieldSize)->SetAsInt64(120);
    });
    Store.AddFilm(2, QString(), [](ZFilm &f) {
        f.FieldByID(ZFilm::FieldMaxPics)->SetAsInteger(36);
        f.FieldByID(ZFilm::FieldBilder)->SetAsInteger(1);
    });
    Shown shown;
    Choose([&] { return ExecuteChooseFilm(1, {}); }, shown);
    // Film 1 has 36 - 30 = 6 positions, and its volume has 500 - 120 = 380 MB left. Film 2 has 36
    // - 1 = 35 positions and no volume, so no room in brackets follows.
    EXPECT_EQ(shown.FreeTexts, (QStringList{QStringLiteral("6 (380 MB)"), QStringLiteral("35")}));
}

} // namespace

namespace {

// The property dialog of a new film, as the editing layer would show it: the film is saved with
// the volume the script gives it.
class ZNewFilmEditor : public ZEntityEditor
{
public:
    // Registers itself for as long as it lives, so it must be created before the dialog opens. The
    // destructor sets null and not an earlier editor, so keep only one alive at a time.
    ZNewFilmEditor() { SetEntityEditor(this); }
    ~ZNewFilmEditor() override { SetEntityEditor(nullptr); }
    // Takes ownership of the record, which is gone after the call. The caller gets only the key
    // and finds the film through the catalogue.
    QString EditEntity(std::unique_ptr<ZEntry> record) override
    {
        // Read before Volume can overwrite the field, so this holds what the choice itself filled
        // in.
        PresetVolume = record->FieldByID(ZFilm::FieldVolume)->AsString();
        // A keyed record counts as stored: its dialog would update a row that is not there.
        EXPECT_TRUE(record->FieldByID(FieldIdUkey)->IsNull());
        record->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
        record->FieldByID(ZFilm::FieldNummer)->SetAsInteger(Number);
        if (!Caption.isEmpty())
            record->FieldByID(FieldIdCaption)->SetAsString(Caption);
        // An empty Volume leaves the preset one in place.
        if (!Volume.isEmpty())
            record->FieldByID(ZFilm::FieldVolume)->LoadStorageText(Volume);
        record->InsertRecord();
        return record->Ukey();
    }
    // Number, Caption and Volume are set by the test before it triggers the action; PresetVolume
    // is the result it reads afterwards.
    int Number = 0;
    QString Caption;
    QString Volume;
    QString PresetVolume;
};

// The columns were sized once, for an empty list in a new catalogue, and a film made from the
// choice showed as "Kame…".
TEST_F(ImportTargets, ANewFilmsRowFitsItsColumns)
{
    ZNewFilmEditor editor;
    editor.Number = 1;
    editor.Caption = QStringLiteral("Kamerafilm vom Sommerurlaub in den Bergen");
    // Set only at the end of the callback, so the test also notices when the callback never ran or
    // left early.
    bool checked = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TDlgFilmAuswaehlen *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->List->topLevelItemCount(), 0);
        // The editor answers at once, so the film is saved and listed when trigger() returns.
        dialog->Action_NewFilm->trigger();
        ASSERT_EQ(dialog->List->topLevelItemCount(), 1);
        const QTreeWidgetItem *row = dialog->List->topLevelItem(0);
        const QFontMetrics metrics(dialog->List->font());
        for (int column = 0; column < dialog->List->columnCount(); ++column) {
            SCOPED_TRACE(column);
            // Measured with the list's own font: a column narrower than its text would cut it
            // short.
            EXPECT_GE(dialog->List->columnWidth(column), metrics.horizontalAdvance(row->text(column)));
        }
        checked = true;
        dialog->Action_Cancel->trigger();
    });
    EXPECT_EQ(ExecuteChooseFilm(1, {}), QString());
    EXPECT_TRUE(checked);
}

TEST_F(ImportTargets, ANewFilmIsListedAndChosenUnlessItLiesOnAVolumeThatIsNoCandidate)
{
    const QString a = Store.AddVolume(QStringLiteral("A"), Store.Path(QStringLiteral("a/")), ZVolume::PathAbsolute);
    const QString b = Store.AddVolume(QStringLiteral("B"), Store.Path(QStringLiteral("b/")), ZVolume::PathAbsolute);
    // Number 5 sorts behind the new film's number 2, so the new film is expected in front and this
    // one at the back.
    const QString old = Store.AddFilm(5, a);
    ZNewFilmEditor editor;
    editor.Number = 2;
    editor.Volume = a;
    QStringList listed;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TDlgFilmAuswaehlen *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->Action_NewFilm->trigger();
        listed = dialog->ListedKeys();
        // On a volume that cannot take the folder: warning 627, and the film is not offered.
        editor.Number = 3;
        // The callback holds the editor by reference, so the second film takes these values while
        // the dialog stays open.
        editor.Volume = b;
        dialog->Action_NewFilm->trigger();
        EXPECT_EQ(dialog->ListedKeys(), listed);
        // No row is picked here: OK must return the first new film, which shows that it was
        // selected on creation and stayed so after the refused one.
        dialog->Action_OK->trigger();
    });
    const QString chosen = ExecuteChooseFilm(1, {a});
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed.back(), old);
    EXPECT_EQ(chosen, listed.front());
    EXPECT_NE(chosen, old);
    // Exactly one message, so the film on the candidate volume caused none.
    ASSERT_EQ(Prompter.Messages().size(), 1);
    EXPECT_EQ(Prompter.Messages().front().Text, GetLangText(627));

    // On a preset volume the new film starts on it.
    editor.Volume.clear();
    editor.Number = 4;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TDlgFilmAuswaehlen *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->Action_NewFilm->trigger();
        dialog->Action_Cancel->trigger();
    });
    EXPECT_EQ(ExecuteChooseFilmOnVolume(1, b), QString());
    // Volume was cleared, so b can only come from the choice that opened the dialog.
    EXPECT_EQ(editor.PresetVolume, b);
}

} // namespace

namespace {

// Answers the request for a new volume without a dialog, registered and released like the film
// editor above. Its caption sorts between "a" and "C" when case is ignored, so the new row belongs
// in the middle and not at the end.
class ZNewVolumeEditor : public ZEntityEditor
{
public:
    ZNewVolumeEditor() { SetEntityEditor(this); }
    ~ZNewVolumeEditor() override { SetEntityEditor(nullptr); }
    QString EditEntity(std::unique_ptr<ZEntry> record) override
    {
        EXPECT_TRUE(record->FieldByID(FieldIdUkey)->IsNull());
        record->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
        record->FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("B neu"));
        record->InsertRecord();
        return record->Ukey();
    }
};

TEST_F(ImportTargets, TheVolumeChoiceOffersVisibleVolumesWithFilmsAndRoomAndTakesANewOne)
{
    auto volume = [&](const char *caption, int maxSize, bool noFilms = false, bool hidden = false) {
        return Store.AddVolume(QString::fromUtf8(caption), Store.Path(QString::fromUtf8(caption) + QLatin1Char('/')),
                               ZVolume::PathAbsolute, QString(), NewRecordKey(), hidden, [=](ZVolume &v) {
                                   v.FieldByID(ZVolume::FieldMaxSize)->SetAsInteger(maxSize);
                                   v.FieldByID(ZVolume::FieldNoFilms)->SetAsBoolean(noFilms);
                               });
    };
    // Created before "a", and an upper-case C would sort first in a comparison by character code,
    // so neither order could pass for the expected one.
    const QString c = volume("C", 500);
    const QString a = volume("a", 0);
    volume("ohne Filme", 0, true);
    volume("versteckt", 0, false, true);
    // Its film of size 10 uses up the maximum of 10, so no room is left and it is not offered.
    const QString full = volume("voll", 10);
    Store.AddFilm(1, c, [](ZFilm &f) { f.FieldByID(ZFilm::FieldSize)->SetAsInt64(120); });
    Store.AddFilm(2, full, [](ZFilm &f) { f.FieldByID(ZFilm::FieldSize)->SetAsInt64(10); });
    ZNewVolumeEditor editor;
    QStringList listed, capacities, rooms, after;
    QString selectedAfterNew;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TDlgSelectVolume *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        listed = dialog->ListedKeys();
        for (int i = 0; i < dialog->List->topLevelItemCount(); ++i) {
            capacities.append(dialog->List->topLevelItem(i)->text(1));
            rooms.append(dialog->List->topLevelItem(i)->text(2));
        }
        dialog->Action_NewVolume->trigger();
        after = dialog->ListedKeys();
        selectedAfterNew = dialog->SelectedKey();
        dialog->Action_OK->trigger();
    });
    const QString chosen = ExecuteSelectVolume();
    // By caption, ignoring case.
    EXPECT_EQ(listed, (QStringList{a, c}));
    EXPECT_EQ(capacities, (QStringList{QString(), QStringLiteral("500 MB")}));
    // A maximum of 0 leaves both texts empty, yet the volume is offered. C shows 500 - 120 = 380
    // MB.
    EXPECT_EQ(rooms, (QStringList{QString(), QStringLiteral("380 MB")}));
    // Fatal, because the lines below index into the list.
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after[0], a);
    EXPECT_EQ(after[2], c);
    // The new volume is selected by itself, so OK returns it without a pick.
    EXPECT_EQ(selectedAfterNew, after[1]);
    EXPECT_EQ(chosen, after[1]);
}

} // namespace
