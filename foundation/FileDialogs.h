#pragma once

#include <QString>

class QFileDialog;
class QTreeView;

// Every file dialog of the program is Qt's own (the same German texts on every desktop), starts
// in a folder that exists, and shows its dates in the program's German locale: Qt's file model
// formats them in the system locale, which may be English.
void PrepareFileDialog(QFileDialog &dialog, const QString &startFolder);

// A file list's columns: the name takes what the others leave, each other column is as wide as
// its texts, so neither German type names nor dates are cut.
void FitFileColumns(QTreeView &view);

// The folder a file dialog starts in: the remembered one while it exists, else the documents.
QString FileDialogStartFolder(const QString &remembered);

// A filter of the language file ("Name|*.a;*.b|Name|*.c") as a file dialog takes it.
QString FileDialogFilter(const QString &filter);
