#pragma once
// The choice of a volume that takes films: visible volumes that hold films and are not full,
// with their capacity, free room and path; a new volume can be made from it.
#include "OrvenaBaseDialog.h"

class QAction;
class QTreeWidget;
class ZVolume;

class TDlgSelectVolume : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgSelectVolume(QWidget *parent = nullptr);

    QTreeWidget *List;
    QAction *Action_OK;
    QAction *Action_Cancel;
    QAction *Action_NewVolume;

    void AddVolume(ZVolume &volume);
    QString SelectedKey() const;
    QStringList ListedKeys() const;

protected:
    void done(int result) override;

private:
    void NewVolume();
};

// The chosen volume's key; empty when cancelled.
QString ExecuteSelectVolume();
