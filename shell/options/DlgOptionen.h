/*
 * Lets the user edit the values of a TPrgConfig through widgets. Settings travel in two separate
 * steps: LoadSettings gets the configuration as const and so can't change it through that
 * reference, while StoreSettings gets it writable and is itself const towards the dialog. What the
 * user changes in between lives in the widgets alone. The widget pointers are public and start as
 * null, so they may only be used once they have been set. ExecuteOptions takes no dialog and no
 * configuration, which lets a caller open the options without knowing this class.
 */
#pragma once
// The program options: the user's settings on five pages, written back on OK.
#include "OrvenaBaseDialog.h"

#include <array>

// Forward declarations are enough for pointers and references and keep the Qt headers out of this
// one; code that calls into a widget has to include its header itself.
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class TPrgConfig;

class TDlgOptionen : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgOptionen(QWidget *parent = nullptr);

    QTabWidget *PageControl = nullptr;
    QAction *Action_Okay = nullptr;
    QAction *Action_Cancel = nullptr;

    // "Allgemein"
    QCheckBox *Chk_RememberLastDB = nullptr;
    QCheckBox *Chk_SaveToIniFile = nullptr;
    // Three parallel arrays: index 0 to 2 picks the same row in each. The empty braces set the
    // pointers to null, and operator[] does not check the index.
    std::array<QLineEdit *, 3> Edit_App_Bez{};
    std::array<QLineEdit *, 3> Edit_App_Exe{};
    std::array<QPushButton *, 3> Btn_App{};

    // "Browser"
    QButtonGroup *Rg_MaxPicturesInBrowser = nullptr;
    QCheckBox *Chk_BrowserNoExposure = nullptr;
    QCheckBox *Chk_BrowserNoGrayScale = nullptr;
    QCheckBox *Chk_BrowserUseImportDate = nullptr;
    QCheckBox *Chk_BrowserRemoveAtDragDrop = nullptr;
    QCheckBox *Chk_BrowserGridLines = nullptr;
    QButtonGroup *Rg_FileDesc = nullptr;

    // "Betrachter"
    QSpinBox *Edit_ViewerViewSize = nullptr;
    QCheckBox *Chk_ViewerShowStatusPanel = nullptr;
    QCheckBox *Chk_NoExposure = nullptr;
    QCheckBox *Chk_NoFrame = nullptr;
    QCheckBox *Chk_NoGrayScale = nullptr;
    QCheckBox *Chk_ViewerShowMenubar = nullptr;
    QCheckBox *Chk_ViewerShadowDesign = nullptr;
    QCheckBox *Chk_ViewerShowFrame = nullptr;
    QSpinBox *Edit_ViewerFrameSize = nullptr;
    QComboBox *Cb_ViewerBackColor = nullptr;
    QComboBox *Cb_ViewerFrameColor = nullptr;
    QComboBox *Cb_ViewerStatusColor = nullptr;
    QComboBox *Cb_ViewerFontColor = nullptr;
    QSlider *Tb_Gamma = nullptr;
    QLineEdit *Edit_Gamma = nullptr;
    QCheckBox *Chk_Aktiv = nullptr;
    QComboBox *Cb_Betrachter_Kantenglaettung = nullptr;
    QComboBox *Cb_ViewerMonitor = nullptr;

    // "Diashow"
    QSpinBox *Edit_SlideViewSize = nullptr;
    QCheckBox *Chk_SlideShowStatusPanel = nullptr;
    QCheckBox *Chk_SlideEndlos = nullptr;
    QCheckBox *Chk_SlideAutoClose = nullptr;
    QCheckBox *Chk_SlideShadowDesign = nullptr;
    QCheckBox *Chk_SlideShowFrame = nullptr;
    QSpinBox *Edit_SlideFrameSize = nullptr;
    QSpinBox *Edit_DelayHours = nullptr;
    QSpinBox *Edit_DelayMinutes = nullptr;
    QSpinBox *Edit_DelaySeconds = nullptr;
    QComboBox *Cb_RollOverEffects_ = nullptr;
    QComboBox *Cb_RollOverDuration = nullptr;
    QComboBox *Cb_Slide_Kantenglaettung = nullptr;
    QComboBox *Cb_SlideMonitor = nullptr;

    // "Bilder laden"
    QComboBox *Cb_RAW_Fullscreen = nullptr;
    QComboBox *Cb_RAW_Preview = nullptr;
    QComboBox *Cb_RAW_ThumbNail = nullptr;
    QComboBox *Cb_JPG_Fullscreen = nullptr;
    QComboBox *Cb_JPG_Preview = nullptr;
    QComboBox *Cb_JPG_ThumbNail = nullptr;

    // monitors: the machine's count; the lists get one entry for each beyond the first.
    void LoadSettings(const TPrgConfig &config, int monitors);
    void StoreSettings(TPrgConfig &config) const;
    // The transition effects by text, each carrying its number; the stored one selected.
    void FillRollOverEffects(int effect);

    // A QSlider knows whole numbers only, so the handler gets a position and not a gamma value.
    void Tb_GammaChange(int position);
    void Chk_SlideEndlosClick();
    void Chk_ViewerShowFrameClick();
    void Chk_SlideShowFrameClick();
    void Btn_AppClick(int row);
};

// Stores the settings on OK, nothing on Cancel.
void ExecuteOptions();
