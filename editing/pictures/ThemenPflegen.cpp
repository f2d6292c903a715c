/*
 * Shows the topics of a set of locked pictures above a tree of topics by group, gives the tree's
 * current topic to the pictures and takes ticked topics away. Open stores the picture keys and
 * fills both lists; the tree starts with its top level, and a deeper level is read when the view
 * asks the model for it, which calls back into the dialog through Expanding. Each node owns the
 * record it shows, so both edit actions borrow record pointers from the nodes and refill the upper
 * list last, when the pictures are done. ExecutePictureTopics builds and fills the dialog inside
 * the picture edit run.
 */
#include "pictures/ThemenPflegen.h"

#include "DlgSindSieSicher.h"
#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "ImageList.h"
#include "ObjectTypes.h"
#include "OrvenaListView.h"
#include "pictures/PictureEditing.h"
#include "pictures/PictureForm.h"
#include "PrgConfig.h"
#include "WaitCursor.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "entities/BildLinks.h"
#include "entities/EntrySupport.h"
#include "entities/Stammdaten.h"
#include "fields/Fields.h"
#include "records/TableNumbers.h"

#include <QAction>
#include <QHeaderView>
#include <QSet>
#include <QSplitter>
#include <QStandardItemModel>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using columndata::tBildthemen;
using columndata::tThemen;
using columndata::tThemengruppen;

namespace themenpflegen {

// Positions in the program's image list, looked up by NodeImage.
constexpr int kGroupImage = 164;
constexpr int kTopicImage = 165;
// The stored parent of a root group or a topic without group.
const QString kNoGroup = QStringLiteral("-");

// A node of either list: a topic or a topic group, which it owns, and its text.
class ZTopicNode : public QStandardItem
{
public:
    // Exactly one of the two records is set by the code that builds nodes. Callers tell a topic
    // from a group by which getter returns a record.
    ZTopicNode(std::unique_ptr<ZDataRecord> topic, std::unique_ptr<ZDataRecord> group, const QString &text)
        : QStandardItem(text), FTopic(std::move(topic)), FGroup(std::move(group))
    {
        setEditable(false);
    }
    ZDataRecord *Topic() const { return FTopic.get(); }
    ZDataRecord *Group() const { return FGroup.get(); }
    // A group node whose sub groups and topics are not read yet: it shows an expand button.
    bool Unread = false;

    // Orders by text without regard to case and by the rules of the locale: "apfel" comes before
    // "Zoo". The kind of node plays no part, so sub groups and topics mix within a level.
    bool operator<(const QStandardItem &other) const override
    {
        return QString::localeAwareCompare(text().toLower(), other.text().toLower()) < 0;
    }

private:
    // The records die with the item. Pointers from Topic() and Group() are borrowed and end when
    // the row is removed or its list refilled.
    std::unique_ptr<ZDataRecord> FTopic;
    std::unique_ptr<ZDataRecord> FGroup;
};

// The invisible root has an invalid index and gives null, which sends the callers below to the
// base class or makes them return.
ZTopicNode *NodeOf(const QStandardItemModel *model, const QModelIndex &index)
{
    return index.isValid() ? dynamic_cast<ZTopicNode *>(model->itemFromIndex(index)) : nullptr;
}

// The tree reads a group's level only when it is opened; until then the group claims children.
class ZTopicTreeModel : public QStandardItemModel
{
public:
    using QStandardItemModel::QStandardItemModel;
    std::function<void(QStandardItem *)> Expanding;

    // An unread group claims children although it has no rows yet; without that the view would
    // draw no expand button and the level could not be opened.
    bool hasChildren(const QModelIndex &parent) const override
    {
        const ZTopicNode *node = NodeOf(this, parent);
        return (node && node->Unread) || QStandardItemModel::hasChildren(parent);
    }
    bool canFetchMore(const QModelIndex &parent) const override
    {
        const ZTopicNode *node = NodeOf(this, parent);
        return node && node->Unread;
    }
    void fetchMore(const QModelIndex &parent) override
    {
        ZTopicNode *node = NodeOf(this, parent);
        if (!node || !node->Unread)
            return;
        // Cleared before the callback adds rows, so that a further fetchMore for this node returns
        // at the check above and does not read the level twice.
        node->Unread = false;
        if (Expanding)
            Expanding(node);
        // An empty group loses its expand button.
        emit dataChanged(parent, parent);
    }
};

// Without an image list the icon is empty and the node shows its text alone.
QIcon NodeImage(int index)
{
    const ZImageList *images = ProgramImageList();
    return images ? images->Icon(index) : QIcon();
}

// The group's path and the caption, the caption alone for a topic without group.
QString AssignedTopicText(const ZDataRecord &topic)
{
    const auto *entry = dynamic_cast<const ZThema *>(&topic);
    if (!entry || !entrysupport::IsKey(entrysupport::ReferenceKey(topic, ZThema::FieldThemenGruppe)))
        return topic.FieldByID(FieldIdCaption)->AsString();
    QString path;
    entry->GetPath(path);
    return path;
}

// Calls visit once for each matching row, with values bound to the placeholders of the condition.
// Visit receives ownership, so a record it does not keep is freed at the end of the call.
// FillAssignedTopics passes true instead of false to SelectWhere and merely reads from Current,
// without taking the record.
template <class Visit> void ForEachRowOf(int table, const QString &condition, const QVariantList &values, Visit visit)
{
    // The set hands its records over: each node keeps the one it shows.
    const std::unique_ptr<ZResultSet> rows = DataBase->GetTable(table)->SelectWhere(condition, false, values);
    while (rows->Next())
        visit(std::unique_ptr<ZDataRecord>(rows->Current()));
}

// The sub groups of the group (kNoGroup: the root groups), then its topics.
void AddTopicLevel(QStandardItem *parent, const QString &groupKey)
{
    // One condition serves both queries because both tables have this column: in the group table
    // it holds the parent group, in the topic table the topic's group. With "-" the first query
    // finds the root groups and the second the topics without a group.
    const QString condition = QStringLiteral("themengruppe = ?");
    ForEachRowOf(tThemengruppen, condition, {groupKey}, [parent](std::unique_ptr<ZDataRecord> group) {
        // Read before the record is moved into the node, as the pointer is null afterwards.
        const QString caption = group->FieldByID(FieldIdCaption)->AsString();
        auto *node = new ZTopicNode(nullptr, std::move(group), caption);
        node->setIcon(NodeImage(kGroupImage));
        // Set without asking whether the group has content. An empty one shows its button until it
        // is first opened.
        node->Unread = true;
        // The parent takes ownership of the node, and through it of the record.
        parent->appendRow(node);
    });
    ForEachRowOf(tThemen, condition, {groupKey}, [parent](std::unique_ptr<ZDataRecord> topic) {
        const QString caption = topic->FieldByID(FieldIdCaption)->AsString();
        auto *node = new ZTopicNode(std::move(topic), nullptr, caption);
        node->setIcon(NodeImage(kTopicImage));
        parent->appendRow(node);
    });
}

} // namespace themenpflegen

// Builds the window and its wiring but reads no topics; both lists stay empty until Open is
// called.
TDlgThemenPflegen::TDlgThemenPflegen(QWidget *parent) : TDlgOrvena(QStringLiteral("DlgThemenPflegen"), parent)
{
    setWindowTitle(QStringLiteral("Themen"));
    setModal(true);
    setMinimumSize(300, 300);
    resize(420, 520);
    auto *layout = new QVBoxLayout(this);

    Action_Remove = NewFormAction(this, "Action_Remove", QStringLiteral("Entfernen"), QStringLiteral("Thema entfernen"),
                                  {QKeySequence(Qt::CTRL | Qt::Key_Delete)}, [this] { Action_RemoveExecute(); });
    Action_UpdateTree = NewFormAction(this, "Action_UpdateTree", QStringLiteral("Aktualisieren"),
                                      QStringLiteral("Aktualisiert den Themenbaum"), {QKeySequence(Qt::CTRL | Qt::Key_U)},
                                      [this] { Action_UpdateTreeExecute(); });
    Action_Add = NewFormAction(this, "Action_Add", QStringLiteral("Hinzufügen"), QStringLiteral("Thema hinzufügen"),
                               {QKeySequence(Qt::CTRL | Qt::Key_A)}, [this] { Action_AddExecute(); });
    Action_Schliessen = NewFormAction(this, "Action_Schliessen", QStringLiteral("Schließen"),
                                      QStringLiteral("Fenster schließen"), {QKeySequence(Qt::Key_Escape)},
                                      [this] { Action_SchliessenExecute(); });
    dxBarManager = new QToolBar(this);
    dxBarManager->setObjectName(QStringLiteral("dxBarManager"));
    dxBarManager->setMovable(false);
    dxBarManager->setToolButtonStyle(Qt::ToolButtonTextOnly);
    dxBarManager->addActions({Action_Remove, Action_UpdateTree, Action_Add, Action_Schliessen});
    layout->addWidget(dxBarManager);

    ThemenList = new TOrvenaListView(this);
    ThemenList->setObjectName(QStringLiteral("ThemenList"));
    FListModel = new QStandardItemModel(0, 1, this);
    FListModel->setHorizontalHeaderLabels({QStringLiteral("Zugewiesene Themen")});
    ThemenList->setModel(FListModel);
    ThemenList->setRootIsDecorated(false);
    ThemenList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ThemenList->header()->setStretchLastSection(true);

    ThemenTree = new QTreeView(this);
    ThemenTree->setObjectName(QStringLiteral("ThemenTree"));
    auto *treeModel = new themenpflegen::ZTopicTreeModel(0, 1, this);
    treeModel->setHorizontalHeaderLabels({QStringLiteral("Themen zur Auswahl")});
    // Set through the local pointer, since FTreeModel has the base type, which does not know
    // Expanding.
    treeModel->Expanding = [this](QStandardItem *node) { ThemenTreeExpanding(node); };
    FTreeModel = treeModel;
    ThemenTree->setModel(FTreeModel);
    ThemenTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ThemenTree->header()->setStretchLastSection(true);

    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    // Neither list can be dragged down to nothing.
    Splitter->setChildrenCollapsible(false);
    Splitter->addWidget(ThemenList);
    Splitter->addWidget(ThemenTree);
    layout->addWidget(Splitter, 1);

    // Calls the method directly, past the action, so the right has to be checked here:
    // Action_AddExecute itself does not look at the enabled state. A double click on a group adds
    // nothing, because its node has no topic.
    connect(ThemenTree, &QAbstractItemView::doubleClicked, this, [this] {
        if (Action_Add->isEnabled())
            Action_AddExecute();
    });
    // Covers an expansion for which the level has not been fetched. If the view has already
    // fetched it, canFetchMore is false and nothing is read twice.
    connect(ThemenTree, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        if (FTreeModel->canFetchMore(index))
            FTreeModel->fetchMore(index);
    });

    if (Config)
        Config->RestoreFormPosition(this);
}

void TDlgThemenPflegen::Open(const QStringList &pictureKeys)
{
    FPictureKeys = pictureKeys;
    FillAssignedTopics();
    FillTopicTree();
    // One right governs both adding and removing. Refreshing the tree and closing stay as they
    // were.
    const bool mayEdit = HasRight(QStringLiteral("1000"), kRightEdit);
    Action_Add->setEnabled(mayEdit);
    Action_Remove->setEnabled(mayEdit);
}

void TDlgThemenPflegen::done(int result)
{
    if (Config)
        Config->SaveFormPosition(this);
    TDlgOrvena::done(result);
}

// Lists the union of the pictures' topics, one row per topic: pictures with topics A, B and B, C
// give the rows A, B and C. A refill drops the ticks and destroys the old nodes with their
// records, so no pointer taken from the list may be used after this call.
void TDlgThemenPflegen::FillAssignedTopics()
{
    ZWaitCursor hourglass;
    ThemenList->setUpdatesEnabled(false);
    FListModel->removeRows(0, FListModel->rowCount());
    // The boxes come with the add action's state, which the first filling precedes.
    const bool checkable = Action_Add->isEnabled();
    // Compared by key and not by text, so two different topics with the same caption both get a
    // row.
    QSet<QString> listed;
    ZTable *topics = DataBase->GetTable(tThemen);
    for (const QString &key : FPictureKeys) {
        const std::unique_ptr<ZResultSet> links =
            DataBase->GetTable(tBildthemen)->SelectWhere(QStringLiteral("bild = ?"), true, {key});
        while (links->Next()) {
            const QString topicKey = links->Current()->FieldByID(ZBildThema::FieldThema)->AsString();
            if (listed.contains(topicKey))
                continue;
            std::unique_ptr<ZDataRecord> topic = topics->FindByUkey(topicKey);
            // A link whose topic is not found gets no row.
            if (!topic)
                continue;
            listed.insert(topicKey);
            // Worked out in its own statement, while topic still holds the record that the next
            // one moves away.
            const QString text = themenpflegen::AssignedTopicText(*topic);
            auto *node = new themenpflegen::ZTopicNode(std::move(topic), nullptr, text);
            node->setCheckable(checkable);
            if (checkable)
                node->setCheckState(Qt::Unchecked);
            FListModel->appendRow(node);
        }
    }
    FListModel->sort(0);
    ThemenList->setUpdatesEnabled(true);
}

// Starts again from the top level: every group is a new, unread and closed node, so a level opened
// later is read afresh from the database.
void TDlgThemenPflegen::FillTopicTree()
{
    ThemenTree->setUpdatesEnabled(false);
    FTreeModel->removeRows(0, FTreeModel->rowCount());
    themenpflegen::AddTopicLevel(FTreeModel->invisibleRootItem(), themenpflegen::kNoGroup);
    FTreeModel->sort(0);
    ThemenTree->setUpdatesEnabled(true);
}

void TDlgThemenPflegen::ThemenTreeExpanding(QStandardItem *node)
{
    const auto *topicNode = dynamic_cast<themenpflegen::ZTopicNode *>(node);
    // Topic nodes have no level to read. A group that already has rows is left alone, as a second
    // reading would append them all again.
    if (!topicNode || !topicNode->Group() || node->rowCount() > 0)
        return;
    themenpflegen::AddTopicLevel(node, topicNode->Group()->Ukey());
    // Sorts the new level under this node; the sort in FillTopicTree ran before these rows
    // existed.
    node->sortChildren(0);
}

// Adds the one topic that is current in the tree; a group or an empty tree ends the method without
// a question. The node stays valid throughout, since the refill at the end touches the upper list
// and not the tree.
void TDlgThemenPflegen::Action_AddExecute()
{
    const themenpflegen::ZTopicNode *node = themenpflegen::NodeOf(FTreeModel, ThemenTree->currentIndex());
    if (!node || !node->Topic())
        return;
    if (!ConfirmAction(QStringLiteral("PICTURE_TOPIC_ADD")))
        return;
    ZWaitCursor hourglass;
    ForEachPictureOf(FPictureKeys, [node](ZBild &picture) { picture.AddTopic(*node->Topic()); });
    FillAssignedTopics();
}

void TDlgThemenPflegen::Action_RemoveExecute()
{
    // Borrowed from the rows of the upper list, which must therefore stay unchanged until the
    // pictures are done. FillAssignedTopics at the end frees these records.
    std::vector<const ZDataRecord *> ticked;
    for (int row = 0; row < FListModel->rowCount(); ++row) {
        const auto *node = dynamic_cast<const themenpflegen::ZTopicNode *>(FListModel->item(row, 0));
        if (node && node->isCheckable() && node->checkState() == Qt::Checked && node->Topic())
            ticked.push_back(node->Topic());
    }
    if (ticked.empty())
        return;
    if (!ConfirmAction(QStringLiteral("PICTURE_TOPIC_REMOVE")))
        return;
    ZWaitCursor hourglass;
    // Each ticked topic is taken from each picture visited: two topics and three pictures make six
    // calls. As the list is a union, a picture may be asked to give up a topic it does not have.
    ForEachPictureOf(FPictureKeys, [&ticked](ZBild &picture) {
        for (const ZDataRecord *topic : ticked)
            picture.RemoveTopic(*topic);
    });
    FillAssignedTopics();
}

void TDlgThemenPflegen::Action_UpdateTreeExecute()
{
    FillTopicTree();
}

// Goes through done, so the window position is saved on this way out too.
void TDlgThemenPflegen::Action_SchliessenExecute()
{
    done(QDialog::Rejected);
}

void ExecutePictureTopics(const QStringList &keys)
{
    // The callback gets the keys that were locked, which may be fewer than those asked for, and
    // returns a dialog that is already filled. The caller of the callback owns it.
    RunPictureEditDialog(keys, [](const QStringList &locked) {
        std::unique_ptr<TDlgThemenPflegen> dialog(TDlgOrvena::create<TDlgThemenPflegen>(ActiveOwnerForm()));
        dialog->Open(locked);
        return std::unique_ptr<QDialog>(std::move(dialog));
    });
}
