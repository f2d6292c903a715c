#pragma once
// The main window's own commands that open dialogs: the insert commands, the options, the about
// box, the help links and the administration commands, several of them behind a named lock.
#include <QString>

#include <functional>

class TMainForm;
class ZMainDatabase;

// Runs the command while this session holds the lock row of the name; when another session
// holds it, the error box of text 375 and nothing else. True when the command ran. On a local
// file the lock is always granted.
bool RunUnderLock(const QString &lockName, const std::function<void()> &command);

// What "Hilfe › Inhalt" opens from the program folder (with its trailing separator): the manual
// "orvena.pdf" when one is installed, else the German help "help/index.html"; empty when there
// is neither.
QString ManualPath(const QString &programDir);
// Opens it with the program the desktop associates; says so when there is none or it fails.
void OpenManual();

// The maintenance commands that shut other users out: under the lock "LOGIN_DISABLED", and on
// a server database only while this is the one connection (else text 382); then the explorer
// is refreshed. True when the command ran.
bool RunMaintenance(TMainForm &form, const std::function<void()> &command);

// ActionChangePassword: ask gets the logged-in user's stored password and gives the stored
// form of the new one, empty when cancelled (ExecuteChangePassword); the user's row takes it.
void ChangeOwnPassword(const std::function<QString(const QString &oldStored)> &ask);

void InstallMainCommands(TMainForm &form, ZMainDatabase &controller);
