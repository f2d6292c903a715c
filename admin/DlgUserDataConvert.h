#pragma once
// The dialog that turns the catalogue's old user data into attributes (ConvertUserData), with
// its two progress bars and its log.
#include "OrvenaBaseDialog.h"

class QAction;
class QPlainTextEdit;
class QProgressBar;
class ZDataBase;

class TDlgUserDataConvert : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgUserDataConvert(ZDataBase &database, QWidget *parent = nullptr);

    QPlainTextEdit *Memo_Explanation_;
    QProgressBar *Pb_Objects;
    QProgressBar *Pb_Attributes;
    QPlainTextEdit *Memo_;
    QAction *Action_Execute;
    QAction *Action_Close;

    // After the silenceable question: the conversion, then the dialog closes. An error is shown
    // and leaves the dialog open; what earlier object types converted stays.
    void Action_ExecuteExecute();
    void Action_CloseExecute();

private:
    ZDataBase &FDataBase;
};

// Shows the dialog on the open catalogue modally; the caller holds the lock and refreshes the
// explorer afterwards.
void ExecuteUserDataConvert();
