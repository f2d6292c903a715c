#pragma once
// The main window's insert commands: a new record of one entity, pre-filled from the explorer's
// focused node where that names its group, kind, owner or parent, then its property dialog.
#include "window/Defs.h"

#include <memory>
#include <optional>

class QString;
class TMainForm;
class ZEntry;

// A new record with its references set, or the language text of the error box that refuses it.
struct ZPreparedInsert
{
    std::unique_ptr<ZEntry> Record;
    int ErrorText = 0;
};

// The record one insert command makes on the open database; focusedKey is the record key of the
// explorer's focused node, none when no node has the focus. No record and no error for a command
// that is not an insert command.
ZPreparedInsert PrepareInsert(ZAppAction command, const std::optional<QString> &focusedKey);

// Prepares the record and opens its dialog, or shows the error box.
void RunInsertCommand(ZAppAction command, const std::optional<QString> &focusedKey);

// The 33 insert commands, with the explorer's focused node as the pre-fill source.
void InstallInsertCommands(TMainForm &form);
