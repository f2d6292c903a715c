#pragma once
// The small dialog of one tag of the catalogue's list of kept EXIF tags: its name (lower case)
// and its description, both as long as the columns of exifimport allow.
#include "OrvenaBaseDialog.h"

class QAction;
class QLineEdit;
class QShowEvent;

class TDlgExifImportTag : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgExifImportTag(QWidget *parent = nullptr);

    QLineEdit *Edit_Tag;
    QLineEdit *Edit_Caption;
    QAction *Action_OK;
    QAction *Action_Cancel;

protected:
    // A tag given without description: the description is what is left to type.
    void showEvent(QShowEvent *event) override;
};
