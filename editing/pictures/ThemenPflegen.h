#pragma once
// The topics of the selected pictures: the topics any of them has, to be taken away, above the
// tree of all topics by group, to be given to all of them. Every add and remove is written at
// once, inside the edit transaction around the dialog.
#include "OrvenaBaseDialog.h"

#include <QString>
#include <QStringList>

class QAction;
class QModelIndex;
class QSplitter;
class QStandardItem;
class QStandardItemModel;
class QToolBar;
class QTreeView;
class TOrvenaListView;

class TDlgThemenPflegen : public TDlgOrvena
{
    Q_OBJECT
public:
    explicit TDlgThemenPflegen(QWidget *parent = nullptr);

    QToolBar *dxBarManager = nullptr;
    QAction *Action_Remove = nullptr;
    QAction *Action_UpdateTree = nullptr;
    QAction *Action_Add = nullptr;
    QAction *Action_Schliessen = nullptr;
    TOrvenaListView *ThemenList = nullptr;
    QSplitter *Splitter = nullptr;
    QTreeView *ThemenTree = nullptr;

    // Hands the locked pictures over, fills both lists and applies the edit right.
    void Open(const QStringList &pictureKeys);
    const QStringList &PictureKeys() const { return FPictureKeys; }

    void Action_AddExecute();
    void Action_RemoveExecute();
    void Action_UpdateTreeExecute();
    void Action_SchliessenExecute();

    // Keeps the window's place when it closes, however it closes.
    void done(int result) override;

private:
    void FillAssignedTopics();
    void FillTopicTree();
    // A group node's sub groups and topics, read when it is first opened.
    void ThemenTreeExpanding(QStandardItem *node);

    QStringList FPictureKeys;
    QStandardItemModel *FListModel = nullptr;
    QStandardItemModel *FTreeModel = nullptr;
};

// The edit transaction around the dialog for the pictures that could be locked.
void ExecutePictureTopics(const QStringList &keys);
