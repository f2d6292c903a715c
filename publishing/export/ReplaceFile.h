#pragma once
// The question whether an existing file of an export is replaced.
#include "OrvenaBaseDialog.h"

class QCheckBox;
class QLabel;
class QPushButton;

class TDlgReplaceFile : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgReplaceFile(const QString &path, QWidget *parent = nullptr);
    // 6 yes, 10 yes for all, 7 no, 9 no for all, 2 cancel.
    int Answer() const { return FAnswer; }

    QLabel *Lbl_Text1 = nullptr;
    QLabel *Lbl_Directory_ = nullptr;
    QLabel *Lbl_Text2 = nullptr;
    QLabel *Lbl_File_ = nullptr;
    QLabel *Lbl_Text3 = nullptr;
    QCheckBox *Chk_ForAll = nullptr;
    QPushButton *Btn_Yes = nullptr;
    QPushButton *Btn_No = nullptr;
    QPushButton *Btn_Cancel = nullptr;

private:
    int FAnswer = 2;
};

// Shows the question for the path and returns the answer.
int AskReplaceFile(const QString &path);
