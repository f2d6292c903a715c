#pragma once
// What the map windows' entry routines share: the map folder they need, running a window and
// keeping its position, and the refusal of a calibration file that holds a faulty value.
#include <QString>

class TDlgOrvena;
struct ZMapFileFault;

// The catalogue's map folder; empty when no catalogue is open, or when it has none, after the
// warning that says so and where the folder is set.
QString MapFolderOrWarn();
// The warning's text: the program's own sentence and where the map folder is set.
QString NoMapFolderMessage();

// Runs the window modally, keeps its position and frees it; its owner may free it during the
// run, which then ends it.
void RunMapDialog(TDlgOrvena *dialog);

// The error box naming the calibration file, the section and key, and the value found.
void ShowMapFileFault(const QString &fileName, const ZMapFileFault &fault);
