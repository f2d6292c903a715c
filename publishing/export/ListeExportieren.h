#pragma once
// The picture export dialog TDlgListeExportieren: the export list with its headers and tables,
// every option of the run, the run itself, and the export definition it edits.
#include "OrvenaBaseDialog.h"
#include "export/ExportOptions.h"
#include "export/ExportReplace.h"

#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSlider;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QPushButton;
class QWidget;
class TDlgExportShowPicture;
class ZExportDef;
class ZExportDefEntry;
class ZPictureView;
struct ZExportProblem;

// The rendering options of a pass as the main-picture tab and the preview tab both show them.
struct ZExportPassWidgets
{
    QCheckBox *Frame = nullptr;
    QSpinBox *FrameSize = nullptr;
    QComboBox *FrameColor = nullptr;
    QComboBox *Resizing = nullptr;
    QSpinBox *MaxWidth = nullptr;
    QSpinBox *MaxHeight = nullptr;
    QComboBox *AntiAliasing = nullptr;
    QSpinBox *Compression = nullptr;
};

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

    // pages
    QTabWidget *PageControl = nullptr;
    QWidget *Sheet_Bilder = nullptr;
    QWidget *Sheet_Bild = nullptr;
    QTabWidget *PageControl_Bild = nullptr;
    QWidget *Sheet_Ausgabe = nullptr;
    QWidget *Sheet_HTML = nullptr;
    QWidget *Sheet_Wasserzeichen = nullptr;
    QWidget *Sheet_Vorschaubild = nullptr;
    QTabWidget *PageControl_Vorschau = nullptr;
    QWidget *Sheet_PrvAusgabe = nullptr;
    QWidget *Sheet_PrvHTML = nullptr;
    // the list
    QTreeWidget *Files = nullptr;
    QAction *Action_BildAnzeige = nullptr;
    QAction *Action_Aufwaerts = nullptr;
    QAction *Action_Abwaerts = nullptr;
    QAction *Action_InsertHeader = nullptr;
    QAction *Action_InsertTable = nullptr;
    QAction *Action_EditEntry = nullptr;
    QAction *Action_Entfernen = nullptr;
    // main picture
    QLabel *Lbl_Ausgabeverzeichnis = nullptr;
    QPushButton *Btn_Ordner = nullptr;
    QComboBox *Cb_FileName = nullptr;
    QLineEdit *Edit_FileNameMacro = nullptr;
    QComboBox *Cb_FileNameFormat = nullptr;
    QLabel *Lbl_Ausgabeformat = nullptr;
    QComboBox *Cb_OutputFormat_ = nullptr;
    QCheckBox *Chk_CopyOrgs = nullptr;
    QCheckBox *Chk_DoExposure = nullptr;
    QCheckBox *Chk_DoClipping = nullptr;
    QCheckBox *Chk_DoRotation = nullptr;
    QCheckBox *Chk_DoGrayScale = nullptr;
    QCheckBox *Chk_DoWaterMark = nullptr;
    QCheckBox *Chk_DoPreview = nullptr;
    // The main pass's components under their component names; BuildPassWidgets makes them.
    QCheckBox *&Chk_DoFrame = FMainPass.Frame;
    QSpinBox *&Edit_FrameSize = FMainPass.FrameSize;
    QComboBox *&Cb_FrameColor = FMainPass.FrameColor;
    QComboBox *&Cb_Resizing = FMainPass.Resizing;
    QSpinBox *&Edit_Maxbreite = FMainPass.MaxWidth;
    QSpinBox *&Edit_MaxHoehe = FMainPass.MaxHeight;
    QComboBox *&Cb_AntiAliasing = FMainPass.AntiAliasing;
    QSpinBox *&Edit_Compression = FMainPass.Compression;
    // picture pages
    QCheckBox *Chk_DoHTMLEmbed = nullptr;
    QLineEdit *Edit_HTMLEmbedFile = nullptr;
    QToolButton *Btn_HTMLEmbedFile = nullptr;
    QLineEdit *Edit_HTMLEmbedFrame = nullptr;
    QCheckBox *Chk_ImgAlt = nullptr;
    QCheckBox *Chk_ImgSize = nullptr;
    QLineEdit *Edit_ImgOptions = nullptr;
    QLineEdit *Edit_LinkPrevPicture = nullptr;
    QLineEdit *Edit_LinkIndex = nullptr;
    QLineEdit *Edit_LinkNextPicture = nullptr;
    // watermark
    QCheckBox *Chk_WaterMarkPos[9] = {};
    QGroupBox *Gb_Transparenz = nullptr;
    QSlider *Tb_WaterMarkTransparenz = nullptr;
    QLineEdit *Edit_WaterMarkText = nullptr;
    QToolButton *Btn_WaterMarkMakros = nullptr;
    QMenu *Pop_WaterMarkMakros = nullptr;
    QPushButton *Btn_WaterMarkFont = nullptr;
    QCheckBox *Chk_WaterMarkFitIn = nullptr;
    QPushButton *Btn_WaterMarkPreview = nullptr;
    ZPictureView *ImagePreview = nullptr;
    // preview
    QLabel *Lbl_PrvAusgabeverzeichnis = nullptr;
    QPushButton *Btn_PrvOrdner = nullptr;
    QLineEdit *Edit_Prefix = nullptr;
    QLineEdit *Edit_Suffix = nullptr;
    // The preview pass's, the same way.
    QCheckBox *&Chk_PrvDoFrame = FPreviewPass.Frame;
    QSpinBox *&Edit_PrvFrameSize = FPreviewPass.FrameSize;
    QComboBox *&Cb_PrvFrameColor = FPreviewPass.FrameColor;
    QComboBox *&Cb_PrvResizing = FPreviewPass.Resizing;
    QSpinBox *&Edit_PrvMaxbreite = FPreviewPass.MaxWidth;
    QSpinBox *&Edit_PrvMaxHoehe = FPreviewPass.MaxHeight;
    QComboBox *&Cb_PrvAntiAliasing = FPreviewPass.AntiAliasing;
    QSpinBox *&Edit_PrvCompression = FPreviewPass.Compression;
    // index and overview
    QCheckBox *Chk_DoHTMLIndex = nullptr;
    QLineEdit *Edit_HTMLIndexFile = nullptr;
    QToolButton *Btn_HTMLIndexFile = nullptr;
    QLineEdit *Edit_HTMLIndexOutFile = nullptr;
    QLineEdit *Edit_HTMLIndexFrame = nullptr;
    QCheckBox *Chk_PreviewImgAlt = nullptr;
    QCheckBox *Chk_PreviewImgSize = nullptr;
    QLineEdit *Edit_PreviewImgOptions = nullptr;
    QLineEdit *Edit_PreviewTableOptions = nullptr;
    QLineEdit *Edit_PreviewTableRowOptions = nullptr;
    QLineEdit *Edit_PreviewTableColOptions = nullptr;
    QCheckBox *Chk_DoHTMLOverview = nullptr;
    QLineEdit *Edit_HTMLOverviewFile = nullptr;
    QToolButton *Btn_HTMLOverviewFile = nullptr;
    QLineEdit *Edit_HTMLOverviewOutFile = nullptr;
    QLineEdit *Edit_HTMLOverviewFrame = nullptr;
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
    void BuildPictures();
    void BuildMainPage();
    void BuildWaterMarkPage();
    void BuildPreviewPage();
    // The pass's widgets on the page of the grid, from the row on; infix "Prv" names the preview's.
    ZExportPassWidgets BuildPassWidgets(QGridLayout *grid, int row, const char *infix);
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
    void RewriteRow(QTreeWidgetItem *item);
    void SwapRows(int upper);
    void InsertEntry(std::unique_ptr<ZExportDefEntry> entry);
    // The one selected row, which header, table and edit act on; none unless exactly one.
    QTreeWidgetItem *SelectedRow() const;
    void ShowSelectedPicture();
    std::vector<ZExportDefEntry *> Entries() const;

    ZExportPassWidgets FMainPass;
    ZExportPassWidgets FPreviewPass;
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
