#include "window/Main.h"

#include "ProgramEnd.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTimer>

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
        const QAction *quit = FForm.Action(actQuit);
        const auto *key = static_cast<const QKeyEvent *>(event);
        if (!quit || quit->shortcut().isEmpty() || QKeySequence(key->keyCombination()) != quit->shortcut())
            return QObject::eventFilter(watched, event);
        FForm.RequestQuit();
        return true;
    }

private:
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
