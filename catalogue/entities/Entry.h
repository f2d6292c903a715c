#pragma once
// The base of every catalogue entity. To the record it adds what the object-type table says
// about its kind, the user-defined columns of its table, its texts for lists and the explorer,
// and its part in the explorer tree: adding, renaming and rebuilding its nodes and preparing the
// explorer's popup. An entity's columns come from the column table of its registry table.
#include "entities/ExplorerLink.h"
#include "entities/NodeId.h"
#include "records/Records.h"

#include <QString>
#include <memory>

class QDialog;
class ZEntry;

// The entities' virtual constructor as a class reference.
using ZEntryClass = std::unique_ptr<ZEntry> (*)(ZRecordContext *database);

template <class T> std::unique_ptr<ZEntry> CreateEntryOf(ZRecordContext *database)
{
    return std::make_unique<T>(database);
}

// The property dialogs belong to the editing layer above the catalogue, which installs this at
// start.
class ZPropertyDialogFactory
{
public:
    virtual ~ZPropertyDialogFactory() = default;
    // The entity's dialog, unshown, owned by the active form; none when the entity's kind has
    // no dialog.
    virtual QDialog *CreatePropertyDialog(ZEntry &entry) = 0;
};

// Not owned; nullptr removes it.
void SetPropertyDialogFactory(ZPropertyDialogFactory *factory);
ZPropertyDialogFactory *PropertyDialogFactory();

// The entity classes by class name ("ZFilm"), as the registry set-up registers them.
void RegisterEntityClass(const QString &className, ZEntryClass entityClass);
// None when no class of that name is registered.
ZEntryClass FindEntityClass(const QString &className);

class ZEntry : public ZDataRecord
{
public:
    // The plain entity ("0013").
    explicit ZEntry(ZRecordContext *database);

    // From the object-type entry of the kind.
    bool AcceptsDrop() const { return FAcceptsDrop; }
    bool UserColumns() const { return FUserColumns; }
    bool NoBrowserRefresh() const { return FNoBrowserRefresh; }
    bool Attributes() const { return FAttributes; }

    // Adds the fields of the table's user-defined columns whose numbers are no field ids yet.
    void AddUserFields();

    // A second object of the same row: a new entity of the class with every field copied,
    // the key included.
    static std::unique_ptr<ZEntry> CreateCopy(ZEntryClass entityClass, ZRecordContext *database,
                                              const ZDataRecord &record);
    template <class T> static std::unique_ptr<T> CreateCopy(ZRecordContext *database, const ZDataRecord &record)
    {
        auto copy = std::make_unique<T>(database);
        copy->CopyFieldTexts(record);
        return copy;
    }

    // The caption; entities override it.
    virtual QString GetDisplayText() const;
    virtual ZNodeId GetNodeId() const;
    virtual bool AcceptsPictureDrop() const;
    // The entity's property dialog from the installed factory; none without a factory.
    // A kind the factory has no dialog for is an internal error.
    virtual QDialog *CreatePropertyDialog();

    // A node for the entity under the parent, made from the menu element.
    virtual ZExplorerNode *AddExplorerNode(ZExplorerNode *parent, ZXmlNode element);
    // After an insert: adds the entity under every node that lists its kind.
    virtual void RefreshExplorerNodes();
    // After a change: retitles the entity's nodes.
    virtual void UpdateExplorerNodes();
    // After a change that may move the entity: its nodes are made anew and the first is shown.
    virtual void RebuildExplorerNodes();
    virtual void PrepareExplorerMenu(ZExplorerMenu &menu);

    // The language text naming the kind.
    QString GetTypeName() const;
    QString GetListText() const;
    QString GetSortText() const;

    // The classes the explorer's copy command creates; any other code is an internal error.
    // None while the class of an allowed code is not registered.
    static ZEntryClass CopyClassOf(const QString &typeCode);
    ZEntryClass GetCopyClass() const;

protected:
    ZEntry(ZRecordContext *database, const QString &typeCode);

    // The popup's new-object item: visible with the create right on the code, titled with the
    // language text.
    static void ShowNewObjectItem(ZExplorerMenu &menu, const QString &typeCode, int captionText);
    // The record's item leaves the filter panel's list, when the panel is there.
    void RemoveFromFilterPanel(const QString &listName) const;
    // The gallery pictures whose source is this record.
    void DeleteGallerySources();
    // The record stops being the value of the per-database setting: through the settings object
    // when it is this database's, so object and table agree; else in the table alone.
    void ClearSettingHolding(int key);

private:
    bool FAcceptsDrop = false;
    bool FUserColumns = false;
    bool FNoBrowserRefresh = false;
    bool FAttributes = false;
};

// The entity of a registry table whose kind needs no behaviour beyond the base: its columns come
// from the column table by the type code.
class ZTableEntry : public ZEntry
{
public:
    ZTableEntry(ZRecordContext *database, const QString &typeCode) : ZEntry(database, typeCode) {}
};

// The record as the entity it is; empty when the record is none.
std::unique_ptr<ZEntry> AsEntry(std::unique_ptr<ZDataRecord> record);
