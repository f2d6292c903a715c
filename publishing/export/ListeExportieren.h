#pragma once
// The picture export dialog TDlgListeExportieren: the export list with its headers and tables,
// every option of the run, the run itself, and the export definition it edits.
#include "OrvenaBaseDialog.h"
#include "export/ExportOptions.h"
#include "export/ExportReplace.h"
#include "export/ListeExportierenPages.h"

#include <QPointer>
#include <QStringList>

#include <memory>

class TDlgExportShowPicture;
class ZExportDef;
struct ZExportProblem;

class TDlgListeExportieren : public TDlgOrvena
{
    Q_OBJECT
public:
    // definition: the definition being edited (owned from here on), or none.
    TDlgListeExportieren(std::unique_ptr<ZExportDef> definition, QWidget *parent);
    ~TDlgListeExportieren() override;

    // A row per entry, in list order; the row owns the entry.
    void AddEntry(std::unique_ptr<ZExportDefEntry> entry);
    // New picture entries at positions 1, 2, 3, ... after the rows there are.
    void AddPictures(const QStringList &keys);
    // Fills the controls: from the definition, else the defaults; clears Modified.
    void FormShow();

    ZExportOptions ReadOptions() const;
    void ApplyOptions(const ZExportOptions &options);
    ZExportDef *ExportDef() const { return FExportDef.get(); }
    bool Modified() const { return FModified; }
    int EntryCount() const;
    ZExportDefEntry *EntryOfRow(int row) const;
    // What replaces the replace question for the runs (tests).
    void SetAsker(ZReplaceProtocol::Asker asker) { FAsker = std::move(asker); }
    // What the last run wrote.
    const QStringList &WrittenFiles() const { return FWritten; }

    void Action_ExportExecute();
    void Action_HTMLOnlyExecute();
    void Action_SaveExportDefExecute();
    void Action_AufwaertsExecute();
    void Action_AbwaertsExecute();
    void Action_InsertHeaderExecute();
    void Action_InsertTableExecute();
    void Action_EditEntryExecute();
    void Action_EntfernenExecute();
    void Action_BildAnzeigeExecute();
    void Btn_WaterMarkPreviewClick();

private:
    // The pages come first: the components below are references into them, bound as the
    // dialog is built, in this order.
    QTabWidget *const FPageControl;
    ZExportPicturesPage *const FPictures;
    QWidget *const FSheetBild;
    QTabWidget *const FPageControlBild;
    ZExportOutputPage *const FOutput;
    ZExportPictureHtmlPage *const FPictureHtml;
    ZExportWaterMarkPage *const FWaterMark;
    QWidget *const FSheetVorschaubild;
    QTabWidget *const FPageControlVorschau;
    ZExportPreviewOutputPage *const FPreviewOutput;
    ZExportIndexPage *const FIndex;

public:
    // The components under their component names, as the tests and the main window reach them.
    QTabWidget *const &PageControl = FPageControl;
    QWidget *const Sheet_Bilder = FPictures;
    QWidget *const &Sheet_Bild = FSheetBild;
    QTabWidget *const &PageControl_Bild = FPageControlBild;
    QWidget *const Sheet_Ausgabe = FOutput;
    QWidget *const Sheet_HTML = FPictureHtml;
    QWidget *const Sheet_Wasserzeichen = FWaterMark;
    QWidget *const &Sheet_Vorschaubild = FSheetVorschaubild;
    QTabWidget *const &PageControl_Vorschau = FPageControlVorschau;
    QWidget *const Sheet_PrvAusgabe = FPreviewOutput;
    QWidget *const Sheet_PrvHTML = FIndex;
    // the list
    QTreeWidget *const &Files = FPictures->Files;
    QAction *const &Action_Aufwaerts = FPictures->Action_Aufwaerts;
    QAction *const &Action_Abwaerts = FPictures->Action_Abwaerts;
    QAction *const &Action_InsertHeader = FPictures->Action_InsertHeader;
    QAction *const &Action_InsertTable = FPictures->Action_InsertTable;
    QAction *const &Action_EditEntry = FPictures->Action_EditEntry;
    // main picture
    QLabel *const &Lbl_Ausgabeverzeichnis = FOutput->Lbl_Ausgabeverzeichnis;
    QPushButton *const &Btn_Ordner = FOutput->Btn_Ordner;
    QLabel *const &Lbl_Ausgabeformat = FOutput->Lbl_Ausgabeformat;
    QComboBox *const &Cb_OutputFormat_ = FOutput->Cb_OutputFormat_;
    QCheckBox *const &Chk_CopyOrgs = FOutput->Chk_CopyOrgs;
    QCheckBox *const &Chk_DoClipping = FOutput->Chk_DoClipping;
    QCheckBox *const &Chk_DoRotation = FOutput->Chk_DoRotation;
    QCheckBox *const &Chk_DoGrayScale = FOutput->Chk_DoGrayScale;
    QCheckBox *const &Chk_DoWaterMark = FOutput->Chk_DoWaterMark;
    QCheckBox *const &Chk_DoPreview = FOutput->Chk_DoPreview;
    QComboBox *const &Cb_Resizing = FOutput->Pass.Resizing;
    QSpinBox *const &Edit_Maxbreite = FOutput->Pass.MaxWidth;
    QComboBox *const &Cb_AntiAliasing = FOutput->Pass.AntiAliasing;
    QSpinBox *const &Edit_Compression = FOutput->Pass.Compression;
    // picture pages
    QCheckBox *const &Chk_DoHTMLEmbed = FPictureHtml->Chk_DoHTMLEmbed;
    QLineEdit *const &Edit_HTMLEmbedFile = FPictureHtml->Edit_HTMLEmbedFile;
    QToolButton *const &Btn_HTMLEmbedFile = FPictureHtml->Btn_HTMLEmbedFile;
    // watermark
    QSlider *const &Tb_WaterMarkTransparenz = FWaterMark->Tb_WaterMarkTransparenz;
    QLineEdit *const &Edit_WaterMarkText = FWaterMark->Edit_WaterMarkText;
    QCheckBox *const &Chk_WaterMarkFitIn = FWaterMark->Chk_WaterMarkFitIn;
    ZPictureView *const &ImagePreview = FWaterMark->ImagePreview;
    // preview
    QLabel *const &Lbl_PrvAusgabeverzeichnis = FPreviewOutput->Lbl_PrvAusgabeverzeichnis;
    QPushButton *const &Btn_PrvOrdner = FPreviewOutput->Btn_PrvOrdner;
    QLineEdit *const &Edit_Prefix = FPreviewOutput->Edit_Prefix;
    // index and overview
    QCheckBox *const &Chk_DoHTMLIndex = FIndex->Chk_DoHTMLIndex;
    QLineEdit *const &Edit_HTMLIndexFile = FIndex->Edit_HTMLIndexFile;
    QLineEdit *const &Edit_HTMLOverviewFile = FIndex->Edit_HTMLOverviewFile;
    // run
    QAction *Action_Export = nullptr;
    QAction *Action_HTMLOnly = nullptr;
    QAction *Action_SaveExportDef = nullptr;
    QAction *Action_Close = nullptr;

    TDlgExportShowPicture *ShowPicture() const { return FShowPicture; }

protected:
    // Escape, "Schließen" and the close box alike: asks about unsaved changes of a definition.
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Connect();
    void UpdateDependencies();
    void UpdateSelection();
    void UpdateSaveAction();
    void CopyOrgsChanged();
    void SetModified() { FModified = true; }
    void Run(bool htmlOnly);
    void ShowProblem(const ZExportProblem &problem);
    void ChooseFolder(QLabel *label, int caption);
    void ChooseTemplate(QLineEdit *edit);
    void InsertEntry(std::unique_ptr<ZExportDefEntry> entry);
    void ShowSelectedPicture();

    std::unique_ptr<ZExportDef> FExportDef;
    bool FModified = false;
    bool FFilling = false;
    int FPreviewEntry = -1;
    QString FBaseCaption;
    ZReplaceProtocol::Asker FAsker;
    QStringList FWritten;
    TDlgExportShowPicture *FShowPicture = nullptr;
};

// The browser's pictures (keys in browser order) as a new export list, shown modally.
void ExportSelectedPictures(const QStringList &pictureKeys);
// The definition of the key opened into the dialog, shown modally.
void OpenExportDefinition(const QString &definitionKey);
