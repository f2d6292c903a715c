#pragma once
// The conversion of old catalogue files as the administration layer gives it to the database
// layer below: the question before an old ".bdb" or ".oxf" file is converted, and the table
// update of the new local file, run unattended.
#include "OrvenaBaseDialog.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
struct ZConnectParams;

class TDlgDatabaseConvert : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgDatabaseConvert(QWidget *parent = nullptr);

    QLabel *Label2;
    QLabel *Lbl_SindSieSicher;
    QPlainTextEdit *Memo1;
    QWidget *Image2;
    QPushButton *Btn_Ok;
    QPushButton *Btn_Cancel;

    void Btn_OkClick();
    void Btn_CancelClick();
};

// The dialog over the active form, shown modally and freed; true when it was closed with OK
// (closing it by its frame declines).
bool AskDatabaseConvert();

// The Firebird table-update dialog run unattended on the file of the parameters, with the flags
// given; true when the run went through every step.
bool RunConvertTableUpdate(const ZConnectParams &params, bool skipTables, bool skipIndexes);

// Installs both into the database layer; the program calls it once at start.
void InstallDatabaseConvertHandlers();
