/*
 * Runs the export dialog: a list of picture, header and table entries beside tab pages with the
 * options, which can be exported or saved as a definition. The options travel as one
 * ZExportOptions value, spread over the pages by ApplyOptions and gathered again by ReadOptions,
 * so the widgets hold the current state. Run copies the entries into plain items, hands them with
 * the options to a ZExportRun and reports the outcome. The two functions at the end are the ways
 * in: they add the entries first, then FormShow fills the pages and clears the modified flag, and
 * exec follows.
 */
#include "export/ListeExportieren.h"

#include "framework/NamedWidgets.h"
#include "ActionButtons.h"
#include "DirectoryBrowser.h"
#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "PictureView.h"
#include "Prompter.h"
#include "ShippedTemplates.h"
#include "Tools.h"
#include "WaitCursor.h"
#include "database/CustomisingLoad.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "entities/ExportDef.h"
#include "export/ExportDefinition.h"
#include "export/ExportHeader.h"
#include "export/ExportNames.h"
#include "export/ExportRun.h"
#include "export/ExportShowPicture.h"
#include "export/ExportTable.h"
#include "export/ListeExportierenProgress.h"
#include "imaging/Bitmap.h"
#include "records/TableNumbers.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

using columndata::tExportdefs;
using columndata::tExportdefentries;

namespace {

// Text numbers for the language functions. The 905x texts are given the number of written files
// and then the folder, the one with previews a second folder as well, so their placeholders have
// to fit the calls in Run.
constexpr int kSaveQuestionText = 148;
constexpr int kSaveEditedText = 149;
constexpr int kSaveNewText = 150;
constexpr int kFolderText = 151;
constexpr int kPreviewFolderText = 152;
constexpr int kDeleteExportedText = 164;
constexpr int kExportDoneText = 9052;
constexpr int kExportDoneWithPreviewsText = 9053;
constexpr int kExportEndedEarlyText = 9054;
// HasRight is asked with this code: for the create right while there is no definition, for the
// edit right once there is one.
const QString kDefinitionCode = QStringLiteral("1005");

} // namespace

// Members are initialised in the order the class declares them, not in the order written here.
// Each sheet and inner tab widget must therefore be declared before the pages that take it as
// their parent.
TDlgListeExportieren::TDlgListeExportieren(std::unique_ptr<ZExportDef> definition, QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgListeExportieren"), parent),
      FPageControl(new QTabWidget(this)),
      FPictures(new ZExportPicturesPage(this, FPageControl)),
      FSheetBild(NewTabPage(FPageControl, "Sheet_Bild", QStringLiteral("Bild"))),
      FPageControlBild(NewExportInnerTabs(FSheetBild, "PageControl_Bild")),
      FOutput(new ZExportOutputPage(FPageControlBild)),
      FPictureHtml(new ZExportPictureHtmlPage(FPageControlBild)),
      FWaterMark(new ZExportWaterMarkPage(FPageControl)),
      FSheetVorschaubild(NewTabPage(FPageControl, "Sheet_Vorschaubild", QStringLiteral("Vorschaubild"))),
      FPageControlVorschau(NewExportInnerTabs(FSheetVorschaubild, "PageControl_Vorschau")),
      FPreviewOutput(new ZExportPreviewOutputPage(FPageControlVorschau)),
      FIndex(new ZExportIndexPage(FPageControlVorschau)),
      FExportDef(std::move(definition))
{
    setWindowTitle(QStringLiteral("Exportieren"));
    resize(820, 600);
    auto *layout = new QVBoxLayout(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl, 1);

    Action_Export = NewDialogAction(this, "Action_Export", QStringLiteral("Exportieren"));
    Action_HTMLOnly = NewDialogAction(this, "Action_HTMLOnly", QStringLiteral("Nur HTML erzeugen"));
    Action_SaveExportDef =
        NewDialogAction(this, "Action_SaveExportDef", QStringLiteral("Export speichern"), {QKeySequence(QStringLiteral("Ctrl+S"))});
    Action_Close = NewDialogAction(this, "Action_Close", QString::fromUtf8("Schließen"), CancelKeys());
    layout->addLayout(NewActionButtonRow(this, {Action_Export, Action_HTMLOnly, Action_SaveExportDef, Action_Close}));
    FShowPicture = TDlgOrvena::create<TDlgExportShowPicture>(this);
    // Connect searches the finished widget tree for its fields, so it has to run after the pages
    // are built; a field created later would not mark the dialog as modified.
    Connect();
}

TDlgListeExportieren::~TDlgListeExportieren()
{
    // The rows free their entries; the definition goes with the dialog.
    Files->clear();
}

void TDlgListeExportieren::Connect()
{
    connect(Action_Export, &QAction::triggered, this, [this] { Action_ExportExecute(); });
    connect(Action_HTMLOnly, &QAction::triggered, this, [this] { Action_HTMLOnlyExecute(); });
    connect(Action_SaveExportDef, &QAction::triggered, this, [this] { Action_SaveExportDefExecute(); });
    connect(Action_Close, &QAction::triggered, this, [this] { reject(); });
    connect(Action_Aufwaerts, &QAction::triggered, this, [this] { Action_AufwaertsExecute(); });
    connect(Action_Abwaerts, &QAction::triggered, this, [this] { Action_AbwaertsExecute(); });
    connect(Action_InsertHeader, &QAction::triggered, this, [this] { Action_InsertHeaderExecute(); });
    connect(Action_InsertTable, &QAction::triggered, this, [this] { Action_InsertTableExecute(); });
    connect(Action_EditEntry, &QAction::triggered, this, [this] { Action_EditEntryExecute(); });
    connect(FPictures->Action_Entfernen, &QAction::triggered, this, [this] { Action_EntfernenExecute(); });
    connect(FPictures->Action_BildAnzeige, &QAction::triggered, this, [this] { Action_BildAnzeigeExecute(); });
    connect(FWaterMark->Btn_WaterMarkPreview, &QPushButton::clicked, this, [this] { Btn_WaterMarkPreviewClick(); });
    connect(FWaterMark, &ZExportWaterMarkPage::Edited, this, [this] { SetModified(); });
    connect(Files, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateSelection(); });
    connect(Btn_Ordner, &QPushButton::clicked, this, [this] { ChooseFolder(Lbl_Ausgabeverzeichnis, kFolderText); });
    connect(Btn_PrvOrdner, &QPushButton::clicked, this, [this] { ChooseFolder(Lbl_PrvAusgabeverzeichnis, kPreviewFolderText); });
    connect(Btn_HTMLEmbedFile, &QToolButton::clicked, this, [this] { ChooseTemplate(Edit_HTMLEmbedFile); });
    connect(FIndex->Btn_HTMLIndexFile, &QToolButton::clicked, this, [this] { ChooseTemplate(Edit_HTMLIndexFile); });
    connect(FIndex->Btn_HTMLOverviewFile, &QToolButton::clicked, this, [this] { ChooseTemplate(Edit_HTMLOverviewFile); });
    // A QLabel has no clicked signal, so eventFilter catches the mouse release on the two folder
    // labels.
    for (QLabel *label : {Lbl_Ausgabeverzeichnis, Lbl_PrvAusgabeverzeichnis})
        label->installEventFilter(this);
    // These signals also fire when code sets a value. FFilling keeps ApplyOptions from marking the
    // dialog as modified and from updating the enabling after every single field.
    auto changed = [this] {
        if (!FFilling) {
            SetModified();
            UpdateDependencies();
        }
    };
    for (QCheckBox *box : findChildren<QCheckBox *>())
        connect(box, &QCheckBox::toggled, this, changed);
    for (QComboBox *combo : findChildren<QComboBox *>())
        connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this, changed);
    for (QSpinBox *spin : findChildren<QSpinBox *>())
        connect(spin, qOverload<int>(&QSpinBox::valueChanged), this, changed);
    // A spin box contains a line edit that findChildren returns as well; it is skipped because
    // valueChanged already covers it. textEdited fires for typing but not for setText, so FFilling
    // need not be asked here, and ChooseTemplate has to call SetModified itself.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        if (edit->parent() != nullptr && qobject_cast<QSpinBox *>(edit->parent()) == nullptr)
            connect(edit, &QLineEdit::textEdited, this, [this] { SetModified(); });
    connect(Tb_WaterMarkTransparenz, &QSlider::valueChanged, this, changed);
    // This is the box's second handler, as the loop above found it too. Slots run in the order of
    // connection: a click first marks the change, then applies what copying the originals means
    // for the other options.
    connect(Chk_CopyOrgs, &QCheckBox::toggled, this, [this] {
        if (!FFilling)
            CopyOrgsChanged();
    });
}

// Brings the other options in line with the box. UpdateDependencies comes last so that the
// enabling is worked out from the final values. Unchecking the box does not bring back the
// preview's frame setting.
void TDlgListeExportieren::CopyOrgsChanged()
{
    // The preview keeps its own rendering, all but its frame.
    if (Chk_CopyOrgs->isChecked())
        FPreviewOutput->Pass.Frame->setChecked(false);
    FOutput->ApplyCopyOrgs();
    UpdateDependencies();
}

// Works out visible tabs and enabled fields from the check boxes alone, so it can be called after
// any change. It ends with UpdateSelection because the entry actions depend on the index box as
// well.
void TDlgListeExportieren::UpdateDependencies()
{
    const bool preview = Chk_DoPreview->isChecked();
    FIndex->UpdateEnabling(preview);
    // The tabs are found by their page and not by number, so their order may change. A hidden tab
    // keeps its widgets, and ReadOptions still collects their values.
    PageControl->setTabVisible(PageControl->indexOf(Sheet_Vorschaubild), preview);
    PageControl->setTabVisible(PageControl->indexOf(Sheet_Wasserzeichen), Chk_DoWaterMark->isChecked());
    FOutput->UpdateEnabling();
    FPreviewOutput->UpdateEnabling();
    FPictureHtml->UpdateEnabling();
    FWaterMark->UpdateEnabling();
    Action_HTMLOnly->setEnabled(Chk_DoHTMLEmbed->isChecked() || Chk_DoHTMLIndex->isChecked());
    UpdateSelection();
}

void TDlgListeExportieren::UpdateSelection()
{
    FPictures->UpdateActions(Chk_DoHTMLIndex->isChecked());
    // The preview is loaded only while its window is open; a hidden window costs nothing when the
    // selection moves.
    if (FShowPicture && FShowPicture->isVisible())
        ShowSelectedPicture();
}

// Has to be called again after the first save, because text and required right then change: a user
// who may create but not edit definitions loses the action at that point. It is disabled as well
// as hidden, since Action_SaveExportDefExecute checks isEnabled.
void TDlgListeExportieren::UpdateSaveAction()
{
    const bool allowed = FExportDef ? HasRight(kDefinitionCode, kRightEdit) : HasRight(kDefinitionCode, kRightCreate);
    Action_SaveExportDef->setText(GetLangText(FExportDef ? kSaveEditedText : kSaveNewText));
    Action_SaveExportDef->setVisible(allowed);
    Action_SaveExportDef->setEnabled(allowed);
}

void TDlgListeExportieren::ApplyOptions(const ZExportOptions &o)
{
    FFilling = true;
    FOutput->Load(o);
    FPictureHtml->Load(o);
    FWaterMark->Load(o);
    FPreviewOutput->Load(o);
    FIndex->Load(o);
    // "Originale kopieren" comes last: it resets the rendering options of the main picture.
    Chk_CopyOrgs->setChecked(o.CopyOrgs);
    // Called by hand: the box's own handler does nothing while FFilling is set, and setChecked
    // sends no signal at all when the state stays the same.
    CopyOrgsChanged();
    FFilling = false;
    UpdateDependencies();
}

ZExportOptions TDlgListeExportieren::ReadOptions() const
{
    ZExportOptions o;
    FOutput->Save(o);
    FPictureHtml->Save(o);
    FWaterMark->Save(o);
    FPreviewOutput->Save(o);
    FIndex->Save(o);
    // An export that has not been saved leaves DefinitionName at its default.
    if (FExportDef)
        o.DefinitionName = FExportDef->FieldByID(1)->AsString();
    return o;
}

// Needs the entries in the list already, as it selects the first row. Without a definition the
// pages start from default-constructed options.
void TDlgListeExportieren::FormShow()
{
    // The plain title is kept so that the first save can add the name later, giving for example
    // "Exportieren [Web]".
    FBaseCaption = windowTitle();
    if (FExportDef) {
        setWindowTitle(FBaseCaption + QStringLiteral(" [") + FExportDef->FieldByID(1)->AsString() + QLatin1Char(']'));
        ApplyOptions(LoadExportOptions(*FExportDef));
    } else {
        ApplyOptions(ZExportOptions());
    }
    if (Files->topLevelItemCount() > 0)
        Files->setCurrentItem(Files->topLevelItem(0));
    UpdateSaveAction();
    // Comes last, so that filling the pages and selecting a row leave no unsaved change behind.
    FModified = false;
}

int TDlgListeExportieren::EntryCount() const
{
    return FPictures->EntryCount();
}

ZExportDefEntry *TDlgListeExportieren::EntryOfRow(int row) const
{
    return FPictures->EntryOfRow(row);
}

// For entries loaded before the dialog is shown. Unlike InsertEntry it does not mark the dialog as
// modified.
void TDlgListeExportieren::AddEntry(std::unique_ptr<ZExportDefEntry> entry)
{
    FPictures->AddEntry(std::move(entry));
}

void TDlgListeExportieren::AddPictures(const QStringList &keys)
{
    FPictures->AddPictures(keys);
}

void TDlgListeExportieren::InsertEntry(std::unique_ptr<ZExportDefEntry> entry)
{
    FPictures->InsertEntry(std::move(entry));
    SetModified();
}

void TDlgListeExportieren::Action_InsertHeaderExecute()
{
    QString file;
    QString caption;
    if (!EditExportHeader(file, caption))
        return;
    auto entry = std::make_unique<ZExportDefEntry>(DataBase);
    entry->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    entry->FieldByID(ZExportDefEntry::FieldTyp)->SetAsString(kExportHeaderEntry);
    entry->FieldByID(ZExportDefEntry::FieldFileName)->SetAsString(file);
    entry->FieldByID(ZExportDefEntry::FieldParam1)->SetAsString(caption);
    InsertEntry(std::move(entry));
}

void TDlgListeExportieren::Action_InsertTableExecute()
{
    // 0 makes the editor start with the column count used last. The confirmed count is stored as
    // digits in Param1, and Action_EditEntryExecute turns it back into a number.
    int count = 0;
    if (!EditExportTable(count))
        return;
    auto entry = std::make_unique<ZExportDefEntry>(DataBase);
    entry->FieldByID(FieldIdUkey)->SetAsString(NewRecordKey());
    entry->FieldByID(ZExportDefEntry::FieldTyp)->SetAsString(kExportTableEntry);
    entry->FieldByID(ZExportDefEntry::FieldParam1)->SetAsString(QString::number(count));
    InsertEntry(std::move(entry));
}

// The editors work on copies of the fields, which are written back after OK, so a cancel leaves
// the entry as it was. Other entry types return before the row is rewritten or the dialog marked
// as modified.
void TDlgListeExportieren::Action_EditEntryExecute()
{
    QTreeWidgetItem *item = FPictures->SelectedRow();
    if (!item)
        return;
    ZExportDefEntry &entry = ZExportPicturesPage::EntryOf(item);
    const QString type = ZExportPicturesPage::TypeOf(entry);
    if (type == kExportHeaderEntry) {
        QString file = entry.FieldByID(ZExportDefEntry::FieldFileName)->AsString();
        QString caption = entry.FieldByID(ZExportDefEntry::FieldParam1)->AsString();
        if (!EditExportHeader(file, caption))
            return;
        entry.FieldByID(ZExportDefEntry::FieldFileName)->SetAsString(file);
        entry.FieldByID(ZExportDefEntry::FieldParam1)->SetAsString(caption);
    } else if (type == kExportTableEntry) {
        // Text that is no number gives 0, so the editor then starts with the count used last.
        int count = entry.FieldByID(ZExportDefEntry::FieldParam1)->AsString().toInt();
        if (!EditExportTable(count))
            return;
        entry.FieldByID(ZExportDefEntry::FieldParam1)->SetAsString(QString::number(count));
    } else {
        return;
    }
    FPictures->RewriteRow(item);
    SetModified();
}

void TDlgListeExportieren::Action_AufwaertsExecute()
{
    // A disabled action does not trigger, so this check matters for direct calls: they must not
    // mark the list as modified when no move is possible.
    if (!Action_Aufwaerts->isEnabled())
        return;
    FPictures->MoveSelectedUp();
    SetModified();
    UpdateSelection();
}

void TDlgListeExportieren::Action_AbwaertsExecute()
{
    if (!Action_Abwaerts->isEnabled())
        return;
    FPictures->MoveSelectedDown();
    SetModified();
    UpdateSelection();
}

// Removes the selected rows and, if the user agrees for the picture in question, its exported
// files. The names are worked out from the options as the dialog shows them now, so files exported
// to another folder are not looked for after the folder was changed.
void TDlgListeExportieren::Action_EntfernenExecute()
{
    const QList<QTreeWidgetItem *> selected = Files->selectedItems();
    if (selected.isEmpty())
        return;
    const ZExportOptions options = ReadOptions();
    const int count = Files->topLevelItemCount();
    // In list order and with the positions of the list as it was, so that "%cfp%" names the
    // files as the run did.
    std::vector<std::pair<int, QTreeWidgetItem *>> rows;
    for (QTreeWidgetItem *item : selected)
        rows.emplace_back(Files->indexOfTopLevelItem(item), item);
    std::sort(rows.begin(), rows.end());
    // With rows 1 and 3 of five selected, the files are looked up as positions 2 and 4 of 5, even
    // though the second item has moved up to row 2 once the first is gone.
    for (const auto &[row, item] : rows) {
        if (const std::unique_ptr<ZBild> picture = ZExportPicturesPage::PictureOf(ZExportPicturesPage::EntryOf(item))) {
            const ZExportedFiles files = ExportedFilesOf(*picture, options, row + 1, count);
            // The main file decides: if it does not exist, nothing is asked, and a page or preview
            // still on the disk stays there. One yes covers all three files.
            if (!files.Main.isEmpty() && QFileInfo(files.Main).isFile()
                && AskYesNoLangFmt(kDeleteExportedText, {QDir::toNativeSeparators(files.Main)}) == mrYes) {
                // A file that cannot be deleted stays; its row goes all the same.
                for (const QString &path : {files.Main, files.Page, files.Preview})
                    if (!path.isEmpty() && QFileInfo(path).isFile())
                        QFile::remove(path);
            }
        }
        // The index is looked up afresh because each removal shifts the rows behind it. Taking the
        // item out of the tree hands its ownership to this code, hence the delete.
        delete Files->takeTopLevelItem(Files->indexOfTopLevelItem(item));
    }
    FPictures->RenumberRows();
    SetModified();
    UpdateSelection();
}

void TDlgListeExportieren::ShowSelectedPicture()
{
    // The current row counts here, not the selection, so one picture is shown even when several
    // rows are selected.
    QTreeWidgetItem *item = Files->currentItem();
    const std::unique_ptr<ZBild> picture = item ? ZExportPicturesPage::PictureOf(ZExportPicturesPage::EntryOf(item)) : nullptr;
    // Without a row, a picture or a database the window is cleared, so that it does not go on
    // showing the picture of another row.
    if (!picture || !DataBase) {
        FShowPicture->ClearPicture();
        return;
    }
    ZBitmap bitmap;
    DataBase->LoadPreview(*picture, bitmap, 0);
    FShowPicture->ShowBitmap(bitmap, picture->GetExportCaption());
}

void TDlgListeExportieren::Action_BildAnzeigeExecute()
{
    if (FShowPicture->isVisible()) {
        FShowPicture->hide();
        return;
    }
    // UpdateSelection loads nothing while the window is hidden, so opening it has to fetch the
    // picture itself.
    FShowPicture->show();
    ShowSelectedPicture();
}

void TDlgListeExportieren::Btn_WaterMarkPreviewClick()
{
    const int count = Files->topLevelItemCount();
    if (count == 0 || !DataBase)
        return;
    ZWaitCursor hourglass;
    const ZExportOptions options = ReadOptions();
    // The next picture entry after the one shown last, round once; none at all shows nothing.
    for (int step = 1; step <= count; ++step) {
        // With three rows and row 2 shown last, the steps try 0, 1 and then 2 again, so a lone
        // picture is simply drawn once more. The modulo also brings the index back into range when
        // rows were removed in the meantime.
        const int index = (FPreviewEntry + step) % count;
        const std::unique_ptr<ZBild> picture = ZExportPicturesPage::PictureOf(*EntryOfRow(index));
        if (!picture)
            continue;
        // Stored before rendering, so that a picture whose rendering was cancelled is passed over
        // at the next click.
        FPreviewEntry = index;
        ZBitmap bitmap;
        if (RenderWaterMarkPreview(*DataBase, *picture, options, bitmap))
            FWaterMark->ImagePreview->SetBitmap(bitmap);
        return;
    }
}

void TDlgListeExportieren::ChooseFolder(QLabel *label, int caption)
{
    const QString chosen = BrowseForFolder(GetLangText(caption), label->text(), QString());
    if (chosen.isEmpty())
        return;
    QString folder = chosen;
    // The folder is kept with a closing slash: "D:/Web" becomes "D:/Web/".
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    label->setText(folder);
    // Choosing the main folder also fills a preview folder that is still empty; one already chosen
    // is left alone.
    if (label == Lbl_Ausgabeverzeichnis && Lbl_PrvAusgabeverzeichnis->text().isEmpty())
        Lbl_PrvAusgabeverzeichnis->setText(folder);
    SetModified();
}

void TDlgListeExportieren::ChooseTemplate(QLineEdit *edit)
{
    ZOpenFileRequest request;
    request.FormName = QStringLiteral("DlgListeExportierenTemplate");
    request.Filter = QStringLiteral("HTML-Datein|*.html;*.htm");
    request.StartFolder = ExportTemplateChoiceStart(edit->text());
    const ZOpenFileAnswer answer = Prompter().openFile(request);
    if (answer.FileName.isEmpty())
        return;
    edit->setText(answer.FileName);
    SetModified();
    UpdateDependencies();
}

// Shows the message, then opens the outer tab, the inner tab and finally the field. The field is
// found by its object name, so renaming a widget breaks the jump without a compile error.
void TDlgListeExportieren::ShowProblem(const ZExportProblem &problem)
{
    ShowLangErrorFmt(problem.Text, problem.Args);
    switch (problem.Page) {
    case ZExportPage::Pictures: PageControl->setCurrentWidget(Sheet_Bilder); break;
    case ZExportPage::MainOutput:
        PageControl->setCurrentWidget(Sheet_Bild);
        PageControl_Bild->setCurrentWidget(Sheet_Ausgabe);
        break;
    case ZExportPage::MainHtml:
        PageControl->setCurrentWidget(Sheet_Bild);
        PageControl_Bild->setCurrentWidget(Sheet_HTML);
        break;
    case ZExportPage::PreviewOutput:
        PageControl->setCurrentWidget(Sheet_Vorschaubild);
        PageControl_Vorschau->setCurrentWidget(Sheet_PrvAusgabe);
        break;
    case ZExportPage::PreviewHtml:
        PageControl->setCurrentWidget(Sheet_Vorschaubild);
        PageControl_Vorschau->setCurrentWidget(Sheet_PrvHTML);
        break;
    case ZExportPage::None: break;
    }
    if (QWidget *field = findChild<QWidget *>(problem.Field))
        field->setFocus();
}

// Checks first, then exports with the dialog disabled, then reports. A problem found by Validate
// or Prepare returns before the progress window exists, so the user can correct the field at once.
void TDlgListeExportieren::Run(bool htmlOnly)
{
    if (!DataBase)
        return;
    // Trimmed in the fields themselves, so that the options read below, a later save and the user
    // see the same text. This has to happen before ReadOptions is called for the run.
    Edit_Prefix->setText(Edit_Prefix->text().trimmed());
    FPreviewOutput->Edit_Suffix->setText(FPreviewOutput->Edit_Suffix->text().trimmed());
    FPictureHtml->Edit_ImgOptions->setText(FPictureHtml->Edit_ImgOptions->text().trimmed());
    FIndex->Edit_PreviewImgOptions->setText(FIndex->Edit_PreviewImgOptions->text().trimmed());
    std::vector<ZExportItem> items;
    for (ZExportDefEntry *entry : FPictures->Entries()) {
        ZExportItem item;
        item.Type = ZExportPicturesPage::TypeOf(*entry);
        item.PictureKey = entry->FieldByID(ZExportDefEntry::FieldBild)->AsString();
        item.HeaderFile = entry->FieldByID(ZExportDefEntry::FieldFileName)->AsString();
        item.Param1 = entry->FieldByID(ZExportDefEntry::FieldParam1)->AsString();
        items.push_back(item);
    }
    ZExportRun run(*DataBase, ReadOptions(), std::move(items));
    if (FAsker)
        run.SetAsker(FAsker);
    run.SetHtmlOnly(htmlOnly);
    ZExportProblem problem = run.Validate();
    if (problem.Ok()) {
        ZWaitCursor hourglass;
        problem = run.Prepare();
    }
    if (!problem.Ok()) {
        ShowProblem(problem);
        return;
    }
    bool finished = false;
    {
        // Every way out of the run, a database error among them, gives the dialog back.
        struct ZRunWindows
        {
            TDlgListeExportieren &Dialog;
            QPointer<TDlgListeExportierenProgress> Progress;
            // The progress window goes first, so that the dialog is enabled, raised and activated
            // with nothing left in front of it from the run.
            ~ZRunWindows()
            {
                delete Progress;
                Dialog.setEnabled(true);
                Dialog.raise();
                Dialog.activateWindow();
            }
        } windows{*this, TDlgOrvena::create<TDlgListeExportierenProgress>(this)};
        QPointer<TDlgListeExportierenProgress> &progress = windows.Progress;
        setEnabled(false);
        progress->Start(EntryCount());
        // Disabling the dialog disables its child windows too. A child that is a window of its own
        // can be enabled again separately, which keeps the progress window usable.
        progress->setEnabled(true);
        progress->show();
        run.OnEntry = [&progress](int) {
            if (progress)
                progress->Step();
        };
        run.OnFile = [&progress](const QString &path) {
            if (progress)
                progress->ShowFile(path);
        };
        // A progress window that is gone counts as a cancel, so the run does not go on without a
        // way to stop it. The three callbacks refer to the pointer inside windows, so Execute must
        // be called within this block.
        run.Cancelled = [&progress] { return !progress || progress->Cancelled(); };
        // Declared after windows and therefore destroyed before it: this wait cursor ends before
        // the dialog is given back.
        ZWaitCursor hourglass;
        // Emptied beforehand, so that an exception from Execute does not leave the file list of an
        // earlier run.
        FWritten.clear();
        finished = run.Execute();
        FWritten = run.WrittenFiles();
    }
    // Said once the windows are back: that the run is over and where its files are.
    const ZExportOptions options = ReadOptions();
    // A folder named with its trailing slash would end the sentence in "/.".
    const auto shown = [](const QString &path) { return QDir::toNativeSeparators(QDir::cleanPath(path)); };
    // On Windows "D:/Web/" is shown as "D:\Web".
    const QString folder = shown(options.Folder);
    // An early end is reported with the files written so far. The preview folder is named only if
    // it differs; QDir compares the directories, so "D:/Web" and "D:/Web/" count as the same one.
    if (!finished)
        ShowLangInfoFmt(kExportEndedEarlyText, {int(FWritten.size()), folder});
    else if (options.DoPreview && QDir(options.PreviewFolder) != QDir(options.Folder))
        ShowLangInfoFmt(kExportDoneWithPreviewsText,
                        {int(FWritten.size()), folder, shown(options.PreviewFolder)});
    else
        ShowLangInfoFmt(kExportDoneText, {int(FWritten.size()), folder});
}

void TDlgListeExportieren::Action_ExportExecute()
{
    Run(false);
}

void TDlgListeExportieren::Action_HTMLOnlyExecute()
{
    if (Action_HTMLOnly->isEnabled())
        Run(true);
}

// Without a definition, a new record first goes through EditEntity, and the key it gives back
// decides. An empty key or a record that is not found returns early and leaves FModified as it
// was.
void TDlgListeExportieren::Action_SaveExportDefExecute()
{
    if (!Action_SaveExportDef->isEnabled() || !DataBase)
        return;
    if (!FExportDef) {
        std::unique_ptr<ZDataRecord> created = DataBase->GetTable(tExportdefs)->CreateRecord();
        auto *definition = dynamic_cast<ZEntry *>(created.get());
        if (!definition)
            return;
        // Released only after the cast has succeeded: until then created frees the record,
        // afterwards the pointer handed to EditEntity owns it.
        created.release();
        QString key;
        EditEntity(std::unique_ptr<ZEntry>(definition), key);
        if (key.isEmpty())
            return;
        // The edited record was given away above, so the definition is fetched anew by its key. It
        // is released only once its type is known; otherwise record still frees it.
        std::unique_ptr<ZDataRecord> record = DataBase->GetTable(tExportdefs)->FindByUkey(key);
        if (!dynamic_cast<ZExportDef *>(record.get()))
            return;
        FExportDef.reset(static_cast<ZExportDef *>(record.release()));
        setWindowTitle(FBaseCaption + QStringLiteral(" [") + FExportDef->FieldByID(1)->AsString() + QLatin1Char(']'));
    }
    SaveExportDefinition(*FExportDef, ReadOptions(), FPictures->Entries());
    UpdateSaveAction();
    FModified = false;
}

// Asks about changes only when a definition exists and the user may edit it; a list that was never
// saved closes without a question. Cancel returns before anything is hidden or closed.
void TDlgListeExportieren::reject()
{
    if (FModified && FExportDef && HasRight(kDefinitionCode, kRightEdit)) {
        switch (Prompter().message(ZMessageKind::Confirmation, GetLangText(kSaveQuestionText), mbYes | mbNo | mbCancel)) {
        case mrCancel: return;
        case mrYes: Action_SaveExportDefExecute(); break;
        default: break;
        }
    }
    FShowPicture->hide();
    TDlgOrvena::reject();
}

bool TDlgListeExportieren::eventFilter(QObject *watched, QEvent *event)
{
    // A click on a folder label opens the folder.
    if (event->type() == QEvent::MouseButtonRelease && (watched == Lbl_Ausgabeverzeichnis || watched == Lbl_PrvAusgabeverzeichnis)) {
        // The cast relies on the comparison above, which lets only the two labels through. The
        // event is still passed on to the base class.
        const QString folder = static_cast<QLabel *>(watched)->text();
        if (!folder.isEmpty())
            QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    }
    return TDlgOrvena::eventFilter(watched, event);
}

namespace {

// Takes over the dialog and deletes it after exec. If it was already destroyed while open, for
// instance with its parent, the pointer is null and the delete does nothing.
void ShowExportDialog(TDlgListeExportieren *created)
{
    QPointer<TDlgListeExportieren> dialog = created;
    dialog->FormShow();
    dialog->exec();
    delete dialog;
}

} // namespace

// The null definition makes this a new list: it starts with default options, and the first save
// creates the record.
void ExportSelectedPictures(const QStringList &pictureKeys)
{
    auto *dialog = TDlgOrvena::create<TDlgListeExportieren>(nullptr, ActiveOwnerForm());
    dialog->AddPictures(pictureKeys);
    ShowExportDialog(dialog);
}

// Loads everything before the dialog is created, so an unknown key or a record of another type
// ends here without a window. The inner block ends the wait cursor before the dialog opens.
void OpenExportDefinition(const QString &definitionKey)
{
    if (!DataBase)
        return;
    std::unique_ptr<ZExportDef> definition;
    std::vector<std::unique_ptr<ZExportDefEntry>> entries;
    {
        ZWaitCursor hourglass;
        std::unique_ptr<ZDataRecord> record = DataBase->GetTable(tExportdefs)->FindByUkey(definitionKey);
        if (!dynamic_cast<ZExportDef *>(record.get()))
            return;
        definition.reset(static_cast<ZExportDef *>(record.release()));
        entries = LoadExportEntries(*DataBase, definitionKey);
    }
    auto *dialog = TDlgOrvena::create<TDlgListeExportieren>(std::move(definition), ActiveOwnerForm());
    for (auto &entry : entries)
        dialog->AddEntry(std::move(entry));
    ShowExportDialog(dialog);
}
