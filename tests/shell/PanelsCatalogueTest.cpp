// The preview and the five information panels in the main window's docks, fed from a real
// catalogue: a picture with ten assignments, its film, film type, slide tray and storage
// places, its stored EXIF rows and a picture store with real previews.
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSlider>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "admin/StoreTestSupport.h"
#include "panels/DlgPreview.h"
#include "OrvenaListView.h"
#include "panels/Panels.h"
#include "ShellTestSupport.h"
#include "browser/ThumbCache.h"
#include "database/DataBase.h"
#include "imaging/Codecs.h"

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <memory>
#include <ostream>
#include "records/TableNumbers.h"
#include "QtPrinters.h"

namespace panels_catalogue_test {

using columndata::tFilmtypen;
using columndata::tDiamagazine;
using columndata::tTiere;
using columndata::tPersonen;
using columndata::tObjekte;
using columndata::tHersteller;
using columndata::tHardware;
using columndata::tLagerorte;
using columndata::tLagerplaetze;
using columndata::tLaender;
using columndata::tRegionen;
using columndata::tStaedte;
using columndata::tBildobjekte;
using columndata::tBildpersonen;
using columndata::tBildtiere;
using columndata::tBildhardware;
using columndata::tExifdata;
using columndata::tExifimport;

// Writes a value in its stored form, looked up by column name, so a key can be put into a link
// column as plain text. ASSERT_NE leaves only this helper: with an unknown column the test is
// marked failed, but the caller goes on with the field unset.
void SetText(ZDataRecord &record, const char *column, const QString &value)
{
    ZField *field = record.Fields().FieldByName(QString::fromLatin1(column));
    ASSERT_NE(field, nullptr) << column;
    field->LoadStorageText(value);
}

// Keeps the order in which the list shows its entries, so a caller can check positions, as the
// hardware test does for its first two entries.
QStringList Items(const QListWidget *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items.append(list->item(i)->text());
    return items;
}

// Takes its list by value and sorts that copy. Used where a test checks which entries are present
// without fixing the order in which the panel shows them.
QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

// Gives each test its own catalogue and its own main window with the panels. The thumbnail cache
// and the EXIF captions live outside both, so they have to be reset by hand between tests.
class PanelsCatalogueTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Store = std::make_unique<ZStoreCatalogue>();
        // A failed assertion here ends SetUp; GoogleTest then skips the test body but still runs
        // TearDown, which therefore has to cope with a window that was never created. Resetting an
        // empty unique_ptr does nothing, so it does.
        ASSERT_NE(Store->Db, nullptr);
        if (!ThumbnailCache)
            CreateThumbnailCache(20);
        // The cache may be left over from an earlier test, with that test's entries and budget;
        // the technical panel test, for one, raises the budget to 300 MB. Emptying it and going
        // back to the minimum gives the entry count and the 20 MB checked there a known start.
        ThumbnailCache->ClearCache();
        ThumbnailCache->SetBudget(ZThumbCache::MinimumBudget);
        // The captions are reached through static functions and stay until cleared, even when the
        // catalogue they were read from is gone. Without this a test could see captions from
        // another test's rows.
        TDlgExifDatenAnzeige::ClearTagCaptions();
        Film = Store->AddFilm(1);
        OpenWindow();
    }

    void TearDown() override
    {
        // The window goes before the catalogue, in reverse order of creation, so that the panels
        // are destroyed while the store they were fed from still exists.
        Form.reset();
        TDlgExifDatenAnzeige::ClearTagCaptions();
        Store.reset();
        ShellTest::TearDown();
    }

    // Kept apart from SetUp so that a test can drop the window and open a new one on the same
    // catalogue and settings, which is how a restart is played through. The panels are created
    // before the window is shown, and the wait matters because they react to whether they are
    // visible.
    void OpenWindow()
    {
        Form = std::make_unique<TMainForm>();
        CreateInformationPanels(*Form);
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        QCoreApplication::processEvents();
    }

    // Looks the panel up in the current window, so there must be one: Form is dereferenced
    // unchecked. The result belongs to the window and dangles after Form.reset(); look it up again
    // after reopening. It is null if the window has no child of that type.
    template <class T> T *Panel() const { return Form->findChild<T *>(); }

    // Brings a dock's tab to the front and lets the resulting events run. A panel that was hidden
    // when it got its picture fills itself only then, so checking its labels without this step
    // would find them empty.
    void Activate(QDockWidget *dock)
    {
        dock->raise();
        QCoreApplication::processEvents();
    }

    // Loads the record anew on each call, so the panels get what is stored in the catalogue and
    // not the object a test filled. It is shared because a panel may hold on to it, as
    // PendingPicture does while its tab is hidden.
    std::shared_ptr<ZBild> Read(const QString &key) { return std::shared_ptr<ZBild>(Store->Read<ZBild>(key)); }

    // Returns the key of the new row, which other rows then store as their reference to it. The
    // optional fill function sets further columns of the row.
    QString Row(int table, const QString &caption, const std::function<void(ZDataRecord &)> &fill = {})
    {
        return Store->AddRow(table, caption, fill);
    }

    // Adds one row to a link table, holding the picture's key and the key of the linked row. Both
    // keys must already exist, so the picture and the target are added first. One picture takes as
    // many targets as there are such rows.
    void Link(int table, const QString &picture, const char *column, const QString &target)
    {
        Row(table, QString(), [&](ZDataRecord &row) {
            SetText(row, "bild", picture);
            SetText(row, column, target);
        });
    }

    void AddExif(const QString &picture, const QString &tag, const QString &data)
    {
        Row(tExifdata, QString(), [&](ZDataRecord &row) {
            SetText(row, "bild", picture);
            SetText(row, "tag", tag);
            SetText(row, "data", data);
        });
    }

    // A picture with three persons, two animals, two objects and three hardware rows, camera
    // and lens, places, film type, film storage place, long text and three EXIF rows.
    QString RichPicture()
    {
        const QString anna = Row(tPersonen, QStringLiteral("Anna Müller"));
        const QString bernd = Row(tPersonen, QStringLiteral("Bernd"));
        const QString clara = Row(tPersonen, QStringLiteral("Clara"));
        const QString maker = Row(tHersteller, QStringLiteral("Kodak"));
        // The panel does not find these values on the picture: it has to go from the picture to
        // the film, from there to the film type and on to the manufacturer. The 200 and the 36 are
        // later expected in Lbl_Leitzahl and Lbl_BilderProFilm.
        const QString type = Row(tFilmtypen, QStringLiteral("Gold 200"), [&](ZDataRecord &row) {
            SetText(row, "hersteller", maker);
            SetText(row, "iso", QStringLiteral("200"));
            SetText(row, "fotos", QStringLiteral("36"));
        });
        const QString cellar = Row(tLagerorte, QStringLiteral("Keller"));
        const QString shelf = Row(tLagerplaetze, QStringLiteral("Regal 3"));
        const QString film = Store->AddFilm(7, QString(), [&](ZFilm &row) {
            row.FieldByID(ZFilm::FieldFilmTyp)->LoadStorageText(type);
            row.FieldByID(ZFilm::FieldLagerOrt)->LoadStorageText(cellar);
            row.FieldByID(ZFilm::FieldLagerPlatz)->LoadStorageText(shelf);
        });
        // Camera and lens come from the same table as the linked hardware but are stored in fields
        // of the picture itself. The assignment panel has to merge both sources: 2 fields and 3
        // link rows give 5 entries.
        const QString camera = Row(tHardware, QStringLiteral("Kamera X"));
        const QString lens = Row(tHardware, QStringLiteral("Objektiv 50 mm"));
        const QString country = Row(tLaender, QStringLiteral("Deutschland"));
        const QString region = Row(tRegionen, QStringLiteral("Bayern"));
        const QString town = Row(tStaedte, QStringLiteral("München"));
        const QString key = Store->AddPicture(film, 1, [&](ZBild &picture) {
            picture.FieldByID(ZBild::FieldKamera)->LoadStorageText(camera);
            picture.FieldByID(ZBild::FieldObjektiv)->LoadStorageText(lens);
            picture.FieldByID(ZBild::FieldLand)->LoadStorageText(country);
            picture.FieldByID(ZBild::FieldRegion)->LoadStorageText(region);
            picture.FieldByID(ZBild::FieldStadt)->LoadStorageText(town);
            picture.FieldByID(ZBild::FieldCopyright)->LoadStorageText(bernd);
            picture.FieldByID(ZBild::FieldStandpunkt)->SetAsString(QStringLiteral("Marienplatz"));
            picture.FieldByID(ZBild::FieldAblage)->SetAsString(QStringLiteral("Ordner 7"));
            // Only the import name is set and the file name stays empty, which is what makes the
            // technical panel fall back to this name.
            picture.FieldByID(ZBild::FieldOrgNam)->SetAsString(QStringLiteral("IMG_0001.JPG"));
            picture.FieldByID(ZBild::FieldWidth)->SetAsInteger(4000);
            picture.FieldByID(ZBild::FieldHeight)->SetAsInteger(3000);
            picture.FieldByID(ZBild::FieldSize)->SetAsInt64(2500000);
            picture.FieldByID(ZBild::FieldImported)->SetAsDate(QDate(2024, 5, 17));
            picture.FieldByID(ZBild::FieldLangText)->SetAsString(QStringLiteral("Erste Zeile\nZweite Zeile"));
        });
        for (const QString &person : {anna, bernd, clara})
            Link(tBildpersonen, key, "person", person);
        for (const char *animal : {"Katze", "Hund"})
            Link(tBildtiere, key, "tier", Row(tTiere, QString::fromUtf8(animal)));
        // The names are narrow literals with an umlaut among them, so they are converted as UTF-8;
        // read as Latin-1, the ü would turn into two characters.
        for (const char *object : {"Brücke", "Kirche"})
            Link(tBildobjekte, key, "objekt", Row(tObjekte, QString::fromUtf8(object)));
        for (const char *hardware : {"Blitz", "Stativ", "Filter"})
            Link(tBildhardware, key, "hardware", Row(tHardware, QString::fromUtf8(hardware)));
        // Added in the order Make, Model, FNumber, while the panel is expected to list FNumber
        // first, so the insertion order alone would not pass.
        AddExif(key, QStringLiteral("Make"), QStringLiteral("Canon"));
        AddExif(key, QStringLiteral("Model"), QStringLiteral("EOS 5"));
        AddExif(key, QStringLiteral("FNumber"), QStringLiteral("5.6"));
        return key;
    }

    std::unique_ptr<ZStoreCatalogue> Store;
    std::unique_ptr<TMainForm> Form;
    QString Film;
};

// A film of no film type still says how many pictures it holds: the film's own number, which
// the type would have given. The row stood empty.
TEST_F(PanelsCatalogueTest, TheFilmsPicturesShowWithoutAFilmType)
{
    const QString film = Store->AddFilm(8, QString(), [](ZFilm &row) { row.FieldByID(ZFilm::FieldMaxPics)->SetAsInteger(24); });
    const std::shared_ptr<ZBild> picture = Read(Store->AddPicture(film, 1));
    ASSERT_NE(picture, nullptr);
    // The picture is handed over before the tab is raised, so the panel may get it while hidden
    // and fill its labels only when it comes to the front.
    Form->SetPanelsPicture(picture);
    Activate(Form->dxPanelProperties);
    auto *properties = Panel<TDlgImageProperties>();
    EXPECT_TRUE(properties->Lbl_Filmtyp->text().isEmpty());
    EXPECT_EQ(properties->Lbl_BilderProFilm->text(), QStringLiteral("24"));
}

// The picture is set once, at the start; after that only tabs are raised. Each panel therefore has
// to keep the picture it was given while hidden and load it when shown.
TEST_F(PanelsCatalogueTest, TheFivePanelsShowThePictureOnceTheirTabsComeToTheFront)
{
    // "make" in lower case: the tags are matched without regard to case. Model's row has no
    // caption, so it is listed under its tag.
    Row(tExifimport, QStringLiteral("Hersteller"), [](ZDataRecord &row) { SetText(row, "tag", QStringLiteral("make")); });
    Row(tExifimport, QString(), [](ZDataRecord &row) {
        // Cleared explicitly, so that the row has no caption whatever AddRow stored for the empty
        // one passed in.
        row.FieldByID(FieldIdCaption)->Clear();
        SetText(row, "tag", QStringLiteral("Model"));
    });
    const std::shared_ptr<ZBild> picture = Read(RichPicture());
    ASSERT_NE(picture, nullptr);
    Form->SetPanelsPicture(picture);

    auto *description = Panel<TDlgDescription>();
    EXPECT_TRUE(description->Memo_Beschreibung->toPlainText().isEmpty()) << "a hidden panel waits";
    EXPECT_EQ(description->PendingPicture, picture);
    Activate(Form->dxPanelDescription);
    EXPECT_EQ(description->Memo_Beschreibung->toPlainText(), QStringLiteral("Erste Zeile\nZweite Zeile"));

    Activate(Form->dxPanelTechnicalInfo);
    auto *technical = Panel<TDlgTechnicalInfo>();
    EXPECT_EQ(technical->FileNameText(), QStringLiteral("IMG_0001.JPG")) << "no file name: the import name";
    EXPECT_NE(technical->Lbl_Orgnam->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(technical->Lbl_Breite->text(), QStringLiteral("4,000"));
    EXPECT_EQ(technical->Lbl_Hoehe->text(), QStringLiteral("3,000"));
    EXPECT_EQ(technical->Lbl_Groesse->text(), QStringLiteral("2,442")) << "2,500,000 / 1024 + 1";
    // Compared with the field's own display text, so the test does not depend on a date format.
    // The check that follows is needed because two empty texts would be equal as well.
    EXPECT_EQ(technical->Lbl_Imported->text(), picture->FieldByID(ZBild::FieldImported)->AsDisplayText());
    EXPECT_FALSE(technical->Lbl_Imported->text().isEmpty());

    Activate(Form->dxPanelAssignment);
    auto *assignment = Panel<TDlgAssignment>();
    // Sorted before comparing, since the test does not lay down an order for persons, animals and
    // objects.
    EXPECT_EQ(Sorted(Items(assignment->Lb_Personen)),
              QStringList({QStringLiteral("Anna Müller"), QStringLiteral("Bernd"), QStringLiteral("Clara")}));
    EXPECT_EQ(Sorted(Items(assignment->Lb_Tiere)), QStringList({QStringLiteral("Hund"), QStringLiteral("Katze")}));
    EXPECT_EQ(Sorted(Items(assignment->Lb_Objekte)), QStringList({QStringLiteral("Brücke"), QStringLiteral("Kirche")}));
    // Only the first two places are fixed, for camera and lens. The three linked rows behind them
    // are sorted before they are compared.
    const QStringList hardware = Items(assignment->Lb_Hardware);
    ASSERT_EQ(hardware.size(), 5);
    EXPECT_EQ(hardware.mid(0, 2), QStringList({QStringLiteral("Kamera X"), QStringLiteral("Objektiv 50 mm")}))
        << "camera and lens come first";
    EXPECT_EQ(Sorted(hardware.mid(2)),
              QStringList({QStringLiteral("Blitz"), QStringLiteral("Filter"), QStringLiteral("Stativ")}));

    Activate(Form->dxPanelProperties);
    auto *properties = Panel<TDlgImageProperties>();
    EXPECT_EQ(properties->Lbl_Copyright->text(), QStringLiteral("Bernd")) << "no rights-holder text: the caption";
    EXPECT_EQ(properties->Lbl_Land->text(), QStringLiteral("Deutschland"));
    EXPECT_EQ(properties->Lbl_Region->text(), QStringLiteral("Bayern"));
    EXPECT_EQ(properties->Lbl_Stadt->text(), QStringLiteral("München"));
    EXPECT_EQ(properties->Lbl_Standpunkt->text(), QStringLiteral("Marienplatz"));
    EXPECT_EQ(properties->Lbl_Filmtyp->text(), QStringLiteral("Gold 200"));
    EXPECT_EQ(properties->Lbl_FilmHersteller->text(), QStringLiteral("Kodak"));
    EXPECT_EQ(properties->Lbl_Leitzahl->text(), QStringLiteral("200"));
    EXPECT_EQ(properties->Lbl_BilderProFilm->text(), QStringLiteral("36"));
    EXPECT_EQ(properties->Lbl_LagerOrt->text(), QStringLiteral("Keller")) << "the film's storage place";
    EXPECT_EQ(properties->Lbl_LagerPlatz->text(), QStringLiteral("Regal 3"));
    EXPECT_EQ(properties->Lbl_Ablage->text(), QStringLiteral("Ordner 7"));
    EXPECT_TRUE(properties->Lbl_Diamagazin->text().isEmpty());

    Activate(Form->dxPanelEXIFData);
    auto *exif = Panel<TDlgExifDatenAnzeige>();
    // Has to be an ASSERT: item() returns null for a row that does not exist, and the loop below
    // dereferences it without a check.
    ASSERT_EQ(exif->ListModel->rowCount(), 3);
    // Tag order is FNumber, Make, Model. Make appears under its caption Hersteller, FNumber has no
    // caption row at all and Model has one with an empty caption, so the last two show their tags.
    const QStringList expected[] = {{QStringLiteral("FNumber"), QStringLiteral("5.6")},
                                    {QStringLiteral("Hersteller"), QStringLiteral("Canon")},
                                    {QStringLiteral("Model"), QStringLiteral("EOS 5")}};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(exif->ListModel->item(row, 0)->text(), expected[row].value(0)) << "ordered by tag";
        EXPECT_EQ(exif->ListModel->item(row, 1)->text(), expected[row].value(1));
    }
    EXPECT_EQ(exif->List->currentIndex().row(), 0) << "the first row is selected";
    EXPECT_EQ(exif->List->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Tag"));
    EXPECT_EQ(exif->List->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Daten"));

    // Clearing the browser resets them all.
    Form->ClearPanels();
    // Read without raising the tab again: the EXIF tab is in front now, and a reset has to reach
    // hidden panels at once instead of waiting until they are shown.
    EXPECT_TRUE(description->Memo_Beschreibung->toPlainText().isEmpty());
    EXPECT_EQ(exif->ListModel->rowCount(), 0);
    for (QListWidget *list : {assignment->Lb_Personen, assignment->Lb_Hardware})
        EXPECT_EQ(list->count(), 0);
    for (QLabel *label : properties->ValueLabels())
        EXPECT_TRUE(label->text().isEmpty()) << label->objectName().toStdString();
    // Guards the loop above, which would pass without checking anything if the panel returned an
    // empty or shortened list of labels.
    EXPECT_EQ(properties->ValueLabels().size(), 14);
}

TEST_F(PanelsCatalogueTest, AFileReachesOnlyPreviewAndExifTheOthersAreReset)
{
    const std::shared_ptr<ZBild> picture = Read(RichPicture());
    // Raised before the picture is set, so the panel fills at once. The count above zero makes the
    // later zero mean something: the list was filled and then reset by the file.
    Activate(Form->dxPanelAssignment);
    Form->SetPanelsPicture(picture);
    auto *assignment = Panel<TDlgAssignment>();
    ASSERT_GT(assignment->Lb_Personen->count(), 0);

    const QString file = Store->Path(QStringLiteral("exif.jpg"));
    ZBitmap bitmap(8, 8);
    SaveJpegFile(bitmap, file, 90);
    {
        // The block ends the life of the Exiv2 image before the panels open the same file. The
        // metadata is read first because writeMetadata writes back the whole set the object holds,
        // not just the changed entry.
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(file).toStdString());
        image->readMetadata();
        image->exifData()["Exif.Image.Make"] = std::string("Nikon");
        image->writeMetadata();
    }
    // The caption row names the bare tag Make, while the file carries it as Exif.Image.Make, so
    // the panel has to match on the tag name without its group. The row is added before the EXIF
    // panel is first shown, because captions are kept once read.
    Row(tExifimport, QStringLiteral("Hersteller"), [](ZDataRecord &row) { SetText(row, "tag", QStringLiteral("Make")); });
    Form->SetPanelsFile(file);
    EXPECT_EQ(assignment->Lb_Personen->count(), 0);
    EXPECT_EQ(assignment->CurrentPicture, nullptr);

    Activate(Form->dxPanelEXIFData);
    auto *exif = Panel<TDlgExifDatenAnzeige>();
    // Searches for the caption instead of checking a fixed row, so further tags listed for the
    // file would not break the test.
    bool found = false;
    for (int row = 0; row < exif->ListModel->rowCount(); ++row)
        if (exif->ListModel->item(row, 0)->text() == QStringLiteral("Hersteller"))
            found = exif->ListModel->item(row, 1)->text() == QStringLiteral("Nikon");
    EXPECT_TRUE(found) << "the file's Make under its caption";

    // A file without EXIF data leaves the list empty.
    const QString plain = Store->Path(QStringLiteral("plain.png"));
    ASSERT_TRUE(WriteQtPicture(plain, 20, 20, "PNG"));
    Form->SetPanelsFile(plain);
    EXPECT_EQ(exif->ListModel->rowCount(), 0);
}

TEST_F(PanelsCatalogueTest, EditedExifCaptionsShowOnceTheListIsCleared)
{
    const QString captionRow =
        Row(tExifimport, QStringLiteral("Hersteller"), [](ZDataRecord &row) { SetText(row, "tag", QStringLiteral("Make")); });
    const QString key = Store->AddPicture(Film, 2);
    AddExif(key, QStringLiteral("Make"), QStringLiteral("Canon"));
    AddExif(key, QStringLiteral("Unbekannt"), QStringLiteral("1"));
    Activate(Form->dxPanelEXIFData);
    auto *exif = Panel<TDlgExifDatenAnzeige>();
    // Reads the model afresh on each call, so the same lambda serves before and after the caption
    // is edited.
    auto captions = [exif] {
        QStringList list;
        for (int row = 0; row < exif->ListModel->rowCount(); ++row)
            list.append(exif->ListModel->item(row, 0)->text());
        return list;
    };
    Form->SetPanelsPicture(Read(key));
    EXPECT_EQ(captions(), QStringList({QStringLiteral("Hersteller"), QStringLiteral("Unbekannt")}))
        << "a tag without a caption row keeps its name";
    // The kept captions are a list of tag=caption entries. Unbekannt has no caption row and
    // therefore no entry, which is why the panel shows the tag itself.
    EXPECT_EQ(TDlgExifDatenAnzeige::TagCaptions(), QStringList{QStringLiteral("Make=Hersteller")});

    // The caption is changed straight in the table, past the panel. The next picture still shows
    // the old text because the kept list is used; only ClearTagCaptions makes the panel read the
    // table again. Code that edits captions has to call it.
    std::unique_ptr<ZDataRecord> row = Store->Db->GetTable(tExifimport)->FindByUkey(captionRow);
    row->FieldByID(FieldIdCaption)->SetAsString(QStringLiteral("Kamerahersteller"));
    row->UpdateRecord();
    Form->SetPanelsPicture(Read(key));
    // value(0) gives an empty string for an empty list, so a missing row fails the comparison
    // instead of stopping the program.
    EXPECT_EQ(captions().value(0), QStringLiteral("Hersteller")) << "kept until cleared";
    TDlgExifDatenAnzeige::ClearTagCaptions();
    Form->SetPanelsPicture(Read(key));
    EXPECT_EQ(captions().value(0), QStringLiteral("Kamerahersteller"));
}

TEST_F(PanelsCatalogueTest, StoragePlaceAndRightsHolderFollowTheirRules)
{
    // Each possible source gets its own place: Dachboden and Kiste 2 for the tray, Keller and
    // Regal 1 for the film, Schrank and Fach 3 for the picture. The text in the label thus tells
    // which source was used.
    const QString cellar = Row(tLagerorte, QStringLiteral("Keller"));
    const QString attic = Row(tLagerorte, QStringLiteral("Dachboden"));
    const QString cupboard = Row(tLagerorte, QStringLiteral("Schrank"));
    const QString shelf = Row(tLagerplaetze, QStringLiteral("Regal 1"));
    const QString box = Row(tLagerplaetze, QStringLiteral("Kiste 2"));
    const QString drawer = Row(tLagerplaetze, QStringLiteral("Fach 3"));
    const QString holder = Row(tPersonen, QStringLiteral("Anna Müller"),
                               [](ZDataRecord &row) { SetText(row, "copyright", QStringLiteral("© A. Müller")); });
    const QString own = Row(tPersonen, QStringLiteral("Bernd"));
    // Adds a new tray on each call, with or without a storage place. Its number 42 is shown padded
    // to four digits before the caption, as \"0042 - Urlaub\".
    auto tray = [&](bool withPlace) {
        return Row(tDiamagazine, QStringLiteral("Urlaub"), [&](ZDataRecord &row) {
            SetText(row, "nummer", QStringLiteral("42"));
            if (withPlace) {
                SetText(row, "lagerort", attic);
                SetText(row, "lagerplatz", box);
            }
        });
    };
    const QString filmWithPlace = Store->AddFilm(2, QString(), [&](ZFilm &film) {
        film.FieldByID(ZFilm::FieldLagerOrt)->LoadStorageText(cellar);
        film.FieldByID(ZFilm::FieldLagerPlatz)->LoadStorageText(shelf);
        film.FieldByID(ZFilm::FieldCopyright)->LoadStorageText(holder);
    });
    const QString filmWithout = Store->AddFilm(3);

    struct Case
    {
        const char *Name;
        QString Film;
        QString Tray;
        QString Copyright;
        const char *Diamagazin, *Steckplatz, *LagerOrt, *LagerPlatz, *Ablage, *Holder;
    };
    // The place is looked for in the tray, then the film, then the picture. In the first case the
    // tray supplies it and Ablage stays empty although the picture has \"Mappe\"; in the others
    // Ablage is shown. The film's rights holder goes before the picture's, so Bernd appears only
    // on the film without one.
    const Case cases[] = {
        {"tray with a place wins over the film's", filmWithPlace, tray(true), own, "0042 - Urlaub", "007", "Dachboden",
         "Kiste 2", "", "© A. Müller"},
        {"tray without a place: the film's", filmWithPlace, tray(false), own, "0042 - Urlaub", "007", "Keller",
         "Regal 1", "Mappe", "© A. Müller"},
        {"film without a place: the picture's own", filmWithout, QString(), own, "", "", "Schrank", "Fach 3", "Mappe",
         "Bernd"},
        {"no holder at all", filmWithout, QString(), QString(), "", "", "Schrank", "Fach 3", "Mappe", ""},
    };
    Activate(Form->dxPanelProperties);
    auto *properties = Panel<TDlgImageProperties>();
    int position = 10;
    for (const Case &row : cases) {
        SCOPED_TRACE(row.Name);
        // The counter is raised before use, so the four pictures get the numbers 11 to 14 and none
        // clashes with another on the same film.
        const QString key = Store->AddPicture(row.Film, ++position, [&](ZBild &picture) {
            if (!row.Tray.isEmpty()) {
                picture.FieldByID(ZBild::FieldDiaMagazin)->LoadStorageText(row.Tray);
                // Slot 7 is shown padded to three digits, as 007. The slot is set only together
                // with a tray, and without one both labels stay empty.
                picture.FieldByID(ZBild::FieldDiaMagazinPos)->SetAsInteger(7);
            }
            if (!row.Copyright.isEmpty())
                picture.FieldByID(ZBild::FieldCopyright)->LoadStorageText(row.Copyright);
            // The picture's own place is set in every case, so the cases with a tray or a film
            // place show that it is passed over, not that it was missing.
            picture.FieldByID(ZBild::FieldLagerOrt)->LoadStorageText(cupboard);
            picture.FieldByID(ZBild::FieldLagerPlatz)->LoadStorageText(drawer);
            picture.FieldByID(ZBild::FieldAblage)->SetAsString(QStringLiteral("Mappe"));
        });
        Form->SetPanelsPicture(Read(key));
        EXPECT_EQ(properties->Lbl_Diamagazin->text(), QString::fromUtf8(row.Diamagazin));
        EXPECT_EQ(properties->Lbl_Steckplatz->text(), QString::fromUtf8(row.Steckplatz));
        EXPECT_EQ(properties->Lbl_LagerOrt->text(), QString::fromUtf8(row.LagerOrt));
        EXPECT_EQ(properties->Lbl_LagerPlatz->text(), QString::fromUtf8(row.LagerPlatz));
        EXPECT_EQ(properties->Lbl_Ablage->text(), QString::fromUtf8(row.Ablage));
        EXPECT_EQ(properties->Lbl_Copyright->text(), QString::fromUtf8(row.Holder));
        EXPECT_TRUE(properties->Lbl_Filmtyp->text().isEmpty()) << "a film without film type";
        EXPECT_TRUE(properties->Lbl_Land->text().isEmpty());
    }
}

TEST_F(PanelsCatalogueTest, TechnicalPanelFileNameSizeAndCacheGroup)
{
    // The path ends in a slash because the expected full name is made by simply putting the file
    // name behind it.
    const QString volumePath = Store->Path(QStringLiteral("vol/"));
    ASSERT_TRUE(QDir().mkpath(volumePath));
    const QString film = Store->AddFilm(4, Store->AddVolume(QStringLiteral("Platte"), volumePath, 0));
    ASSERT_TRUE(WriteQtPicture(volumePath + QStringLiteral("da.png"), 10, 10, "PNG"));
    Activate(Form->dxPanelTechnicalInfo);
    auto *technical = Panel<TDlgTechnicalInfo>();

    struct Case
    {
        const char *Name;
        const char *FileName;
        int64_t Size;
        bool Red;
        const char *Groesse;
    };
    // The size is shown as whole units of 1024 bytes plus one: 0 gives 0 + 1 = 1, and 1048576
    // gives 1024 + 1 = 1,025. Only da.png was written to the volume, so the second name is drawn
    // red.
    const Case cases[] = {
        {"file present", "da.png", 0, false, "1"},
        {"file gone from its volume", "fehlt.png", 1048576, true, "1,025"},
    };
    int position = 0;
    for (const Case &row : cases) {
        SCOPED_TRACE(row.Name);
        const QString key = Store->AddPicture(film, ++position, [&](ZBild &picture) {
            picture.FieldByID(ZBild::FieldFileName)->SetAsString(QString::fromLatin1(row.FileName));
            picture.FieldByID(ZBild::FieldSize)->SetAsInt64(row.Size);
        });
        Form->SetPanelsPicture(Read(key));
        EXPECT_EQ(technical->FileNameText(), volumePath + QString::fromLatin1(row.FileName));
        EXPECT_EQ(technical->Lbl_Orgnam->palette().color(QPalette::WindowText) == QColor(Qt::red), row.Red);
        EXPECT_EQ(technical->Lbl_Groesse->text(), QString::fromLatin1(row.Groesse));
    }
    // A picture shown after a missing one is not drawn red any more.
    Form->ClearPanels();
    EXPECT_NE(technical->Lbl_Orgnam->palette().color(QPalette::WindowText), QColor(Qt::red));

    // SetUp emptied the cache, so these two entries are the whole count the panel has to show.
    ThumbnailCache->AddThumb(QStringLiteral("A"), ZBitmap(100, 100));
    ThumbnailCache->AddThumb(QStringLiteral("B"), ZBitmap(100, 100));
    technical->SBtn_RefreshCacheClick();
    // arg() replaces %1 and leaves the percent sign after it. The fill level is asked from the
    // cache, so the test does not depend on how much memory a bitmap takes.
    EXPECT_EQ(technical->Lbl_BilderImCache->text(),
              QStringLiteral("2 - %1% belegt").arg(ThumbnailCache->FillPercent()));
    EXPECT_EQ(technical->Lbl_CacheSize->text(), QStringLiteral("20 MB"));
    EXPECT_EQ(technical->Tb_CacheSize->value(), 20);

    // Moving the slider has to change three things together: the cache budget in bytes, 300 * 1024
    // * 1024 = 314572800, the stored setting in MB and the label.
    technical->Tb_CacheSize->setValue(300);
    EXPECT_EQ(ThumbnailCache->Budget(), 314572800);
    EXPECT_EQ(Config->GetThumbCacheSize(), 300);
    EXPECT_EQ(technical->Lbl_CacheSize->text(), QStringLiteral("300 MB"));

    technical->SBtn_EmptyCache->click();
    EXPECT_EQ(ThumbnailCache->EntryCount(), 0);
    EXPECT_EQ(technical->Lbl_BilderImCache->text(), QStringLiteral("0 - 0% belegt"));
    EXPECT_EQ(ThumbnailCache->Budget(), 314572800) << "emptying keeps the budget";
    EXPECT_EQ(technical->Tb_CacheSize->minimum(), 20);
    EXPECT_EQ(technical->Tb_CacheSize->maximum(), 300);
    EXPECT_EQ(technical->Tb_CacheSize->pageStep(), 20);
}

// The assignment panel reads one statement per kind, however many rows are linked.
TEST_F(PanelsCatalogueTest, AssignmentStatementsDoNotGrowWithTheRows)
{
    const QString camera = Row(tHardware, QStringLiteral("Kamera Y"));
    // Camera and lens point to the same hardware row here, and only one person is linked. The
    // picture is as sparse as possible, against the ten link rows of the rich one.
    const QString few = Store->AddPicture(Film, 2, [&](ZBild &picture) {
        picture.FieldByID(ZBild::FieldKamera)->LoadStorageText(camera);
        picture.FieldByID(ZBild::FieldObjektiv)->LoadStorageText(camera);
    });
    Link(tBildpersonen, few, "person", Row(tPersonen, QStringLiteral("Einer")));
    const QString many = RichPicture();
    // The tab has to be in front before counting, or the panel would put off its reading and the
    // count would miss it.
    Activate(Form->dxPanelAssignment);
    int statements = 0;
    // The handler is told of the start and the end of an activity, and only starts are counted. It
    // holds a reference to a local variable, so it must be removed before the test returns.
    SetDatabaseActivityHandler([&statements](bool active) { statements += active ? 1 : 0; });
    auto count = [&](const QString &key) {
        // The picture is read before the counter is set to zero, so that only the statements
        // caused by showing it are counted.
        const std::shared_ptr<ZBild> picture = Read(key);
        statements = 0;
        Form->SetPanelsPicture(picture);
        return statements;
    };
    const int withOne = count(few);
    const int withTen = count(many);
    SetDatabaseActivityHandler({});
    EXPECT_EQ(withOne, withTen);
    // Persons, animals, objects, camera, lens and hardware rows in one statement.
    EXPECT_EQ(withTen, 1);
    EXPECT_EQ(Panel<TDlgAssignment>()->Lb_Hardware->count(), 5);
}

// ---- preview ----

class PreviewPanelTest : public PanelsCatalogueTest
{
protected:
    // Writes a PNG, imports it and returns the record as read back from the catalogue. The counter
    // gives each call its own file name and picture number. The fill function runs before the
    // import, so its values are stored with the insert. EXPECT_TRUE is used because ASSERT cannot
    // be used in a function that returns a value.
    std::shared_ptr<ZBild> Imported(int width, int height, const std::function<void(ZBild &)> &fill = {})
    {
        const QString file = Store->Path(QStringLiteral("in%1.png").arg(++FCount));
        EXPECT_TRUE(WriteQtPicture(file, width, height, "PNG"));
        std::unique_ptr<ZBild> picture = Store->NewPicture(Film, FCount);
        if (fill)
            fill(*picture);
        // Loading the file and inserting the record share one transaction, and the commit actions
        // run only after it has been committed. The picture is read back last, when all of this is
        // done.
        Store->Db->BeginTransaction();
        picture->LoadPictureFile(file, 0);
        picture->InsertRecord();
        Store->Db->CommitTransaction();
        Store->Db->RunCommitActions();
        return Read(picture->Ukey());
    }
    TDlgPreview *Preview() const { return Panel<TDlgPreview>(); }

private:
    int FCount = 0;
};

TEST_F(PreviewPanelTest, ShowsThePreviewOrTheOriginalAndTheChoiceSurvivesARestart)
{
    TDlgPreview *preview = Preview();
    ASSERT_TRUE(preview->DockVisible()) << "the preview is the front tab";
    EXPECT_FALSE(preview->ShowOriginal);
    EXPECT_EQ(Form->dxPanelPreview->windowTitle(), GetLangText(719));
    Form->SetPanelsPicture(Imported(800, 600));
    // The preview is limited by its height here: 600 becomes 200, and 800 * 200 / 600 = 266.67 is
    // cut to 266.
    EXPECT_EQ(preview->ImageViewer->Image().size(), QSize(266, 200)) << "the stored preview";
    EXPECT_EQ(preview->ImageViewer->PopupMenu(), preview->PopupMenu);
    EXPECT_FALSE(preview->Pop_VorschaubildAnzeigen->isVisible());

    // Decoded at full size, so the original's own size shows (the default decodes for the view).
    Config->SetLoadJpgFullscreen(1);
    preview->Pop_OriginalAnzeigen->trigger();
    EXPECT_TRUE(preview->ShowOriginal);
    EXPECT_EQ(preview->ImageViewer->Image().size(), QSize(800, 600)) << "redrawn at once";
    EXPECT_EQ(Form->dxPanelPreview->windowTitle(), GetLangText(720));
    EXPECT_FALSE(preview->Pop_OriginalAnzeigen->isVisible());
    EXPECT_TRUE(preview->Pop_VorschaubildAnzeigen->isVisible());
    EXPECT_TRUE(Config->GetShowOriginal());

    // The old preview pointer is invalid from here on, so the panel is looked up again in the new
    // window.
    Form.reset();
    OpenWindow();
    EXPECT_TRUE(Preview()->ShowOriginal) << "the setting is read when the panel is shown";
    EXPECT_EQ(Form->dxPanelPreview->windowTitle(), GetLangText(720));
    Preview()->Pop_VorschaubildAnzeigen->trigger();
    EXPECT_FALSE(Config->GetShowOriginal());
    EXPECT_EQ(Form->dxPanelPreview->windowTitle(), GetLangText(719));
}

TEST_F(PreviewPanelTest, FilesGetTheirBackgroundAndAFailedOneHidesTheView)
{
    TDlgPreview *preview = Preview();
    // Both sides are above 50, so only the alpha channel can be the reason for the plain
    // background.
    QImage alpha(80, 80, QImage::Format_ARGB32);
    alpha.fill(qRgba(10, 20, 30, 100));
    ASSERT_TRUE(alpha.save(Store->Path(QStringLiteral("alpha.png"))));
    ASSERT_TRUE(WriteQtPicture(Store->Path(QStringLiteral("big.jpg")), 120, 90, "JPG"));
    ASSERT_TRUE(WriteQtPicture(Store->Path(QStringLiteral("narrow.png")), 200, 30, "PNG"));
    ASSERT_TRUE(WriteQtPicture(Store->Path(QStringLiteral("dot.png")), 1, 1, "PNG"));
    QFile broken(Store->Path(QStringLiteral("broken.jpg")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // Starts like a JPEG file but holds no picture data, so it gets as far as the decoder and
    // fails there. The space after the last escape also ends it, since a hex digit there would be
    // read as part of it.
    broken.write("\xFF\xD8\xFF\xE0 no picture");
    broken.close();

    struct Case
    {
        const char *Name;
        const char *File;
        bool Visible;
        ZPreviewView::ZBackgroundStyle Style;
    };
    const Case cases[] = {
        {"large enough for a shadow", "big.jpg", true, ZPreviewView::bsDropShadow},
        {"alpha channel: plain", "alpha.png", true, ZPreviewView::bsPlain},
        {"one side below 50: plain", "narrow.png", true, ZPreviewView::bsPlain},
        {"empty picture: hidden", "dot.png", false, ZPreviewView::bsPlain},
        {"unreadable: hidden", "broken.jpg", false, ZPreviewView::bsPlain},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.Name);
        // Sets the opposite of the expected style first, so a match shows that the panel chose the
        // style and did not just keep the one from the previous case.
        preview->ImageViewer->SetBackgroundStyle(row.Style == ZPreviewView::bsPlain ? ZPreviewView::bsDropShadow
                                                                                    : ZPreviewView::bsPlain);
        Form->SetPanelsFile(Store->Path(QString::fromLatin1(row.File)));
        EXPECT_EQ(preview->ImageViewer->isVisible(), row.Visible);
        // For a hidden view the style is not checked; the bsPlain in those two cases only decides
        // which style is set beforehand.
        if (row.Visible) {
            EXPECT_EQ(preview->ImageViewer->BackgroundStyle(), row.Style);
        }
        EXPECT_EQ(preview->ImageViewer->PopupMenu(), nullptr) << "no menu for files";
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the cursor is restored";
    }
    // After the failed file a catalogued picture is visible again.
    Form->SetPanelsPicture(Imported(300, 200));
    EXPECT_TRUE(preview->ImageViewer->isVisible());
    EXPECT_FALSE(preview->ImageViewer->Image().isNull());
}

// The viewer for files outside the catalogue copies the file the panel shows instead of reading
// it again: the panel must name the file only together with the picture it shows of it.
TEST_F(PreviewPanelTest, TheFileViewerReadsTheShownFileAndItsPictureFromThePanel)
{
    TDlgPreview *preview = Preview();
    EXPECT_EQ(DlgPreview, preview);
    EXPECT_EQ(PreviewPanelSource(), preview);
    const QString narrow = Store->Path(QStringLiteral("narrow.png"));
    ASSERT_TRUE(WriteQtPicture(narrow, 200, 30, "PNG"));
    const QString dot = Store->Path(QStringLiteral("dot.png"));
    ASSERT_TRUE(WriteQtPicture(dot, 1, 1, "PNG"));

    Form->SetPanelsFile(narrow);
    EXPECT_EQ(preview->ShownFile(), narrow);
    EXPECT_EQ(preview->ShownBitmap().size(), QSize(200, 30));
    TDlgViewExternalPicture viewer(QStringList{narrow}, 0);
    viewer.LoadCurrentPicture();
    // Copies of an image that share their data have the same cache key, while decoding the file a
    // second time would give a new one. Equal keys thus show that the viewer took the panel's
    // picture.
    EXPECT_EQ(viewer.View->Picture().cacheKey(), preview->ImageViewer->Image().cacheKey()) << "copied, not read";

    // With the 1 x 1 file the name is still given but the bitmap is null, so a reader of the panel
    // has to check the bitmap and not just compare file names.
    Form->SetPanelsFile(dot);
    EXPECT_EQ(preview->ShownFile(), dot);
    EXPECT_TRUE(preview->ShownBitmap().isNull()) << "the hidden view shows nothing";
    Form->SetPanelsPicture(Imported(300, 200));
    EXPECT_TRUE(preview->ShownFile().isEmpty()) << "a catalogued picture is no file";
    EXPECT_TRUE(preview->ShownBitmap().isNull());

    Form.reset();
    // Both ways to reach the panel have to become null when the window goes, or the file viewer
    // would follow a pointer to a destroyed panel.
    EXPECT_EQ(DlgPreview, nullptr);
    EXPECT_EQ(PreviewPanelSource(), nullptr);
}

TEST_F(PreviewPanelTest, GreyAndExposureSettingsActOnTheirOwn)
{
    ZRecordingCorrections corrections;
    const std::shared_ptr<ZBild> picture = Imported(300, 200, [](ZBild &p) {
        p.FieldByID(ZBild::FieldGrayscale)->SetAsBoolean(true);
        p.FieldByID(ZBild::FieldBrightness)->SetAsInteger(10);
        p.FieldByID(ZBild::FieldContrast)->SetAsInteger(5);
        p.FieldByID(ZBild::FieldGamma)->SetAsInteger(120);
    });
    using Exposure = ZRecordingCorrections::Exposure;
    // Brightness 10 comes first, contrast 5 and gamma 120 last, matching the values set on the
    // picture. Neutral means 0 throughout except for gamma, where 100 leaves the picture
    // unchanged.
    const Exposure own{10, 0, 0, 0, 5, 120};
    const Exposure neutral{0, 0, 0, 0, 0, 100};
    struct Case
    {
        const char *Name;
        bool NoGrayScale;
        bool NoExposure;
        bool Grey;
        Exposure Applied;
    };
    const Case cases[] = {
        {"both in force", false, false, true, own},
        {"no grey", true, false, false, own},
        {"no exposure", false, true, true, neutral},
        {"neither", true, true, false, neutral},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.Name);
        Config->SetNoGrayScale(row.NoGrayScale);
        Config->SetNoExposure(row.NoExposure);
        // The recorder is emptied for each case, then the panels are cleared so that the same
        // picture is drawn again under the new settings. Exactly one exposure must be recorded,
        // even when exposure is switched off: it is then applied with neutral values, not left
        // out.
        corrections.Calls.clear();
        corrections.Exposures.clear();
        Form->ClearPanels();
        Form->SetPanelsPicture(picture);
        EXPECT_EQ(corrections.Calls.contains(QStringLiteral("grey")), row.Grey);
        // An ASSERT, because first() must not be called on an empty list.
        ASSERT_EQ(corrections.Exposures.size(), 1);
        EXPECT_TRUE(corrections.Exposures.first() == row.Applied);
    }
}

} // namespace panels_catalogue_test
