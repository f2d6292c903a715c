#pragma once
// The hourglass for a scope, however it ends. Without a GUI application (command-line tools,
// some tests) there is no cursor, and nothing is set.
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

class ZWaitCursor
{
public:
    ZWaitCursor() : FSet(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (FSet)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~ZWaitCursor() { Restore(); }
    // The normal cursor again before the scope ends (say, for a question to the user).
    void Restore()
    {
        if (FSet)
            QGuiApplication::restoreOverrideCursor();
        FSet = false;
    }
    ZWaitCursor(const ZWaitCursor &) = delete;
    ZWaitCursor &operator=(const ZWaitCursor &) = delete;

private:
    bool FSet;
};
