#pragma once
// Driving a modal dialog from a test: an action runs once the dialog is shown, and what the
// dialog looks like goes to a picture file when the run asks for screenshots.
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

// With ORVENA_SCREENSHOT_DIR set, the widget as it looks now goes there as a PNG of the name.
inline void SaveScreenshot(QWidget &widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("ORVENA_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QCoreApplication::processEvents();
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(widget.grab().save(QDir(folder).filePath(name))) << name.toStdString();
}

// Pumps events until the condition holds or ten seconds have passed; whether it holds.
template <class Predicate> bool WaitUntil(Predicate done)
{
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return done();
}

// Runs the action on the dialog of type T once it is shown modally.
template <class T>
inline void WhenShown(const std::function<void(T &)> &act)
{
    QTimer::singleShot(0, [act] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
        // A dialog the action left open is cancelled, so a failing test does not hang.
        if (dialog->isVisible())
            dialog->reject();
    });
}

// Acts on the first dialog of type T that runs modally while the script lives, however many
// event loops come before it: a dialog that another dialog's action opens once that one has
// closed. Fired tells whether one came; a dialog the action left open is cancelled.
template <class T> class ZModalScript
{
public:
    explicit ZModalScript(std::function<void(T &)> act) : FAct(std::move(act))
    {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
        FTimer.start();
    }
    ZModalScript(const ZModalScript &) = delete;
    ZModalScript &operator=(const ZModalScript &) = delete;
    bool Fired() const { return FFired; }

private:
    void Poll()
    {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        FTimer.stop();
        FFired = true;
        FAct(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    }

    std::function<void(T &)> FAct;
    QTimer FTimer;
    bool FFired = false;
};
