#pragma once
// Opening and closing a catalogue belongs to the main window's database controller; the
// commands and the menu building reach it through this face, which the controller installs
// (TMainForm::SetDatabaseCommands). Until one is installed, new and open are disabled and a
// close only resets what the window itself shows.
#include <QString>

class ZDatabaseCommands
{
public:
    virtual ~ZDatabaseCommands() = default;
    // ActionNew and ActionOpen.
    virtual void NewDatabase() = 0;
    virtual void OpenDatabase() = 0;
    // Whether ActionNew has what it needs (the new-database wizard).
    virtual bool CanCreateDatabase() const { return true; }
    // The start database of the command line or the remembered one, and any open by name.
    virtual void OpenDatabaseFile(const QString &fileName, bool readOnly) = 0;
    // Closes whatever is open and brings the window into its no-database state; with
    // rebuildMenus false the bars are left alone (the standard menu file itself is broken).
    virtual void CloseDatabase(bool rebuildMenus) = 0;
};
