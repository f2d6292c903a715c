#pragma once
// The shooting technique of one or many pictures: camera, lens, focal length, aperture and
// exposure time, each written only when its save box is ticked.
#include "pictures/PictureForm.h"

#include <QStringList>

class QCheckBox;
class QLabel;
class TBDBExposureTimeEdit;
class TBDBFloatEdit;
class TRecordComboBox;

class TDlgAufnahmetechnik : public TDlgPictureForm
{
    Q_OBJECT
public:
    explicit TDlgAufnahmetechnik(QWidget *parent = nullptr);

    QWidget *Panel_InputFields = nullptr;
    QWidget *Panel_CheckBoxes = nullptr;
    QLabel *Label_Kamera = nullptr;
    QLabel *Label_Objektiv = nullptr;
    QLabel *Label_Brennweite = nullptr;
    QLabel *Label_Brennweite_Einheit = nullptr;
    QLabel *Label_Blende = nullptr;
    QLabel *Label_Blende_Vorsatz = nullptr;
    QLabel *Label_Belichtungszeit = nullptr;
    QLabel *Label_Belichtungszeit_Einheit = nullptr;
    TRecordComboBox *Cb_Kamera_ = nullptr;
    TRecordComboBox *Cb_Objektiv_ = nullptr;
    TBDBFloatEdit *Edit_Brennweite = nullptr;
    TBDBFloatEdit *Edit_Blende = nullptr;
    TBDBExposureTimeEdit *Edit_Belichtungszeit = nullptr;
    QCheckBox *Chk_Save_Kamera = nullptr;
    QCheckBox *Chk_Save_Objektiv = nullptr;
    QCheckBox *Chk_Save_Brennweite = nullptr;
    QCheckBox *Chk_Save_Blende = nullptr;
    QCheckBox *Chk_Save_Belichtungszeit = nullptr;

    // Fills the lists and shows what the pictures share, every box unticked.
    void FormShowPictures();


protected:
    void Action_OkayExecute() override;

private:
    void FillCameras();
    void FillLenses();
    void LoadFromPictures();
};

// The picture edit transaction around the shooting-data dialog for the pictures of the keys.
void ExecuteShootingData(const QStringList &keys);
