#pragma once
// Driving a modal dialog from a test: an action runs once the dialog is shown, and what the
// dialog looks like goes to a picture file when the run asks for screenshots.
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTest>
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

// A drag with the mouse as a user makes it: the press on the source's point, moves until the drag
// starts, and the release on the target's point. The drag runs its own event loop from the move
// that starts it until the button is let go, so the second half comes from a timer. A platform
// that ends drags at once (offscreen) drops nothing; real drags need xvfb-run with
// QT_QPA_PLATFORM=xcb.
inline void DragWithMouse(QWidget *source, QPoint from, QWidget *target, QPoint to)
{
    bool released = false;
    QTimer::singleShot(100, [&] {
        QTest::mouseMove(target, to - QPoint(0, 2));
        QTest::mouseMove(target, to);
        QTest::mouseRelease(target, Qt::LeftButton, {}, to);
        released = true;
    });
    QTest::mousePress(source, Qt::LeftButton, {}, from);
    QTest::mouseMove(source, from + QPoint(3, 0));
    QTest::mouseMove(source, from + QPoint(QApplication::startDragDistance() + 20, 6));
    EXPECT_TRUE(WaitUntil([&] { return released; })) << "the drag did not end";
    QApplication::processEvents();
}

// Whether drags run on this platform: the offscreen one ends every drag at once.
inline bool RealDragsRun()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}
