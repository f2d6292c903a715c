// The storage dialog on a real catalogue: the storage in force from slide tray, film or the
// picture itself, and what OK may change at each level.
#include "PictureDescriptionTestSupport.h"

#include "pictures/Lagerverwaltung.h"
#include "entities/Diamagazine.h"
#include "entities/Volume.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

namespace storagedatadialogtest {

// Stores locations with their places, attaches them to trays, films or pictures, runs the storage
// dialog on one or more pictures and then reads the picture's own columns. The storage in force is
// looked up in order: a tray with a location comes first, then the film, then the picture. OK
// writes a new location and place only where the picture's own storage is in force. The scripted
// prompter has to hold its answer before OK is triggered, which Confirm takes care of.
class StorageDataDialog : public PictureDescriptionTest
{
protected:
    void SetUp() override
    {
        PictureDescriptionTest::SetUp();
        FArchive = AddCaptionedRow(*FDb, tLagerorte, QStringLiteral("Archiv"));
        // "Regal 2" is stored before "Regal 1", so a list that shows "Regal 1" first must have
        // been sorted and is not just in the order of storing.
        FShelf2 = AddPlace(FArchive, QStringLiteral("Regal 2"));
        FShelf1 = AddPlace(FArchive, QStringLiteral("Regal 1"));
        FCellar = AddCaptionedRow(*FDb, tLagerorte, QStringLiteral("Keller"));
        FBox = AddPlace(FCellar, QStringLiteral("Kiste"));
        // This location gets no places, which is what keeps it out of the dialog's list.
        FEmpty = AddCaptionedRow(*FDb, tLagerorte, QStringLiteral("Dachboden"));
    }

    QString AddPlace(const QString &location, const QString &caption)
    {
        return AddCaptionedRow(*FDb, tLagerplaetze, caption, [&](ZDataRecord &place) {
            place.FieldByID(ZLagerPlatz::FieldLagerOrt)->SetAsString(location);
        });
    }

    // A storage of a tray, film or picture: location and place fields of the record.
    static ZFill Stored(uint32_t locationField, uint32_t placeField, const QString &location, const QString &place)
    {
        // Captures by copy, because the returned function runs only after the arguments of this
        // call are gone. The field numbers are passed in since tray, film and picture each have
        // their own.
        return [=](ZDataRecord &record) {
            record.FieldByID(locationField)->SetAsString(location);
            record.FieldByID(placeField)->SetAsString(place);
        };
    }

    bool RunStorage(const QStringList &keys, const std::function<void(TDlgLagerverwaltung &)> &act)
    {
        return Run<TDlgLagerverwaltung>(ExecuteStorageData, keys, act);
    }

    static void Confirm(ZScriptedPrompter &prompter, TDlgLagerverwaltung &dialog)
    {
        // The answer is queued before the trigger, because the question comes up while the action
        // runs.
        prompter.AnswerConfirm({mrYes, false, false});
        dialog.Action_Okay->trigger();
    }

    static QStringList Items(const TRecordComboBox *combo)
    {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i));
        return items;
    }

    QString FArchive, FShelf1, FShelf2, FCellar, FBox, FEmpty;
};

// Each picture stores "Keller" and "Kiste" of its own, whatever its tray or film says. After OK
// the test can thus tell whether the picture's columns were written or only the display differed.
TEST_F(StorageDataDialog, TheStorageInForceIsShownAndOkChangesOnlyWhatBelongsToThePicture)
{
    const QString trayWithLocation = AddCaptionedRow(
        *FDb, tDiamagazine, QStringLiteral("Magazin 1"),
        Stored(ZDiaMagazin::FieldLagerOrt, ZDiaMagazin::FieldLagerPlatz, FCellar, FBox));
    const QString trayWithout = AddCaptionedRow(*FDb, tDiamagazine, QStringLiteral("Magazin 2"));
    const QString storedFilm =
        AddFilm(QStringLiteral("Im Archiv"), Stored(ZFilm::FieldLagerOrt, ZFilm::FieldLagerPlatz, FArchive, FShelf2));
    const QString plainFilm = AddFilm(QStringLiteral("Ohne Lager"));
    const ZFill ownStorage = Stored(ZBild::FieldLagerOrt, ZBild::FieldLagerPlatz, FCellar, FBox);
    // The inner function keeps its own copy of the tray key, so it can be called later from the
    // table of cases.
    const auto inTray = [](const QString &tray) {
        return [tray](ZDataRecord &p) { p.FieldByID(ZBild::FieldDiaMagazin)->SetAsString(tray); };
    };
    struct Case
    {
        const char *Name;
        QString Film;
        // Left empty for a picture that is in no tray.
        ZFill Tray;
        // Shown: location and place captions.
        const char *Location;
        const char *Place;
        // Stored after choosing "Archiv" (its first place "Regal 1") and the filing mark "A-7".
        bool StorageChanges;
        bool FilingChanges;
    };
    // The first case has a film stored in "Archiv" but shows "Keller", so the tray wins over the
    // film. In the last case the tray has no location and neither has the film, so the picture's
    // own storage applies and can be changed.
    const Case cases[] = {
        {"in a tray with a location", storedFilm, inTray(trayWithLocation), "Keller", "Kiste", false, false},
        {"on a film with a location", storedFilm, {}, "Archiv", "Regal 2", false, true},
        {"its own storage", plainFilm, {}, "Keller", "Kiste", true, true},
        {"in a tray without location", plainFilm, inTray(trayWithout), "Keller", "Kiste", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString picture = AddPicture(c.Film, [&](ZDataRecord &p) {
            ownStorage(p);
            p.FieldByID(ZBild::FieldAblage)->SetAsString(QStringLiteral("alt"));
            // Two cases have no tray, and an empty function must not be called.
            if (c.Tray)
                c.Tray(p);
        });
        // Declared outside the callback so that its confirmations can still be read after the
        // dialog has closed.
        ZScriptedPrompter prompter;
        ASSERT_TRUE(RunStorage({picture}, [&](TDlgLagerverwaltung &d) {
            EXPECT_EQ(d.Cb_LagerOrt_->currentText(), QString::fromUtf8(c.Location));
            EXPECT_EQ(d.Cb_LagerPlatz_->currentText(), QString::fromUtf8(c.Place));
            EXPECT_TRUE(d.Cb_LagerPlatz_->isEnabled());
            EXPECT_EQ(d.Edit_Ablage->text(), QStringLiteral("alt"));
            EXPECT_FALSE(d.Chk_Save_LagerOrt->isChecked());
            EXPECT_FALSE(d.Chk_Save_LagerPlatz->isChecked());
            EXPECT_FALSE(d.Chk_Save_Ablage->isChecked());
            // Choosing the location also selects its first place, so a picture that may change
            // ends up with "Regal 1" without a separate choice.
            SelectComboKey(d.Cb_LagerOrt_, FArchive);
            d.Edit_Ablage->setText(QStringLiteral("A-7"));
            Confirm(prompter, d);
        }));
        // Where tray or film decides, the picture keeps "Keller" even though "Archiv" was chosen.
        EXPECT_EQ(Text(picture, ZBild::FieldLagerOrt), c.StorageChanges ? FArchive : FCellar);
        EXPECT_EQ(Text(picture, ZBild::FieldLagerPlatz), c.StorageChanges ? FShelf1 : FBox);
        // The filing mark has its own rule: it is held back only in a tray with a location. On a
        // film with a location it still changes to "A-7".
        EXPECT_EQ(Text(picture, ZBild::FieldAblage), c.FilingChanges ? QStringLiteral("A-7") : QStringLiteral("alt"));
        // The question is asked exactly once, even in the case where nothing is written.
        ASSERT_EQ(prompter.Confirmations().size(), 1);
        EXPECT_EQ(prompter.Confirmations()[0].Key, QStringLiteral("PICTURE_STORAGE_SAVE"));
        EXPECT_FALSE(FDb->InTransaction());
    }
}

// Two pictures with different storage leave the dialog without a common value. Once a location is
// chosen, it and its place are saved to both pictures as a pair.
TEST_F(StorageDataDialog, OnlyLocationsWithPlacesAreOfferedAndLocationAndPlaceAreSavedTogether)
{
    const QString film = AddFilm(QStringLiteral("Film"));
    const QString a = AddPicture(film, Stored(ZBild::FieldLagerOrt, ZBild::FieldLagerPlatz, FArchive, FShelf1));
    const QString b = AddPicture(film, Stored(ZBild::FieldLagerOrt, ZBild::FieldLagerPlatz, FCellar, FBox));
    ZScriptedPrompter prompter;
    ASSERT_TRUE(RunStorage({a, b}, [&](TDlgLagerverwaltung &d) {
        SaveScreenshot(d, QStringLiteral("DlgLagerverwaltung.png"));
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Lagerverwaltung (2 Bilder)"));
        // "Dachboden" has no places and is left out.
        EXPECT_EQ(Items(d.Cb_LagerOrt_), QStringList({QStringLiteral("Archiv"), QStringLiteral("Keller")}));
        // The locations differ: none is chosen, so there is no place to choose either.
        EXPECT_EQ(d.Cb_LagerOrt_->currentIndex(), -1);
        EXPECT_FALSE(d.Cb_LagerPlatz_->isEnabled());
        EXPECT_EQ(d.Cb_LagerPlatz_->count(), 0);

        SelectComboKey(d.Cb_LagerOrt_, FArchive);
        EXPECT_TRUE(d.Cb_LagerPlatz_->isEnabled());
        EXPECT_EQ(Items(d.Cb_LagerPlatz_), QStringList({QStringLiteral("Regal 1"), QStringLiteral("Regal 2")}));
        EXPECT_EQ(d.Cb_LagerPlatz_->currentText(), QStringLiteral("Regal 1"));
        // The choice itself ticks both boxes, so a new value is saved without a further click.
        EXPECT_TRUE(d.Chk_Save_LagerOrt->isChecked());
        EXPECT_TRUE(d.Chk_Save_LagerPlatz->isChecked());
        // The two boxes follow each other in both directions: unticking the place unticks the
        // location, and ticking the location ticks the place. A location can therefore not be
        // saved without its place.
        d.Chk_Save_LagerPlatz->click();
        EXPECT_FALSE(d.Chk_Save_LagerOrt->isChecked());
        d.Chk_Save_LagerOrt->click();
        EXPECT_TRUE(d.Chk_Save_LagerPlatz->isChecked());
        // Picks the second place, so the result differs from the one the dialog selected by
        // itself.
        SelectComboKey(d.Cb_LagerPlatz_, FShelf2);
        Confirm(prompter, d);
    }));
    for (const QString &picture : {a, b}) {
        EXPECT_EQ(Text(picture, ZBild::FieldLagerOrt), FArchive);
        EXPECT_EQ(Text(picture, ZBild::FieldLagerPlatz), FShelf2);
    }
}

// The place shown is just the first in the list and not a value common to both pictures. With the
// boxes unticked OK must not write it, or the first picture would lose "Regal 2".
TEST_F(StorageDataDialog, ASharedLocationWithDifferentPlacesShowsItsFirstPlaceAndOkLeavesBoth)
{
    const QString film = AddFilm(QStringLiteral("Film"));
    const QString a = AddPicture(film, Stored(ZBild::FieldLagerOrt, ZBild::FieldLagerPlatz, FArchive, FShelf2));
    const QString b = AddPicture(film, Stored(ZBild::FieldLagerOrt, ZBild::FieldLagerPlatz, FArchive, FShelf1));
    ZScriptedPrompter prompter;
    ASSERT_TRUE(RunStorage({a, b}, [&](TDlgLagerverwaltung &d) {
        EXPECT_EQ(d.Cb_LagerOrt_->currentText(), QStringLiteral("Archiv"));
        EXPECT_EQ(d.Cb_LagerPlatz_->currentText(), QStringLiteral("Regal 1"));
        EXPECT_FALSE(d.Chk_Save_LagerOrt->isChecked());
        EXPECT_FALSE(d.Chk_Save_LagerPlatz->isChecked());
        Confirm(prompter, d);
    }));
    EXPECT_EQ(Text(a, ZBild::FieldLagerPlatz), FShelf2);
    EXPECT_EQ(Text(b, ZBild::FieldLagerPlatz), FShelf1);
}

// Clearing the location counts as a change like any other: it ticks the box by itself, and the
// place goes with it because it belongs to the location.
TEST_F(StorageDataDialog, DeleteInTheLocationListEmptiesLocationAndPlaceOfEveryPicture)
{
    const QString film = AddFilm(QStringLiteral("Film"));
    const QStringList keys = {AddPicture(film, Stored(ZBild::FieldLagerOrt, ZBild::FieldLagerPlatz, FArchive, FShelf2)),
                              AddPicture(film, Stored(ZBild::FieldLagerOrt, ZBild::FieldLagerPlatz, FArchive, FShelf2))};
    ZScriptedPrompter prompter;
    ASSERT_TRUE(RunStorage(keys, [&](TDlgLagerverwaltung &d) {
        EXPECT_EQ(d.Cb_LagerPlatz_->currentText(), QStringLiteral("Regal 2"));
        // The key is sent to the combo box itself, so its own key handling is tested too.
        QTest::keyClick(d.Cb_LagerOrt_, Qt::Key_Delete);
        EXPECT_EQ(d.Cb_LagerOrt_->currentIndex(), -1);
        EXPECT_EQ(d.StorageLocation(), nullptr);
        EXPECT_FALSE(d.Cb_LagerPlatz_->isEnabled());
        EXPECT_EQ(d.Cb_LagerPlatz_->count(), 0);
        EXPECT_TRUE(d.Chk_Save_LagerOrt->isChecked());
        Confirm(prompter, d);
    }));
    for (const QString &picture : keys) {
        // An emptied location or place is stored as "-", not as an empty string.
        EXPECT_EQ(Text(picture, ZBild::FieldLagerOrt), QStringLiteral("-"));
        EXPECT_EQ(Text(picture, ZBild::FieldLagerPlatz), QStringLiteral("-"));
    }
}

} // namespace storagedatadialogtest
