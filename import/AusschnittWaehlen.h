#pragma once
// The choice of the part of a catalogue picture that is shown (TDlgAusschnittWaehlen,
// "Ausschnitt wählen"). The picture's file stays as it is: the stored clipping rectangle,
// 1-based and inclusive, cuts it wherever it is loaded.
#include "OrvenaBaseDialog.h"

#include <QRect>

class QAction;
class QCheckBox;
class QLabel;
class QRadioButton;
class QStatusBar;
class TBDBFloatEdit;
class ZBild;
class ZPictureView;
struct ZRect;

// The view's selection (0-based corners) of a stored clipping, limited to a picture of width x
// height; a stored rectangle that lies wholly outside gives an empty one.
QRect ClippingToSelection(const ZRect &clipping, int width, int height);
// The stored clipping of a view selection.
ZRect SelectionToClipping(const QRect &selection);

class TDlgAusschnittWaehlen : public TDlgOrvena
{
    Q_OBJECT
public:
    TDlgAusschnittWaehlen(ZBild &picture, QWidget *parent = nullptr);

    ZPictureView *ImageViewer;
    QWidget *Panel_Right_;
    QCheckBox *Chk_UseFrame;
    QRadioButton *Rb_Original;
    QRadioButton *Rb_Aspect;
    QRadioButton *Rb_Size;
    TBDBFloatEdit *Edit_Width;
    TBDBFloatEdit *Edit_Height;
    QLabel *Lbl_Rahmengroesse;
    QLabel *Lbl_RahmenPosition;
    QLabel *Lbl_RahmenSeitenverhaeltnis;
    QStatusBar *StatusBar;
    QLabel *StatusSize_;
    QLabel *StatusAspect_;
    QAction *Action_Okay;
    QAction *Action_Cancel;
    QAction *Action_Remove;

    // The texts and the OK state of the present selection.
    void UpdateSelectionTexts();
    // Applies "Anwenden" and the radio buttons to the view.
    void ApplyFrameRule();

    void Action_OkayExecute();
    void Action_RemoveExecute();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    // The radio buttons and edits whose state the settings keep.
    QList<QObject *> StoredControls() const;
    // True when the focus could leave the control that has it: an edit keeps it while its text
    // is not valid, and then nothing is confirmed.
    bool TakeFocusToPanel();

    ZBild &FPicture;
    bool FShown = false;
};

// Shows the picture's clipping for choosing; true when the clipping changed and was saved, with
// preview and thumbnail written anew from the picture. The caller holds the row lock.
bool ExecuteClipping(ZBild &picture);
