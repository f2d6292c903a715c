// The status bar's text and lights, and the hand-over of the picture or file the user looks at
// to the docked information panels.
#include "window/Main.h"

#include "Language.h"
#include "panels/PanelHandOver.h"

#include <QDockWidget>
#include <QLabel>

void TMainForm::SetStatus(int kind, const QString &text)
{
    // The database layer calls this twice for every statement: only the panel that changed is
    // painted, since painting the whole bar each time cost the start more than its statements.
    QWidget *changed = nullptr;
    const auto light = [&changed](ZStatusLight *lamp, bool on) {
        if (lamp->IsOn() == on)
            return;
        lamp->SetOn(on);
        changed = lamp;
    };
    switch (kind) {
    case 0:
        if (StatusBar->StatusText->text() != text) {
            StatusBar->StatusText->setText(text);
            changed = StatusBar->StatusText;
        }
        break;
    case 1: light(StatusBar->TransactionLight, !text.isEmpty()); break;
    case 2:
        if (text == QLatin1String("IN"))
            light(StatusBar->StatementLight, true);
        else if (text == QLatin1String("OUT"))
            light(StatusBar->StatementLight, false);
        break;
    default: break;
    }
    if (changed)
        StatusBar->RepaintNow(changed);
}

namespace {

constexpr int kPictureCountText = 8;
constexpr int kOnePictureText = 8520;

} // namespace

void TMainForm::ShowPictureCount(int count)
{
    SetStatus(0, count > 0 ? FormatLangText(CountLangText(count, kOnePictureText, kPictureCountText),
                                            {static_cast<double>(count)})
                           : QString());
}

void TMainForm::ResetStatus()
{
    StatusBar->TransactionLight->SetOn(false);
    StatusBar->StatementLight->SetOn(false);
    StatusBar->StatusText->clear();
    StatusBar->RepaintNow();
}

// The six panels that show pictures; the filter panel takes no part.
QList<QDockWidget *> TMainForm::PicturePanels() const
{
    return {dxPanelPreview,     dxPanelEXIFData,   dxPanelProperties,
            dxPanelDescription, dxPanelAssignment, dxPanelTechnicalInfo};
}

ZDockPanelTarget *TMainForm::PanelTarget(QDockWidget *dock) const
{
    return FPanelTargets.value(dock, nullptr);
}

void TMainForm::SetDockPanelTarget(QDockWidget *dock, ZDockPanelTarget *target)
{
    if (!PicturePanels().contains(dock))
        return;
    if (target)
        FPanelTargets.insert(dock, target);
    else
        FPanelTargets.remove(dock);
}

void TMainForm::SetPanelsPicture(const std::shared_ptr<ZBild> &picture)
{
    for (QDockWidget *dock : PicturePanels())
        if (ZDockPanelTarget *target = PanelTarget(dock))
            target->SetDockPicture(picture);
    PanelPicture = picture;
    PanelFile.clear();
}

void TMainForm::SetPanelsFile(const QString &path)
{
    for (QDockWidget *dock : PicturePanels()) {
        ZDockPanelTarget *target = PanelTarget(dock);
        if (!target)
            continue;
        // Only the preview and the EXIF data make sense of a file outside the catalogue.
        if (dock == dxPanelPreview || dock == dxPanelEXIFData)
            target->SetDockFile(path);
        else
            target->ResetDockWindow();
    }
    PanelPicture.reset();
    PanelFile = path;
}

void TMainForm::RefreshPanelsFile(const QString &path)
{
    if (path != PanelFile)
        return;
    ClearPanels();
    SetPanelsFile(path);
}

void TMainForm::ClearPanels()
{
    for (QDockWidget *dock : PicturePanels())
        if (ZDockPanelTarget *target = PanelTarget(dock))
            target->ResetDockWindow();
    PanelPicture.reset();
    PanelFile.clear();
}
