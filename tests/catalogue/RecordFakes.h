/*
 * Lets record and entity code run without a database or a window: calls are logged in public
 * members that a test reads back, and answers come from members it sets beforehand. The record
 * context is also its own statement executor, so whatever a record executes ends in the same
 * object as its locks and selects. The explorer and the language texts install themselves globally
 * while they live, so a test keeps them in scope for as long as the code under test needs them.
 */
#pragma once
// Stand-ins for what records and entities talk to: a database context that records every
// statement, lock and select; rows to load from; an explorer tree with real nodes; a popup menu;
// and the German texts the records use.
#include "Language.h"
#include "LanguageSource.h"
#include "entities/Entry.h"
#include "entities/ExplorerLink.h"
#include "records/Query.h"
#include "records/Records.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// Each log keeps the order of its own calls; the order between, say, a lock and a statement is not
// recorded.
class ZFakeRecordContext : public ZRecordContext, public ZStatementExecutor
{
public:
    struct Lock
    {
        int Table;
        QString Column;
        QString Key;
    };
    struct Select
    {
        int Table;
        QString Column;
        QString Key;
    };
    struct Count
    {
        int Table;
        QString Condition;
        QVariantList Values;
    };

    // May be changed in the middle of a test: SqlDialect and the reserved column names both read
    // it on every call.
    uint8_t Dialect = sqlFirebird;
    QString User = QStringLiteral("MM");
    bool LoadingFlag = false;
    bool ForceUpdateFlag = false;
    bool Server = true;
    // Stands still until the test moves it, so times taken from Now can be compared exactly.
    QDateTime Clock{QDate(2024, 5, 1), QTime(8, 0, 0)};
    bool Deletable = true;

    // Executed statements with the names their trace lines carry; the next one fails with this
    // message when it is not empty.
    QList<ZStatement> Statements;
    QStringList TraceNames;
    QString FailNext;
    // Locks asked for; a lock of a table in this list fails.
    QList<Lock> Locks;
    QList<int> LockFailsOn;
    QList<Select> Selects;
    // Left empty, every select returns no rows. The records it returns belong to the caller.
    std::function<std::vector<std::unique_ptr<ZDataRecord>>(const Select &)> SelectAnswer;
    QList<Count> Counts;
    // The same answer for every count, whatever the condition.
    int CountAnswer = 0;
    QMap<QString, QList<ZUserDataDef>> UserDefs;

    uint8_t SqlDialect() const override { return Dialect; }
    ZStatementExecutor &Executor() override { return *this; }
    const ZSpezialFields &SpezialFields() const override { return FNames; }
    QString UserShortSign() const override { return User; }
    bool Loading() const override { return LoadingFlag; }
    bool ForceUpdate() const override { return ForceUpdateFlag; }
    QDateTime Now() const override { return Clock; }
    bool IsServer() const override { return Server; }
    bool LockRows(int tableIndex, const QString &column, const QString &key) override
    {
        // Logged before the outcome is decided, so a refused lock appears in the list too.
        Locks.append({tableIndex, column, key});
        return !LockFailsOn.contains(tableIndex);
    }
    ZTable *GetTable(int) override { return nullptr; }
    ZRecordSource *ReferenceSource(int) override { return nullptr; }
    std::vector<std::unique_ptr<ZDataRecord>> SelectByKey(int tableIndex, const QString &column,
                                                          const QString &key) override
    {
        Selects.append({tableIndex, column, key});
        // The request is logged first and the callback gets the logged entry, a reference that
        // holds only until Selects changes.
        return SelectAnswer ? SelectAnswer(Selects.last()) : std::vector<std::unique_ptr<ZDataRecord>>();
    }
    int CountWhere(int tableIndex, const QString &condition, const QVariantList &values = {}) override
    {
        Counts.append({tableIndex, condition, values});
        return CountAnswer;
    }
    // A type code without an entry gives an empty list, meaning no user columns.
    QList<ZUserDataDef> UserDataDefs(const QString &typeCode) const override { return UserDefs.value(typeCode); }
    bool CanDelete(ZEntry &) override { return Deletable; }

    ZExecResult Execute(const QString &traceName, const ZStatement &statement) override
    {
        // A statement that is made to fail is logged as well, so Statements counts attempts and
        // not successes.
        Statements.append(statement);
        TraceNames.append(traceName);
        if (!FailNext.isEmpty()) {
            // The message is copied before it is cleared. Clearing makes the failure happen once:
            // the statement after it succeeds again.
            ZExecResult failed{false, 0, FailNext};
            FailNext.clear();
            return failed;
        }
        return {true, 1, QString()};
    }

private:
    ZSpezialFields FNames{[this] { return Dialect; }};
};

// A row of a server result (by column name) or of an old file's in-memory table (by position).
class ZFakeRow : public ZDataRow
{
public:
    QMap<QString, QString> Named;
    QStringList Positional;
    // Only reported through ByColumnName; both ColumnText forms answer from their own container
    // whatever it says.
    bool ByName = true;

    bool ByColumnName() const override { return ByName; }
    std::optional<QString> ColumnText(const QString &name) const override
    {
        // Tells a missing column (no value) from an empty one (empty text); QMap::value alone
        // would give an empty string for both.
        if (!Named.contains(name))
            return std::nullopt;
        return Named.value(name);
    }
    std::optional<QString> ColumnText(int index) const override
    {
        // QStringList::at requires a valid index, so anything outside the list is answered as a
        // missing column.
        if (index < 0 || index >= Positional.size())
            return std::nullopt;
        return Positional.at(index);
    }
};

// The explorer's node type as the test tree keeps it.
class ZExplorerNode
{
public:
    ExplorerNodeData Data;
    // Not owned. For a top-level node this is the explorer's hidden root and not null.
    ZExplorerNode *Parent = nullptr;
    // Held by pointer so that a node keeps its address when the list grows; Parent and the
    // pointers given to callers depend on that.
    std::vector<std::unique_ptr<ZExplorerNode>> Children;
    // The flag set through SetHasChildren. It is independent of Children, so a node can announce
    // children that have not been added.
    bool HasChildren = false;
    int Repaints = 0;
};

// Registers itself as the global explorer tree and resets that to null when destroyed, so the
// lifetimes of two fakes must not overlap: the end of one would unregister the other.
class ZFakeExplorer : public ZExplorerTree
{
public:
    ZFakeExplorer() { SetExplorerTree(this); }
    ~ZFakeExplorer() override { SetExplorerTree(nullptr); }
    ZFakeExplorer(const ZFakeExplorer &) = delete;
    ZFakeExplorer &operator=(const ZFakeExplorer &) = delete;

    struct Sort
    {
        ZExplorerNode *Node;
        ZXmlNode Element;
    };

    ZExplorerNode Root; // the invisible root: its children are the tree's root nodes
    bool RebuildingFlag = false;
    int Updates = 0;
    // Back at 0 when every BeginUpdate has had its EndUpdate, while Updates only grows.
    int OpenUpdates = 0;
    QList<Sort> Sorts;
    QList<ZExplorerNode *> Shown;

    // A node under the parent (the root when none) with its data.
    ZExplorerNode *Add(ZExplorerNode *parent, const ExplorerNodeData &data)
    {
        ZExplorerNode *node = AddChildNode(parent);
        node->Data = data;
        return node;
    }
    ZExplorerNode *AddChildNode(ZExplorerNode *parent) override
    {
        // Null stands for the hidden root, so every node in the tree has a parent and DeleteNode
        // can follow it unchecked.
        ZExplorerNode *owner = parent ? parent : &Root;
        owner->Children.push_back(std::make_unique<ZExplorerNode>());
        owner->Children.back()->Parent = owner;
        return owner->Children.back().get();
    }
    ExplorerNodeData &NodeData(ZExplorerNode *node) override { return node->Data; }
    void SetHasChildren(ZExplorerNode *node, bool hasChildren) override { node->HasChildren = hasChildren; }
    // The reverse of AddChildNode: the hidden root is never handed out, and top-level nodes report
    // null.
    ZExplorerNode *ParentNode(ZExplorerNode *node) override { return node->Parent == &Root ? nullptr : node->Parent; }
    void DeleteNode(ZExplorerNode *node) override
    {
        auto &siblings = node->Parent->Children;
        for (auto it = siblings.begin(); it != siblings.end(); ++it)
            if (it->get() == node) {
                // Destroys the node with its whole subtree, so pointers to them, also those in
                // Shown and Sorts, are no longer valid. The erase invalidates the iterator too,
                // hence the immediate return.
                siblings.erase(it);
                return;
            }
    }
    void RepaintNode(ZExplorerNode *node) override { ++node->Repaints; }
    void ShowNode(ZExplorerNode *node) override { Shown.append(node); }
    void BeginUpdate() override
    {
        ++Updates;
        ++OpenUpdates;
    }
    void EndUpdate() override { --OpenUpdates; }
    QList<ZExplorerNode *> FindNodesByNodeId(ZNodeId kind) override
    {
        return Collect([kind](const ZExplorerNode &n) { return n.Data.ItemKinds.contains(kind); });
    }
    QList<ZExplorerNode *> FindNodesByKey(const QString &key) override
    {
        return Collect([&key](const ZExplorerNode &n) { return n.Data.Key == key; });
    }
    // With several matches the first in Collect's order wins, so a matching child comes before its
    // matching parent.
    ZExplorerNode *FindNodeByKey(const QString &key) override
    {
        const QList<ZExplorerNode *> found = FindNodesByKey(key);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Only noted; the children keep the order in which they were added.
    void SortNodeIfWanted(ZExplorerNode *node, ZXmlNode element) override { Sorts.append({node, element}); }
    bool Rebuilding() const override { return RebuildingFlag; }

    int CountNodes() { return Collect([](const ZExplorerNode &) { return true; }).size(); }

private:
    QList<ZExplorerNode *> Collect(const std::function<bool(const ZExplorerNode &)> &match)
    {
        QList<ZExplorerNode *> found;
        // Children are visited before their parent's own match: for A with child A1, followed by
        // B, the result is A1, A, B. A caller that deletes the found nodes in this order never
        // meets one already destroyed with its parent. It is a std::function so that the lambda
        // can call itself.
        std::function<void(ZExplorerNode &)> walk = [&](ZExplorerNode &node) {
            for (auto &child : node.Children) {
                walk(*child);
                if (match(*child))
                    found.append(child.get());
            }
        };
        walk(Root);
        return found;
    }
};

class ZFakeMenu : public ZExplorerMenu
{
public:
    // Holds the last state set for each command. A command never touched is absent, which value()
    // would also report as false, so contains() tells the two apart.
    QMap<QString, bool> Visible;
    QMap<QString, QString> Captions;
    void SetCommandVisible(const QString &name, bool visible) override { Visible.insert(name, visible); }
    void SetCommandCaption(const QString &name, const QString &caption) override { Captions.insert(name, caption); }
};

// Loads a language file with the texts the records and entities ask for, for one test.
class ZRecordTexts
{
public:
    ZRecordTexts()
    {
        EXPECT_TRUE(FDir.isValid());
        const QByteArray source = "constant,00197,Objekt\n"
                                  "constant,00282,Bad\n"
                                  "constant,00449,\"Kopie von\"\n";
        QByteArray lng;
        QString error;
        EXPECT_TRUE(BuildLanguageFile(source, lng, error)) << error.toStdString();
        QFile file(FDir.filePath(QStringLiteral("orvena.lng")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lng);
        // Closed before loading so that buffered bytes are in the file when it is read by name.
        file.close();
        EXPECT_TRUE(LoadLanguageFileFrom(file.fileName()));
    }
    // Runs before FDir is destroyed, so the texts are released while the temporary file still
    // exists.
    ~ZRecordTexts() { FreeLanguageFile(); }
    ZRecordTexts(const ZRecordTexts &) = delete;
    ZRecordTexts &operator=(const ZRecordTexts &) = delete;

private:
    QTemporaryDir FDir;
};

// Process baths ("0010", table prozessbaeder): a reference, the reserved column position and
// another reference, no attributes, no user columns.
class ZTestProzessBad : public ZEntry
{
public:
    explicit ZTestProzessBad(ZRecordContext *database) : ZEntry(database, QStringLiteral("0010")) {}
};

// Baths ("0420"): user columns, attributes and the copy command are allowed.
class ZTestBad : public ZEntry
{
public:
    explicit ZTestBad(ZRecordContext *database) : ZEntry(database, QStringLiteral("0420")) {}
    // Overridden here only; the process bath above keeps the answer of ZEntry.
    ZNodeId GetNodeId() const override { return niBath; }
};

// A fixed key of 32 hexadecimal digits, so expected statements can be written out in full. Being
// inline, it is one object for all test files that include this header.
inline const QString kTestKey = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
