#pragma once
// The question before pictures leave the catalogue, with the choice to delete their files too.
#include "OrvenaBaseDialog.h"

class QCheckBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QWidget;

class TDlgAskForDeletion : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgAskForDeletion(QWidget *parent = nullptr);

    QWidget *Panel_Header;
    QLabel *Image1;
    QLabel *Label_Title;
    QLabel *Label_Question;
    QCheckBox *Chk_DeleteFiles;
    QPushButton *Btn_Ok;
    QPushButton *Btn_Cancel;

    void Btn_OkClick();
    void Btn_CancelClick();
    // Esc answers No whichever control has the focus; true when the key was taken.
    bool FormKeyPress(QKeyEvent *event);
    // The close box answers No as well.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// True when the user pressed "Löschen"; deleteFiles is then the state of the file box, else it
// is left as it was. The dialog is owned by owner while it runs.
bool AskPictureDeletion(bool &deleteFiles, QWidget *owner);
