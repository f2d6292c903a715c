#pragma once
// Keywords: those of the selected pictures, given to or taken from all of them at once, the
// master list that limits what may be given, and the one-line editor of a master entry.
#include "OrvenaBaseDialog.h"

#include <QString>
#include <QStringList>

class QAction;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QToolBar;
class THistoryComboBox;
class TOrvenaListView;

class TDlgStichworte : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgStichworte(QWidget *parent = nullptr);

    TOrvenaListView *List = nullptr;
    QToolBar *Tb_Stichworte = nullptr;
    THistoryComboBox *Cb_Stichwort_ = nullptr;
    QAction *Action_Remove = nullptr;
    QAction *Action_Close = nullptr;
    QAction *Action_Add = nullptr;
    QAction *Action_AdminKeywords = nullptr;

    // Hands the locked pictures over, lists their keywords and applies the rights.
    void Open(const QStringList &pictureKeys);
    const QStringList &PictureKeys() const { return FPictureKeys; }
    // The normalised word of a row of the list.
    QString WordOf(int row) const;

    void Action_AddExecute();
    void Action_RemoveExecute();
    void Action_CloseExecute();
    void Action_AdminKeywordsExecute();

    // The input history is kept when the dialog closes, however it closes.
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FillKeywordList();
    void FillKeywordCombo();

    QStringList FPictureKeys;
    QStandardItemModel *FModel = nullptr;
};

class TDlgDatabaseStichworte : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgDatabaseStichworte(QWidget *parent = nullptr);

    TOrvenaListView *List = nullptr;
    QAction *Action_Edit = nullptr;
    QAction *Action_Delete = nullptr;
    QAction *Action_Add = nullptr;
    QAction *Action_Okay = nullptr;
    QAction *Action_Cancel = nullptr;

    // Every master keyword, sorted, the first one selected.
    void LoadKeywords();
    // The entries in list order.
    QStringList Keywords() const;
    // The selected entry's text; empty without one.
    QString SelectedKeyword() const;

    void Action_AddExecute();
    void Action_EditExecute();
    void Action_DeleteExecute();
    void Action_OkayExecute();
    void Action_CancelExecute();

private:
    void SelectRow(int row);
    QStandardItemModel *FModel = nullptr;
};

class TDlgEditStichwort : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgEditStichwort(QWidget *parent = nullptr);

    QLabel *Lbl_Stichwort = nullptr;
    QLineEdit *Edit_Stichwort = nullptr;
    QAction *Action_Okay = nullptr;
    QAction *Action_Cancel = nullptr;

    // OK starts enabled for a text that is not empty.
    void SetText(const QString &text);

    void Edit_StichwortChange();
    void Action_OkayExecute();
    void Action_CancelExecute();
};

// The edit transaction around the keywords dialog for the pictures that could be locked.
void ExecutePictureKeywords(const QStringList &keys);
// The master list; on OK it replaces table stichworte. The caller holds the lock "KEYWORDS".
void ExecuteKeywordMasterList();
// The text edited in the one-line editor; true and the edited text on OK.
bool EditKeywordText(QString &text, QWidget *owner);
