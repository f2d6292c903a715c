#pragma once
// The volume dialog: a folder absolute or below the program, the catalogue or another volume,
// chosen through the folder dialog only; removable media with their label and the request for
// them; the maximum size with the occupancy. A volume is never offered as base of itself or of
// a volume that builds on it, and a chain that another session made circular is refused.
#include "framework/Eigenschaften.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TDlgVolumeEigenschaften : public TDlgEigenschaften
{
    Q_OBJECT
public:
    TDlgVolumeEigenschaften(const ZDialogDesc &desc, QWidget *parent = nullptr);

    QLineEdit *Edit_Path = nullptr;
    QPushButton *Btn_GetPath = nullptr;
    QRadioButton *Rb_Absolut = nullptr;
    QRadioButton *Rb_RelativAnwendung = nullptr;
    QRadioButton *Rb_RelativDatenbank = nullptr;
    QRadioButton *Rb_RelativVolume = nullptr;
    TRecordComboBox *Cb_BaseVolume_ = nullptr;
    QCheckBox *Chk_UNCNotation = nullptr;
    QCheckBox *Chk_IsRemovable = nullptr;
    QCheckBox *Chk_Demand = nullptr;
    QSpinBox *Edit_MaxSize = nullptr;
    QProgressBar *Pb_Belegung = nullptr;
    QLabel *Label_Belegung_ = nullptr;
    QCheckBox *Chk_NoFilms = nullptr;
    QCheckBox *Chk_NoVolumes = nullptr;

    void LoadFromRecord() override;
    // Name, a path that fits its column and, relative to a volume, names no drive or share, a
    // base chain without a loop, and the folder or the user's word that it may be missing.
    bool ValidateInput() override;
    void SaveToRecord() override;

    void FillBaseVolumeCombo();
    void ShowOccupancy();
    void Btn_GetPathClick();
    void Rb_AbsolutClick();
    void Rb_RelativVolumeClick();
    void Chk_IsRemovableClick();
    void Chk_UNCNotationClick();
    // Only the path settings of the built-in volumes may change.
    void FormActivate();

    // The built-in volumes of stored copies, previews, thumbnails and map pictures.
    static bool IsBuiltInVolume(const QString &key);

private:
    int PathType() const;
    // The folder a relative path type hangs below; empty for an absolute path.
    QString RootFolder() const;
    int64_t FUsedSpace = 0;
};

void RegisterVolumeDialogs();
