#pragma once
// Where pictures were taken: country, region and town, the viewpoint, latitude and longitude in
// degrees, minutes and seconds, and the map projection their position is shown with; one or
// many pictures at once, each field written only when its save box is ticked.
#include "pictures/PictureForm.h"

#include <QStringList>

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class TBDBFloatEdit;
class TRecordComboBox;
class ZCoordField;
class ZDataRecord;

class TDlgStandort : public TDlgPictureForm
{
    Q_OBJECT
public:
    explicit TDlgStandort(QWidget *parent = nullptr);
    ~TDlgStandort() override;

    QWidget *Panel_InputFields = nullptr;
    QWidget *Panel_CheckBoxes = nullptr;
    QLabel *Label_Land = nullptr;
    QLabel *Label_Region = nullptr;
    QLabel *Label_Stadt = nullptr;
    QLabel *Label_Standpunkt = nullptr;
    QLabel *Label_Projektion = nullptr;
    TRecordComboBox *Cb_Land_ = nullptr;
    TRecordComboBox *Cb_Region_ = nullptr;
    TRecordComboBox *Cb_Stadt_ = nullptr;
    QLineEdit *Edit_Standpunkt = nullptr;
    QGroupBox *Grp_Koordinaten = nullptr;
    QLabel *Label_Grad = nullptr;
    QLabel *Label_Minute = nullptr;
    QLabel *Label_Sekunde = nullptr;
    QLabel *Label_Breitengrad = nullptr;
    QLabel *Label_Laengengrad = nullptr;
    TBDBFloatEdit *Edit_Lat_Deg = nullptr;
    TBDBFloatEdit *Edit_Lat_Min = nullptr;
    TBDBFloatEdit *Edit_Lat_Sec = nullptr;
    QComboBox *Chk_Lat_Direction = nullptr;
    TBDBFloatEdit *Edit_Long_Deg = nullptr;
    TBDBFloatEdit *Edit_Long_Min = nullptr;
    TBDBFloatEdit *Edit_Long_Sec = nullptr;
    QComboBox *Chk_Long_Direction = nullptr;
    TRecordComboBox *Cb_GeoProjektionen_ = nullptr;
    QCheckBox *Chk_Save_Land = nullptr;
    QCheckBox *Chk_Save_Region = nullptr;
    QCheckBox *Chk_Save_Stadt = nullptr;
    QCheckBox *Chk_Save_Standpunkt = nullptr;
    QCheckBox *Chk_Save_Latitude = nullptr;
    QCheckBox *Chk_Save_Longitude = nullptr;
    QCheckBox *Chk_Save_Projektion = nullptr;

    // Fills the lists and shows what the pictures share, every box unticked.
    void FormShowPictures();

    void Cb_Land_Change();
    void Cb_Region_Change();
    void Cb_Stadt_Change();
    // A click on one of the three place boxes gives all three its state: country, region and
    // town are always written together.
    void SaveStandort(QCheckBox *clicked);

protected:
    void Action_OkayExecute() override;

private:
    void FillCountries();
    void FillRegions();
    void FillTowns();
    void FillProjections();
    void ClearRegions();
    void ClearTowns();
    void LoadFromPictures();
    void TickPlaces();
    // The coordinate in the edits on its scratch field; false (and the warning) when it lies
    // beyond the largest value the program stores.
    bool TakeCoordinate(bool latitude);

    std::unique_ptr<ZCoordField> FLatitude;
    std::unique_ptr<ZCoordField> FLongitude;
    // Borrowed from the combos' items.
    ZDataRecord *FCountry = nullptr;
    ZDataRecord *FRegion = nullptr;
};

// The picture edit transaction around the location dialog for the pictures of the keys.
void ExecutePictureLocation(const QStringList &keys);
