#pragma once
// Two small picture edits: the stored rotation of many pictures at once, with their previews and
// thumbnails rebuilt, and the quality level of one picture, with a new level made on the spot.
#include "OrvenaBaseDialog.h"
#include "pictures/PictureForm.h"
#include "imaging/Bitmap.h"

#include <QFrame>
#include <QStringList>

class QAction;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QModelIndex;
class QStandardItemModel;
class TOrvenaListView;
class ZBild;
class ZQualitaet;

// A picture shown whole, scaled down to fit, on the button-face colour.
class ZFittedPictureView : public QFrame
{
    Q_OBJECT
public:
    explicit ZFittedPictureView(QWidget *parent = nullptr);
    void SetBitmap(ZBitmap bitmap);
    const ZBitmap &Bitmap() const { return FBitmap; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ZBitmap FBitmap;
};

class TDlgBilderDrehen : public TDlgPictureForm
{
    Q_OBJECT
public:
    explicit TDlgBilderDrehen(QWidget *parent = nullptr);

    QWidget *Panel_Images = nullptr;
    QLabel *Lbl_Before = nullptr;
    QLabel *Lbl_After = nullptr;
    ZFittedPictureView *ImageViewerBefore = nullptr;
    ZFittedPictureView *ImageViewerAfter = nullptr;
    QGroupBox *Rg_Rotation = nullptr;

    // The picture's preview in "Vorher", turned back to how its file lies.
    void LoadBeforePicture(ZBild &picture);
    // 0 none, 1 a quarter turn clockwise, 2 a half turn, 3 a quarter turn anticlockwise.
    int ChosenRotation() const;
    void SetChosenRotation(int rotation);
    // "Nachher": a copy of "Vorher" turned by the chosen rotation.
    void Rg_RotationClick();

protected:
    void Action_OkayExecute() override;
    void showEvent(QShowEvent *event) override;

private:
    QButtonGroup *FRotations = nullptr;
};

// Locks the pictures (the question of text 369 once when some are locked by others) and shows
// the rotation for those it could lock; the transaction holds the locks until the dialog closes
// and is committed then, whether the dialog ended with OK or not.
void ExecuteRotatePictures(const QStringList &keys);

class TDlgBildQualitaetsstufeSetzen : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgBildQualitaetsstufeSetzen(QWidget *parent = nullptr);

    TOrvenaListView *ListView = nullptr;
    QAction *Action_Neu = nullptr;
    QAction *Action_Okay = nullptr;
    QAction *Action_Cancel = nullptr;

    // Every quality level, by rank; the picture's own selected, else none selected and the
    // first row current.
    void LoadQualities(const ZBild &picture);
    int QualityCount() const;
    ZQualitaet *Quality(int row) const;
    // nullptr without a selected row.
    ZQualitaet *SelectedQuality() const;

    void ListViewSelectItem();
    void ListViewDblClick(const QModelIndex &index);
    void Action_NeuExecute();
    void Action_OkayExecute();
    void Action_CancelExecute();

    void done(int result) override;

private:
    QStandardItemModel *FModel = nullptr;
};

// The picture gets the level the user chose and is updated: true. Cancel: false and nothing
// changed. The caller holds the transaction and the picture's lock.
bool ExecuteSetQuality(ZBild &picture);
