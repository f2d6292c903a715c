// Puts the preview and the five information panels into the main window's dock panels.
#include "panels/Panels.h"

#include "panels/DlgPreview.h"
#include "window/Main.h"

#include <QDockWidget>
#include <QLayout>
#include <QVBoxLayout>

namespace {

// Reuses the dock's content widget and its layout when they exist and creates them when they
// don't. A null dock gives a null result and no panel.
template <class T> T *CreatePanel(TMainForm &form, QDockWidget *dock)
{
    if (!dock)
        return nullptr;
    QWidget *content = dock->widget();
    if (!content) {
        content = new QWidget(dock);
        dock->setWidget(content);
    }
    QLayout *layout = content->layout();
    if (!layout) {
        layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    T *panel = TDlgOrvena::create<T>(content);
    layout->addWidget(panel);
    form.SetDockPanelTarget(dock, panel);
    return panel;
}

} // namespace

void CreateInformationPanels(TMainForm &form)
{
    // The assignment inside the condition is meant: DlgPreview is set in either case, to null
    // without a dock, and the preview source is passed on only when there is a panel.
    if ((DlgPreview = CreatePanel<TDlgPreview>(form, form.dxPanelPreview)))
        SetPreviewPanelSource(DlgPreview);
    CreatePanel<TDlgExifDatenAnzeige>(form, form.dxPanelEXIFData);
    CreatePanel<TDlgImageProperties>(form, form.dxPanelProperties);
    CreatePanel<TDlgDescription>(form, form.dxPanelDescription);
    CreatePanel<TDlgAssignment>(form, form.dxPanelAssignment);
    CreatePanel<TDlgTechnicalInfo>(form, form.dxPanelTechnicalInfo);
}
