#pragma once

#include <QString>

class QFileDialog;

// Every file dialog of the program is Qt's own (the same German texts on every desktop), starts
// in a folder that exists, and shows its dates in the program's German locale: Qt's file model
// formats them in the system locale, which may be English.
void PrepareFileDialog(QFileDialog &dialog, const QString &startFolder);

// The folder a file dialog starts in: the remembered one while it exists, else the documents.
QString FileDialogStartFolder(const QString &remembered);

// A filter of the language file ("Name|*.a;*.b|Name|*.c") as a file dialog takes it.
QString FileDialogFilter(const QString &filter);
