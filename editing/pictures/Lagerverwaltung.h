#pragma once
// The storage of pictures: storage location, place within it and a filing mark. A picture in
// a slide tray that has a storage location lies where the tray lies, a picture on a film with
// one where the film lies; only the storage of the others is theirs to change.
#include "pictures/PictureForm.h"

#include <QString>
#include <QStringList>

class QCheckBox;
class QLineEdit;
class ZBild;
class ZDataRecord;

// Where a picture is stored and which level says so.
struct ZPictureStorage
{
    enum class Source { Tray, Film, Picture };
    Source From = Source::Picture;
    QString Location; // key, "-" for none
    QString Place;
};
// The storage in force: the slide tray's when the picture lies in a tray that has a location,
// else the film's when the film has an existing location, else the picture's own.
ZPictureStorage EffectiveStorage(const ZBild &picture);

class TDlgLagerverwaltung : public TDlgPictureForm
{
    Q_OBJECT
public:
    explicit TDlgLagerverwaltung(QWidget *parent = nullptr);

    QWidget *Panel_InputFields = nullptr;
    QWidget *Panel_CheckBoxes = nullptr;
    TRecordComboBox *Cb_LagerOrt_ = nullptr;
    TRecordComboBox *Cb_LagerPlatz_ = nullptr;
    QLineEdit *Edit_Ablage = nullptr;
    QCheckBox *Chk_Save_LagerOrt = nullptr;
    QCheckBox *Chk_Save_LagerPlatz = nullptr;
    QCheckBox *Chk_Save_Ablage = nullptr;

    // The locations to choose, then the storage the pictures share.
    void FillStorageLocations();
    void LoadFromPictures();

    // The location chosen in the combo; none while none is. Borrowed from the combo's item.
    ZDataRecord *StorageLocation() const { return FStorageLocation; }

    void Cb_LagerOrt_Change();

protected:
    void Action_OkayExecute() override;

private:
    void FillStoragePlaces();
    void ClearStoragePlaces();

    ZDataRecord *FStorageLocation = nullptr;
};

// The dialog for the pictures of the keys, inside the picture edit transaction.
void ExecuteStorageData(const QStringList &keys);
