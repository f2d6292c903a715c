#pragma once
// The light table: 2 to 12 pictures of the browser side by side on one screen, each in a cell as
// large as the layout allows, to compare them and change them in place (exposure and clipping of
// one, grey scale and quality level of several). It lives beside the viewer, whose picture
// pipeline it shares.
#include "OrvenaBaseDialog.h"
#include "window/PictureDialogs.h"

#include <QFontMetrics>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QComboBox;
class QToolBar;

struct ZLightTableLayout
{
    int Columns = 0;
    int Rows = 0;
    int ThumbWidth = 0;
    int ThumbHeight = 0;
};

// The cells of count pictures in a view of the size; all zero outside 2..12 (one picture is an
// internal error).
ZLightTableLayout LightTableLayout(int count, int width, int height);
// The text cut at its end, with "..." appended, until it fits the width; unchanged when it fits.
QString FitCaption(const QString &text, const QFontMetrics &metrics, int width);

// The cells; a click selects one picture, with Ctrl it toggles one more.
class ZLightTableView : public QWidget
{
    Q_OBJECT
public:
    explicit ZLightTableView(QWidget *parent = nullptr);

    void Clear();
    void SetLayout(const ZLightTableLayout &layout) { FLayout = layout; }
    const ZLightTableLayout &Layout() const { return FLayout; }
    void AddCell(const QPixmap &picture, const QString &caption);
    void SetCellPicture(int cell, const QPixmap &picture);
    int CellCount() const { return int(FCells.size()); }
    // Where the cell's picture may be drawn: its box less the margins and the caption.
    QSize PictureBox() const;

    QList<int> Selected() const;
    void Select(const QList<int> &cells);
    QRect CellRect(int cell) const;

signals:
    void SelectionChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    struct ZCell
    {
        QPixmap Picture;
        QString Caption;
        bool Selected = false;
    };
    std::vector<ZCell> FCells;
    ZLightTableLayout FLayout;
};

// What the light table needs of the editing and import layers, for one picture whose row the
// caller holds locked: true when the picture changed.
struct ZLightTableDialogs
{
    std::function<bool(ZBild &picture)> ExecuteExposureCorrection;
    std::function<bool(ZBild &picture)> ExecuteClipping;
    std::function<bool(ZBild &picture)> ExecuteSetQuality;
};

class TDlgLeuchtpult : public TDlgOrvena
{
    Q_OBJECT
public:
    TDlgLeuchtpult(const ZPictureList &pictures, ZLightTableDialogs dialogs, QWidget *parent = nullptr);

    QToolBar *ToolBar = nullptr;
    QComboBox *Cb_AntiAliasing = nullptr;
    QWidget *Panel = nullptr;
    ZLightTableView *ThumbViewer = nullptr;
    QAction *Action_Belichtungskorrektur = nullptr;
    QAction *Action_Ausschnitt = nullptr;
    QAction *Action_Grayscale = nullptr;
    QAction *Action_Quality = nullptr;
    QAction *Action_Close = nullptr;

    // Every picture prepared and laid out anew; a cancel in the progress window stops it.
    void FillView();
    void UpdateActions();

    void Action_BelichtungskorrekturExecute();
    void Action_AusschnittExecute();
    void Action_GrayscaleExecute();
    void Action_QualityExecute();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QPixmap Prepared(ZBild &picture) const;
    void Redraw(int cell);
    // One selected picture edited by the dialog under its row lock, in a transaction of its own.
    void EditOne(const std::function<bool(ZBild &picture)> &dialog);

    ZPictureList FPictures;
    ZLightTableDialogs FDialogs;
    bool FShown = false;
};

void ExecuteLightTable(const ZPictureList &pictures, const ZLightTableDialogs &dialogs);
