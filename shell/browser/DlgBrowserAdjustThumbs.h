#pragma once
// The thumbnail-size dialog: scales the browser's grid cells from the configured size, at once.
#include "OrvenaBaseDialog.h"

#include <QPointer>

class QAction;
class QCheckBox;
class QSlider;
class TDlgBrowser;

class TDlgBrowserAdjustThumbs : public TDlgOrvena
{
    Q_OBJECT
public:
    // Remembers the browser's picture area, then resets it to the configured one, the base.
    explicit TDlgBrowserAdjustThumbs(TDlgBrowser &browser, QWidget *parent = nullptr);

    // Percent of the base size, 20 to 400.
    QSlider *TrackBar = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QAction *ActionOkay = nullptr;
    QAction *ActionCancel = nullptr;
    QAction *ActionReset = nullptr;

    void ActionResetExecute();
    // Cancel, also by Escape or the window's close button, restores the size from before.
    void reject() override;

private:
    void TrackBarChange(int position);
    void CheckBox1Click(bool checked);

    QPointer<TDlgBrowser> FBrowser;
    int FOldWidth = 0;
    int FOldHeight = 0;
    int FBaseWidth = 0;
    int FBaseHeight = 0;
};

// OK keeps the size chosen, cancel restores the one from before.
void ExecuteBrowserAdjustThumbs(TDlgBrowser &browser);
