#pragma once
// The program's application object. No C++ exception may cross the Qt event loop: one that
// leaves an event handler or slot ends here and is shown in an error box instead.
#include <QApplication>
#include <exception>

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
