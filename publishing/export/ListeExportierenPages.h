#pragma once
// The pages of the export dialog: each builds its components, fills them from the options of an
// export definition, writes them back, and enables them by its own rules. The dialog composes
// them and keeps what crosses pages (the run, the definition, the modified state).
#include "export/ExportOptions.h"

#include <QString>
#include <QStringList>
#include <QWidget>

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
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class ZBild;
class ZExportDefEntry;
class ZPictureView;

// The rendering options of a pass as the main-picture page and the preview page both show them.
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

    // On the page of the grid, from the row on; infix "Prv" names the preview's components.
    void Build(QGridLayout *grid, int row, const char *infix);
    void Load(const ZExportPass &pass) const;
    ZExportPass Save() const;
    // The size fields follow the resizing mode; enabled false greys them all.
    void UpdateResizing(bool enabled) const;
};

// "Bilder": the export list. A row owns its entry; positions follow the rows.
class ZExportPicturesPage : public QWidget
{
public:
    // The actions belong to the dialog, whose shortcuts they are.
    ZExportPicturesPage(QWidget *dialog, QTabWidget *tabs);

    int EntryCount() const;
    ZExportDefEntry *EntryOfRow(int row) const;
    static ZExportDefEntry &EntryOf(QTreeWidgetItem *item);
    static QString TypeOf(const ZExportDefEntry &entry);
    // The picture of a picture entry, none for the others or a picture no longer there.
    static std::unique_ptr<ZBild> PictureOf(const ZExportDefEntry &entry);
    std::vector<ZExportDefEntry *> Entries() const;
    void AddEntry(std::unique_ptr<ZExportDefEntry> entry);
    // New picture entries at positions 1, 2, 3, ... after the rows there are.
    void AddPictures(const QStringList &keys);
    // Before the one selected row, else at the end; the new row becomes the current one.
    void InsertEntry(std::unique_ptr<ZExportDefEntry> entry);
    void RewriteRow(QTreeWidgetItem *item) const;
    // Renumbers the positions after a removal.
    void RenumberRows() const;
    void MoveSelectedUp();
    void MoveSelectedDown();
    // The one selected row, which header, table and edit act on; none unless exactly one.
    QTreeWidgetItem *SelectedRow() const;
    // index: whether index pages are made, which headers and tables need.
    void UpdateActions(bool index) const;

    QTreeWidget *Files = nullptr;
    QAction *Action_BildAnzeige = nullptr;
    QAction *Action_Aufwaerts = nullptr;
    QAction *Action_Abwaerts = nullptr;
    QAction *Action_InsertHeader = nullptr;
    QAction *Action_InsertTable = nullptr;
    QAction *Action_EditEntry = nullptr;
    QAction *Action_Entfernen = nullptr;

private:
    void SwapRows(int upper) const;
    void MakeFirstSelectedCurrent() const;
};

// "Bild" / "Ausgabe": folder, names, format and the rendering of the main picture.
class ZExportOutputPage : public QWidget
{
public:
    explicit ZExportOutputPage(QTabWidget *tabs);

    // All but "Originale kopieren", which the dialog sets last: it resets the rendering options.
    void Load(const ZExportOptions &options) const;
    void Save(ZExportOptions &options) const;
    // "Originale kopieren" checked: the rendering options to their defaults and greyed.
    void ApplyCopyOrgs() const;
    void UpdateEnabling() const;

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
    ZExportPassWidgets Pass;
};

// "Bild" / "HTML": the page made for every picture.
class ZExportPictureHtmlPage : public QWidget
{
public:
    explicit ZExportPictureHtmlPage(QTabWidget *tabs);

    void Load(const ZExportOptions &options) const;
    void Save(ZExportOptions &options) const;
    void UpdateEnabling() const;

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
};

// "Wasserzeichen": positions, strength, text with its macros, font, and the preview picture.
class ZExportWaterMarkPage : public QWidget
{
    Q_OBJECT
public:
    explicit ZExportWaterMarkPage(QTabWidget *tabs);

    void Load(const ZExportOptions &options) const;
    void Save(ZExportOptions &options) const;
    void UpdateEnabling() const;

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

signals:
    // A macro inserted or a font chosen: edits no field signal tells.
    void Edited();

private:
    void ChooseFont();
};

// "Vorschaubild" / "Ausgabe": folder, name parts and the rendering of the previews.
class ZExportPreviewOutputPage : public QWidget
{
public:
    explicit ZExportPreviewOutputPage(QTabWidget *tabs);

    void Load(const ZExportOptions &options) const;
    void Save(ZExportOptions &options) const;
    void UpdateEnabling() const;

    QLabel *Lbl_PrvAusgabeverzeichnis = nullptr;
    QPushButton *Btn_PrvOrdner = nullptr;
    QLineEdit *Edit_Prefix = nullptr;
    QLineEdit *Edit_Suffix = nullptr;
    ZExportPassWidgets Pass;
};

// "Vorschaubild" / "HTML": the index and the overview pages.
class ZExportIndexPage : public QWidget
{
public:
    explicit ZExportIndexPage(QTabWidget *tabs);

    void Load(const ZExportOptions &options) const;
    void Save(ZExportOptions &options) const;
    // preview: whether previews are made; without them there is no index.
    void UpdateEnabling(bool preview) const;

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
};

// The tabs of the pages on a page of the dialog.
QTabWidget *NewExportInnerTabs(QWidget *page, const char *name);
