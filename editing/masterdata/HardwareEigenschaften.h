#pragma once
// The hardware and hardware-type dialogs and the choice of a type for new hardware. The type's
// kind decides which of the camera, lens and photo-paper tabs the hardware shows and checks;
// a digital camera's EXIF make and model may be taken from a picture file.
#include "framework/Eigenschaften.h"
#include "OrvenaBaseDialog.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QSpinBox;
class QStandardItemModel;
class TBDBExposureTimeEdit;
class TBDBFloatEdit;
class TOrvenaListView;

// The EXIF reading of the import layer, which the editing layer may not include: the program
// installs it at start, tests install their own. Without one no file carries EXIF data.
class ZExifPictureReader
{
public:
    virtual ~ZExifPictureReader() = default;
    // The open dialog's filter of every picture format the picture library reads.
    virtual QString PictureFilter() = 0;
    // The file's EXIF entries as Name=Value; false when it has none.
    virtual bool ReadExifData(const QString &fileName, QStringList &list) = 0;
};
// Not owned; nullptr removes it.
void SetExifPictureReader(ZExifPictureReader *reader);

class TDlgHardwareEigenschaften : public TDlgEigenschaften
{
    Q_OBJECT
public:
    TDlgHardwareEigenschaften(const ZDialogDesc &desc, QWidget *parent = nullptr);

    QLabel *Lbl_Hardwaretyp_ = nullptr;
    TRecordComboBox *HawaHerstCombo_ = nullptr;
    TRecordComboBox *PersonenCombo_ = nullptr;
    QLineEdit *Edit_Gekauft = nullptr;

    QWidget *Sheet_Kamera = nullptr;
    QCheckBox *Chk_Kamera_Digitial = nullptr;
    QGroupBox *Grp_Brennweitenverlaengerung = nullptr;
    QSpinBox *Edit_Kamera_BrennweiteDigital = nullptr;
    QSpinBox *Edit_Kamera_BrennweiteKleinbild = nullptr;
    QLabel *Lbl_Faktor = nullptr;
    QGroupBox *Grp_ExifKennungen = nullptr;
    QLineEdit *Edit_Kamera_EXIFMake = nullptr;
    QLineEdit *Edit_Kamera_EXIFModel = nullptr;
    QPushButton *Btn_LoadExifFromPix = nullptr;
    QCheckBox *Chk_Kamera_Flash = nullptr;
    QCheckBox *Chk_Kamera_ExternalFlash = nullptr;
    QCheckBox *Chk_Kamera_ExternalLense = nullptr;
    TBDBExposureTimeEdit *Edit_Kamera_BelZeit_Von = nullptr;
    TBDBExposureTimeEdit *Edit_Kamera_BelZeit_Bis = nullptr;

    QWidget *Sheet_Objektiv = nullptr;
    QCheckBox *Chk_Objektiv_FestBrennweite = nullptr;
    QSpinBox *Edit_Objektiv_BrennweiteVon = nullptr;
    QLabel *Label_Bis = nullptr;
    QSpinBox *Edit_Objektiv_BrennweiteBis = nullptr;
    TBDBFloatEdit *Edit_Objektiv_BlendeVon = nullptr;
    TBDBFloatEdit *Edit_Objektiv_BlendeBis = nullptr;

    QWidget *Sheet_Fotopapier = nullptr;
    QSpinBox *Edit_Fotopapier_Width = nullptr;
    QSpinBox *Edit_Fotopapier_Height = nullptr;
    QLineEdit *Edit_Fotopapier_Typ = nullptr;
    QLineEdit *Edit_Fotopapier_Surface = nullptr;

    // New hardware asks for its type first; without one the dialog is not shown.
    void LoadFromRecord() override;
    bool ValidateInput() override;
    void SaveToRecord() override;

    void Chk_Kamera_DigitialClick();
    void Chk_Kamera_ExternalLenseClick();
    void Chk_Objektiv_FestBrennweiteClick();
    void CalcutaleValue();
    void Btn_LoadExifFromPixClick();

private:
    void SetSheetVisible(QWidget *sheet, bool visible);
    // The failure's message, its tab in front, its control focused; false.
    bool Fail(int text, QWidget *sheet, QWidget *control, const QVariantList &args = {});
    int FKind = 0;
};

class TDlgHardwaretypEigenschaften : public TDlgEigenschaften
{
    Q_OBJECT
public:
    TDlgHardwaretypEigenschaften(const ZDialogDesc &desc, QWidget *parent = nullptr);
    QComboBox *Cb_PredefinedTyp = nullptr;
    // The kind is chosen once, when the type is made.
    void LoadFromRecord() override;
    void SaveToRecord() override;
};

class TDlgHardwaretypAuswaehlen : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgHardwaretypAuswaehlen(QWidget *parent = nullptr);
    TOrvenaListView *ListView = nullptr;
    QAction *Action_Neu = nullptr;
    QAction *Action_Okay = nullptr;
    QAction *Action_Cancel = nullptr;

    void FillTypes();
    // The selected type's key; empty when none is selected.
    QString SelectedKey() const;
    QStringList ListedCaptions() const;
    void Action_NeuExecute();

private:
    void UpdateActions();
    QStandardItemModel *FModel = nullptr;
};

// The chooser, modal; true with the chosen type's key after OK.
bool ChooseHardwareType(QString &key);

void RegisterHardwareDialogs();
