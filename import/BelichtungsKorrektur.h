#pragma once
// The six exposure values of a catalogue picture with a live preview
// (TDlgBelichtungsKorrektur, "Belichtungskorrektur"). The values live in the picture record and
// are applied wherever the picture is shown; the file stays as it is.
#include "OrvenaBaseDialog.h"

#include <array>

class QAction;
class QLineEdit;
class QSlider;
class ZBild;
class ZPictureView;

class TDlgBelichtungsKorrektur : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgBelichtungsKorrektur(QWidget *parent = nullptr);

    // In the order brightness, red, green, blue, contrast, gamma: the picture's fields of the
    // same order, ExposureFields.
    QSlider *Tb_Helligkeit, *Tb_Helligkeit_Rot, *Tb_Helligkeit_Gruen, *Tb_Helligkeit_Blau, *Tb_Kontrast, *Tb_Gamma;
    QLineEdit *Edit_Helligkeit, *Edit_Helligkeit_Rot, *Edit_Helligkeit_Gruen, *Edit_Helligkeit_Blau, *Edit_Kontrast,
        *Edit_Gamma;
    QWidget *ImagePanel_Original;
    ZPictureView *Image_Original;
    ZPictureView *Image_Gamma;
    QAction *Action_Reset;
    QAction *Action_Okay;
    QAction *Action_Cancel;

    static const std::array<uint32_t, 6> ExposureFields;
    std::array<QSlider *, 6> TrackBars() const;

    // The six positions from the record, and into it.
    void LoadValues(const ZBild &picture);
    void StoreValues(ZBild &picture) const;

    // The one handler of all six track bars: the shown values and the corrected preview.
    void TrackBarChange();
    void Action_ResetExecute();
    void Action_OkayExecute();

private:
    bool FLoading = false;
};

// True when the user confirmed and the values were saved. The caller holds the row lock.
bool ExecuteExposureCorrection(ZBild &picture);
