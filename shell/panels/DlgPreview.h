#pragma once
// The preview panel: the focused picture itself, as its stored preview or as the original, or
// the focused file of the file-system page.
#include "panels/DockWindow.h"
#include "ViewExternalPicture.h"

#include <QColor>
#include <QImage>
#include <QWidget>

class QAction;
class QMenu;
class ZBitmap;

// The picture view of the panel: a picture larger than the view is shrunk to fit, a smaller one
// is not enlarged; both stand centred on the background.
class ZPreviewView : public QWidget
{
    Q_OBJECT
public:
    enum ZBackgroundStyle { bsPlain, bsDropShadow };

    explicit ZPreviewView(QWidget *parent = nullptr);

    void SetBitmap(const ZBitmap &bitmap);
    void Blank();
    const QImage &Image() const { return FImage; }

    ZBackgroundStyle BackgroundStyle() const { return FBackgroundStyle; }
    void SetBackgroundStyle(ZBackgroundStyle style);
    QColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(const QColor &color);

    // The menu the right mouse button opens; none detaches it.
    void SetPopupMenu(QMenu *menu) { FPopupMenu = menu; }
    QMenu *PopupMenu() const { return FPopupMenu; }

    // Where the picture is drawn, in the view's coordinates.
    QRect PictureRect() const;

signals:
    void DoubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QImage FImage;
    ZBackgroundStyle FBackgroundStyle = bsDropShadow;
    QColor FBackgroundColor;
    QMenu *FPopupMenu = nullptr;
};

// The full-screen viewer for files takes a file the panel shows from it (ZPreviewPanelSource).
class TDlgPreview : public TDlgImageDockWindow, public ZPreviewPanelSource
{
    Q_OBJECT
public:
    explicit TDlgPreview(QWidget *parent = nullptr);
    ~TDlgPreview() override;

    QString ShownFile() const override { return CurrentFile; }
    QImage ShownBitmap() const override;

    QWidget *Panel = nullptr;
    ZPreviewView *ImageViewer = nullptr;
    QMenu *PopupMenu = nullptr;
    QAction *Pop_OriginalAnzeigen = nullptr;
    QAction *Pop_VorschaubildAnzeigen = nullptr;
    // false: the stored preview; true: the original picture.
    bool ShowOriginal = false;

    void Pop_OriginalAnzeigenClick();
    void Pop_VorschaubildAnzeigenClick();
    void ImageDblClick();

protected:
    void ClearDisplay() override;
    void ShowPicture(ZBild &picture) override;
    void ShowFile(const QString &path) override;
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    // Both menu items end here: the mode, the items, the picture again, the dock caption and
    // the setting.
    void SetShowOriginal(bool original);
};

// The preview panel of the main window while it exists, else nullptr.
extern TDlgPreview *DlgPreview;
