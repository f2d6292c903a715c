#pragma once
// Renaming the picture files of one folder to numbered names (TDlgBilddateienUmbenennen,
// "Bilder Numerieren"): prefix, running number, suffix and the lower-cased extension. Works on
// the file system only.
#include "OrvenaBaseDialog.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QFileSystemModel;
class QLineEdit;
class QSpinBox;
class QStandardItemModel;
class QTreeView;
class TOrvenaListView;

struct ZRenumberEntry
{
    QString FileName; // the current name in the folder
    QString NewName;  // empty until the names are built
};

// The folder's files whose lower-cased extension is one of the masks ("*.jpg;*.jpeg;"), or
// every file for "*.*;"; hidden files included, folders not; sorted by name.
QStringList ListRenumberFiles(const QString &folder, const QString &masks);
// The characters of count x interval + start - 1 in decimal, kept to 1..10.
int DefaultRenumberDigits(int count, qint64 start, qint64 interval);
// Prefix, the counter with at least digits digits, suffix and the file's extension lower-cased.
QString BuildRenumberName(const QString &prefix, qint64 counter, int digits, const QString &suffix,
                          const QString &fileName);
// A name that stays one entry of its folder: not empty, no separator, no "..", no NUL.
bool IsSafeFileName(const QString &name);

// Gives every entry its new name from start on in steps of interval. False with a message for
// the user, and the entries untouched, when the interval is 0 or a name would not stay a plain
// name in the folder.
bool BuildRenumberNames(QList<ZRenumberEntry> &entries, const QString &prefix, const QString &suffix, qint64 start,
                        qint64 interval, int digits, QString &errorText);

// Renames without ever replacing a file; true on success.
using ZRenameFunction = std::function<bool(const QString &from, const QString &to)>;

// Gives the entries that have a new name that name. Two phases: every file that can go first
// takes a unique temporary name, then each takes its new one, so the names of the list may be
// handed round among its files. A file whose new name another file outside the list holds
// keeps its name; a failed rename puts the file back under its old name. The names of the
// files that did not get their new name come back (a file that could not even get its old
// name back is named by the temporary name it kept).
QStringList RenumberFiles(const QString &folder, const QList<ZRenumberEntry> &entries,
                          const ZRenameFunction &rename = {});

class TDlgBilddateienUmbenennen : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgBilddateienUmbenennen(QWidget *parent = nullptr);
    ~TDlgBilddateienUmbenennen() override;

    QTreeView *VShellTree;
    TOrvenaListView *Files;
    QComboBox *Cb_FileTypes;
    QLineEdit *Edit_Praefix;
    QLineEdit *Edit_Suffix;
    QSpinBox *Edit_Start;
    QSpinBox *Edit_Intervall;
    QSpinBox *Edit_Stellen;
    QAction *Action_NamenBilden;
    QAction *Action_Umbenennen;
    QAction *Action_Schliessen;

    QString Folder() const { return FFolder; }
    void SetFolder(const QString &folder);
    QList<ZRenumberEntry> Entries() const { return FEntries; }

    // The entries of the file type box; done on showing.
    void FillFileTypes();
    void ListFiles();
    void SetDefaultDigits();
    void Action_NamenBildenExecute();
    void Action_UmbenennenExecute();
    // The Del key's removal of the selected entries.
    void RemoveSelectedEntries();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showEntries();
    QString currentMasks() const;

    QFileSystemModel *FFolders;
    QStandardItemModel *FModel;
    QString FFolder;
    QList<ZRenumberEntry> FEntries;
};

// Shows the dialog modally, owned by the active form.
void ExecuteRenumberFiles();
