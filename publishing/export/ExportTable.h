#pragma once
// The editor of a table entry of the export list: its number of columns.
#include "OrvenaBaseDialog.h"

class QAction;
class QLabel;
class QSpinBox;

class TDlgExportTable : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgExportTable(int count, QWidget *parent = nullptr);

    QLabel *Lbl_RowCount = nullptr;
    QSpinBox *Edit_RowCount = nullptr;
    QAction *Action_Okay = nullptr;
    QAction *Action_Cancel = nullptr;
};

// count 0 starts with the count used last ("LastRowCount", 5 at first). True on OK, with the
// count, which is kept as the count used last.
bool EditExportTable(int &count);
