#pragma once
// Shared routines of the whole program. One header; the .cpp files are split by concern
// (Tools_cmdline.cpp, Tools_password.cpp, Tools_crc.cpp, Tools_text.cpp, Tools_shell.cpp, ...).
#include <QString>
#include <QStringList>
#include <cstdint>

// ---- command line and special folders ----

// ---- password scrambler ----

// ---- CRC-32 and distance ----

// ---- text, path, date and HTML helpers ----

// ---- shell file operations ----
