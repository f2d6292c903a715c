#pragma once
// What the main window hands to a docked information panel. The panels' base class implements
// it; the main window keeps one per dock panel that shows pictures and gives each the picture
// or file the user is looking at.
#include <QString>

#include <memory>

class ZBild;

class ZDockPanelTarget
{
public:
    virtual ~ZDockPanelTarget() = default;
    // Show the picture now when visible, else keep it pending; none empties the panel. Shared,
    // so that the browser dropping its row never leaves a panel with a freed record.
    virtual void SetDockPicture(const std::shared_ptr<ZBild> &picture) = 0;
    // The same for a file of the file-system list.
    virtual void SetDockFile(const QString &path) = 0;
    virtual void ResetDockWindow() = 0;
    // The panel's tab came to the front: show what was kept pending.
    virtual void ShowPendingItem() = 0;
};
