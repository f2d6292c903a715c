#pragma once
// The map calibration (TDlgCalibrateMap, "Landkarte registrieren"): a map picture of the map
// folder, two reference points marked on it with their latitude and longitude, saved as a
// calibration file (".omap") beside it.
#include "OrvenaBaseDialog.h"
#include "maps/MapFile.h"

#include <QImage>
#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QStatusBar;
class ZCoordinateEdits;

class TDlgCalibrateMap : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgCalibrateMap(const QString &mapsDir, QWidget *parent = nullptr);
    ~TDlgCalibrateMap() override;

    QAction *Action_OpenMap = nullptr;
    QAction *Action_SaveMap = nullptr;
    QAction *Action_OpenPicture = nullptr;
    QAction *Action_Close = nullptr;
    QLabel *Label_Picture = nullptr;
    QLabel *Label_Map = nullptr;
    QWidget *ImagePanel = nullptr;
    QWidget *Image = nullptr;
    QWidget *SmallImage = nullptr;
    QScrollBar *Sb_Horz = nullptr;
    QScrollBar *Sb_Vert = nullptr;
    QGroupBox *Gb_Koordinaten = nullptr;
    std::unique_ptr<ZCoordinateEdits> Latitude;
    std::unique_ptr<ZCoordinateEdits> Longitude;
    QPushButton *Btn_SetValue = nullptr;
    QRadioButton *Rb_Ref1 = nullptr;
    QRadioButton *Rb_Ref2 = nullptr;
    QLineEdit *Edit_Caption = nullptr;
    QStatusBar *StatusBar = nullptr;
    QLabel *StatusPanel[4] = {};

    // The picture of the map folder; false (with the message shown) when it cannot be read or
    // is smaller than 200 pixels on a side.
    bool LoadPicture(const QString &fileName);
    // The cross-hair's point on the picture.
    QPoint CurrentPoint() const;
    void SetCurrentPoint(QPoint point);
    void Btn_SetValueClick();
    // Asks the name and writes the file; false when nothing was written.
    bool SaveMap();
    // Reads a calibration file of the map folder into the dialog; false (with the message shown
    // and nothing changed) for a file with a faulty value.
    bool OpenMap(const QString &fileName);
    void ChooseReference(int index);
    // "Bild importieren": the picture open dialog inside the map folder.
    void Action_OpenPictureExecute();

    const ZMapCalibration &Calibration() const { return FCalibration; }
    QString MapFileName() const { return FMapName; }
    const QImage &Picture() const { return FPicture; }
    bool ReferenceSet(int index) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    friend class ZCalibrationOverview;
    friend class ZCalibrationDetail;
    void Action_OpenMapExecute();
    void ScrollChanged();
    void UpdateCaptions();
    QRect ShownRect() const;

    QString FMapsDir;
    QString FPictureName;
    QString FMapName;
    QImage FPicture;
    ZMapCalibration FCalibration;
};

void ExecuteCalibrateMap();
