#pragma once
// The choice of a file inside a folder the program already knows, where only the file's name is
// stored (TDlgSelectFile, "Datei auswählen").
#include "OrvenaBaseDialog.h"

#include <QStringList>

class QAction;
class QTreeWidget;

// The names of the folder's ordinary files (no folders, no hidden files) whose extension the
// list takes, sorted by name. The list holds "*" + extension with its dot in lower case + ";"
// per extension ("*.xsl;*.xml;", "*;" for files without one); an empty list takes every file.
QStringList FilesInFolder(const QString &folder, const QString &extensions);

class TDlgSelectFile : public TDlgOrvena
{
    Q_OBJECT
public:
    TDlgSelectFile(const QString &folder, const QString &extensions, bool multiple, QWidget *parent = nullptr);

    QTreeWidget *ListView;
    QAction *Action_Okay;
    QAction *Action_Cancel;

    // The selected names in list order.
    QStringList SelectedNames() const;
};

// True when the user confirmed; the name then holds the chosen file's name without folder.
bool ChooseFileInFolder(const QString &folder, const QString &extensions, QString &fileName);
// The same with several files; names is replaced by the chosen ones in list order.
bool ChooseFilesInFolder(const QString &folder, const QString &extensions, QStringList &names);
