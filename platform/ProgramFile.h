#pragma once
// The running program file: where it lives and the version compiled into it.
#include <QString>

// Absolute path of the running executable.
QString ProgramFilePath();

// Folder of the running executable, ending with the platform separator.
QString ProgramFolder();

// The four-part version of the program file ("6.1.0.0"); the build compiles it in,
// standing in for the version resource of the program file.
QString ProgramFileVersion();
