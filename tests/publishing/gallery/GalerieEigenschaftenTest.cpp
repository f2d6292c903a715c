// The property dialogs of galleries, gallery objects, variables and include files, run as the
// entities open them.
#include "GalleryTestSupport.h"

#include "framework/DialogRegistry.h"
#include "DialogScript.h"
#include "FormTexts.h"
#include "Language.h"
#include "gallery/GalerieEigenschaften.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace galerieeigenschaftentest {

void SaveShot(QWidget &form, const char *name)
{
    const QString folder = qEnvironmentVariable("ORVENA_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QApplication::processEvents();
    form.grab().save(QDir(folder).filePath(QString::fromLatin1(name)));
}

class GalleryPropertyDialogs : public GalleryCatalogueTest
{
protected:
    void SetUp() override
    {
        GalleryCatalogueTest::SetUp();
        InstallPropertyDialogs();
        RegisterGalleryDialogs();
    }

    // Runs the dialog of the record with the action; the key when it was saved.
    template <class T> QString Run(std::unique_ptr<ZEntry> record, const std::function<void(T &)> &act)
    {
        ZDialogScript script([&](TDlgEigenschaften &dialog) {
            auto *form = dynamic_cast<T *>(&dialog);
            ASSERT_NE(form, nullptr);
            act(*form);
            if (dialog.isVisible())
                dialog.Action_CancelExecute();
        });
        const QString key = RunPropertyDialog(std::move(record));
        EXPECT_TRUE(script.Fired());
        return key;
    }

    std::unique_ptr<ZEntry> Stored(int table, const QString &key)
    {
        std::unique_ptr<ZDataRecord> row = FDb->GetTable(table)->FindByUkey(key);
        auto *entry = dynamic_cast<ZEntry *>(row.get());
        if (entry)
            row.release();
        return std::unique_ptr<ZEntry>(entry);
    }

    std::unique_ptr<ZEntry> NewRow(int table, const std::function<void(ZDataRecord &)> &fill)
    {
        std::unique_ptr<ZDataRecord> row = FDb->GetTable(table)->CreateRecord();
        fill(*row);
        return AsEntry(std::move(row));
    }
};

TEST_F(GalleryPropertyDialogs, EveryTextComesFromTheLanguageFile)
{
    for (const char *code : {"0044", "0045", "0047", "0048"}) {
        SCOPED_TRACE(code);
        std::unique_ptr<TDlgEigenschaften> design(CreateUntranslatedDialog(QString::fromLatin1(code), nullptr));
        std::unique_ptr<TDlgEigenschaften> shown(CreateRegisteredDialog(QString::fromLatin1(code), nullptr));
        ASSERT_TRUE(design && shown);
        EXPECT_EQ(MissingFormLines(*design, *shown).join(QLatin1Char('\n')).toStdString(), "");
    }
}

TEST_F(GalleryPropertyDialogs, GalleryStoresCasesNullResourceFolderAndNeedsAVolume)
{
    const QString volume = AddCaptionedRow(*FDb, columndata::tVolumes, QStringLiteral("Platte"), [&](ZDataRecord &r) {
        r.Fields().FieldByName(QStringLiteral("path"))->SetAsString(FFiles.path());
        r.Fields().FieldByName(QStringLiteral("hidden"))->SetAsBoolean(false);
    });
    std::unique_ptr<ZEntry> gallery = Stored(columndata::tGalleries, FGallery);
    gallery->Fields().FieldByName(QStringLiteral("resfolder"))->SetAsString(QStringLiteral("res/"));
    gallery->UpdateRecord();
    bool refused = false;
    const QString key = Run<TDlgGalerieEigenschaften>(Stored(columndata::tGalleries, FGallery), [&](TDlgGalerieEigenschaften &d) {
        EXPECT_EQ(d.Edit_ResFolder->text(), QStringLiteral("res/"));
        EXPECT_FALSE(d.Btn_GetOutputFolder->isEnabled());
        d.Cb_Volumes_->setCurrentIndex(-1);
        refused = !d.Action_OkayExecute();
        d.Cb_Volumes_->setCurrentIndex(0);
        EXPECT_TRUE(d.Btn_GetOutputFolder->isEnabled());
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
    ASSERT_EQ(FPrompter.Messages().size(), 1);
    EXPECT_EQ(FPrompter.Messages().first().Text, GetLangText(238));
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

TEST_F(GalleryPropertyDialogs, GalleryPageNeedsADirectoryAndOneStylesheet)
{
    const QString page = AddObject(QStringLiteral("Seite"), ZGalleryObject::KindXslFolder, {}, 1);
    const QString key = Run<TDlgGalFolderEigenschaften>(Stored(columndata::tGalleryobjects, page), [&](TDlgGalFolderEigenschaften &d) {
        EXPECT_TRUE(d.MainPageControl->isTabVisible(d.MainPageControl->indexOf(d.Sheet_Allgemein)));
        EXPECT_FALSE(d.MainPageControl->isTabVisible(d.MainPageControl->indexOf(d.Sheet_Allgemein2)));
        EXPECT_FALSE(d.MainPageControl->isTabVisible(d.MainPageControl->indexOf(d.Sheet_Allgemein3)));
        EXPECT_FALSE(d.Action_OkayExecute()); // no directory
        d.Edit_Directory->setText(QStringLiteral("album"));
        EXPECT_FALSE(d.Action_OkayExecute()); // no stylesheet
        d.Edit_XSLImageFile->setText(QStringLiteral("image.xsl"));
        d.Edit_LinesPerPage->setValue(4);
        SaveShot(d, "gallery-page-properties.png");
        EXPECT_TRUE(d.Action_OkayExecute());
    });
    ASSERT_EQ(key, page);
    QStringList texts;
    for (const auto &message : FPrompter.Messages())
        texts.append(message.Text);
    EXPECT_EQ(texts, QStringList({GetLangText(195), GetLangText(686)}));
    EXPECT_FALSE(GetLangText(686).isEmpty());
    std::unique_ptr<ZEntry> saved = Stored(columndata::tGalleryobjects, page);
    EXPECT_EQ(saved->FieldByID(ZGalleryObject::FieldDirectory)->AsString(), QStringLiteral("album"));
    EXPECT_EQ(saved->FieldByID(ZGalleryObject::FieldLinesPerPage)->AsInteger(), 4);
}

TEST_F(GalleryPropertyDialogs, BaseObjectKeepsNameAndDirectory)
{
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
    Run<TDlgGalFolderEigenschaften>(std::move(fresh), [&](TDlgGalFolderEigenschaften &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Neue Galerie - Seite"));
    });
}

TEST_F(GalleryPropertyDialogs, XslAndHtmlPagesNeedFileNameAndSource)
{
    const QString xsl = AddObject(QStringLiteral("X"), ZGalleryObject::KindXslPage, {}, 1);
    const QString html = AddObject(QStringLiteral("H"), ZGalleryObject::KindHtmlPage, {}, 2);
    EXPECT_EQ(Run<TDlgGalFolderEigenschaften>(Stored(columndata::tGalleryobjects, xsl), [&](TDlgGalFolderEigenschaften &d) {
                  EXPECT_EQ(d.MainPageControl->currentWidget(), d.Sheet_Allgemein2);
                  EXPECT_FALSE(d.Action_OkayExecute());
                  d.Edit_FileName2->setText(QStringLiteral("Seite"));
                  EXPECT_FALSE(d.Action_OkayExecute());
                  d.Edit_XSLIndexFile2->setText(QStringLiteral("page.xsl"));
                  EXPECT_TRUE(d.Action_OkayExecute());
              }),
              xsl);
    EXPECT_EQ(Stored(columndata::tGalleryobjects, xsl)->FieldByID(ZGalleryObject::FieldFileName)->AsString(), QStringLiteral("seite"));
    EXPECT_EQ(Run<TDlgGalFolderEigenschaften>(Stored(columndata::tGalleryobjects, html), [&](TDlgGalFolderEigenschaften &d) {
                  EXPECT_EQ(d.MainPageControl->currentWidget(), d.Sheet_Allgemein3);
                  d.Edit_FileName3->setText(QStringLiteral("about"));
                  EXPECT_FALSE(d.Action_OkayExecute());
                  d.Edit_Resource3->setText(QStringLiteral(" about.htm "));
                  EXPECT_TRUE(d.Action_OkayExecute());
              }),
              html);
    EXPECT_EQ(Stored(columndata::tGalleryobjects, html)->FieldByID(ZGalleryObject::FieldResName)->AsString(), QStringLiteral("about.htm"));
}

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
        dynamic_cast<ZGalleryVariable &>(*row).OfXslPage = c.xslPage;
        const QString key = Run<TDlgGalVariableEigenschaften>(std::move(row), [&](TDlgGalVariableEigenschaften &d) {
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

} // namespace galerieeigenschaftentest
