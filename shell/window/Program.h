#pragma once
// The program's run from the moment the application object exists: the required files, the
// language table, the command line, the session, the main window and the message loop, and
// the orderly end. Returns the process exit code: 0, 6 without "orvena.xml", 7 without
// "orvena.lng" (each after the error box).
#include <QStringList>

int RunOrvena(const QStringList &arguments);
