#pragma once
// The small stay-on-top window of the export dialog that shows the preview of the selected
// picture.
#include "OrvenaBaseDialog.h"

class ZBitmap;
class ZPictureView;

class TDlgExportShowPicture : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgExportShowPicture(QWidget *parent = nullptr);
    void ShowBitmap(const ZBitmap &bitmap, const QString &caption);
    void ClearPicture();

    ZPictureView *ImageViewer = nullptr;
};
