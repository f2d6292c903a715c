// The picture choice and the folder name question. With ORVENA_SCREENSHOT_DIR set,
// gallery-select-picture.png and gallery-folder-name.png go there.
#include "GalleryTestSupport.h"

#include "FormTexts.h"
#include "OrvenaLists.h"
#include "gallery/GalleryChoice.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace GalleryChoiceTest {

// An unset and an empty variable both count as no folder, so ordinary runs return before the form
// is shown. The result of save() is dropped: a folder that does not exist gives no picture but
// fails no test.
void SaveShot(QWidget &form, const char *name)
{
    const QString folder = qEnvironmentVariable("ORVENA_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    // Showing the form and running the event queue first lets the layout settle, so the grab has
    // the sizes a user would see.
    form.show();
    QApplication::processEvents();
    form.grab().save(QDir(folder).filePath(QString::fromLatin1(name)));
}

} // namespace GalleryChoiceTest

class GalleryChoice : public GalleryCatalogueTest
{
};

TEST_F(GalleryChoice, EveryTextComesFromTheLanguageFile)
{
    // The folder dialog takes its siblings at construction. An empty list is enough here, as the
    // check concerns texts and not names.
    ExpectFormTextsOfEach({{"picture", FormMaker<TDlgSelectPicture>()},
                           {"folder", FormMaker<TDlgGalleryFolderInput>(QList<ZGalleryFolderSibling>{})}});
}

TEST_F(GalleryChoice, PicturesOfTheFirstFilmWithPicturesAndThePreview)
{
    // This film gets no pictures. The count of one film further down therefore shows that
    // FillFilms leaves out films without any.
    AddCaptionedRow(*FDb, kFilmTable, QStringLiteral("AAA leer"), [](ZDataRecord &r) {
        r.Fields().FieldByName(QStringLiteral("nummer"))->SetAsInteger(3);
    });
    // The picture with number 2 goes in before number 1, so finding "12-001 - Eins" at index 0
    // shows that the list is ordered by number and not by insertion.
    const QString second = AddPicture(2, QStringLiteral("Zwei"));
    AddPicture(1, QStringLiteral("Eins"));
    // The film's picture count, as the import keeps it.
    std::unique_ptr<ZDataRecord> film = FDb->GetTable(kFilmTable)->FindByUkey(FFilm);
    // A count that is already above zero stays as it is; a zero becomes 2, matching the two
    // pictures added above.
    if (film->Fields().FieldByName(QStringLiteral("bilder"))->AsInteger() == 0) {
        film->Fields().FieldByName(QStringLiteral("bilder"))->SetAsInteger(2);
        film->UpdateRecord();
    }
    std::unique_ptr<TDlgSelectPicture> dialog(TDlgOrvena::create<TDlgSelectPicture>());
    dialog->FillFilms();
    ASSERT_EQ(dialog->Cb_Films->count(), 1);
    ASSERT_EQ(dialog->Cb_Pictures->count(), 2);
    EXPECT_EQ(dialog->Cb_Pictures->itemText(0), QStringLiteral("12-001 - Eins"));
    EXPECT_TRUE(dialog->Action_OK->isEnabled());
    // Index 1 is the picture with number 2, whose key was kept in second. TakePicture is called
    // directly, and ChosenKey must give that key afterwards.
    dialog->Cb_Pictures->setCurrentIndex(1);
    dialog->TakePicture();
    EXPECT_EQ(dialog->ChosenKey(), second);
    // isHidden() asks for the widget's own state and so works on a dialog this test has not shown
    // yet, where isVisible() would be false regardless.
    EXPECT_FALSE(dialog->Image->isHidden());
    GalleryChoiceTest::SaveShot(*dialog, "gallery-select-picture.png");
}

TEST_F(GalleryChoice, WithoutFilmsNothingCanBeChosen)
{
    std::unique_ptr<TDlgSelectPicture> dialog(TDlgOrvena::create<TDlgSelectPicture>());
    // No picture is added in this test, so both lists must stay empty. The dialog then has to keep
    // OK disabled and answer with an empty key.
    dialog->FillFilms();
    EXPECT_EQ(dialog->Cb_Films->count(), 0);
    EXPECT_EQ(dialog->Cb_Pictures->count(), 0);
    EXPECT_FALSE(dialog->Action_OK->isEnabled());
    EXPECT_TRUE(dialog->ChosenKey().isEmpty());
}

TEST_F(GalleryChoice, FolderNameMayNotBeASiblingsDirectory)
{
    // The HTML page carries a directory text like the two others, so "html" can be accepted below
    // because of the kind alone.
    const QList<ZGalleryFolderSibling> siblings{{ZGalleryObject::KindFolder, QStringLiteral("bilder")},
                                                {ZGalleryObject::KindXslFolder, QStringLiteral("seite")},
                                                {ZGalleryObject::KindHtmlPage, QStringLiteral("html")}};
    std::unique_ptr<TDlgGalleryFolderInput> dialog(TDlgOrvena::create<TDlgGalleryFolderInput>(siblings));
    struct Case
    {
        const char *name;
        const char *typed;
        const char *shown;
        bool ok;
    } const cases[] = {
        {"empty", "", "", false},
        {"a folder's name", "bilder", "bilder", false},
        {"a gallery page's name", "seite", "seite", false},
        {"an HTML page has no directory", "html", "html", true},
        {"upper case shows lower", "Neu_1", "neu_1", true},
        {"separators and dots are not taken", "../a/b", "ab", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialog->Edit_Directory->clear();
        // The characters arrive one by one, as typed, and the field filters them on the way:
        // "../a/b" loses two dots and two slashes and leaves "ab", while "Neu_1" ends as "neu_1".
        // setText would not go through a validator.
        QTest::keyClicks(dialog->Edit_Directory, QString::fromLatin1(c.typed));
        EXPECT_EQ(dialog->Edit_Directory->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(dialog->Action_OK->isEnabled(), c.ok);
    }
    dialog->Edit_Directory->setText(QStringLiteral("neu"));
    GalleryChoiceTest::SaveShot(*dialog, "gallery-folder-name.png");
}

TEST_F(GalleryChoice, SiblingsAreTheParentsChildren)
{
    const QString parent = AddObject(QStringLiteral("Seite"), ZGalleryObject::KindXslFolder, {}, 1,
                                     [](ZDataRecord &r) { r.FieldByID(ZGalleryObject::FieldDirectory)->SetAsString(QStringLiteral("seite")); });
    AddObject(QStringLiteral("Ordner"), ZGalleryObject::KindFolder, parent, 1,
              [](ZDataRecord &r) { r.FieldByID(ZGalleryObject::FieldDirectory)->SetAsString(QStringLiteral("unten")); });
    // An empty parent key asks for the top level. One entry, "seite", must come back: "unten" lies
    // one level deeper and belongs to the second call, which passes the parent's key.
    const QList<ZGalleryFolderSibling> top = GalleryFolderSiblings(FGallery, {});
    ASSERT_EQ(top.size(), 1);
    EXPECT_EQ(top.first().Directory, QStringLiteral("seite"));
    const QList<ZGalleryFolderSibling> below = GalleryFolderSiblings(FGallery, parent);
    ASSERT_EQ(below.size(), 1);
    EXPECT_EQ(below.first().ObjectType, ZGalleryObject::KindFolder);
}
