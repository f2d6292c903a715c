#pragma once
// The reorganisation dialog (TDlgReorganisieren): the films to work on, the actions, the store
// folders, the preview and thumbnail boxes and the JPEG qualities; the run goes through
// Reorganisation.h with the batch window. ExecuteReorganisation is its entry routine.
#include "OrvenaBaseDialog.h"
#include "Reorganisation.h"

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QStandardItemModel;
class QTabWidget;
class QToolButton;
class TOrvenaListView;

class TDlgReorganisieren : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgReorganisieren(QWidget *parent = nullptr);
    ~TDlgReorganisieren() override;

    QTabWidget *PageControl;
    QWidget *Tab_Filme;
    QWidget *Tab_Aktionen;
    QWidget *Tab_Vorschau;
    QWidget *Tab_ThumbNails;
    QWidget *Tab_Kompression;
    TOrvenaListView *Lv_Filme;
    QStandardItemModel *FilmModel;
    QLineEdit *Edit_PictureDir;
    QToolButton *Btn_PictureDir;
    QComboBox *Cb_Volumes;
    QCheckBox *Chk_DoPreview;
    QCheckBox *Chk_DoThumbs;
    QCheckBox *Chk_DoEXIF;
    QCheckBox *Chk_DoFileSize;
    QCheckBox *Chk_DoCrc32;
    QCheckBox *Chk_DoIPTC;
    QLineEdit *Edit_PreviewDir;
    QToolButton *Btn_PreviewDir;
    QComboBox *Cb_PreviewAntiAliasing;
    QSlider *Tb_PreviewWidth;
    QSlider *Tb_PreviewHeight;
    QLineEdit *Edit_ThumbDir;
    QToolButton *Btn_ThumbDir;
    QComboBox *Cb_ThumbAntiAliasing;
    QSlider *Tb_ThumbSize;
    QSlider *Tb_PicCompression;
    QSlider *Tb_PrvCompression;
    QSlider *Tb_ThbCompression;
    QAction *Action_Ausfuehren;
    QAction *Action_Close;
    QAction *Action_AlleFilme;
    QAction *Action_KeineFilme;

    // Every film, ticked; forced mode when the catalogue needs the run (container data left, or
    // a store folder without path): films and actions fixed.
    void Prepare();
    bool Forced() const { return FForced; }
    bool Completed() const { return FCompleted; }
    // Called before a run: the browser and the thumbnail cache let go of the pictures.
    std::function<void()> ClearViews;

    void Action_AusfuehrenExecute();
    // The films of the volume chosen in Cb_Volumes (all for the first item), every one ticked.
    void FillFilms();
    QStringList CheckedFilms() const;

private:
    QSlider *NewBar(const QString &name, int minimum, int maximum, int step, QWidget *parent, QLayout *layout,
                    const QString &label);
    void UpdateTabs();
    bool CheckFolder(QLineEdit *edit, QWidget *page, QString &folder);
    // False when the settings could not be saved (shown); the run does not start then.
    bool StoreSettings();

    bool FForced = false;
    bool FCompleted = false;
};

// True when a run completed in the dialog; the database's force-update flag is set while it is
// open.
bool ExecuteReorganisation(const std::function<void()> &clearViews = {});
