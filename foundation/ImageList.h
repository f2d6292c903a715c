#pragma once
// The program's shared image list: the pictures of menus, toolbars, the popup, the explorer
// and the lists of dialogs, by index. The installation keeps them as "NNN-name.png" in the
// "icons" folder beside the program, NNN being the index the menu and explorer definitions name.
#include <QIcon>
#include <QList>
#include <QString>

class ZImageList
{
public:
    // Takes every "NNN-name.png" of the folder; other files are skipped, and of two files with
    // one index the first in name order counts. A missing folder leaves the list empty.
    void LoadFromFolder(const QString &folder);
    // A null icon for -1 and for every index without a picture.
    QIcon Icon(int index) const;
    // The highest index with a picture plus one.
    int Count() const { return static_cast<int>(FIcons.size()); }

private:
    QList<QIcon> FIcons;
};

// The list the whole program draws from: the main window's, installed when it has loaded it;
// nullptr while none is (dialogs then draw no icons).
const ZImageList *ProgramImageList();
void SetProgramImageList(const ZImageList *images);
