#pragma once
// The program's application object. No C++ exception may cross the Qt event loop: one that
// leaves an event handler or slot ends here and is shown in an error box instead.
#include <QApplication>
#include <exception>
#include <functional>

class OrvenaApplication : public QApplication
{
    Q_OBJECT
public:
    OrvenaApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

// Shows what an exception that reached the event loop says, as the framework's default
// handler would: an error box with its message. Used by notify and by code that runs
// outside any event (start-up).
void ShowUnhandledException(const std::exception &error);
void ShowUnhandledException();

// German numbers, sizes and dates whatever LANG says, and Qt's own dialogs and buttons in
// German (its translation "qtbase_de", which the translator installed on the application loads
// from Qt's translations folder). False when that translation is missing: Qt's texts stay English.
bool UseGermanConventions();

// The application title: the program's name where the desktop lists it and the caption of its
// message boxes ("Orvena" until a window sets its own). It is kept apart from Qt's display name,
// which Qt would append to the title of every window and dialog.
QString ApplicationTitle();
// Sets the title and hands it to the hook the main window installs, so the task bar shows it.
void SetApplicationTitle(const QString &title);
void SetApplicationTitleHook(std::function<void(const QString &)> hook);
