// The export dialog: every text from the language file, the list edited (headers, tables,
// moves, removal), a run from the dialog, a definition opened and saved, and the small dialogs
// (replace question, header and table editors). Screenshots of the pages when asked for.
#include "ExportTestSupport.h"

#include "DialogTestSupport.h"
#include "FormTexts.h"
#include "ObjectTypes.h"
#include "database/CustomisingLoad.h"
#include "entities/ExportDef.h"
#include "export/ExportDefinition.h"
#include "export/ExportHeader.h"
#include "export/ExportRun.h"
#include "export/ExportShowPicture.h"
#include "export/ExportTable.h"
#include "export/ListeExportieren.h"
#include "export/ListeExportierenProgress.h"
#include "export/ReplaceFile.h"
#include "PictureView.h"
#include <QSlider>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace listeexportierentest {

using columndata::tExportdefs;

// Gives each test five pictures at the positions 1 to 5 of film 12. FKeys is in that order, so
// FKeys[2] is the picture shown as 12-003.
class ListeExportieren : public ExportCatalogueTest
{
protected:
    void SetUp() override
    {
        ExportCatalogueTest::SetUp();
        for (int i = 1; i <= 5; ++i)
            FKeys.append(AddPicture(i, QStringLiteral("Bild %1").arg(i)));
    }

    // Without a definition the dialog holds a loose list, as it comes from the browser; with one
    // it takes over the record. Entries are not part of this step: a test adds them itself with
    // AddPictures or AddEntry, also for a stored definition.
    std::unique_ptr<TDlgListeExportieren> Dialog(std::unique_ptr<ZExportDef> definition = nullptr)
    {
        std::unique_ptr<TDlgListeExportieren> dialog(TDlgOrvena::create<TDlgListeExportieren>(std::move(definition), nullptr));
        return dialog;
    }

    // Joins the first two columns, the running number and the name, into texts such as "001
    // 12-001". One comparison then checks order, numbering and length of the list; the third
    // column is checked separately where it matters.
    static QStringList Rows(const TDlgListeExportieren &dialog)
    {
        QStringList rows;
        for (int i = 0; i < dialog.Files->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = dialog.Files->topLevelItem(i);
            rows.append(item->text(0) + QLatin1Char(' ') + item->text(1));
        }
        return rows;
    }

    QStringList FKeys;
};

TEST_F(ListeExportieren, EveryTextTheFormsShowComesFromTheLanguageFile)
{
    ExpectFormTextsOfEach({
        {"export", FormMaker<TDlgListeExportieren>(nullptr, nullptr)},
        {"replace file", FormMaker<TDlgReplaceFile>(QStringLiteral("/a/b.jpg"))},
        {"header", FormMaker<TDlgExportHeader>(QString(), QString())},
        {"table", FormMaker<TDlgExportTable>(5)},
        {"progress", FormMaker<TDlgListeExportierenProgress>()},
    });
}

// The third row is selected, so the new entry takes index 2 and pushes 12-003 down to number 004.
// The editors open during the insert actions and are played by callbacks.
TEST_F(ListeExportieren, HeadersAndTablesTakeTheSelectedPosition)
{
    auto dialog = Dialog();
    dialog->AddPictures(FKeys);
    dialog->FormShow();
    dialog->Chk_DoPreview->setChecked(true);
    dialog->Chk_DoHTMLIndex->setChecked(true);
    dialog->Files->setCurrentItem(dialog->Files->topLevelItem(2));
    ASSERT_TRUE(dialog->Action_InsertHeader->isEnabled());
    const QString header = FFiles.filePath(QStringLiteral("h.html"));
    QFile file(header);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<h2><!--$CAPTION--></h2>");
    file.close();
    // Registered before the action is run, because the action does not return until the editor is
    // closed. The callback first tries a caption of blanks, which must leave the editor open, and
    // then a valid one.
    WhenShown<TDlgExportHeader>([&](TDlgExportHeader &editor) {
        editor.Edit_FileName->setText(header);
        editor.Edit_CaptionText->setText(QStringLiteral("   "));
        editor.Action_Okay->trigger();
        EXPECT_TRUE(editor.isVisible()) << "a caption of blanks was taken";
        editor.Edit_CaptionText->setText(QStringLiteral(" Sommer"));
        editor.Action_Okay->trigger();
    });
    dialog->Action_InsertHeaderExecute();
    // The only message so far is the refusal of the blank caption. Using value(0) makes a missing
    // message fail the comparison instead of reading past the end of the list.
    EXPECT_EQ(FPrompter.Texts().value(0), GetLangText(101));
    EXPECT_EQ(Rows(*dialog), (QStringList{QStringLiteral("001 12-001"), QStringLiteral("002 12-002"),
                                          QStringLiteral("003 ") + GetLangText(144), QStringLiteral("004 12-003"),
                                          QStringLiteral("005 12-004"), QStringLiteral("006 12-005")}));
    // The leading blank is still there: the caption is tested for being blank but stored as typed.
    EXPECT_EQ(dialog->EntryOfRow(2)->FieldByID(ZExportDefEntry::FieldParam1)->AsString(), QStringLiteral(" Sommer"));
    EXPECT_TRUE(dialog->Modified());

    // A new table starts with the count used last and keeps the one chosen.
    QObject key;
    // The settings are addressed by the object name of the dialog, so a bare object with that name
    // reaches the same entry without an editor being built.
    key.setObjectName(QStringLiteral("DlgExportTable"));
    Config->WriteDialogInteger(&key, QStringLiteral("LastRowCount"), 3);
    WhenShown<TDlgExportTable>([](TDlgExportTable &editor) {
        EXPECT_EQ(editor.Edit_RowCount->value(), 3);
        editor.Edit_RowCount->setValue(4);
        editor.Action_Okay->trigger();
    });
    dialog->Action_InsertTableExecute();
    EXPECT_EQ(Config->ReadDialogInteger(&key, QStringLiteral("LastRowCount"), 0), 4);
    // The table is at index 2 again, in front of the header, so the header was the selected row
    // after its insertion. Five pictures, one header and one table make the seven entries.
    EXPECT_EQ(dialog->Files->topLevelItem(2)->text(2), FormatLangText(146, {4}));
    EXPECT_EQ(dialog->EntryCount(), 7);
}

// Moving works on the selected row and takes the selection along, which is what allows the same
// row to be moved repeatedly. The second half removes a row whose exported file exists and answers
// that the file should stay.
TEST_F(ListeExportieren, RowsMoveAndRemovalRenumbersAndKeepsFilesOnNo)
{
    auto dialog = Dialog();
    dialog->AddPictures(FKeys);
    dialog->FormShow();
    dialog->Files->clearSelection();
    dialog->Files->topLevelItem(3)->setSelected(true);
    dialog->Action_AufwaertsExecute();
    EXPECT_EQ(Rows(*dialog), (QStringList{QStringLiteral("001 12-001"), QStringLiteral("002 12-002"),
                                          QStringLiteral("003 12-004"), QStringLiteral("004 12-003"),
                                          QStringLiteral("005 12-005")}));
    EXPECT_TRUE(dialog->Files->topLevelItem(2)->isSelected());
    // 12-004 is at index 2 after the move up. Two moves down bring it to index 4, the last row,
    // where moving down has to be disabled.
    dialog->Action_AbwaertsExecute();
    dialog->Action_AbwaertsExecute();
    EXPECT_EQ(Rows(*dialog).last(), QStringLiteral("005 12-004"));
    EXPECT_FALSE(dialog->Action_Abwaerts->isEnabled());

    // An empty file is enough: the removal asks because a file of that name exists in the output
    // folder, whatever it holds.
    QFile exported(Out(QStringLiteral("12-001.jpg")));
    ASSERT_TRUE(exported.open(QIODevice::WriteOnly));
    exported.close();
    dialog->Lbl_Ausgabeverzeichnis->setText(FOut);
    dialog->Files->clearSelection();
    dialog->Files->topLevelItem(0)->setSelected(true);
    // Answers are queued before the action that asks for them. No applies to the file alone: the
    // row leaves the list and 12-002 becomes number 001.
    FPrompter.Answer(mrNo);
    dialog->Action_EntfernenExecute();
    EXPECT_EQ(Rows(*dialog).first(), QStringLiteral("001 12-002"));
    EXPECT_EQ(dialog->EntryCount(), 4);
    EXPECT_TRUE(QFileInfo::exists(Out(QStringLiteral("12-001.jpg"))));
    EXPECT_EQ(FPrompter.Texts(), QStringList{FormatLangText(164, {QDir::toNativeSeparators(Out(QStringLiteral("12-001.jpg")))})});
}

// Four rows are removed at once, each with a different set of files: 12-002 has picture, page and
// preview, 12-003 only a page, 12-004 a picture and a folder in place of its page, and the header
// has none.
TEST_F(ListeExportieren, RemovingRowsDeletesTheirExportedFilesOnYes)
{
    auto dialog = Dialog();
    dialog->AddPictures(FKeys);
    dialog->FormShow();
    auto header = std::make_unique<ZExportDefEntry>(FDb.get());
    header->FieldByID(ZExportDefEntry::FieldTyp)->SetAsString(kExportHeaderEntry);
    // Position 6 puts the header behind the five pictures, at index 5, where the selection below
    // picks it up.
    header->FieldByID(ZExportDefEntry::FieldPosition)->SetAsInteger(6);
    dialog->AddEntry(std::move(header));
    const QString previews = FFiles.filePath(QStringLiteral("klein")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(previews));
    dialog->Lbl_Ausgabeverzeichnis->setText(FOut);
    dialog->Lbl_PrvAusgabeverzeichnis->setText(previews);
    dialog->Edit_Prefix->setText(QStringLiteral("tn_"));
    // Another format is chosen now: removal still looks for the ".jpg" names.
    dialog->Cb_OutputFormat_->setCurrentIndex(dialog->Cb_OutputFormat_->findData(efPng));
    // Makes an empty file and reports whether that worked. The file is closed when the local
    // object goes out of scope.
    auto touch = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly);
    };
    for (const char *name : {"12-002.jpg", "12-002.html", "12-002.png", "12-003.html", "12-004.jpg"})
        ASSERT_TRUE(touch(Out(QString::fromLatin1(name))));
    ASSERT_TRUE(touch(previews + QStringLiteral("tn_12-002.jpg")));
    // The page of 12-004 cannot be deleted as a file: it is ignored, the rest goes.
    ASSERT_TRUE(QDir(FOut).mkpath(QStringLiteral("12-004.html/inside")));
    dialog->Files->clearSelection();
    for (const int row : {1, 2, 3, 5})
        dialog->Files->topLevelItem(row)->setSelected(true);
    // One answer for each of the two questions expected, for 12-002 and for 12-004.
    FPrompter.Answer(mrYes);
    FPrompter.Answer(mrYes);
    dialog->Action_EntfernenExecute();
    // Asked once per picture row whose main ".jpg" exists; 12-003 has only its page, the header
    // has no files.
    EXPECT_EQ(FPrompter.Texts(), (QStringList{FormatLangText(164, {QDir::toNativeSeparators(Out(QStringLiteral("12-002.jpg")))}),
                                              FormatLangText(164, {QDir::toNativeSeparators(Out(QStringLiteral("12-004.jpg")))})}));
    for (const char *gone : {"12-002.jpg", "12-002.html", "12-004.jpg"})
        EXPECT_FALSE(QFileInfo::exists(Out(QString::fromLatin1(gone)))) << gone;
    // The preview goes with its picture and has no question of its own. It is looked for in the
    // preview folder under the prefix, here as tn_12-002.jpg.
    EXPECT_FALSE(QFileInfo::exists(previews + QStringLiteral("tn_12-002.jpg")));
    EXPECT_TRUE(QFileInfo::exists(Out(QStringLiteral("12-002.png")))) << "only the .jpg names are removed";
    // Without a main picture there was no question and so no consent, and the page is left alone
    // although its row is gone.
    EXPECT_TRUE(QFileInfo::exists(Out(QStringLiteral("12-003.html"))));
    EXPECT_TRUE(QFileInfo(Out(QStringLiteral("12-004.html"))).isDir());
    EXPECT_EQ(Rows(*dialog), (QStringList{QStringLiteral("001 12-001"), QStringLiteral("002 12-005")}));
}

// In a tree widget the current row and the selected rows can differ. Real mouse clicks bring about
// that state, and both inserting and editing then have to follow the selection.
TEST_F(ListeExportieren, InsertAndEditActOnTheSelectedRowNotTheCurrentOne)
{
    auto dialog = Dialog();
    dialog->AddPictures(FKeys);
    dialog->FormShow();
    dialog->Chk_DoPreview->setChecked(true);
    dialog->Chk_DoHTMLIndex->setChecked(true);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to the
    // tree itself. The window has to be on screen by then, otherwise the items have no usable
    // place.
    auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
        QTreeWidgetItem *item = dialog->Files->topLevelItem(row);
        QTest::mouseClick(dialog->Files->viewport(), Qt::LeftButton, modifiers,
                          dialog->Files->visualItemRect(item).center());
    };
    // Row 2 selected; a Ctrl+click on row 4 and another one leave row 4 current but unselected.
    click(1, Qt::NoModifier);
    click(3, Qt::ControlModifier);
    click(3, Qt::ControlModifier);
    // Both conditions are asserted, since the results below would prove nothing if the current row
    // were also the selected one.
    ASSERT_EQ(dialog->Files->selectedItems(), QList<QTreeWidgetItem *>{dialog->Files->topLevelItem(1)});
    ASSERT_EQ(dialog->Files->currentItem(), dialog->Files->topLevelItem(3));
    ASSERT_TRUE(dialog->Action_InsertTable->isEnabled());
    WhenShown<TDlgExportTable>([](TDlgExportTable &editor) {
        editor.Edit_RowCount->setValue(2);
        editor.Action_Okay->trigger();
    });
    dialog->Action_InsertTable->trigger();
    // The table stands in front of 12-002, the selected row. Had the current row counted, it would
    // be in front of 12-004.
    EXPECT_EQ(Rows(*dialog), (QStringList{QStringLiteral("001 12-001"), QStringLiteral("002 ") + GetLangText(145),
                                          QStringLiteral("003 12-002"), QStringLiteral("004 12-003"),
                                          QStringLiteral("005 12-004"), QStringLiteral("006 12-005")}));

    // The new table is selected; the current row moves to a picture without selecting it.
    click(4, Qt::ControlModifier);
    click(4, Qt::ControlModifier);
    ASSERT_EQ(dialog->Files->selectedItems(), QList<QTreeWidgetItem *>{dialog->Files->topLevelItem(1)});
    ASSERT_EQ(dialog->Files->currentItem(), dialog->Files->topLevelItem(4));
    // Shows that the table editor really opened. With the current row, a picture, as the target it
    // would not, and the checks inside the callback would be skipped silently.
    bool edited = false;
    WhenShown<TDlgExportTable>([&edited](TDlgExportTable &editor) {
        edited = true;
        // The count of 2 identifies the table inserted above.
        EXPECT_EQ(editor.Edit_RowCount->value(), 2);
        editor.Edit_RowCount->setValue(6);
        editor.Action_Okay->trigger();
    });
    dialog->Action_EditEntry->trigger();
    if (!edited) // the editor never came: the timer must not act on a later dialog
        QApplication::processEvents();
    EXPECT_TRUE(edited);
    EXPECT_EQ(dialog->Files->topLevelItem(1)->text(2), FormatLangText(146, {6}));
}

// 12-001 has no file yet and is written without a question, so the asker is first called for
// 12-002, when the run is under way. The error has to reach the caller, but only after the dialog
// is usable again.
TEST_F(ListeExportieren, ADatabaseErrorDuringARunGivesTheDialogBack)
{
    auto dialog = Dialog();
    dialog->AddPictures(FKeys);
    dialog->FormShow();
    dialog->show();
    dialog->Lbl_Ausgabeverzeichnis->setText(FOut);
    QFile existing(Out(QStringLiteral("12-002.jpg")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    // The question is asked in the middle of the run; what it throws stands for any error of
    // the catalogue there.
    dialog->SetAsker([](const QString &) -> int { throw EDatabaseError(QStringLiteral("connection lost"), ZDbErrorKind::ConnectionLost); });
    EXPECT_THROW(dialog->Action_ExportExecute(), EDatabaseError);
    EXPECT_TRUE(dialog->isEnabled());
    EXPECT_TRUE(dialog->findChildren<TDlgListeExportierenProgress *>().isEmpty());
    // The override cursor belongs to the whole application, so one left behind by the error would
    // stay on every window.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The order of the cases matters because they share the output folder. The first finds it empty,
// while the later ones meet the files written before them and therefore get questions about
// replacing.
TEST_F(ListeExportieren, TheEndOfARunSaysWhereTheFilesAre)
{
    const QString previews = FFiles.filePath(QStringLiteral("klein")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(previews));
    const struct
    {
        const char *name;
        bool preview;
        QList<int> answers;
        int text;
    } cases[] = {
        {"pictures only", false, {}, 9052},
        {"pictures and previews in their own folder", true, {}, 9053},
        {"ended by cancelling the question", false, {raYes, raCancel}, 9054},
    };
    for (const auto &c : cases) {
        FPrompter.Clear();
        auto dialog = Dialog();
        dialog->AddPictures(FKeys);
        dialog->FormShow();
        dialog->Lbl_Ausgabeverzeichnis->setText(FOut);
        dialog->Chk_DoPreview->setChecked(c.preview);
        dialog->Lbl_PrvAusgabeverzeichnis->setText(previews);
        // A copy, because the asker uses the answers up while the table is constant. Once the list
        // is empty each further question is answered with yes.
        QList<int> answers = c.answers;
        dialog->SetAsker([&answers](const QString &) { return answers.isEmpty() ? int(raYes) : answers.takeFirst(); });
        dialog->Action_ExportExecute();
        const int written = int(dialog->WrittenFiles().size());
        // The folders are named without their trailing slash, which would end the sentence in "/.".
        const QString out = QDir::toNativeSeparators(QDir::cleanPath(FOut));
        const QString shownPreviews = QDir::toNativeSeparators(QDir::cleanPath(previews));
        // The comparison below is only worth something if the dialog was given a folder with a
        // trailing slash.
        ASSERT_TRUE(previews.endsWith(QLatin1Char('/')));
        const QVariantList args = c.text == 9053 ? QVariantList{written, out, shownPreviews} : QVariantList{written, out};
        // The closing message is the last one shown. With no message at all the index is -1, for
        // which value() returns an empty text and the check fails cleanly.
        EXPECT_EQ(FPrompter.Texts().value(FPrompter.Texts().size() - 1), FormatLangText(c.text, args)) << c.name;
        // Five pictures give 5 files, or 10 with a preview each. In the cancelled case the yes
        // replaces 12-001 and the cancel stops at 12-002, which leaves 1.
        EXPECT_EQ(written, c.text == 9054 ? 1 : c.preview ? 10 : 5) << c.name;
    }
}

// The refusal has to come before anything is written: there is a single message, no written file,
// and the dialog turns to the page on which the folder is chosen.
TEST_F(ListeExportieren, AFolderThatCannotBeWrittenIsRefusedInGerman)
{
    // A folder nobody may write into, root included.
    const QString folder = QStringLiteral("/sys/");
    // The reason depends on the system, so it is asked for here and expected again inside the
    // message. An empty reason means that the folder can be written to and the case cannot be
    // played.
    const QString reason = FolderWriteError(folder);
    if (reason.isEmpty())
        GTEST_SKIP() << "this system lets files be made in /sys";
    auto dialog = Dialog();
    dialog->AddPictures(FKeys);
    dialog->FormShow();
    dialog->Lbl_Ausgabeverzeichnis->setText(folder);
    dialog->Action_ExportExecute();
    ASSERT_EQ(FPrompter.Texts().size(), 1);
    EXPECT_EQ(FPrompter.Texts().first(), FormatLangText(kExportFolderNotWritableText, {folder, reason}));
    // The check above takes its text from the language file and would accept any wording there;
    // this one pins the German sentence itself.
    EXPECT_TRUE(FPrompter.Texts().first().startsWith(QStringLiteral("In den Ordner /sys/ kann nicht geschrieben werden.")));
    EXPECT_EQ(dialog->PageControl->currentWidget(), dialog->Sheet_Bild);
    EXPECT_TRUE(dialog->WrittenFiles().isEmpty());
}

TEST_F(ListeExportieren, FolderFieldsShowThatTheyAreChosenNotTyped)
{
    auto dialog = Dialog();
    dialog->FormShow();
    for (QLabel *label : {dialog->Lbl_Ausgabeverzeichnis, dialog->Lbl_PrvAusgabeverzeichnis}) {
        EXPECT_EQ(label->frameShape(), QFrame::NoFrame) << label->objectName().toStdString();
        EXPECT_EQ(label->focusPolicy(), Qt::NoFocus) << label->objectName().toStdString();
        EXPECT_EQ(label->toolTip(), GetFormText(QStringLiteral("DlgListeExportieren"), label->objectName() + QStringLiteral("__hint__")));
        // Two missing texts would also be equal, so the hint is checked for having content as
        // well.
        EXPECT_FALSE(label->toolTip().isEmpty());
        EXPECT_TRUE(label->font().underline());
    }
}

// The first run has no output folder and must be refused with text 157. The same dialog then runs
// again with a folder, which shows that a refusal leaves it usable.
TEST_F(ListeExportieren, ARunFromTheDialogWritesTheListAndRefusesWithItsText)
{
    auto dialog = Dialog();
    dialog->AddPictures(FKeys);
    dialog->FormShow();
    dialog->Action_ExportExecute();
    EXPECT_EQ(FPrompter.Texts().value(0), GetLangText(157));
    EXPECT_EQ(dialog->PageControl->currentWidget(), dialog->Sheet_Bild);
    dialog->Lbl_Ausgabeverzeichnis->setText(FOut);
    dialog->Cb_OutputFormat_->setCurrentIndex(dialog->Cb_OutputFormat_->findData(efPng));
    // The enum value serves directly as the index of the combo box, so the order of its entries
    // has to match the enum. The output format above is found by its data instead.
    dialog->Cb_Resizing->setCurrentIndex(erLongSide);
    dialog->Edit_Maxbreite->setValue(60);
    dialog->Action_ExportExecute();
    EXPECT_EQ(dialog->WrittenFiles().size(), 5);
    EXPECT_EQ(FPrompter.Texts().last(), FormatLangText(9052, {5, QDir::toNativeSeparators(QDir::cleanPath(FOut))}));
    ZBitmap read;
    LoadPngFile(Out(QStringLiteral("12-003.png")), read);
    // The source is 120 by 80. A long side of 60 halves it, and the height follows to 40.
    EXPECT_EQ(read.Width(), 60);
    EXPECT_EQ(read.Height(), 40);
    EXPECT_TRUE(dialog->isEnabled());
}

// Follows a definition through its whole life: stored, opened, changed, saved and read again from
// the database.
TEST_F(ListeExportieren, ADefinitionOpensWithItsEntriesAndSavesThem)
{
    const QString key = AddCaptionedRow(*FDb, tExportdefs, QStringLiteral("Web"), [this](ZDataRecord &r) {
        r.FieldByID(116)->SetAsString(FOut);
        // A record with field 166 at 0 and field 162 true opens with the resizing erMaximum.
        // Saving then writes erMaximum to 166 and clears 162, as the checks at the end show.
        r.FieldByID(166)->SetAsInteger(0);
        r.FieldByID(162)->SetAsBoolean(true);
    });
    {
        std::unique_ptr<ZDataRecord> record = FDb->GetTable(tExportdefs)->FindByUkey(key);
        // The cast to a reference throws if the table delivers another class, which also backs the
        // unchecked cast further down.
        auto &definition = dynamic_cast<ZExportDef &>(*record);
        for (const QString &picture : FKeys.mid(0, 3))
            ASSERT_TRUE(definition.AddPicture(picture));
    }
    std::unique_ptr<ZDataRecord> record = FDb->GetTable(tExportdefs)->FindByUkey(key);
    // Ownership passes from the record pointer to the dialog. The release has to happen within
    // this expression, or two owners would delete the same object.
    auto dialog = Dialog(std::unique_ptr<ZExportDef>(static_cast<ZExportDef *>(record.release())));
    for (auto &entry : LoadExportEntries(*FDb, key))
        dialog->AddEntry(std::move(entry));
    dialog->FormShow();
    EXPECT_TRUE(dialog->windowTitle().endsWith(QStringLiteral(" [Web]")));
    EXPECT_EQ(dialog->Cb_Resizing->currentIndex(), erMaximum);
    EXPECT_EQ(dialog->Lbl_Ausgabeverzeichnis->text(), FOut);
    EXPECT_EQ(dialog->EntryCount(), 3);
    EXPECT_EQ(dialog->Action_SaveExportDef->text(), GetLangText(149));
    // Filling the list and the controls from the record must not count as a change, otherwise
    // closing an untouched definition would ask to save it.
    EXPECT_FALSE(dialog->Modified());
    dialog->Files->clearSelection();
    dialog->Files->topLevelItem(2)->setSelected(true);
    dialog->Action_AufwaertsExecute();
    dialog->Chk_DoGrayScale->setChecked(true);
    EXPECT_TRUE(dialog->Modified());
    dialog->Action_SaveExportDefExecute();
    EXPECT_FALSE(dialog->Modified());
    // Read afresh by key, so the checks see what was stored and not what the dialog holds in
    // memory.
    std::unique_ptr<ZDataRecord> saved = FDb->GetTable(tExportdefs)->FindByUkey(key);
    EXPECT_TRUE(saved->FieldByID(142)->AsBoolean());
    EXPECT_FALSE(saved->FieldByID(162)->AsBoolean());
    EXPECT_EQ(saved->FieldByID(166)->AsInteger(), erMaximum);
    QStringList pictures;
    for (const auto &entry : LoadExportEntries(*FDb, key))
        pictures.append(entry->FieldByID(ZExportDefEntry::FieldBild)->AsString());
    // The third row was moved up by one, so the order 1, 2, 3 became 1, 3, 2 and survived the
    // saving.
    EXPECT_EQ(pictures, (QStringList{FKeys[0], FKeys[2], FKeys[1]}));
}

// The property dialog of a new definition, played: a name given and saved, or cancelled.
class ZNamingEditor : public ZEntityEditor
{
public:
    ZNamingEditor() { SetEntityEditor(this); }
    ~ZNamingEditor() override { SetEntityEditor(nullptr); }
    // An empty key tells the caller that the user cancelled, and the record is then dropped
    // without being inserted. Otherwise the returned key is that of the stored row.
    QString EditEntity(std::unique_ptr<ZEntry> record) override
    {
        if (Name.isEmpty())
            return QString();
        record->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
        record->FieldByID(1)->SetAsString(Name);
        record->InsertRecord();
        return record->Ukey();
    }
    QString Name;
};

// The editor starts without a name, so the first save is cancelled and must leave the dialog
// without a definition. The second one creates the record and binds the dialog to it, after which
// the save action carries text 149 instead of 150.
TEST_F(ListeExportieren, BrowserPicturesSaveAsANewDefinition)
{
    ZNamingEditor editor;
    auto dialog = Dialog();
    dialog->AddPictures(FKeys.mid(0, 2));
    dialog->FormShow();
    EXPECT_EQ(dialog->Action_SaveExportDef->text(), GetLangText(150));
    dialog->Action_SaveExportDefExecute();
    EXPECT_EQ(dialog->ExportDef(), nullptr) << "a cancelled property dialog saved";
    editor.Name = QStringLiteral("Neu");
    // Set after the cancelled attempt, so the value 33 in field 106 can only come from the second
    // save.
    dialog->Edit_Compression->setValue(33);
    dialog->Action_SaveExportDefExecute();
    ASSERT_NE(dialog->ExportDef(), nullptr);
    EXPECT_TRUE(dialog->windowTitle().endsWith(QStringLiteral(" [Neu]")));
    EXPECT_EQ(dialog->Action_SaveExportDef->text(), GetLangText(149));
    const QString key = dialog->ExportDef()->Ukey();
    EXPECT_EQ(LoadExportEntries(*FDb, key).size(), 2u);
    std::unique_ptr<ZDataRecord> saved = FDb->GetTable(tExportdefs)->FindByUkey(key);
    EXPECT_EQ(saved->FieldByID(106)->AsInteger(), 33);
}

TEST_F(ListeExportieren, ClosingAChangedDefinitionAsksToSave)
{
    const QString key = AddCaptionedRow(*FDb, tExportdefs, QStringLiteral("Web"));
    // Each round reads the record again because the previous dialog took ownership of it. Cancel
    // has to keep the dialog open, while no closes it and drops the change.
    for (const ZModalResult answer : {mrCancel, mrNo}) {
        std::unique_ptr<ZDataRecord> record = FDb->GetTable(tExportdefs)->FindByUkey(key);
        auto dialog = Dialog(std::unique_ptr<ZExportDef>(static_cast<ZExportDef *>(record.release())));
        dialog->FormShow();
        dialog->show();
        dialog->Chk_DoGrayScale->setChecked(true);
        FPrompter.Answer(answer);
        dialog->Action_Close->trigger();
        EXPECT_EQ(dialog->isVisible(), answer == mrCancel);
        EXPECT_EQ(FPrompter.Texts().last(), GetLangText(148));
        // Only the cancelled round gets here. The dialog still counts as changed and asks once
        // more, so it needs another answer before it closes.
        if (dialog->isVisible()) {
            FPrompter.Answer(mrNo);
            dialog->Action_Close->trigger();
        }
    }
    // A list from the browser is discarded without a question.
    FPrompter.Clear();
    auto dialog = Dialog();
    dialog->AddPictures(FKeys);
    dialog->FormShow();
    dialog->show();
    dialog->Chk_DoGrayScale->setChecked(true);
    dialog->Action_Close->trigger();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(FPrompter.Messages().isEmpty());
}

// Copied files are not rendered, so switching copying on sets the rendering options back and
// disables them: the compression goes from 50 to 20 and grey scale is unchecked.
TEST_F(ListeExportieren, CopyingOriginalsResetsAndLocksTheRendering)
{
    auto dialog = Dialog();
    dialog->FormShow();
    dialog->Chk_DoGrayScale->setChecked(true);
    dialog->Edit_Compression->setValue(50);
    dialog->Chk_CopyOrgs->setChecked(true);
    EXPECT_FALSE(dialog->Chk_DoGrayScale->isChecked());
    EXPECT_FALSE(dialog->Chk_DoGrayScale->isEnabled());
    EXPECT_EQ(dialog->Edit_Compression->value(), 20);
    EXPECT_EQ(dialog->Cb_AntiAliasing->currentIndex(), 2);
    EXPECT_FALSE(dialog->Cb_OutputFormat_->isEnabled());
    // Previews are still rendered when the originals are copied, so the output format becomes
    // available again and its label changes to text 272.
    dialog->Chk_DoPreview->setChecked(true);
    EXPECT_TRUE(dialog->Cb_OutputFormat_->isEnabled());
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("Lbl_Ausgabeformat"))->text(), GetLangText(272));
    dialog->Chk_CopyOrgs->setChecked(false);
    EXPECT_TRUE(dialog->Chk_DoGrayScale->isEnabled());
}

// The list starts with a header alone and then gets two pictures, so the rows are header, "Bild 1"
// and "Bild 2". The preview has to pass over the header to find a picture.
TEST_F(ListeExportieren, WaterMarkPreviewAndPictureWindow)
{
    auto dialog = Dialog();
    // Without any picture entry the preview shows nothing and returns.
    auto header = std::make_unique<ZExportDefEntry>(FDb.get());
    header->FieldByID(ZExportDefEntry::FieldTyp)->SetAsString(kExportHeaderEntry);
    header->FieldByID(ZExportDefEntry::FieldPosition)->SetAsInteger(1);
    dialog->AddEntry(std::move(header));
    dialog->FormShow();
    dialog->Btn_WaterMarkPreviewClick();
    EXPECT_TRUE(dialog->ImagePreview->Bitmap().IsEmpty());

    dialog->AddPictures(FKeys.mid(0, 2));
    dialog->Edit_WaterMarkText->setText(QStringLiteral("XXXXXXXX"));
    dialog->Tb_WaterMarkTransparenz->setValue(100);
    dialog->Chk_WaterMarkFitIn->setChecked(true);
    dialog->Btn_WaterMarkPreviewClick();
    const ZBitmap first = dialog->ImagePreview->Bitmap();
    ASSERT_EQ(first.Width(), 120);
    // The watermark is drawn though its box is off: the plain picture is red and blue only.
    int other = 0;
    for (int y = 0; y < first.Height(); ++y)
        for (int x = 0; x < first.Width(); ++x) {
            const QRgb p = first.Pixel(x, y);
            // Pure red and pure blue have no green and one channel at 255, so neither counts. A
            // grey of 128 in each channel does, because its green is above 60.
            if (qGreen(p) > 60 || (qRed(p) < 150 && qBlue(p) < 150))
                ++other;
        }
    EXPECT_GT(other, 20);

    dialog->Files->setCurrentItem(dialog->Files->topLevelItem(2));
    dialog->Action_BildAnzeigeExecute();
    ASSERT_TRUE(dialog->ShowPicture()->isVisible());
    EXPECT_EQ(dialog->ShowPicture()->windowTitle(), QStringLiteral("Bild 2"));
    // The open window follows the current row. A header has no picture, so the title is emptied
    // while the window stays, and running the action again hides it.
    dialog->Files->setCurrentItem(dialog->Files->topLevelItem(0));
    EXPECT_TRUE(dialog->ShowPicture()->windowTitle().isEmpty());
    dialog->Action_BildAnzeigeExecute();
    EXPECT_FALSE(dialog->ShowPicture()->isVisible());
}

// Yes and no each have a variant for the remaining files, chosen by the check box. Cancelling
// ignores the box, and closing the window counts as cancelling.
TEST_F(ListeExportieren, ReplaceQuestionAnswers)
{
    const struct
    {
        const char *button;
        bool forAll;
        int answer;
    } cases[] = {{"Btn_Yes", false, raYes}, {"Btn_Yes", true, raYesForAll}, {"Btn_No", false, raNo},
                 {"Btn_No", true, raNoForAll}, {"Btn_Cancel", true, raCancel}, {"", false, raCancel}};
    for (const auto &c : cases) {
        WhenShown<TDlgReplaceFile>([&](TDlgReplaceFile &question) {
            EXPECT_EQ(question.Lbl_File_->text(), QStringLiteral("b.jpg"));
            EXPECT_TRUE(question.Lbl_Directory_->text().endsWith(QStringLiteral("a/")));
            question.Chk_ForAll->setChecked(c.forAll);
            // The empty name stands for the case without a button.
            if (*c.button)
                question.findChild<QPushButton *>(QString::fromLatin1(c.button))->click();
            else
                question.close(); // the window's close box
        });
        EXPECT_EQ(AskReplaceFile(QStringLiteral("/x/a/b.jpg")), c.answer) << c.button << c.forAll;
    }
}

TEST_F(ListeExportieren, ScreenshotsOfThePages)
{
    if (qEnvironmentVariable("ORVENA_SCREENSHOT_DIR").isEmpty())
        GTEST_SKIP() << "screenshots only when asked for";
    auto dialog = Dialog();
    dialog->AddPictures(FKeys);
    dialog->FormShow();
    dialog->Lbl_Ausgabeverzeichnis->setText(FOut);
    dialog->Chk_DoPreview->setChecked(true);
    dialog->Chk_DoWaterMark->setChecked(true);
    dialog->Chk_DoHTMLIndex->setChecked(true);
    dialog->Edit_WaterMarkText->setText(QStringLiteral("(c) Orvena"));
    dialog->show();
    // A page with inner tabs also names the tab widget and the sheet to bring to the front; for
    // the others both are null and the step is skipped.
    const struct
    {
        QWidget *page;
        QWidget *sub;
        QTabWidget *tabs;
        const char *name;
    } pages[] = {{dialog->Sheet_Bilder, nullptr, nullptr, "export-1-bilder.png"},
                 {dialog->Sheet_Bild, dialog->Sheet_Ausgabe, dialog->PageControl_Bild, "export-2-bild-ausgabe.png"},
                 {dialog->Sheet_Bild, dialog->Sheet_HTML, dialog->PageControl_Bild, "export-3-bild-html.png"},
                 {dialog->Sheet_Wasserzeichen, nullptr, nullptr, "export-4-wasserzeichen.png"},
                 {dialog->Sheet_Vorschaubild, dialog->Sheet_PrvAusgabe, dialog->PageControl_Vorschau,
                  "export-5-vorschau-ausgabe.png"},
                 {dialog->Sheet_Vorschaubild, dialog->Sheet_PrvHTML, dialog->PageControl_Vorschau,
                  "export-6-vorschau-html.png"}};
    for (const auto &p : pages) {
        dialog->PageControl->setCurrentWidget(p.page);
        if (p.tabs)
            p.tabs->setCurrentWidget(p.sub);
        // The watermark page shows a picture only after its preview has been requested, so this is
        // done before the screenshot is taken.
        if (p.page == dialog->Sheet_Wasserzeichen)
            dialog->Btn_WaterMarkPreviewClick();
        SaveScreenshot(*dialog, QString::fromLatin1(p.name));
    }
    // Opened with show() and not through AskReplaceFile, which would wait for an answer that
    // nobody gives here.
    TDlgReplaceFile question(Out(QStringLiteral("12-001.jpg")));
    question.show();
    SaveScreenshot(question, QStringLiteral("export-7-ersetzen.png"));
}

} // namespace listeexportierentest
