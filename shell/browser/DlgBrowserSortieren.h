#pragma once
// The browser's sort dialog: the three sort keys of BrowserSortOrder.
#include "OrvenaBaseDialog.h"

#include <array>

class QAction;
class QComboBox;
class QGroupBox;
class QRadioButton;

class TDlgBrowserSortieren : public TDlgOrvena
{
    Q_OBJECT
public:
    // Fills the combos with the 46 column titles and shows BrowserSortOrder.
    explicit TDlgBrowserSortieren(QWidget *parent = nullptr);

    QGroupBox *Gb_SortFirst = nullptr;
    QGroupBox *Gb_SortNext = nullptr;
    QGroupBox *Gb_SortLast = nullptr;
    // Each item carries its column type (Qt::UserRole); no selection means no key.
    QComboBox *Cb_SortFirst_ = nullptr;
    QComboBox *Cb_SortNext_ = nullptr;
    QComboBox *Cb_SortLast_ = nullptr;
    QRadioButton *Rb_SortFirst_Ascending = nullptr;
    QRadioButton *Rb_SortFirst_Descending = nullptr;
    QRadioButton *Rb_SortNext_Ascending = nullptr;
    QRadioButton *Rb_SortNext_Descending = nullptr;
    QRadioButton *Rb_SortLast_Ascending = nullptr;
    QRadioButton *Rb_SortLast_Descending = nullptr;
    QAction *Action_Okay = nullptr;
    QAction *Action_Cancel = nullptr;

    // BrowserSortOrder from the three keys; closes with OK.
    void Action_OkayExecute();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::array<QComboBox *, 3> Combos() const { return {Cb_SortFirst_, Cb_SortNext_, Cb_SortLast_}; }
    std::array<QRadioButton *, 3> Ascending() const
    {
        return {Rb_SortFirst_Ascending, Rb_SortNext_Ascending, Rb_SortLast_Ascending};
    }
};

// True on OK; BrowserSortOrder then holds the new keys.
bool ExecuteBrowserSort();
