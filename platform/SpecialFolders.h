#pragma once
// The user's shell folders, named by the Windows shell folder ids the program was written
// against, mapped to their places on this desktop.
#include <QString>

// Shell folder ids (CSIDL values) the program asks for.
enum ZShellFolderId : int {
    CSIDL_DESKTOP = 0x0000,          // the desktop folder
    CSIDL_PERSONAL = 0x0005,         // the user's documents
    CSIDL_DESKTOPDIRECTORY = 0x0010, // the desktop folder
    CSIDL_APPDATA = 0x001A,          // per-user application data: $XDG_CONFIG_HOME, else ~/.config
    CSIDL_PROFILE = 0x0028,          // the user's home folder ($HOME)
};

// The folder's path without a trailing separator; empty when this desktop does not know it
// (no HOME, or an id not listed above). The environment is read at every call.
QString SpecialFolderPath(int folderId);
