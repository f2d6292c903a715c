#include "window/Main.h"

#include "ProgramEnd.h"
#include "window/MenuBuilder.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>

namespace {

// How often the end looks again whether the work and the dialogs above the window are gone.
constexpr int kQuitRetryMs = 50;

} // namespace

// The quit keys reach the window's action only while the window has the focus; under a
// modal dialog or a progress window they would do nothing.
class ZQuitKeyFilter : public QObject
{
public:
    explicit ZQuitKeyFilter(TMainForm &form) : QObject(&form), FForm(form) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !(QApplication::activeModalWidget() || !FForm.isEnabled()))
            return QObject::eventFilter(watched, event);
        const QKeySequence pressed(static_cast<const QKeyEvent *>(event)->keyCombination());
        if (!IsQuitKey(pressed))
            return QObject::eventFilter(watched, event);
        FForm.RequestQuit();
        return true;
    }

private:
    // The keys are the menu entries' of the definition, bound to the window's action.
    bool IsQuitKey(const QKeySequence &pressed) const
    {
        const QAction *quit = FForm.Action(actQuit);
        if (!quit)
            return false;
        if (quit->shortcut() == pressed)
            return true;
        const QList<ZBarItem *> items = FForm.findChildren<ZBarItem *>();
        return std::any_of(items.begin(), items.end(), [&](const ZBarItem *item) {
            return item->Target() == quit && !item->shortcut().isEmpty() && item->shortcut() == pressed;
        });
    }

    TMainForm &FForm;
};

void TMainForm::InstallQuitKeys()
{
    // A window begins its life with no end asked for (tests make one window after another).
    ResetProgramEndRequest();
    qApp->installEventFilter(new ZQuitKeyFilter(*this));
}

void TMainForm::RequestQuit()
{
    // The work polls its cancel at its next unit; told now, it does not begin another one.
    RequestProgramEnd();
    if (FQuitRequested)
        return;
    FQuitRequested = true;
    QTimer::singleShot(0, this, &TMainForm::ContinueQuit);
}

void TMainForm::ContinueQuit()
{
    // A dialog is rejected as its Escape would; the code that opened it goes on before the
    // window may close, and a new question it asks is rejected the same way.
    if (QWidget *modal = QApplication::activeModalWidget()) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        QTimer::singleShot(kQuitRetryMs, this, &TMainForm::ContinueQuit);
        return;
    }
    // A progress window holds the window disabled until its work has stopped and closed it:
    // the catalogue is closed only after the last picture's rows and files are complete.
    if (!isEnabled()) {
        QTimer::singleShot(kQuitRetryMs, this, &TMainForm::ContinueQuit);
        return;
    }
    close();
}
