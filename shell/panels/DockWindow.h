#pragma once
// The base of the docked information panels. A panel keeps the picture or file it shows and
// the one handed over while it could not be seen, and does its work only once it can be seen:
// a panel in a hidden tab records what it gets and shows it when its tab comes to the front.
#include "OrvenaBaseDialog.h"
#include "panels/PanelHandOver.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QDockWidget;
class ZBild;

// What tells two states of a picture apart: its key and a digest of every field's stored text.
// A corrected, clipped or turned picture keeps its key but gets another revision, so the panels
// draw it again although the browser hands the same record.
QByteArray PictureRevision(const ZBild &picture);

class TDlgImageDockWindow : public TDlgOrvena, public ZDockPanelTarget
{
    Q_OBJECT
public:
    // The form is a plain child widget, made to sit in a dock panel's content.
    explicit TDlgImageDockWindow(const QString &formName = QStringLiteral("DlgImageDockWindow"),
                                 QWidget *parent = nullptr);
    // Takes the form out of the main window's hand-over, so no call reaches a freed panel.
    ~TDlgImageDockWindow() override;

    // Shared with the browser's list: a record the browser drops stays valid here until the
    // panel is reset. At most one of picture and file is set.
    std::shared_ptr<ZBild> CurrentPicture;
    std::shared_ptr<ZBild> PendingPicture;
    QString CurrentFile;
    QString PendingFile;

    // ZDockPanelTarget. The three hand-overs raise the internal error for a form that sits in
    // no dock panel.
    void SetDockPicture(const std::shared_ptr<ZBild> &picture) override;
    void SetDockFile(const QString &path) override;
    // Forgets current and pending item and empties the panel. While the main window closes
    // only the references go: nothing is drawn any more.
    void ResetDockWindow() override;
    void ShowPendingItem() override;

    // The dock panel whose content holds the form; none when there is none.
    QDockWidget *DockPanel() const;
    // The dock panel is shown and, in a tab group, its tab is the one in front.
    bool DockVisible() const;

protected:
    virtual void ClearDisplay() = 0;
    virtual void ShowPicture(ZBild &picture) = 0;
    virtual void ShowFile(const QString &path) = 0;

private:
    QDockWidget *RequireDockPanel(const char *id) const;
    // Makes the picture current and shows it, or empties the panel for none.
    void MakeCurrent(const std::shared_ptr<ZBild> &picture);
    void MakeCurrentFile(const QString &path);

    // The revision CurrentPicture had when it was shown.
    QByteArray FCurrentRevision;
    // "No picture" was handed over while hidden.
    bool FPendingNone = false;
};
