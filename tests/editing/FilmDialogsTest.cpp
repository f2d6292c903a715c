// The film and film-type dialogs: the proposed and unique film number, the camera that locks
// the film type, the volumes a film's pictures allow, and the storage handed to the pictures in
// the film's own save.
#include "PropertyDialogTestSupport.h"

#include "DialogTestSupport.h"

#include "masterdata/FilmEigenschaften.h"
#include "Language.h"

#include <QCheckBox>
#include <QDir>
#include <QSpinBox>
#include <QTemporaryDir>

namespace filmdialogs {

using columndata::tBilder;
using columndata::tFilme;
using columndata::tHardware;
using columndata::tHardwaretypen;
using columndata::tVolumes;

// Writes a column by its name and always as text, numbers and flags included, so one helper serves
// all the tables of these tests.
void Set(ZDataRecord &r, const char *column, const QString &value)
{
    r.Fields().FieldByName(QString::fromLatin1(column))->SetAsString(value);
}

// Gives the scripts, which receive the general property dialog, access to the film dialog's own
// controls. To be used only where a film's dialog is open.
TDlgFilmEigenschaften &Film(TDlgEigenschaften &dialog)
{
    auto *film = qobject_cast<TDlgFilmEigenschaften *>(&dialog);
    EXPECT_NE(film, nullptr);
    return *film;
}

// Adds a film directly, without its dialog and thus without the dialog's check for a number
// already in use. The volume "-" means none.
QString AddFilm(ZDataBase &db, int number, const QString &caption, const QString &volume = QStringLiteral("-"))
{
    return AddCaptionedRow(db, tFilme, caption, [&](ZDataRecord &r) {
        Set(r, "nummer", QString::number(number));
        Set(r, "volume", volume);
    });
}

// Inserts the row with a plain statement under a key made beforehand, which is also the result.
// The file need not exist, and "-" as location or place means that the picture has no storage of
// its own.
QString AddPicture(ZDataBase &db, const QString &film, const QString &fileName, const QString &location = QStringLiteral("-"),
                   const QString &place = QStringLiteral("-"))
{
    const QString key = NewRecordKey();
    db.ExecSql(QStringLiteral("insert into bilder (ukey, caption, film, filename, lagerort, lagerplatz) "
                              "values (?, ?, ?, ?, ?, ?)"),
               {}, {key, QStringLiteral("Bild"), film, fileName, location, place});
    return key;
}

// The texts in the order of the combo box, so that comparisons check the sorting as well.
QStringList Captions(const TRecordComboBox *combo)
{
    QStringList captions;
    for (int i = 0; i < combo->count(); ++i)
        captions.append(combo->itemText(i));
    return captions;
}


TEST_F(PropertyDialogTest, ANewFilmStartsAtNumberOneTakesTheNextAfterwardsAndNeverAUsedOne)
{
    ZScriptedPrompter prompter;
    // A new catalogue has no films: the first one is number 1, not 0.
    int proposed = -1;
    // Each script is declared before the call that opens its dialog, because NewEntityOfType and
    // RunPropertyDialog return only after the dialog has closed.
    ZDialogScript first([&](TDlgEigenschaften &dialog) {
        proposed = Film(dialog).Edit_Nummer->value();
        // The box is disabled while the film is new; the script for the saved film further down
        // finds it enabled.
        EXPECT_FALSE(Film(dialog).Chk_NoImport->isEnabled());
        dialog.Edit_Bezeichnung->setText(QStringLiteral("Urlaub"));
        EXPECT_TRUE(dialog.Action_OkayExecute());
    });
    QString firstKey;
    NewEntityOfType(QStringLiteral("0100"), firstKey);
    EXPECT_EQ(proposed, 1);
    ASSERT_FALSE(firstKey.isEmpty());
    EXPECT_EQ(Column(tFilme, firstKey, QStringLiteral("nummer")), QStringLiteral("1"));

    // Numbers 1 and 7 are now taken. The next proposal is 8, one above the highest, and the gap
    // from 2 to 6 is not filled.
    AddFilm(*FDb, 7, QStringLiteral("Sieben"));
    ZDialogScript second([&](TDlgEigenschaften &dialog) {
        proposed = Film(dialog).Edit_Nummer->value();
        dialog.Edit_Bezeichnung->setText(QStringLiteral("Neu"));
        // A used number is refused with text 108 and the dialog stays open, so the same script can
        // put the proposed 8 back and save.
        Film(dialog).Edit_Nummer->setValue(7);
        EXPECT_FALSE(dialog.Action_OkayExecute());
        Film(dialog).Edit_Nummer->setValue(proposed);
        EXPECT_TRUE(dialog.Action_OkayExecute());
    });
    QString secondKey;
    NewEntityOfType(QStringLiteral("0100"), secondKey);
    EXPECT_EQ(proposed, 8);
    EXPECT_EQ(prompter.Texts(), QStringList{GetLangText(108)});
    EXPECT_FALSE(GetLangText(108).isEmpty());
    EXPECT_EQ(Column(tFilme, secondKey, QStringLiteral("nummer")), QStringLiteral("8"));

    // Saving a film under its own number is no clash.
    prompter.Clear();
    // The check for used numbers must leave out the film being saved; otherwise its own number 1
    // would count as a clash and no film could be changed.
    ZDialogScript again([](TDlgEigenschaften &dialog) {
        EXPECT_TRUE(Film(dialog).Chk_NoImport->isEnabled());
        dialog.Edit_Bezeichnung->setText(QStringLiteral("Urlaub 2025"));
        EXPECT_TRUE(dialog.Action_OkayExecute());
    });
    EXPECT_EQ(RunPropertyDialog(ReadEntry(tFilme, firstKey)), firstKey);
    EXPECT_TRUE(prompter.Texts().isEmpty());
    EXPECT_EQ(Column(tFilme, firstKey, QStringLiteral("caption")), QStringLiteral("Urlaub 2025"));
    EXPECT_EQ(Column(tFilme, firstKey, QStringLiteral("nummer")), QStringLiteral("1"));
}

TEST_F(PropertyDialogTest, ADigitalCameraTakesTheFilmTypeProcessAndDatesAway)
{
    const QString cameraType = AddCaptionedRow(*FDb, tHardwaretypen, QStringLiteral("Kamera"),
                                               [](ZDataRecord &r) { Set(r, "predefinedtyp", QStringLiteral("1")); });
    // Both cameras share one hardware type and differ only in the digital flag, so whatever
    // changes in the dialog below comes from that flag.
    AddCaptionedRow(*FDb, tHardware, QStringLiteral("Analog"), [&](ZDataRecord &r) { Set(r, "hardwaretyp", cameraType); });
    AddCaptionedRow(*FDb, tHardware, QStringLiteral("Digital"), [&](ZDataRecord &r) {
        Set(r, "hardwaretyp", cameraType);
        Set(r, "digital", QStringLiteral("1"));
    });
    const QString filmType = AddCaptionedRow(*FDb, columndata::tFilmtypen, QStringLiteral("Velvia"));
    ZScriptedPrompter prompter;
    ZDialogScript script([&](TDlgEigenschaften &dialog) {
        TDlgFilmEigenschaften &film = Film(dialog);
        EXPECT_EQ(Captions(film.KamerasCombo_), (QStringList{QStringLiteral("Analog"), QStringLiteral("Digital")}));
        // A film type and a purchase date are filled in while the fields are open, so that finding
        // them empty later proves that the digital camera cleared them and did not just disable
        // them.
        SelectComboKey(film.FilmtypenCombo_, filmType);
        EXPECT_TRUE(film.Cb_NegProzess_->isEnabled());
        film.Edit_Gekauft->SetValue(QDate(2024, 5, 1));
        dialog.Edit_Bezeichnung->setText(QStringLiteral("Toskana 2024"));
        SaveScreenshot(dialog, QStringLiteral("film.png"));
        dialog.MainPageControl->setCurrentWidget(film.Sheet_Labordaten);
        SaveScreenshot(dialog, QStringLiteral("film-labordaten.png"));
        // Back to the first page after the picture of the laboratory page was taken.
        dialog.MainPageControl->setCurrentIndex(0);
        film.KamerasCombo_->setCurrentIndex(film.KamerasCombo_->findText(QStringLiteral("Digital")));
        // The index was set by code, so the change signal is emitted here by hand; the dialog
        // locks and clears its fields in answer to it.
        emit film.KamerasCombo_->OnChange();
        EXPECT_FALSE(film.FilmtypenCombo_->isEnabled());
        EXPECT_FALSE(film.AddFilmtypButton->isEnabled());
        EXPECT_EQ(film.FilmtypenCombo_->currentIndex(), -1);
        EXPECT_FALSE(film.Cb_NegProzess_->isEnabled());
        EXPECT_FALSE(film.Edit_Gekauft->isEnabled());
        EXPECT_TRUE(film.Edit_Gekauft->text().isEmpty());
        film.KamerasCombo_->setCurrentIndex(film.KamerasCombo_->findText(QStringLiteral("Analog")));
        emit film.KamerasCombo_->OnChange();
        // An analog camera opens the fields again. Whether the cleared values return is not
        // checked.
        EXPECT_TRUE(film.FilmtypenCombo_->isEnabled());
        EXPECT_TRUE(film.Edit_Eingelegt->isEnabled());
        // Nothing is to be saved: cancelling ends the dialog, and the key must stay empty.
        dialog.Action_CancelExecute();
    });
    QString key;
    NewEntityOfType(QStringLiteral("0100"), key);
    EXPECT_TRUE(script.Fired());
    EXPECT_TRUE(key.isEmpty());
}

TEST_F(PropertyDialogTest, AFilmIsOfferedOnlyTheVolumesItsPicturesFolderAllows)
{
    QTemporaryDir root;
    const QString base = root.path() + QLatin1Char('/');
    // Only the folder for "Fotos" is created on disk; "andere" and the picture files exist just as
    // paths in the catalogue.
    QDir(base).mkpath(QStringLiteral("fotos/urlaub"));
    auto addVolume = [&](const char *caption, const QString &path) {
        return AddCaptionedRow(*FDb, tVolumes, QString::fromLatin1(caption), [&](ZDataRecord &r) { Set(r, "path", path); });
    };
    // The volume paths end with a slash, and the pictures' paths begin with them:
    // "fotos/urlaub/a.jpg" lies below "fotos/".
    const QString photos = addVolume("Fotos", base + QStringLiteral("fotos/"));
    addVolume("Andere", base + QStringLiteral("andere/"));
    const QString oneFolder = AddFilm(*FDb, 1, QStringLiteral("Ein Ordner"));
    AddPicture(*FDb, oneFolder, base + QStringLiteral("fotos/urlaub/a.jpg"));
    AddPicture(*FDb, oneFolder, base + QStringLiteral("fotos/urlaub/b.jpg"));
    // One picture lies below "Fotos" and one below "Andere". No single volume holds both, so the
    // dialog offers none and disables the choice.
    const QString twoFolders = AddFilm(*FDb, 2, QStringLiteral("Zwei Ordner"));
    AddPicture(*FDb, twoFolders, base + QStringLiteral("fotos/urlaub/a.jpg"));
    AddPicture(*FDb, twoFolders, base + QStringLiteral("andere/b.jpg"));
    const QString empty = AddFilm(*FDb, 3, QStringLiteral("Leer"));

    struct Case
    {
        const char *Name;
        QString Film;
        QStringList Offered;
        bool Enabled;
    };
    // Sorted by caption, not in the order of creation. A film without pictures is bound to no
    // folder and may take either volume.
    const QStringList all{QStringLiteral("Andere"), QStringLiteral("Fotos")};
    const Case cases[] = {
        {"pictures in one folder", oneFolder, {QStringLiteral("Fotos")}, true},
        {"pictures in two folders", twoFolders, {}, false},
        {"no pictures", empty, all, true},
    };
    ZScriptedPrompter prompter;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QStringList offered;
        bool enabled = false;
        ZDialogScript script([&](TDlgEigenschaften &dialog) {
            offered = Captions(Film(dialog).Cb_Volumes_);
            enabled = Film(dialog).Cb_Volumes_->isEnabled();
            dialog.Action_CancelExecute();
        });
        RunPropertyDialog(ReadEntry(tFilme, c.Film));
        EXPECT_EQ(offered, c.Offered);
        EXPECT_EQ(enabled, c.Enabled);
    }

    // A film made for a volume stays on it.
    QStringList offered;
    // Starts as true, so the later check for false needs the script to have run.
    bool enabled = true;
    ZDialogScript preset([&](TDlgEigenschaften &dialog) {
        offered = Captions(Film(dialog).Cb_Volumes_);
        enabled = Film(dialog).Cb_Volumes_->isEnabled();
        dialog.Edit_Bezeichnung->setText(QStringLiteral("Auf Fotos"));
        EXPECT_TRUE(dialog.Action_OkayExecute());
    });
    QString key;
    // The volume is handed over as a preset field value. Unlike the film "Leer", which also has no
    // pictures, this one is offered only that volume and cannot change it.
    NewEntityOfType(QStringLiteral("0100"), key, {{ZFilm::FieldVolume, photos}});
    EXPECT_EQ(offered, QStringList{QStringLiteral("Fotos")});
    EXPECT_FALSE(enabled);
    EXPECT_EQ(Column(tFilme, key, QStringLiteral("volume")), photos);
}

TEST_F(PropertyDialogTest, AFilmsStorageReplacesItsPicturesOwnAndAFailedSaveLeavesThemAsTheyWere)
{
    const QString cellar = AddCaptionedRow(*FDb, tLagerorte, QStringLiteral("Keller"));
    // "Regal" is the only place in "Keller" and "Kiste" the only one in "Dachboden", so choosing a
    // location leaves one possible place.
    const QString shelf = AddCaptionedRow(*FDb, tLagerplaetze, QStringLiteral("Regal"),
                                          [&](ZDataRecord &r) { Set(r, "lagerort", cellar); });
    const QString attic = AddCaptionedRow(*FDb, tLagerorte, QStringLiteral("Dachboden"));
    const QString box = AddCaptionedRow(*FDb, tLagerplaetze, QStringLiteral("Kiste"),
                                        [&](ZDataRecord &r) { Set(r, "lagerort", attic); });
    const QString film = AddFilm(*FDb, 1, QStringLiteral("Dias"));
    const QString other = AddFilm(*FDb, 2, QStringLiteral("Andere"));
    // Both pictures have their own storage in the attic. The second belongs to another film and
    // must keep it throughout.
    AddPicture(*FDb, film, QString(), attic, box);
    AddPicture(*FDb, other, QString(), attic, box);
    // Reads the stored values from the database itself, bypassing any record already loaded.
    auto locations = [&] {
        return ReadColumn(*FDb->Backend(), QStringLiteral("select lagerort from bilder where film = ?"), {film});
    };

    // Another session deletes the film while its dialog is open: the pictures' storage was
    // cleared in the same transaction, so the failed save takes that back.
    ZScriptedPrompter prompter;
    ZDialogScript failing([&](TDlgEigenschaften &dialog) {
        FDb->ExecSql(QStringLiteral("delete from filme where ukey = ?"), {}, {film});
        SelectComboKey(Film(dialog).LagerOrtCombo_, cellar);
        // The failed save leaves the dialog open, so the script has to cancel it for
        // RunPropertyDialog to return.
        EXPECT_FALSE(dialog.Action_OkayExecute());
        dialog.Action_CancelExecute();
    });
    std::unique_ptr<ZEntry> record = ReadEntry(tFilme, film);
    // Taken before the record is moved into the call below; afterwards it is no longer available
    // here.
    const QString shownAs = record->GetDisplayText();
    EXPECT_TRUE(RunPropertyDialog(std::move(record)).isEmpty());
    ASSERT_EQ(prompter.Texts().size(), 1);
    // The message has two parts with a blank line between them: text 9264, then text 9250, into
    // which text 9800 with the film's display text is set.
    EXPECT_EQ(prompter.Texts().front(),
              GetLangText(9264) + QStringLiteral("\n\n") + FormatLangText(9250, {FormatLangText(9800, {shownAs})}));
    // Still the attic: a "-" here would mean that the clearing of the pictures' storage had
    // survived the failed save. The next line checks that no transaction was left open.
    EXPECT_EQ(locations(), QStringList{attic});
    EXPECT_FALSE(FDb->InTransaction());

    // Saved for real, the film's place is in force and its pictures lose their own; another
    // film's pictures keep theirs.
    const QString again = AddFilm(*FDb, 3, QStringLiteral("Dias"));
    // The first film really is gone, so its picture moves to a new one and takes its own storage
    // along, ready to be replaced.
    FDb->ExecSql(QStringLiteral("update bilder set film = ? where film = ?"), {}, {again, film});
    ZDialogScript saving([&](TDlgEigenschaften &dialog) {
        SelectComboKey(Film(dialog).LagerOrtCombo_, cellar);
        // Choosing the location is enough: its only place is selected without further action, and
        // the save stores both.
        EXPECT_EQ(Film(dialog).LagerPlatzCombo_->currentText(), QStringLiteral("Regal"));
        EXPECT_TRUE(dialog.Action_OkayExecute());
    });
    EXPECT_EQ(RunPropertyDialog(ReadEntry(tFilme, again)), again);
    EXPECT_EQ(ReadColumn(*FDb->Backend(), QStringLiteral("select lagerort from bilder where film = ?"), {again}),
              QStringList{QStringLiteral("-")});
    // The other film's picture is read again after the successful save, since a statement without
    // the right condition would have cleared it as well.
    EXPECT_EQ(ReadColumn(*FDb->Backend(), QStringLiteral("select lagerort from bilder where film = ?"), {other}),
              QStringList{attic});
    EXPECT_EQ(Column(tFilme, again, QStringLiteral("lagerort")), cellar);
    EXPECT_EQ(Column(tFilme, again, QStringLiteral("lagerplatz")), shelf);
}

TEST_F(PropertyDialogTest, AFilmTypeOffersOnlyMakersOfFilmsFromItsAddButton)
{
    ZScriptedPrompter prompter;
    struct Case
    {
        const char *Name;
        bool AlsoFilms;
        bool Listed;
    };
    // The two cases differ in one tick, whether the maker also makes films, and that alone decides
    // whether the film type offers it.
    for (const Case &c : {Case{"camera maker", false, false}, Case{"film maker", true, true}}) {
        SCOPED_TRACE(c.Name);
        prompter.Clear();
        int listed = -1;
        // Two property dialogs are open at once here, one above the other. Each script names the
        // form it is meant for, so that neither answers the other's dialog.
        ZDialogScript outer([&](TDlgEigenschaften &dialog) {
            ZDialogScript maker([&](TDlgEigenschaften &inner) {
                inner.Edit_Bezeichnung->setText(QString::fromLatin1(c.Name));
                inner.findChild<QCheckBox *>(QStringLiteral("Chk_AuchFilme"))->setChecked(c.AlsoFilms);
                EXPECT_TRUE(inner.Action_OkayExecute());
            }, QStringLiteral("DlgHerstellerEigenschaften"));
            SaveScreenshot(dialog, QStringLiteral("filmtyp.png"));
            // The click opens the maker's dialog and returns after the inner script has saved it,
            // so the combo box can be read straight away.
            dialog.findChild<QToolButton *>(QStringLiteral("AddFilmHerstButton"))->click();
            auto *makers = dialog.Control<TRecordComboBox>(QStringLiteral("FilmHerstCombo_"));
            // findText gives -1 for a maker that is not offered, so any index from 0 up counts as
            // listed.
            listed = makers->findText(QString::fromLatin1(c.Name));
            dialog.Action_CancelExecute();
        }, QStringLiteral("DlgFilmtypEigenschaften"));
        QString key;
        NewEntityOfType(QStringLiteral("0102"), key);
        EXPECT_EQ(listed >= 0, c.Listed);
        // The camera maker is saved but not taken into the list, and text 109 tells the user so.
        // For the film maker no message may appear.
        EXPECT_EQ(prompter.Texts(), c.Listed ? QStringList() : QStringList{GetLangText(109)});
    }
}

} // namespace filmdialogs
