#include "panels/DockWindow.h"

#include "window/Main.h"
#include "MessageBoxes.h"
#include "entities/Bild.h"

#include <QCryptographicHash>
#include <QDockWidget>
#include <QFileInfo>

QByteArray PictureRevision(const ZBild &picture)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const ZFieldList &fields = picture.GetFields();
    for (int i = 0; i < fields.Count(); ++i) {
        const ZField *field = fields.GetField(i);
        hash.addData(QByteArray::number(field->Id()));
        hash.addData(field->IsNull() ? QByteArrayView("\x01") : QByteArrayView("\x02"));
        hash.addData(field->AsStorageText().toUtf8());
        hash.addData(QByteArrayView("\x1f"));
    }
    return picture.Ukey().toUtf8() + ':' + hash.result();
}

TDlgImageDockWindow::TDlgImageDockWindow(const QString &formName, QWidget *parent)
    : TDlgOrvena(formName, parent)
{
    setWindowFlags(Qt::Widget);
}

TDlgImageDockWindow::~TDlgImageDockWindow()
{
    if (MainForm)
        if (QDockWidget *dock = DockPanel())
            MainForm->SetDockPanelTarget(dock, nullptr);
}

QDockWidget *TDlgImageDockWindow::DockPanel() const
{
    // The form sits in the dock panel's content widget, or is that widget itself.
    for (QWidget *widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto *dock = qobject_cast<QDockWidget *>(widget))
            return dock;
        if (widget->isWindow())
            break;
    }
    return nullptr;
}

QDockWidget *TDlgImageDockWindow::RequireDockPanel(const char *id) const
{
    QDockWidget *dock = DockPanel();
    if (!dock)
        ShowInternalError(id);
    return dock;
}

bool TDlgImageDockWindow::DockVisible() const
{
    const QDockWidget *dock = DockPanel();
    // The main window moves the docks of the tabs behind out of sight: only the tab in front
    // has a region to paint in.
    return dock && dock->isVisible() && !dock->visibleRegion().isEmpty();
}

void TDlgImageDockWindow::SetDockPicture(const std::shared_ptr<ZBild> &picture)
{
    RequireDockPanel("46354A11BF74490ABD0D1DEF7C89B688");
    CurrentFile.clear();
    PendingFile.clear();
    PendingPicture = picture;
    // "None" is pending too: activation then empties the panel instead of keeping a picture the
    // user has moved away from.
    FPendingNone = !picture;
    if (!DockVisible())
        return;
    PendingPicture.reset();
    FPendingNone = false;
    if (picture && CurrentPicture && PictureRevision(*picture) == FCurrentRevision) {
        // The same row as shown, perhaps read again: keep the browser's record, draw nothing.
        CurrentPicture = picture;
        return;
    }
    if (!picture && !CurrentPicture)
        return;
    MakeCurrent(picture);
}

void TDlgImageDockWindow::SetDockFile(const QString &path)
{
    RequireDockPanel("41F83F73887843B78B8BA7E6EF50397D");
    CurrentPicture.reset();
    PendingPicture.reset();
    FPendingNone = false;
    FCurrentRevision.clear();
    PendingFile = path;
    if (!DockVisible())
        return;
    PendingFile.clear();
    if (path == CurrentFile)
        return;
    MakeCurrentFile(path);
}

void TDlgImageDockWindow::ShowPendingItem()
{
    RequireDockPanel("4B556BD3FA544695833E72B5C095A2C4");
    if (PendingPicture || FPendingNone) {
        const std::shared_ptr<ZBild> picture = std::move(PendingPicture);
        PendingPicture.reset();
        FPendingNone = false;
        MakeCurrent(picture);
    } else if (!PendingFile.isEmpty()) {
        const QString path = PendingFile;
        PendingFile.clear();
        MakeCurrentFile(path);
    }
}

void TDlgImageDockWindow::ResetDockWindow()
{
    CurrentPicture.reset();
    PendingPicture.reset();
    FPendingNone = false;
    FCurrentRevision.clear();
    CurrentFile.clear();
    PendingFile.clear();
    // The records go even while the window closes, so none outlives the database; the
    // controls are about to go and are not drawn again.
    if (Closing)
        return;
    ClearDisplay();
}

void TDlgImageDockWindow::MakeCurrent(const std::shared_ptr<ZBild> &picture)
{
    CurrentPicture = picture;
    if (!picture) {
        FCurrentRevision.clear();
        ClearDisplay();
        return;
    }
    FCurrentRevision = PictureRevision(*picture);
    // A panel may reset itself while it shows; the local reference keeps the record alive.
    const std::shared_ptr<ZBild> keep = picture;
    ShowPicture(*keep);
}

void TDlgImageDockWindow::MakeCurrentFile(const QString &path)
{
    CurrentFile = path;
    if (!path.isEmpty() && QFileInfo::exists(path))
        ShowFile(path);
    else
        ClearDisplay();
}
