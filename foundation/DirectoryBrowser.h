#pragma once
// The program's own chooser for a folder or for one file, a tree over the file system.
#include "OrvenaBaseDialog.h"
#include "Prompter.h"

#include <QString>

class QAction;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QModelIndex;
class QStatusBar;
class QToolBar;
class QTreeView;
class ZShellTreeFilter;

// True when "*" + the file's lower-cased extension (with the point) + ";" occurs in the mask.
bool ExtensionMatchesMask(const QString &fileName, const QString &mask);

class TDlgDirectoryBrowser : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgDirectoryBrowser(QWidget *parent = nullptr);
    ~TDlgDirectoryBrowser() override;

    QTreeView *VShellTree;
    // The focused path, which the user may also type; Return goes there.
    QLineEdit *Edit_Path;
    QStatusBar *StatusBar;
    QLabel *StatusPanel; // the status bar's first panel
    QToolBar *ToolBar;
    QAction *Action_Okay;
    QAction *Action_Cancel;
    QAction *Action_NewFolder;

    bool FileMode = false;
    QString StartPath;
    QString ExtensionMask;
    QString ChosenPath;

    // Mode, mask, root and start of a choice; before the dialog is shown.
    void Setup(const ZBrowseRequest &request);
    // Expands the tree to the path and focuses it; false when the tree does not show it.
    bool BrowseTo(const QString &path);
    // Where the tree opens: the start path, else its nearest folder that exists, else the
    // pictures folder, else the home folder.
    QString OpeningPath() const;
    // The typed path: an existing folder (file in file mode) is focused, or in folder mode
    // chosen when accept; false when the tree cannot show it.
    bool GoToTypedPath(bool accept);
    // The full path of the focused item, empty without one.
    QString FocusedPath() const;
    QFileSystemModel *FileSystem() const { return FModel; }
    // Action_Cancel: no result.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    QModelIndex focusedSource() const;
    void focusChanged();
    void okay();
    void newFolder();

    QFileSystemModel *FModel;
    ZShellTreeFilter *FFilter;
    QString FRootFolder;
    bool FNavigated = false;
};

// Shows the dialog modally; the Qt prompter's answer to ZPrompter::browse.
QString RunDirectoryBrowser(const ZBrowseRequest &request);

// The folder with a trailing separator, empty when cancelled. The caption replaces the window
// title when not empty; an empty root shows the whole file system.
QString BrowseForFolder(const QString &caption, const QString &startPath, const QString &rootFolder);
// The file's full path, empty when cancelled; only files whose extension is in the mask are
// listed.
QString BrowseForFile(const QString &caption, const QString &startPath, const QString &rootFolder,
                      const QString &extensionMask);
