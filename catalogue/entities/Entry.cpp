// The entity base: object-type flags, user-defined columns, texts, copies and explorer nodes.
#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "database/Customising.h"
#include "database/DataBase.h"
#include "entities/Entry.h"
#include "records/ColumnTable.h"
#include "records/TableRegistry.h"

#include <QMap>

namespace {

// The name of the kind when the type code is empty.
constexpr int kNoTypeNameText = 197;

// A static inside a function, returned by reference: the setter assigns through it and the getter
// reads it, so both work on the one pointer. It is null until something is installed, and the code
// that uses it tests for that.
ZExplorerTree *&InstalledTree()
{
    static ZExplorerTree *tree = nullptr;
    return tree;
}

ZFilterPanelLink *&InstalledFilterPanel()
{
    static ZFilterPanelLink *link = nullptr;
    return link;
}

ZPropertyDialogFactory *&InstalledFactory()
{
    static ZPropertyDialogFactory *factory = nullptr;
    return factory;
}

// The map is constructed at the first call, so a registration that runs while other static objects
// are still being set up finds it ready.
QMap<QString, ZEntryClass> &EntityClasses()
{
    static QMap<QString, ZEntryClass> classes;
    return classes;
}

// Ends the tree's bulk update also when an entity's statement fails halfway.
class ZTreeUpdate
{
public:
    explicit ZTreeUpdate(ZExplorerTree &tree) : FTree(tree) { FTree.BeginUpdate(); }
    ~ZTreeUpdate() { FTree.EndUpdate(); }
    ZTreeUpdate(const ZTreeUpdate &) = delete;
    ZTreeUpdate &operator=(const ZTreeUpdate &) = delete;

private:
    ZExplorerTree &FTree;
};

} // namespace

void SetExplorerTree(ZExplorerTree *tree)
{
    InstalledTree() = tree;
}

ZExplorerTree *ExplorerTree()
{
    return InstalledTree();
}

void SetFilterPanelLink(ZFilterPanelLink *link)
{
    InstalledFilterPanel() = link;
}

ZFilterPanelLink *FilterPanelLink()
{
    return InstalledFilterPanel();
}

void SetPropertyDialogFactory(ZPropertyDialogFactory *factory)
{
    InstalledFactory() = factory;
}

ZPropertyDialogFactory *PropertyDialogFactory()
{
    return InstalledFactory();
}

void RegisterEntityClass(const QString &className, ZEntryClass entityClass)
{
    // A second registration under the same name replaces the first; no error is raised.
    EntityClasses().insert(className, entityClass);
}

ZEntryClass FindEntityClass(const QString &className)
{
    return EntityClasses().value(className, nullptr);
}

// ---- construction ----

ZEntry::ZEntry(ZRecordContext *database) : ZEntry(database, QStringLiteral("0013")) {}

// The flags are read first because FUserColumns decides whether the second half does anything. An
// empty type code leaves all four flags false, so such an entity gets no user-defined columns.
ZEntry::ZEntry(ZRecordContext *database, const QString &typeCode) : ZDataRecord(database, typeCode)
{
    if (!typeCode.isEmpty()) {
        TGlobalObjectData type;
        GetObjectTypeData(typeCode, type);
        FAcceptsDrop = type.AcceptsDrop;
        FUserColumns = type.UserColumns;
        FNoBrowserRefresh = type.NoBrowserRefresh;
        FAttributes = type.Attributes;
    }
    if (database && FUserColumns) {
        // With a column declaration, the fixed and user-defined columns go into one layout, and
        // with no user columns the fields stay as the base made them. Without a declaration there
        // is no layout to extend, so the fields are added singly.
        if (TableDecl()) {
            const QList<ZUserDataDef> userColumns = database->UserDataDefs(typeCode);
            if (!userColumns.isEmpty())
                Fields().UseLayout(RecordLayout(TableDecl()->index, database->SqlDialect(), userColumns), this);
        } else {
            AddUserFields();
        }
    }
}

void ZEntry::AddUserFields()
{
    if (!DataBase())
        return;
    for (const ZUserDataDef &def : DataBase()->UserDataDefs(GetTypeCode())) {
        const auto id = static_cast<uint32_t>(def.Number);
        // A number that is already a field id is skipped, so a second call adds nothing twice.
        if (FieldByID(id))
            continue;
        // The column name is derived from the number: a definition numbered 205 reads and writes
        // "user205".
        const QByteArray column = "user" + QByteArray::number(def.Number);
        AddField(CreateColumnField(UserColumnDecl(0, def, column.constData()), this, DataBase()->SqlDialect()));
    }
}

std::unique_ptr<ZEntry> ZEntry::CreateCopy(ZEntryClass entityClass, ZRecordContext *database, const ZDataRecord &record)
{
    // CopyClassOf gives null for an allowed code whose class is not registered; passed on to here,
    // that ends in this internal error.
    if (!entityClass)
        ShowInternalError("0A2B35A966B749C0B59F2119DF331EB6");
    std::unique_ptr<ZEntry> copy = entityClass(database);
    copy->CopyFieldTexts(record);
    return copy;
}

// ---- texts and answers ----

QString ZEntry::GetDisplayText() const
{
    return FieldByID(FieldIdCaption)->AsString();
}

ZNodeId ZEntry::GetNodeId() const
{
    return niNone;
}

bool ZEntry::AcceptsPictureDrop() const
{
    return FAcceptsDrop;
}

QDialog *ZEntry::CreatePropertyDialog()
{
    ZPropertyDialogFactory *factory = PropertyDialogFactory();
    if (!factory)
        return nullptr;
    QDialog *dialog = factory->CreatePropertyDialog(*this);
    if (!dialog)
        ShowInternalError("9A19389C10DB492E9FCB240C6D109BDA");
    return dialog;
}

QString ZEntry::GetTypeName() const
{
    if (GetTypeCode().isEmpty())
        return GetLangText(kNoTypeNameText);
    // The text number is looked up at each call, since the constructor keeps only the flags of the
    // type entry.
    TGlobalObjectData type;
    GetObjectTypeData(GetTypeCode(), type);
    return GetLangText(type.NameText);
}

QString ZEntry::GetListText() const
{
    return FieldByID(FieldIdCaption)->AsString();
}

QString ZEntry::GetSortText() const
{
    return FieldByID(FieldIdCaption)->AsString();
}

// Two steps: the code gives a class name, and the name gives whatever is registered under it.
// "0600" leads to "ZDiaMagazin" and from there to its creating function. Going by name keeps this
// base independent of the derived classes' headers. A registered class is not enough: "0024" has
// one, but is not in the list and so is an internal error.
ZEntryClass ZEntry::CopyClassOf(const QString &typeCode)
{
    static const QMap<QString, const char *> classes = {
        {QStringLiteral("0420"), "ZBad"},        {QStringLiteral("0600"), "ZDiaMagazin"},
        {QStringLiteral("1005"), "ZExportDef"},  {QStringLiteral("0100"), "ZFilm"},
        {QStringLiteral("0101"), "ZFilmArt"},    {QStringLiteral("0102"), "ZFilmTyp"},
        {QStringLiteral("0037"), "ZGeoObjekt"},  {QStringLiteral("0400"), "ZHardware"},
        {QStringLiteral("0001"), "ZHersteller"}, {QStringLiteral("0300"), "ZObjekt"},
        {QStringLiteral("0500"), "ZPerson"},     {QStringLiteral("0430"), "ZProzess"},
        {QStringLiteral("0410"), "ZRezeptur"},   {QStringLiteral("0200"), "ZTier"},
        {QStringLiteral("0011"), "ZUserQuery"},
    };
    const auto it = classes.constFind(typeCode);
    if (it == classes.constEnd())
        ShowInternalError("BAB7341BCC804EF4AC19F80E0FFEB62D");
    return FindEntityClass(QString::fromLatin1(it.value()));
}

ZEntryClass ZEntry::GetCopyClass() const
{
    return CopyClassOf(GetTypeCode());
}

// ---- explorer ----

ZExplorerNode *ZEntry::AddExplorerNode(ZExplorerNode *parent, ZXmlNode element)
{
    ZExplorerTree *tree = ExplorerTree();
    if (!tree)
        return nullptr;
    ZExplorerNode *node = tree->AddChildNode(parent);
    // The expand button is decided from the menu definition alone, without asking the database, so
    // it does not promise that rows will be found below.
    const bool hasChildren = (element && (FindChildElement(element, "items") || FindChildElement(element, "node")))
                             || BoolAttribute(element, "recursive");
    tree->SetHasChildren(node, hasChildren);

    ExplorerNodeData &data = tree->NodeData(node);
    data.Element = element;
    data.NodeKind = GetNodeId();
    data.Key = Ukey();
    data.TypeCode = GetTypeCode();
    data.Caption = GetDisplayText();
    data.SortOrder = Attribute(element, "sortorder");
    data.AcceptsPictures = AcceptsPictureDrop();
    bool ok = false;
    // A missing or non-numeric "image" gives index 0; "12" gives 12.
    const int image = Attribute(element, "image").toInt(&ok);
    data.ImageIndex = ok ? image : 0;
    return node;
}

// Adds a node wherever the definition lists this record, without looking for one that is already
// there. Calling it for a record that has nodes would double them, which is why
// RebuildExplorerNodes deletes first.
void ZEntry::RefreshExplorerNodes()
{
    ZExplorerTree *tree = ExplorerTree();
    if (!tree)
        return;
    ZTreeUpdate update(*tree);
    const QString ownTable = TableName();
    for (ZExplorerNode *node : tree->FindNodesByNodeId(GetNodeId())) {
        const ExplorerNodeData &data = tree->NodeData(node);
        if (!data.Element)
            continue;
        // A recursive items node lists rows like itself: its own element and the "items"
        // siblings that follow it; any other node the "items" below its element.
        QList<ZXmlNode> elements;
        for (ZXmlNode items = data.RecursiveItems ? data.Element : FindChildElement(data.Element, "items"); items;
             items = FindNextElement(items, "items"))
            elements.append(items);

        for (ZXmlNode items : elements) {
            const QString table = Attribute(items, "table");
            const QString query = Attribute(items, "query");
            // No table or query is compared here: that the node lists this kind, which the search
            // above established, is enough.
            if (table == QLatin1String("select")) {
                AddExplorerNode(node, items);
            } else if (!ownTable.isEmpty() && table == ownTable) {
                // Without a query the element lists its whole table, so the row belongs there.
                if (query.isEmpty()) {
                    AddExplorerNode(node, items);
                } else {
                    // The query as a whole restricted to this row: an "or" in it must not
                    // escape the restriction.
                    ZStatement condition = BindNodeKey(query, data.Key);
                    // The values must stand in the order of the question marks, so the record's
                    // key is appended last. With the query "diagroup = '${key}'" on a node with
                    // key G1 and a record T7, the text becomes "(diagroup = ?) and (ukey = ?)"
                    // with the values G1, T7.
                    condition.Text = QStringLiteral("(%1) and (ukey = ?)").arg(condition.Text);
                    condition.Values.append(Ukey());
                    const ZTableDecl *decl = TableDeclByName(table);
                    // Restricted to one key, the count is 1 when the row meets the query and 0
                    // when it does not. The database answers, not the fields in memory, so the
                    // record must be written before this runs.
                    if (decl && DataBase() && DataBase()->CountWhere(decl->index, condition.Text, condition.Values) == 1)
                        AddExplorerNode(node, items);
                }
            }
            tree->SortNodeIfWanted(node, items);
        }
    }
}

// Keeps the nodes where they are and changes only their captions. A change that makes the record
// belong under another node needs RebuildExplorerNodes instead.
void ZEntry::UpdateExplorerNodes()
{
    ZExplorerTree *tree = ExplorerTree();
    // Static nodes carry no key: a record without one has no nodes of its own.
    if (!tree || Ukey().isEmpty())
        return;
    for (ZExplorerNode *node : tree->FindNodesByKey(Ukey())) {
        ExplorerNodeData &data = tree->NodeData(node);
        data.Caption = GetDisplayText();
        // A new caption can change the node's place among its siblings, so the parent's children
        // are sorted again. This is left out while the whole tree is being rebuilt, and for a root
        // node, which has no parent.
        if (!tree->Rebuilding())
            if (ZExplorerNode *parent = tree->ParentNode(node))
                tree->SortNodeIfWanted(parent, data.Element);
        tree->RepaintNode(node);
    }
}

void ZEntry::RebuildExplorerNodes()
{
    ZExplorerTree *tree = ExplorerTree();
    if (!tree || Ukey().isEmpty())
        return;
    const QString key = Ukey();
    // Searched afresh after each deletion: DeleteNode also removes everything below the node,
    // which may include further nodes of the same key, so a list collected beforehand could hold
    // pointers to nodes already gone.
    while (ZExplorerNode *node = tree->FindNodeByKey(key))
        tree->DeleteNode(node);
    RefreshExplorerNodes();
    // Nothing is found when the changed record no longer fits any list; then the tree's selection
    // is left alone.
    if (ZExplorerNode *node = tree->FindNodeByKey(key))
        tree->ShowNode(node);
}

// Overrides call this first and then set their own commands, so that what they show or hide has
// the last word.
void ZEntry::PrepareExplorerMenu(ZExplorerMenu &menu)
{
    const QString &code = GetTypeCode();
    // The right is tested first, so CanDelete is asked only when the user may delete and the
    // record has a database.
    menu.SetCommandVisible(QStringLiteral("Pop_Loeschen"),
                           HasRight(code, kRightDelete) && DataBase() && DataBase()->CanDelete(*this));
    const bool properties = HasRight(code, kRightView) || HasRight(code, kRightEdit);
    menu.SetCommandVisible(QStringLiteral("Pop_Eigenschaften"), properties);
    menu.SetCommandVisible(QStringLiteral("Pop_Attribute"), properties && FAttributes);
    TGlobalObjectData type;
    GetObjectTypeData(code, type);
    // Copying reads one record and makes another, hence both rights, and the kind itself must
    // allow it. CanCopy is not among the flags the entity keeps, so the type entry is read here.
    menu.SetCommandVisible(QStringLiteral("Pop_Kopieren"),
                           HasRight(code, kRightView) && HasRight(code, kRightCreate) && type.CanCopy);
    menu.SetCommandVisible(QStringLiteral("Pop_KnotenAktualisieren"), true);
}

// The code is that of the object to be created, not of the entity whose menu opens: a tray group
// ("0024") passes "0600" to offer a new tray.
void ZEntry::ShowNewObjectItem(ZExplorerMenu &menu, const QString &typeCode, int captionText)
{
    menu.SetCommandVisible(QStringLiteral("Pop_NeuesObjectAnlegen"), HasRight(typeCode, kRightCreate));
    menu.SetCommandCaption(QStringLiteral("Pop_NeuesObjectAnlegen"), GetLangText(captionText));
}

void ZEntry::RemoveFromFilterPanel(const QString &listName) const
{
    if (ZFilterPanelLink *panel = FilterPanelLink())
        panel->RemoveFilterItem(listName, Ukey());
}

void ZEntry::ClearSettingHolding(int key)
{
    // The cast brings both sides to the same base type, so the comparison tells whether the
    // settings object works on this record's own database.
    if (Customising && static_cast<ZRecordContext *>(Customising->DataBase()) == DataBase()) {
        Customising->ClearIfHolds(key, Ukey());
        return;
    }
    // The condition on custdata leaves the setting alone when it holds another record's key.
    Execute({QStringLiteral("update customising set custdata = '' where custkey = ? and custdata = ?"), {key, Ukey()}});
}

void ZEntry::DeleteGallerySources()
{
    // One plain statement removes the rows, so no DeleteRecord runs for them.
    Execute({QStringLiteral("delete from galleryimages where source = ?"), {Ukey()}});
}

std::unique_ptr<ZEntry> AsEntry(std::unique_ptr<ZDataRecord> record)
{
    // The cast comes before ownership moves: if the record is no entity, the parameter still owns
    // it and destroys it on return. An empty pointer also gives an empty result.
    auto *entry = dynamic_cast<ZEntry *>(record.get());
    if (!entry)
        return nullptr;
    record.release();
    return std::unique_ptr<ZEntry>(entry);
}
