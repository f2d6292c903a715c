/*
 * Fills a small tool window with one picture view and changes bitmap and title together, so that
 * the caption goes with the picture shown and both are emptied at once.
 */
#include "export/ExportShowPicture.h"

#include "PictureView.h"
#include "imaging/Bitmap.h"

#include <QVBoxLayout>

TDlgExportShowPicture::TDlgExportShowPicture(QWidget *parent)
    : TDlgOrvena(QStringLiteral("DlgExportShowPicture"), parent)
{
    setWindowTitle(QString());
    // Changing the flags hides a window that is already visible, so they are set here, before the
    // first show.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ImageViewer = new ZPictureView(this);
    ImageViewer->setObjectName(QStringLiteral("ImageViewer"));
    ImageViewer->SetBackgroundColor(palette().color(QPalette::Window));
    ImageViewer->SetDropShadow(true);
    layout->addWidget(ImageViewer);
    resize(300, 200);
}

void TDlgExportShowPicture::ShowBitmap(const ZBitmap &bitmap, const QString &caption)
{
    ImageViewer->SetBitmap(bitmap);
    setWindowTitle(caption);
}

void TDlgExportShowPicture::ClearPicture()
{
    ImageViewer->SetBitmap(ZBitmap());
    setWindowTitle(QString());
}
