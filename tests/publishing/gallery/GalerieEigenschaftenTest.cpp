// The property dialogs of galleries, gallery objects, variables and include files, run as the
// entities open them.
#include "GalleryTestSupport.h"

#include "framework/DialogRegistry.h"
#include "DialogScript.h"
#include "FormTexts.h"
#include "Language.h"
#include "OrvenaLists.h"
#include "gallery/GalerieEigenschaften.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace galerieeigenschaftentest {

// Saves a picture of the form only when ORVENA_SCREENSHOT_DIR is set, so an ordinary run leaves no
// files behind. Waiting events are handled before the grab, because values and pages set just
// before may not be laid out yet. The result of save is not looked at: a folder that cannot be
// written to does not fail a test.
void SaveShot(QWidget &form, const char *name)
{
    const QString folder = qEnvironmentVariable("ORVENA_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QApplication::processEvents();
    form.grab().save(QDir(folder).filePath(QString::fromLatin1(name)));
}

// The captions of the main menu's entries down to the item of the id, as the menu definition
// spells them (without their accelerator marks).
QStringList MenuPathTo(const char *id)
{
    // ORVENA_SOURCE_DIR has to be a string literal, as it is joined to the path at compile time. A
    // file that does not open gives an empty path, which the caller's check for three captions
    // then reports.
    QFile file(QStringLiteral(ORVENA_SOURCE_DIR "/resources/orvena.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&file);
    QStringList path;
    while (!xml.atEnd()) {
        xml.readNext();
        // Tokens such as text or comments have no name, and other elements leave the path alone,
        // so the path grows and shrinks with submenus and items only.
        const bool entry = xml.name() == QLatin1String("submenu") || xml.name() == QLatin1String("item");
        if (xml.isStartElement() && entry) {
            // The caption goes in before the id is compared, so the result ends with the item's
            // own caption. An item in a submenu of a top submenu gives three captions. An item
            // that does not match is taken out again at its end element, which the reader also
            // reports for an empty element.
            path.append(xml.attributes().value(QLatin1String("caption")).toString().remove(QLatin1Char('&')));
            // A submenu that carries the id is no match, and the search goes on below it.
            if (xml.attributes().value(QLatin1String("id")) == QLatin1String(id) && xml.name() == QLatin1String("item"))
                return path;
        } else if (xml.isEndElement() && entry) {
            path.removeLast();
        }
    }
    // Reached when no item has the id. Broken XML ends here too, since atEnd() is also true after
    // an error.
    return {};
}

// The tests run a dialog with Run, hand it a record from Stored or NewRow, and then read the
// record again with Stored, so what they compare is what reached the catalogue and not what the
// dialog still holds.
class GalleryPropertyDialogs : public GalleryCatalogueTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first: FDb, FGallery and FPrompter, on which the tests and
        // helpers here rely, are its members.
        GalleryCatalogueTest::SetUp();
        InstallPropertyDialogs();
        RegisterGalleryDialogs();
    }

    // Runs the dialog of the record with the action; the key when it was saved.
    template <class T> QString Run(std::unique_ptr<ZEntry> record, const std::function<void(T &)> &act)
    {
        // The script has to exist before RunPropertyDialog is called, because the dialog is worked
        // on while that call is still running. The cast checks that the record opened the dialog
        // type the test expects before act sees it.
        ZDialogScript script([&](TDlgEigenschaften &dialog) {
            auto *form = dynamic_cast<T *>(&dialog);
            ASSERT_NE(form, nullptr);
            act(*form);
            // Closes a dialog that act has left open, for example when it just read the window
            // title. After an accepted OK the dialog is no longer visible and is not cancelled on
            // top.
            if (dialog.isVisible())
                dialog.Action_CancelExecute();
        });
        const QString key = RunPropertyDialog(std::move(record));
        // Without this, a record that opens no dialog would skip all expectations inside act and
        // the test could still pass.
        EXPECT_TRUE(script.Fired());
        return key;
    }

    // Reads the record afresh from its table. A missing row or a row that is not a ZEntry gives a
    // null pointer.
    std::unique_ptr<ZEntry> Stored(int table, const QString &key)
    {
        std::unique_ptr<ZDataRecord> row = FDb->GetTable(table)->FindByUkey(key);
        auto *entry = dynamic_cast<ZEntry *>(row.get());
        // Ownership passes from row to the returned pointer only after the cast has succeeded;
        // otherwise row keeps the record and destroys it. Without the release, both pointers would
        // delete the same object.
        if (entry)
            row.release();
        return std::unique_ptr<ZEntry>(entry);
    }

    // Makes a record that is not yet in the table. The fields are filled before it is handed on,
    // so the dialog already finds its gallery and owner when it opens; the insert is left to the
    // dialog's OK or Apply.
    std::unique_ptr<ZEntry> NewRow(int table, const std::function<void(ZDataRecord &)> &fill)
    {
        std::unique_ptr<ZDataRecord> row = FDb->GetTable(table)->CreateRecord();
        fill(*row);
        return AsEntry(std::move(row));
    }
};

// Builds the forms twice over, with and without translation, through the same factory that
// ExpectFormTextsOfEach is given for each type code.
TEST_F(GalleryPropertyDialogs, EveryTextComesFromTheLanguageFile)
{
    QList<ZFormTextCase> forms;
    for (const char *code : {"0044", "0045", "0047", "0048"}) {
        const QString type = QString::fromLatin1(code);
        // The type is captured by value: the factories are called after the loop, when the loop's
        // own string no longer exists.
        forms.append({type, [type](bool translated) -> QWidget * {
                          return translated ? CreateRegisteredDialog(type, nullptr) : CreateUntranslatedDialog(type, nullptr);
                      }});
    }
    ExpectFormTextsOfEach(forms);
}

// One dialog run covers the refusal without a volume and the tidying of typed values; the saved
// record is then read back field by field.
TEST_F(GalleryPropertyDialogs, GalleryStoresCasesNullResourceFolderAndNeedsAVolume)
{
    const QString volume = AddVolume(QStringLiteral("Platte"));
    std::unique_ptr<ZEntry> gallery = Stored(columndata::tGalleries, FGallery);
    // A folder is stored beforehand so that the null found at the end proves the dialog emptied
    // the column. On a column that was null from the start, the check would show nothing.
    gallery->Fields().FieldByName(QStringLiteral("resfolder"))->SetAsString(QStringLiteral("res/"));
    gallery->UpdateRecord();
    bool refused = false;
    const QString key = Run<TDlgGalerieEigenschaften>(Stored(columndata::tGalleries, FGallery), [&](TDlgGalerieEigenschaften &d) {
        EXPECT_EQ(d.Edit_ResFolder->text(), QStringLiteral("res/"));
        EXPECT_FALSE(d.Btn_GetOutputFolder->isEnabled());
        // Index -1 leaves the combo box without a choice, which OK must refuse. The button for the
        // output folder depends on the same choice: it is off before a volume is chosen and on
        // afterwards.
        d.Cb_Volumes_->setCurrentIndex(-1);
        refused = !d.Action_OkayExecute();
        d.Cb_Volumes_->setCurrentIndex(0);
        EXPECT_TRUE(d.Btn_GetOutputFolder->isEnabled());
        // The values are entered untidily on purpose: " iso-8859-1 " is stored as "ISO-8859-1",
        // "HTM" as "htm", and a folder of two blanks as null rather than as blanks.
        d.Edit_CodePage->setText(QStringLiteral(" iso-8859-1 "));
        d.Edit_FileExtension->setText(QStringLiteral("HTM"));
        d.Edit_ResFolder->setText(QStringLiteral("  "));
        d.Edit_ThumbWidth->setValue(120);
        d.Chk_ThumbFilter->setCurrentIndex(2);
        d.MainPageControl->setCurrentWidget(d.Sheet_Ausgabe);
        SaveShot(d, "gallery-properties.png");
        EXPECT_TRUE(d.Action_OkayExecute());
    });
    EXPECT_TRUE(refused);
    // One message, from the refused OK; the accepted one adds none.
    ASSERT_EQ(FPrompter.Messages().size(), 1);
    EXPECT_EQ(FPrompter.Messages().first().Text, GetLangText(238));
    // If the language file had no such text, the comparison above could pass with two empty
    // strings.
    EXPECT_FALSE(GetLangText(238).isEmpty());
    ASSERT_EQ(key, FGallery);
    std::unique_ptr<ZEntry> saved = Stored(columndata::tGalleries, FGallery);
    EXPECT_EQ(saved->Fields().FieldByName(QStringLiteral("codepage"))->AsString(), QStringLiteral("ISO-8859-1"));
    EXPECT_EQ(saved->Fields().FieldByName(QStringLiteral("fileextension"))->AsString(), QStringLiteral("htm"));
    EXPECT_TRUE(saved->Fields().FieldByName(QStringLiteral("resfolder"))->IsNull());
    EXPECT_EQ(saved->Fields().FieldByName(QStringLiteral("thumbwidth"))->AsInteger(), 120);
    EXPECT_EQ(saved->Fields().FieldByName(QStringLiteral("thumbfilter"))->AsInteger(), 2);
    EXPECT_EQ(saved->FieldByID(ZGallery::FieldBaseVolume)->AsStorageText(), volume);
}

// Works through the conditions one at a time: each refused OK leaves the dialog open, so the next
// missing value can be filled in within the same run.
TEST_F(GalleryPropertyDialogs, GalleryPageNeedsADirectoryAndOneStylesheet)
{
    const QString page = AddObject(QStringLiteral("Seite"), ZGalleryObject::KindXslFolder, {}, 1);
    const QString key = Run<TDlgGalFolderEigenschaften>(Stored(columndata::tGalleryobjects, page), [&](TDlgGalFolderEigenschaften &d) {
        // One dialog class serves several kinds of gallery objects, and the kind decides which of
        // the three general pages is offered. A gallery page gets the first.
        EXPECT_TRUE(d.MainPageControl->isTabVisible(d.MainPageControl->indexOf(d.Sheet_Allgemein)));
        EXPECT_FALSE(d.MainPageControl->isTabVisible(d.MainPageControl->indexOf(d.Sheet_Allgemein2)));
        EXPECT_FALSE(d.MainPageControl->isTabVisible(d.MainPageControl->indexOf(d.Sheet_Allgemein3)));
        EXPECT_FALSE(d.Action_OkayExecute()); // no directory
        d.Edit_Directory->setText(QStringLiteral("album"));
        EXPECT_FALSE(d.Action_OkayExecute()); // no stylesheet
        // One of the two stylesheets is enough. Here it is the one for images, while the index
        // stylesheet stays empty; the base object in the next test has it the other way round.
        d.Edit_XSLImageFile->setText(QStringLiteral("image.xsl"));
        d.Edit_LinesPerPage->setValue(4);
        SaveShot(d, "gallery-page-properties.png");
        EXPECT_TRUE(d.Action_OkayExecute());
    });
    ASSERT_EQ(key, page);
    QStringList texts;
    for (const auto &message : FPrompter.Messages())
        texts.append(message.Text);
    // The order matters as well: first the directory, then the stylesheet. A message from the
    // final OK would make a third entry and break the equality.
    EXPECT_EQ(texts, QStringList({GetLangText(195), GetLangText(686)}));
    EXPECT_FALSE(GetLangText(686).isEmpty());
    std::unique_ptr<ZEntry> saved = Stored(columndata::tGalleryobjects, page);
    EXPECT_EQ(saved->FieldByID(ZGalleryObject::FieldDirectory)->AsString(), QStringLiteral("album"));
    EXPECT_EQ(saved->FieldByID(ZGalleryObject::FieldLinesPerPage)->AsInteger(), 4);
}

TEST_F(GalleryPropertyDialogs, BaseObjectKeepsNameAndDirectory)
{
    // The base object gets no directory, and its OK is still accepted, whereas an ordinary gallery
    // page without one is refused. The index stylesheet meets the other condition.
    const QString base = AddObject(QStringLiteral("Start"), ZGalleryObject::KindXslFolder, {}, 1, [](ZDataRecord &r) {
        r.FieldByID(ZGalleryObject::FieldIsBaseObject)->SetAsBoolean(true);
        r.FieldByID(ZGalleryObject::FieldXslIndexFile)->SetAsString(QStringLiteral("index.xsl"));
    });
    const QString key = Run<TDlgGalFolderEigenschaften>(Stored(columndata::tGalleryobjects, base), [&](TDlgGalFolderEigenschaften &d) {
        EXPECT_FALSE(d.Edit_Bezeichnung->isEnabled());
        EXPECT_FALSE(d.Edit_Directory->isEnabled());
        EXPECT_TRUE(d.Action_OkayExecute());
    });
    EXPECT_EQ(key, base);
    // A new gallery page is titled as such.
    std::unique_ptr<ZEntry> fresh = NewRow(columndata::tGalleryobjects, [&](ZDataRecord &r) {
        r.FieldByID(ZGalleryObject::FieldGallery)->LoadStorageText(FGallery);
        r.FieldByID(ZGalleryObject::FieldObjectType)->SetAsInteger(ZGalleryObject::KindXslFolder);
    });
    // Nothing is saved here: the callback reads the title and Run cancels the dialog.
    Run<TDlgGalFolderEigenschaften>(std::move(fresh), [&](TDlgGalFolderEigenschaften &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Neue Galerie - Seite"));
    });
}

// The kind decides which page is in front and which edits count. Both kinds are refused until they
// have a file name and a source, which is a stylesheet for the XSL page and a resource for the
// HTML page.
TEST_F(GalleryPropertyDialogs, XslAndHtmlPagesNeedFileNameAndSource)
{
    const QString xsl = AddObject(QStringLiteral("X"), ZGalleryObject::KindXslPage, {}, 1);
    const QString html = AddObject(QStringLiteral("H"), ZGalleryObject::KindHtmlPage, {}, 2);
    EXPECT_EQ(Run<TDlgGalFolderEigenschaften>(Stored(columndata::tGalleryobjects, xsl), [&](TDlgGalFolderEigenschaften &d) {
                  EXPECT_EQ(d.MainPageControl->currentWidget(), d.Sheet_Allgemein2);
                  EXPECT_FALSE(d.Action_OkayExecute());
                  // "Seite" is set in one go rather than typed, and is still stored as "seite".
                  d.Edit_FileName2->setText(QStringLiteral("Seite"));
                  EXPECT_FALSE(d.Action_OkayExecute());
                  d.Edit_XSLIndexFile2->setText(QStringLiteral("page.xsl"));
                  EXPECT_TRUE(d.Action_OkayExecute());
              }),
              xsl);
    EXPECT_EQ(Stored(columndata::tGalleryobjects, xsl)->FieldByID(ZGalleryObject::FieldFileName)->AsString(), QStringLiteral("seite"));
    EXPECT_EQ(Run<TDlgGalFolderEigenschaften>(Stored(columndata::tGalleryobjects, html), [&](TDlgGalFolderEigenschaften &d) {
                  EXPECT_EQ(d.MainPageControl->currentWidget(), d.Sheet_Allgemein3);
                  // The file name is given first, so the refusal that follows can only come from
                  // the missing resource. The blanks around " about.htm " are gone in the stored
                  // name.
                  d.Edit_FileName3->setText(QStringLiteral("about"));
                  EXPECT_FALSE(d.Action_OkayExecute());
                  d.Edit_Resource3->setText(QStringLiteral(" about.htm "));
                  EXPECT_TRUE(d.Action_OkayExecute());
              }),
              html);
    EXPECT_EQ(Stored(columndata::tGalleryobjects, html)->FieldByID(ZGalleryObject::FieldResName)->AsString(), QStringLiteral("about.htm"));
}

// Where the check box is offered, its state is stored. Where it is hidden, the level decides: an
// entry of the gallery itself is stored with true, one of an XSL page with false.
TEST_F(GalleryPropertyDialogs, BequeathByLevel)
{
    const QString page = AddObject(QStringLiteral("Seite"), ZGalleryObject::KindXslFolder, {}, 1);
    struct Case
    {
        const char *name;
        bool galleryLevel;
        bool xslPage;
        bool ticked;
        bool expected;
        bool visible;
    } const cases[] = {
        {"gallery level", true, false, false, true, false},
        {"xsl page", false, true, true, false, false},
        {"gallery page chosen on", false, false, true, true, true},
        {"gallery page chosen off", false, false, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ZEntry> row = NewRow(columndata::tGalleryvariables, [&](ZDataRecord &r) {
            r.FieldByID(ZGalleryVariable::FieldGallery)->LoadStorageText(FGallery);
            r.FieldByID(ZGalleryVariable::FieldGalOwner)->LoadStorageText(c.galleryLevel ? FGallery : page);
        });
        // The flag is set on the record object and not through a field. The owner in this case is
        // an ordinary gallery page, so it is the flag alone that makes the dialog treat the
        // variable as one of an XSL page.
        dynamic_cast<ZGalleryVariable &>(*row).OfXslPage = c.xslPage;
        const QString key = Run<TDlgGalVariableEigenschaften>(std::move(row), [&](TDlgGalVariableEigenschaften &d) {
            // isVisibleTo asks whether the widget would show if the dialog did, so the answer does
            // not depend on the window being on the screen.
            EXPECT_FALSE(d.Edit_Bezeichnung->isVisibleTo(&d));
            EXPECT_EQ(d.Chk_Bequeath->isVisibleTo(&d), c.visible);
            d.Edit_VarName->setText(QStringLiteral("titel"));
            EXPECT_FALSE(d.Action_OkayExecute()); // no value
            d.Edit_VarValue->setText(QStringLiteral("Urlaub"));
            if (c.visible)
                d.Chk_Bequeath->setChecked(c.ticked);
            EXPECT_TRUE(d.Action_OkayExecute());
        });
        ASSERT_FALSE(key.isEmpty());
        EXPECT_EQ(Stored(columndata::tGalleryvariables, key)->FieldByID(ZGalleryVariable::FieldBequeath)->AsBoolean(), c.expected);
    }
    // An include file follows the same rule at gallery level: it is saved as bequeathed without
    // the test touching a check box. Its one required value is the file name.
    std::unique_ptr<ZEntry> include = NewRow(columndata::tGalleryincludes, [&](ZDataRecord &r) {
        r.FieldByID(ZGalleryInclude::FieldGallery)->LoadStorageText(FGallery);
        r.FieldByID(ZGalleryInclude::FieldGalOwner)->LoadStorageText(FGallery);
    });
    const QString key = Run<TDlgGalIncludeEigenschaften>(std::move(include), [&](TDlgGalIncludeEigenschaften &d) {
        EXPECT_FALSE(d.Action_OkayExecute());
        d.Edit_FileName->setText(QStringLiteral("templates.xsl"));
        EXPECT_TRUE(d.Action_OkayExecute());
    });
    ASSERT_FALSE(key.isEmpty());
    EXPECT_TRUE(Stored(columndata::tGalleryincludes, key)->FieldByID(ZGalleryInclude::FieldBequeath)->AsBoolean());
}

// Keys as a user types them: a variable's name keeps its case (stylesheets tell $Titel from
// $titel) and takes only name keys; a folder and a file name of the output go to lower case.
TEST_F(GalleryPropertyDialogs, TypedNamesKeepTheirCaseOnlyWhereTheyAreNotOutputNames)
{
    const QString page = AddObject(QStringLiteral("Seite"), ZGalleryObject::KindXslFolder, {}, 1);
    std::unique_ptr<ZEntry> row = NewRow(columndata::tGalleryvariables, [&](ZDataRecord &r) {
        r.FieldByID(ZGalleryVariable::FieldGallery)->LoadStorageText(FGallery);
        r.FieldByID(ZGalleryVariable::FieldGalOwner)->LoadStorageText(page);
    });
    const QString key = Run<TDlgGalVariableEigenschaften>(std::move(row), [&](TDlgGalVariableEigenschaften &d) {
        d.show();
        // Key by key, because the filter works on key presses: the hyphen is dropped and the
        // underscore stays, so "Bild-Titel_2" becomes "BildTitel_2" with both capitals kept.
        QTest::keyClicks(d.Edit_VarName, QStringLiteral("Bild-Titel_2"));
        EXPECT_EQ(d.Edit_VarName->text(), QStringLiteral("BildTitel_2"));
        QTest::keyClicks(d.Edit_VarValue, QStringLiteral("Rom"));
        EXPECT_TRUE(d.Action_OkayExecute());
    });
    ASSERT_FALSE(key.isEmpty());
    EXPECT_EQ(Stored(columndata::tGalleryvariables, key)->FieldByID(ZGalleryVariable::FieldVarName)->AsString(),
              QStringLiteral("BildTitel_2"));

    Run<TDlgGalFolderEigenschaften>(Stored(columndata::tGalleryobjects, page), [&](TDlgGalFolderEigenschaften &d) {
        d.show();
        // All three edits exist in the one dialog, whichever page the kind shows, so one run
        // covers them. "Album-2" loses its hyphen and its capital and becomes "album2"; "Seite_B"
        // keeps the underscore.
        struct Case
        {
            const char *name;
            QLineEdit *edit;
            const char *typed;
            const char *shown;
        } const cases[] = {
            {"directory", d.Edit_Directory, "Album-2", "album2"},
            {"xsl page file", d.Edit_FileName2, "Seite_B", "seite_b"},
            {"html page file", d.Edit_FileName3, "Info", "info"},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            // Typing adds to what is there, so text from the stored record would otherwise end up
            // in the comparison.
            c.edit->clear();
            QTest::keyClicks(c.edit, QString::fromLatin1(c.typed));
            EXPECT_EQ(c.edit->text(), QString::fromLatin1(c.shown));
        }
    });
}

// The style sheet is a chosen file: Delete empties it whatever the caret's place, and the gallery
// is saved without one.
TEST_F(GalleryPropertyDialogs, DeleteEmptiesTheStyleSheet)
{
    // The volume has nothing to do with the style sheet, but OK refuses a gallery without one.
    AddVolume(QStringLiteral("Platte"));
    SetGalleryColumn("cssfile", [](ZField &f) { f.SetAsString(QStringLiteral("css/stil.css")); });
    const QString key = Run<TDlgGalerieEigenschaften>(Stored(columndata::tGalleries, FGallery), [&](TDlgGalerieEigenschaften &d) {
        d.show();
        d.Cb_Volumes_->setCurrentIndex(0);
        d.Edit_CSSFile->setFocus();
        // Position 4 lies between "css/" and "stil.css". An ordinary line edit would delete the
        // single "s" after it and leave "css/til.css".
        d.Edit_CSSFile->setCursorPosition(4);
        QTest::keyClick(d.Edit_CSSFile, Qt::Key_Delete);
        EXPECT_EQ(d.Edit_CSSFile->text(), QString());
        EXPECT_TRUE(d.Action_OkayExecute());
    });
    ASSERT_EQ(key, FGallery);
    EXPECT_EQ(Stored(columndata::tGalleries, FGallery)->Fields().FieldByName(QStringLiteral("cssfile"))->AsString(), QString());
}

// A new catalogue has no volume: the message names the main menu's entries for a new volume and
// a new gallery as the menu definition spells them, and what was typed is there again when the
// next gallery of the catalogue is begun, until one is stored.
TEST_F(GalleryPropertyDialogs, WithoutAnyVolumeTheMessageSaysWhereOneIsMadeAndTheInputStays)
{
    // The test depends on a catalogue without a visible volume; with one, the combo box would have
    // an entry and the message would be a different one.
    ASSERT_EQ(FDb->GetTable(columndata::tVolumes)->CountWhere(QStringLiteral("hidden = ?"), {QStringLiteral("0")}), 0);
    // A lambda, since each run takes its record over and a second dialog needs a new one.
    const auto newGallery = [&] { return NewRow(columndata::tGalleries, [](ZDataRecord &) {}); };
    QString key = Run<TDlgGalerieEigenschaften>(newGallery(), [&](TDlgGalerieEigenschaften &d) {
        d.show();
        EXPECT_EQ(d.Cb_Volumes_->count(), 0);
        QTest::keyClicks(d.Edit_Bezeichnung, QStringLiteral("Rom"));
        QTest::keyClicks(d.Edit_OutputFolder, QStringLiteral("web/"));
        d.Edit_ThumbWidth->setValue(150);
        d.Chk_ThumbFilter->setCurrentIndex(2);
        d.Chk_SuppDocType->setChecked(true);
        // The refused OK leaves the dialog open, and the cancel then ends it without a record,
        // hence the empty key. The typed values have to survive exactly this path.
        EXPECT_FALSE(d.Action_OkayExecute());
        d.Action_CancelExecute();
    });
    EXPECT_TRUE(key.isEmpty());
    ASSERT_EQ(FPrompter.Messages().size(), 1);
    const QString message = FPrompter.Messages().first().Text;
    EXPECT_EQ(message, GetLangText(8050));
    for (const char *id : {"InsertVolume", "InsertGallery"}) {
        // Three captions are expected for each entry, and each has to stand in the message in
        // German quotation marks. A menu entry that is renamed or moved therefore fails here until
        // the message is changed too.
        const QStringList path = MenuPathTo(id);
        ASSERT_EQ(path.size(), 3) << id;
        for (const QString &caption : path)
            EXPECT_TRUE(message.contains(QStringLiteral("„%1“").arg(caption))) << caption.toStdString();
    }

    const QString volume = AddVolume(QStringLiteral("Platte"));
    key = Run<TDlgGalerieEigenschaften>(newGallery(), [&](TDlgGalerieEigenschaften &d) {
        // The record is new and empty, so these values can only be the ones typed in the cancelled
        // dialog. The volume is not among them and has to be chosen.
        EXPECT_EQ(d.Edit_Bezeichnung->text(), QStringLiteral("Rom"));
        EXPECT_EQ(d.Edit_OutputFolder->text(), QStringLiteral("web/"));
        EXPECT_EQ(d.Edit_ThumbWidth->value(), 150);
        EXPECT_EQ(d.Chk_ThumbFilter->currentIndex(), 2);
        EXPECT_TRUE(d.Chk_SuppDocType->isChecked());
        d.Cb_Volumes_->setCurrentIndex(0);
        EXPECT_TRUE(d.Action_OkayExecute());
    });
    ASSERT_FALSE(key.isEmpty());
    std::unique_ptr<ZEntry> saved = Stored(columndata::tGalleries, key);
    EXPECT_EQ(saved->FieldByID(FieldIdCaption)->AsString(), QStringLiteral("Rom"));
    EXPECT_EQ(saved->Fields().FieldByName(QStringLiteral("outputfolder"))->AsString(), QStringLiteral("web/"));
    EXPECT_EQ(saved->Fields().FieldByName(QStringLiteral("thumbwidth"))->AsInteger(), 150);
    EXPECT_EQ(saved->FieldByID(ZGallery::FieldBaseVolume)->AsStorageText(), volume);
    // The successful OK above has used up the remembered input, so the third new gallery starts
    // empty.
    Run<TDlgGalerieEigenschaften>(newGallery(), [&](TDlgGalerieEigenschaften &d) {
        EXPECT_EQ(d.Edit_Bezeichnung->text(), QString());
        EXPECT_EQ(d.Edit_OutputFolder->text(), QString());
    });
}

// The volume chosen after the gallery was first stored, by Apply and then OK in one dialog or in
// a later dialog, is the one the catalogue keeps.
TEST_F(GalleryPropertyDialogs, AVolumeChosenAfterTheInsertIsStored)
{
    const QString first = AddVolume(QStringLiteral("Erste Platte"));
    const QString second = AddVolume(QStringLiteral("Zweite Platte"));
    // Clearing the choice first makes the selection a real change even when the wanted volume is
    // already the current one. The check after it catches a key that the list does not hold.
    const auto choose = [](TDlgGalerieEigenschaften &d, const QString &volume) {
        d.Cb_Volumes_->setCurrentIndex(-1);
        SelectComboKey(d.Cb_Volumes_, volume);
        ASSERT_NE(SelectedComboRecord(d.Cb_Volumes_), nullptr);
    };
    const QString key = Run<TDlgGalerieEigenschaften>(NewRow(columndata::tGalleries, [](ZDataRecord &) {}), [&](TDlgGalerieEigenschaften &d) {
        d.Edit_Bezeichnung->setText(QStringLiteral("Rom"));
        choose(d, first);
        // Apply inserts the record and leaves the dialog open. The OK that follows then has to
        // update the same record with the second volume instead of keeping the one from the
        // insert.
        EXPECT_TRUE(d.Action_ApplyExecute());
        choose(d, second);
        EXPECT_TRUE(d.Action_OkayExecute());
    });
    ASSERT_FALSE(key.isEmpty());
    EXPECT_EQ(Stored(columndata::tGalleries, key)->FieldByID(ZGallery::FieldBaseVolume)->AsStorageText(), second);
    Run<TDlgGalerieEigenschaften>(Stored(columndata::tGalleries, key), [&](TDlgGalerieEigenschaften &d) {
        // The later dialog must also come up with the stored volume selected, before another one
        // is chosen.
        EXPECT_EQ(SelectedComboRecord(d.Cb_Volumes_)->Ukey(), second);
        choose(d, first);
        EXPECT_TRUE(d.Action_OkayExecute());
    });
    EXPECT_EQ(Stored(columndata::tGalleries, key)->FieldByID(ZGallery::FieldBaseVolume)->AsStorageText(), first);
}

} // namespace galerieeigenschaftentest
