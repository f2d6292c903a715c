#pragma once
// Where the window's import commands meet the import dialogs: the main window's import and
// import-settings commands, the file page's and the folder panel's import, and the explorer's
// drop of files onto a film or volume.
class TMainForm;

void InstallImportCommands(TMainForm &form);
