#pragma once
// The question what to do with pictures that lie outside the volume folder of their film:
// copy them there, move them there, keep them where they are by their path relative to the
// volume folder (only for a folder inside it), or stop.
#include "OrvenaBaseDialog.h"

class QLabel;
class QPushButton;

class TDlgAskCopyOrMovePix : public TDlgOrvena
{
    Q_OBJECT
public:
    // relativeAllowed: the folder lies inside the volume folder.
    explicit TDlgAskCopyOrMovePix(bool relativeAllowed, QWidget *parent = nullptr);

    QLabel *Lbl_Info1;
    QLabel *Lbl_Info2;
    QPushButton *Btn_Copy;
    QPushButton *Btn_Move;
    QPushButton *Btn_Relative;
    QPushButton *Btn_Cancel;

    // 1 cancel (also Escape and any other way of closing), 2 copy, 3 move, 4 relative path.
    int Answer() const { return FAnswer; }

private:
    int FAnswer = 1;
};

// Whether the folder lies inside the volume folder, as the question offers "Relativer Pfad".
bool CopyOrMoveAllowsRelative(const QString &folder, const QString &volumePath);
// Whether the folder is the volume folder itself, under any spelling of its path.
bool CopyOrMoveSameFolder(const QString &folder, const QString &volumePath);
// Shows the question modally; the answer 1 to 4.
int AskCopyOrMove(const QString &folder, const QString &volumePath);
