#pragma once
// The picture-store folders dialog and the dialogs of the catalogue's user file formats.
#include "OrvenaBaseDialog.h"

#include <QString>

class QAction;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class TOrvenaListView;
class ZDataBase;

class TDlgDatabaseVerzeichnisse : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgDatabaseVerzeichnisse(ZDataBase &database, QWidget *parent = nullptr);

    QLineEdit *Edit_PictureDir;
    QLineEdit *Edit_PreviewDir;
    QLineEdit *Edit_ThumbDir;
    QLineEdit *Edit_MapsDir;
    QPushButton *Btn_PictureDir;
    QPushButton *Btn_PreviewDir;
    QPushButton *Btn_ThumbDir;
    QPushButton *Btn_MapsDir;
    QAction *Action_Okay;
    QAction *Action_Cancel;
};

class TDlgDatabaseDateiformate : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgDatabaseDateiformate(QWidget *parent = nullptr);

    TOrvenaListView *Lv_Dateiformate;
    QAction *Action_Add;
    QAction *Action_Edit;
    QAction *Action_Delete;
    QAction *Action_Okay;
    QAction *Action_Cancel;

    static constexpr int MaxFormats = 100;

    void AddFormat(const QString &name, const QString &extensions);
    int FormatCount() const;
    QString FormatName(int row) const;
    QString FormatExtensions(int row) const;
    int CurrentRow() const;
    void SetCurrentRow(int row);

    void Action_AddExecute();
    void Action_EditExecute();
    void Action_DeleteExecute();
    // Asks the confirmation; accepted when the user agreed.
    void Action_OkayExecute();

private:
    QStandardItemModel *FModel;
};

class TDlgEditDateiformat : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgEditDateiformat(QWidget *parent = nullptr);

    QLineEdit *Edit_Bezeichung;
    QLineEdit *Edit_Extensions;
    QAction *Action_Okay;
    QAction *Action_Cancel;

    void UpdateOkay();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Administrators only; true when the dialog ended with OK.
bool ExecuteDatabaseFolders();
// Rewrites table dateiformate from the list in one transaction; true when saved.
bool ExecuteFileFormats();
// The rows of the dialog's list as they are saved: every row deleted, the list inserted anew.
void SaveFileFormats(ZDataBase &database, const TDlgDatabaseDateiformate &dialog);
// Fills the list from table dateiformate.
void LoadFileFormats(ZDataBase &database, TDlgDatabaseDateiformate &dialog);
bool ExecuteEditFileFormat(QString &name, QString &extensions);
