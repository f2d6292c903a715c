// The explorer's popup: its entries shown per node by rights and by the record's entity, and
// what each entry does with the node it was opened for; the double click on slide trays and
// export definitions.
#include "explorer/Explorer.h"

#include "explorer/DlgImportTopics.h"
#include "DlgSindSieSicher.h"
#include "framework/Eigenschaften.h"
#include "explorer/ExplorerCommands.h"
#include "explorer/ExplorerGuards.h"
#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "system/SystemExplorer.h"
#include "WaitCursor.h"
#include "database/CustomisingLoad.h"
#include "database/DataBase.h"
#include "entities/Entry.h"
#include "entities/Galerie.h"
#include "records/RecordLock.h"
#include "records/TableNumbers.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTreeView>
#include <QUrl>

namespace {


using columndata::tGalleries;
using columndata::tGalleryobjects;
using columndata::tFilme;
using columndata::tDiamagazine;
using columndata::tExportdefs;
constexpr int kPopupMissingImage = 43;
// Numbers of language texts: this one goes through GetLangText into the delete question, the two
// below go straight to ShowLangError.
constexpr int kDeleteQuestionText = 49;
constexpr int kGalleryWithoutBaseText = 703;
constexpr int kGalleryStartPageText = 707;

// The entries in the popup's order; an empty name is a separator line.
const char *const kEntries[][2] = {
    {"Pop_DiamagazinBestuecken", "Bestücken..."},
    {"Pop_ExportAusfuehren", "Ausführen..."},
    {"Pop_GaleriePflegen", "Pflegen..."},
    {"Pop_GalerieErzeugen", "Erzeugen..."},
    {"Pop_GalerieOeffnen", "Im Browser öffnen"},
    {"Pop_NeueExportGroup", "Neue Exportgruppe..."},
    {"Pop_NeueFilmGroup", "Neue Filmgruppe..."},
    {"Pop_NeueDiaGroup", "Neue Diamagazingruppe..."},
    {"Pop_NeuePersonengruppe", "Neue Personengruppe..."},
    {"Pop_NeueGattung", "Neue Gattung..."},
    {"Pop_NeueObjektArt", "Neue Objektart..."},
    {"Pop_NeueThemengruppeAnlegen", "Neue Themengruppe..."},
    {"Pop_NeuesThemaAnlegen", "Neues Thema..."},
    {"Pop_NeuesObjectAnlegen", ""},
    {"Pop_NeueGeoObjektGruppe", "Neue GeoObjekt-Gruppe..."},
    {"Pop_NeuesGeoObjekt", "Neues GeoObjekt..."},
    {"Pop_Umkreissuche", "Umkreissuche..."},
    {"Pop_Kopieren", "Kopieren"},
    {"Pop_Sortieren", "Sortieren..."},
    {"Pop_VolumeShowDir", "Verzeichnis anzeigen"},
    {"Pop_Importieren", "Importieren..."},
    {"", ""},
    {"Pop_Loeschen", "Löschen"},
    {"", ""},
    {"Pop_OnlyImportableFilms", "Nur importfähige Filme anzeigen"},
    {"Pop_KnotenAktualisieren", "Knoten aktualisieren"},
    {"Pop_FullCollapse", "Alle Knoten schließen"},
    {"", ""},
    {"Pop_Attribute", "Attribute..."},
    {"Pop_Eigenschaften", "Eigenschaften..."},
};

// The entries of a static node: the other entries by the create right on their code, and the
// new-record entry with its right code and caption.
struct ZStaticEntries
{
    // Compared with the node's kind, and only for nodes whose type code leads to no table; nodes
    // with a table get their entries from their record.
    ZNodeId Kind;
    // Pairs of entry name and right code; each entry is shown on the create right for its own
    // code, independent of NewCode.
    QList<std::pair<const char *, const char *>> Others;
    // nullptr keeps Pop_NeuesObjectAnlegen hidden, and NewCaption is then not read. The topics
    // node does this, because its two new-record entries both stand in Others.
    const char *NewCode;
    int NewCaption;
};

// Built once at the first call and shared from then on. A kind added here with a NewCode also
// needs a row in NewRecords, otherwise its entry shows and the click ends in an internal error.
const QList<ZStaticEntries> &StaticEntries()
{
    static const QList<ZStaticEntries> entries = {
        {niUserQueries, {}, "0011", 345},
        {niFilms, {{"Pop_NeueFilmGroup", "0023"}}, "0100", 30},
        {niFilmKind, {}, "0101", 31},
        {niFilmType, {}, "0102", 33},
        {niExports, {{"Pop_NeueExportGroup", "0021"}}, "1005", 28},
        {niFavorites, {}, "1004", 29},
        {niManufacturers, {}, "0001", 32},
        {niSlideTrays, {{"Pop_NeueDiaGroup", "0024"}}, "0600", 27},
        {niRecipes, {}, "0410", 286},
        {niBathes, {}, "0420", 285},
        {niProcesses, {}, "0430", 287},
        {niStorageLocations, {}, "0700", 36},
        {niHardwareTypes, {}, "0401", 38},
        {niObjects, {{"Pop_NeueObjektArt", "0301"}}, "0300", 39},
        {niPersons, {{"Pop_NeuePersonengruppe", "0501"}}, "0500", 40},
        {niAnimals, {{"Pop_NeueGattung", "0201"}}, "0200", 34},
        {niQualities, {}, "1002", 41},
        {niTopics, {{"Pop_NeueThemengruppeAnlegen", "1003"}, {"Pop_NeuesThemaAnlegen", "1001"}}, nullptr, 0},
        {niLocations, {}, "0800", 42},
        {niGalleries, {}, "0044", 682},
        {niVolumes, {}, "2100", 222},
    };
    return entries;
}

// A new record of a node: its type code, the reference preset with the node's key, and whether
// that reference must name an existing record.
struct ZNewRecord
{
    ZNodeId Kind;
    // The type code handed to NewEntityRecord, which is the code of the record to make and not
    // that of the node: a country node makes an "0801".
    const char *TypeCode;
    // Column of the new record that receives the node's key; nullptr for a node that stands for a
    // whole list and has nothing to refer to.
    const char *Preset;
    // When set, the node's row is looked up again before the dialog opens, and the command ends
    // quietly if the row is gone. Without it the key is written unchecked.
    bool PresetMustExist;
};

// Unlike StaticEntries this also covers nodes with a record of their own, such as a film group or
// a region. Each kind stands here once, so the search in Pop_NeuesObjectAnlegenClick can run
// through to the end without a second match replacing the first.
const QList<ZNewRecord> &NewRecords()
{
    static const QList<ZNewRecord> records = {
        {niUserQueries, "0011", nullptr, false},      {niFilms, "0100", nullptr, false},
        {niFilmGroup, "0100", "filmgroup", false},    {niFilmKind, "0101", nullptr, false},
        {niFilmType, "0102", nullptr, false},         {niExports, "1005", nullptr, false},
        {niExportGroup, "1005", "exportgroup", false}, {niFavorites, "1004", nullptr, false},
        {niManufacturers, "0001", nullptr, false},    {niSlideTrays, "0600", nullptr, false},
        {niSlideTrayGroup, "0600", "diagroup", false}, {niRecipes, "0410", nullptr, false},
        {niBathes, "0420", nullptr, false},           {niProcesses, "0430", nullptr, false},
        {niStorageLocations, "0700", nullptr, false}, {niStorageLocation, "0701", "lagerort", true},
        {niHardwareTypes, "0401", nullptr, false},    {niHardwareType, "0400", "hardwaretyp", true},
        {niObjects, "0300", nullptr, false},          {niObjectKind, "0300", "objektart", false},
        {niPersons, "0500", nullptr, false},          {niPersonGroup, "0500", "personengruppe", false},
        {niAnimals, "0200", nullptr, false},          {niSpecies, "0200", "gattung", false},
        {niQualities, "1002", nullptr, false},        {niLocations, "0800", nullptr, false},
        {niCountry, "0801", "land", false},           {niRegion, "0802", "region", false},
        {niGalleries, "0044", nullptr, false},        {niVolumes, "2100", nullptr, false},
    };
    return records;
}

// Asked again by the commands, not just when the menu opens: popup() returns at once, and the
// connection may be gone by the time an entry is clicked.
bool PopupDatabaseOpen()
{
    return DataBase && DataBase->Backend();
}

// Without a key: the property dialog takes a keyed record for a stored one, and gives the key
// itself once the insert went through.
void SetColumn(ZDataRecord &record, const char *column, const QString &value)
{
    // A column the record doesn't have is passed over without a message, so a misspelt name shows
    // up only as a missing preset.
    if (ZField *field = record.Fields().FieldByName(QString::fromLatin1(column)))
        field->SetAsString(value);
}

// The popup's entries as the entities see them.
class ZPopupEntries : public ZExplorerMenu
{
public:
    // Keeps a reference, so it must not outlive the explorer; VTreeGetPopupMenu makes it on the
    // stack for one build of the menu.
    explicit ZPopupEntries(const TDlgExplorer &explorer) : FExplorer(explorer) {}
    // A name that matches no entry is ignored, and so is a caption for one.
    void SetCommandVisible(const QString &name, bool visible) override
    {
        if (QAction *action = FExplorer.PopupAction(name))
            action->setVisible(visible);
    }
    void SetCommandCaption(const QString &name, const QString &caption) override
    {
        if (QAction *action = FExplorer.PopupAction(name))
            action->setText(caption);
    }

private:
    const TDlgExplorer &FExplorer;
};

} // namespace

// The one set of commands the whole program shares, handed out by mutable reference so that others
// can install theirs. An empty function means that the feature is absent: HideMissingCommands
// takes its entry away, and the handlers test it once more before calling.
ZExplorerCommands &InstalledExplorerCommands()
{
    static ZExplorerCommands commands;
    return commands;
}

// ---- the menu ----

void TDlgExplorer::CreatePopup()
{
    // The explorer is the parent, so Qt deletes the menu with it. VTreeGetPopupMenu gets here
    // once, as long as VTreePopup is still null.
    VTreePopup = new QMenu(this);
    VTreePopup->setObjectName(QStringLiteral("VTreePopup"));
    // Joined to kEntries by name. An entry found neither here nor in groups would show but do
    // nothing, and a handler whose name is not in kEntries would never be connected.
    const std::pair<const char *, void (TDlgExplorer::*)()> handlers[] = {
        {"Pop_DiamagazinBestuecken", &TDlgExplorer::Pop_DiamagazinBestueckenClick},
        {"Pop_ExportAusfuehren", &TDlgExplorer::Pop_ExportAusfuehrenClick},
        {"Pop_GaleriePflegen", &TDlgExplorer::Pop_GaleriePflegenClick},
        {"Pop_GalerieErzeugen", &TDlgExplorer::Pop_GalerieErzeugenClick},
        {"Pop_GalerieOeffnen", &TDlgExplorer::Pop_GalerieOeffnenClick},
        {"Pop_NeueThemengruppeAnlegen", &TDlgExplorer::Pop_NeueThemengruppeAnlegenClick},
        {"Pop_NeuesThemaAnlegen", &TDlgExplorer::Pop_NeuesThemaAnlegenClick},
        {"Pop_NeuesObjectAnlegen", &TDlgExplorer::Pop_NeuesObjectAnlegenClick},
        {"Pop_NeueGeoObjektGruppe", &TDlgExplorer::Pop_NeueGeoObjektGruppeClick},
        {"Pop_NeuesGeoObjekt", &TDlgExplorer::Pop_NeuesGeoObjektClick},
        {"Pop_Umkreissuche", &TDlgExplorer::SearchPerimeterExecute},
        {"Pop_Kopieren", &TDlgExplorer::Pop_KopierenClick},
        {"Pop_Sortieren", &TDlgExplorer::Pop_SortierenClick},
        {"Pop_VolumeShowDir", &TDlgExplorer::Pop_VolumeShowDirClick},
        {"Pop_Importieren", &TDlgExplorer::Pop_ImportierenClick},
        {"Pop_Loeschen", &TDlgExplorer::Pop_LoeschenClick},
        {"Pop_OnlyImportableFilms", &TDlgExplorer::Pop_OnlyImportableFilmsClick},
        {"Pop_KnotenAktualisieren", &TDlgExplorer::Pop_KnotenAktualisierenClick},
        {"Pop_FullCollapse", &TDlgExplorer::Pop_FullCollapseClick},
        {"Pop_Attribute", &TDlgExplorer::Pop_AttributeClick},
        {"Pop_Eigenschaften", &TDlgExplorer::Pop_EigenschaftenClick},
    };
    // These entries share one handler and differ only in the type code of the group record they
    // make, which is bound into the connection.
    const std::pair<const char *, const char *> groups[] = {
        {"Pop_NeueExportGroup", "0021"}, {"Pop_NeueFilmGroup", "0023"}, {"Pop_NeueDiaGroup", "0024"},
        {"Pop_NeuePersonengruppe", "0501"}, {"Pop_NeueGattung", "0201"}, {"Pop_NeueObjektArt", "0301"},
    };
    for (const auto &entry : kEntries) {
        if (!*entry[0]) {
            VTreePopup->addSeparator();
            continue;
        }
        QAction *action = VTreePopup->addAction(QString::fromUtf8(entry[1]));
        // The object name is the key for everything later: PopupAction finds the entry by it, and
        // through that the entities and the visibility rules do too.
        action->setObjectName(QString::fromLatin1(entry[0]));
        for (const auto &[name, handler] : handlers)
            if (qstrcmp(name, entry[0]) == 0)
                connect(action, &QAction::triggered, this, [this, action, handler = handler] {
                    // The check comes at the click and not at the opening, so a right or a record
                    // lost while the menu stood open still stops the command.
                    if (PopupCommandAllowed(action))
                        (this->*handler)();
                });
        for (const auto &[name, code] : groups)
            if (qstrcmp(name, entry[0]) == 0)
                connect(action, &QAction::triggered, this, [this, action, code = code] {
                    if (PopupCommandAllowed(action))
                        Pop_NeueGroupClick(QString::fromLatin1(code));
                });
    }
    PopupAction(QStringLiteral("Pop_OnlyImportableFilms"))->setCheckable(true);
    VTree->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position is in the viewport's coordinates, which is why it is mapped from the viewport
    // and not from the tree. A null menu, for no node, a closed database or a vanished row, opens
    // nothing.
    connect(VTree, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        if (QMenu *menu = VTreeGetPopupMenu(Model->NodeOf(VTree->indexAt(position))))
            menu->popup(VTree->viewport()->mapToGlobal(position));
    });
    connect(VTree, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { VTreeDblClick(Model->NodeOf(index)); });
}

// Rebuilding also sets the captions, the tick and PopupNode again, for the same node as before.
// The entry's state may be read only after that, since the rebuild first hides every entry and
// then shows those that apply.
bool TDlgExplorer::PopupCommandAllowed(QAction *action)
{
    // The menu of the popup's node made again, as it would open now: an entry it would not
    // show (the rights, the node's state) runs nothing, however it was reached.
    if (!VTreeGetPopupMenu(NodeOf(PopupNode)))
        return false;
    return action->isVisible() && action->isEnabled();
}

// Finds direct children of the menu by object name; null before CreatePopup has run or for an
// unknown name. Callers that use the result unchecked rely on the name standing in kEntries.
QAction *TDlgExplorer::PopupAction(const QString &name) const
{
    return VTreePopup ? VTreePopup->findChild<QAction *>(name, Qt::FindDirectChildrenOnly) : nullptr;
}

// Only takes entries away and never shows one, so it has to run after the entity has set its
// entries; run before, the entity could bring an entry back that has no command behind it.
void TDlgExplorer::HideMissingCommands(const QString &typeCode)
{
    const ZExplorerCommands &c = InstalledExplorerCommands();
    // A topic group's import is the topic list import, which is always there.
    const bool pictureImport = typeCode == QLatin1String("0100") || typeCode == QLatin1String("2100");
    // The import counts as installed for every type code but films and volumes. For "1003" the
    // pair is true and the entry stays as the entity left it; for "0100" without ImportImages it
    // is false and the entry goes.
    const std::pair<const char *, bool> entries[] = {
        {"Pop_DiamagazinBestuecken", bool(c.FillSlideTray)},   {"Pop_ExportAusfuehren", bool(c.OpenExportDefinition)},
        {"Pop_Sortieren", bool(c.SortFilmPictures)},           {"Pop_Attribute", bool(c.EditObjectAttributes)},
        {"Pop_GaleriePflegen", bool(c.MaintainGallery)},       {"Pop_GalerieErzeugen", bool(c.GenerateGallery)},
        {"Pop_Importieren", !pictureImport || bool(c.ImportImages)},
    };
    for (const auto &[name, installed] : entries)
        if (!installed)
            if (QAction *action = PopupAction(QString::fromLatin1(name)))
                action->setVisible(false);
}

// Builds the menu for one node: reset everything, then let the node's record or, for a node
// without a table, the StaticEntries row show what applies. The actions are shared by all nodes,
// so whatever is not reset here would carry over from the last one. Null means no menu, and
// PopupNode then keeps its former value.
QMenu *TDlgExplorer::VTreeGetPopupMenu(ZExplorerNode *node)
{
    if (!VTreePopup)
        CreatePopup();
    for (QAction *action : VTreePopup->actions())
        if (!action->isSeparator())
            action->setVisible(false);
    // Enabled state, data and the new-record caption are put back as well, because hiding an entry
    // leaves them as they were. This stands before the first return, so even a refused menu leaves
    // no old state behind.
    QAction *remove = PopupAction(QStringLiteral("Pop_Loeschen"));
    remove->setEnabled(true);
    remove->setData(QVariant());
    PopupAction(QStringLiteral("Pop_Eigenschaften"))->setData(QVariant());
    QAction *create = PopupAction(QStringLiteral("Pop_NeuesObjectAnlegen"));
    create->setText(QString());
    create->setEnabled(true);
    if (!node || !PopupDatabaseOpen())
        return nullptr;
    PopupAction(QStringLiteral("Pop_FullCollapse"))->setVisible(true);
    PopupAction(QStringLiteral("Pop_KnotenAktualisieren"))->setVisible(node->Data.CanUpdate);

    ZPopupEntries entries(*this);
    const ExplorerNodeData &data = node->Data;
    // A type code with a table marks a node that stands for a record; for the others the node's
    // kind decides.
    if (ZTable *table = DataBase->TableByTypeCode(data.TypeCode)) {
        if (table->RegistryIndex() == tFilme)
            DataBase->ClearFilmCache();
        std::unique_ptr<ZDataRecord> record = table->FindByUkey(data.Key);
        auto *entry = dynamic_cast<ZEntry *>(record.get());
        // The row was deleted since the node was loaded, or its record is no ZEntry. Only a key of
        // 32 characters gets the node marked as missing; with any other key there is simply no
        // menu.
        if (!entry) {
            if (data.Key.size() == 32)
                MarkMissing(node);
            return nullptr;
        }
        // The order matters: the entity shows entries by its own rules first, then those without
        // an installed command are taken away again.
        entry->PrepareExplorerMenu(entries);
        HideMissingCommands(data.TypeCode);
    } else {
        for (const ZStaticEntries &kind : StaticEntries()) {
            if (kind.Kind != data.NodeKind)
                continue;
            for (const auto &[name, code] : kind.Others)
                entries.SetCommandVisible(QString::fromLatin1(name), HasRight(QString::fromLatin1(code), kRightCreate));
            if (kind.NewCode) {
                entries.SetCommandVisible(QStringLiteral("Pop_NeuesObjectAnlegen"), HasRight(QString::fromLatin1(kind.NewCode), kRightCreate));
                entries.SetCommandCaption(QStringLiteral("Pop_NeuesObjectAnlegen"), GetLangText(kind.NewCaption));
            }
        }
        if (data.NodeKind == niFilms) {
            QAction *only = PopupAction(QStringLiteral("Pop_OnlyImportableFilms"));
            only->setVisible(true);
            // The tick always follows the explorer's flag. Qt turns the tick itself when the entry
            // is clicked, and this puts it back before the handler changes the flag.
            only->setChecked(OnlyImportableFilms);
        }
    }
    // Set only once the menu is complete. A persistent index follows the node when rows are
    // inserted or removed, and the handlers resolve it anew through NodeOf, so they get null
    // instead of a dangling pointer if the node is gone.
    PopupNode = PersistentIndexOf(node);
    return VTreePopup;
}

// ---- commands ----

std::unique_ptr<ZDataRecord> TDlgExplorer::PopupRecord() const
{
    // Reads the row afresh at each call and hands it to the caller. Null stands for a lost node, a
    // closed database, a node without a table or a missing row; callers treat these alike.
    ZExplorerNode *node = NodeOf(PopupNode);
    ZTable *table = node && PopupDatabaseOpen() ? DataBase->TableByTypeCode(node->Data.TypeCode) : nullptr;
    if (!table)
        return nullptr;
    if (table->RegistryIndex() == tFilme)
        DataBase->ClearFilmCache();
    return table->FindByUkey(node->Data.Key);
}

// Runs a command while the record with this key is locked for editing. An empty key, a missing row
// or a refused lock means that the command does not run at all, and the caller is not told.
void TDlgExplorer::RunLocked(int tableIndex, const QString &key, const std::function<void()> &command)
{
    if (key.isEmpty() || !PopupDatabaseOpen())
        return;
    std::unique_ptr<ZDataRecord> record = DataBase->GetTable(tableIndex)->FindByUkey(key);
    if (!record)
        return;
    // Opened before the lock is tried, so that lock and command lie within the same transaction. A
    // refused lock leaves without Commit; once the command has returned, Commit follows whatever
    // the command did.
    ZCommandTransaction transaction;
    if (!TryLockForEdit(*record))
        return;
    command();
    transaction.Commit();
}

// Makes the record that NewRecords names for the popup's node, presets its reference and opens the
// property dialog. Nothing is stored here; that is left to the dialog.
void TDlgExplorer::Pop_NeuesObjectAnlegenClick()
{
    ZExplorerNode *node = NodeOf(PopupNode);
    // niUserDatas has no row in NewRecords and would otherwise end in the internal error below; it
    // is left quietly instead.
    if (!node || !PopupDatabaseOpen() || node->Data.NodeKind == niUserDatas)
        return;
    const ZNewRecord *kind = nullptr;
    for (const ZNewRecord &candidate : NewRecords())
        if (candidate.Kind == node->Data.NodeKind)
            kind = &candidate;
    if (!kind) {
        ShowInternalError("3E6A0D9B5C174F28A1D7B4E0C96F2357");
        return;
    }
    std::unique_ptr<ZEntry> record = NewEntityRecord(QString::fromLatin1(kind->TypeCode));
    if (!record)
        return;
    const QString &key = node->Data.Key;
    if (kind->Preset) {
        // Holds for a storage location and a hardware type. The row is read just to prove that it
        // exists; the preset itself uses the node's key.
        if (kind->PresetMustExist) {
            ZTable *owner = DataBase->TableByTypeCode(node->Data.TypeCode);
            if (!owner || !owner->FindByUkey(key))
                return;
        }
        SetColumn(*record, kind->Preset, key);
        // A town lies in its region's country.
        if (node->Data.NodeKind == niRegion) {
            // Read from "0801" because the node's key is that of a region. For a region R in
            // country C the new town gets region = R from the preset above and land = C from here.
            // If the region's row is gone, land stays unset and the dialog opens all the same.
            if (std::unique_ptr<ZDataRecord> region = DataBase->TableByTypeCode(QStringLiteral("0801"))->FindByUkey(key))
                SetColumn(*record, "land", region->Fields().FieldByName(QStringLiteral("land"))->AsString());
        }
    }
    QString made;
    EditEntity(std::move(record), made);
}

// Takes nothing from the popup's node, so the new group starts without a reference to any parent;
// compare Pop_NeueThemengruppeAnlegenClick, which nests.
void TDlgExplorer::Pop_NeueGroupClick(const QString &typeCode)
{
    if (!PopupDatabaseOpen())
        return;
    std::unique_ptr<ZEntry> group = NewEntityRecord(typeCode);
    if (!group)
        return;
    QString made;
    EditEntity(std::move(group), made);
}

void TDlgExplorer::Pop_NeueThemengruppeAnlegenClick()
{
    ZExplorerNode *node = NodeOf(PopupNode);
    if (!node || !PopupDatabaseOpen())
        return;
    std::unique_ptr<ZEntry> group = NewEntityRecord(QStringLiteral("1003"));
    if (!group)
        return;
    // The node's key becomes the parent, so a group made on a topic group lies below it. The
    // topics node offers this entry too, and its own key is written in the same way.
    SetColumn(*group, "themengruppe", node->Data.Key);
    QString made;
    EditEntity(std::move(group), made);
}

void TDlgExplorer::Pop_NeuesThemaAnlegenClick()
{
    ZExplorerNode *node = NodeOf(PopupNode);
    if (!node || !PopupDatabaseOpen())
        return;
    std::unique_ptr<ZEntry> topic = NewEntityRecord(QStringLiteral("1001"));
    if (!topic)
        return;
    SetColumn(*topic, "themengruppe", node->Data.Key);
    QString made;
    EditEntity(std::move(topic), made);
}

void TDlgExplorer::Pop_NeueGeoObjektGruppeClick()
{
    ZExplorerNode *node = NodeOf(PopupNode);
    if (!node || !PopupDatabaseOpen())
        return;
    const QString &code = node->Data.TypeCode;
    // The node's type code decides which reference the group gets: on a region, "0801", the column
    // region takes the node's key while land and stadt stay untouched. A geo group, "0041", is not
    // accepted, so groups don't nest.
    const char *column = code == QLatin1String("0800")   ? "land"
                         : code == QLatin1String("0801") ? "region"
                         : code == QLatin1String("0802") ? "stadt"
                                                         : nullptr;
    if (!column) {
        ShowInternalError("B71C4E09D3A2468F9E5B0A6C2D8F1437");
        return;
    }
    std::unique_ptr<ZEntry> group = NewEntityRecord(QStringLiteral("0041"));
    if (!group)
        return;
    SetColumn(*group, column, node->Data.Key);
    QString made;
    EditEntity(std::move(group), made);
}

void TDlgExplorer::Pop_NeuesGeoObjektClick()
{
    ZExplorerNode *node = NodeOf(PopupNode);
    if (!node || !PopupDatabaseOpen())
        return;
    const QString &code = node->Data.TypeCode;
    // The same choice as for a group, with one case more: on a group node, "0041", the object is
    // attached by geogroup alone, and the group's own place is not copied to it.
    const char *column = code == QLatin1String("0041")   ? "geogroup"
                         : code == QLatin1String("0800") ? "land"
                         : code == QLatin1String("0801") ? "region"
                         : code == QLatin1String("0802") ? "stadt"
                                                         : nullptr;
    if (!column) {
        ShowInternalError("0D5F8A3E6B2C41D79A4E1B8C7F0D3A62");
        return;
    }
    std::unique_ptr<ZEntry> geo = NewEntityRecord(QStringLiteral("0037"));
    if (!geo)
        return;
    SetColumn(*geo, column, node->Data.Key);
    QString made;
    EditEntity(std::move(geo), made);
}

void TDlgExplorer::Pop_KopierenClick()
{
    ZExplorerNode *node = NodeOf(PopupNode);
    if (!node || !PopupDatabaseOpen())
        return;
    ZTreeBulkUpdate update(*this);
    // Searched by key alone and not by the node's type code, as the record's own class decides how
    // it is copied.
    std::unique_ptr<ZDataRecord> record = DataBase->FindRecordByUkey(node->Data.Key);
    auto *entry = dynamic_cast<ZEntry *>(record.get());
    if (!entry)
        return;
    QString made;
    // A gallery's copy takes its object tree, includes and variables along and is stored before
    // its dialog opens, so it is asked for first.
    if (auto *gallery = dynamic_cast<ZGallery *>(entry)) {
        if (!ConfirmAction(QStringLiteral("COPY_GALLERY")))
            return;
        EditEntity(gallery->CopyGallery(*gallery), made);
        return;
    }
    // A kind without a copy class is an internal error.
    const ZEntryClass copyClass = entry->GetCopyClass();
    if (!copyClass)
        return;
    // The copy class is a factory that makes an empty record on the database; CopyFrom then fills
    // it from the original, and it goes to the dialog not yet stored. The original stays owned by
    // record and must live until CopyFrom has run.
    std::unique_ptr<ZEntry> copy = copyClass(DataBase);
    copy->CopyFrom(entry);
    EditEntity(std::move(copy), made);
}

// Tests the delete right itself as well, on the node's type code, before the row is even read. A
// node without a table has no record and ends here without a message.
void TDlgExplorer::Pop_LoeschenClick()
{
    ZExplorerNode *node = NodeOf(PopupNode);
    if (!node || !PopupDatabaseOpen() || !HasRight(node->Data.TypeCode, kRightDelete))
        return;
    ZTreeBulkUpdate update(*this);
    ZTable *table = DataBase->TableByTypeCode(node->Data.TypeCode);
    std::unique_ptr<ZDataRecord> record = table ? table->FindByUkey(node->Data.Key) : nullptr;
    if (!record)
        return;
    ZCommandTransaction transaction;
    // Locked before the question is asked, so that nobody is asked about a record that can't be
    // deleted anyway, and so that it stays held while the question is open. Any answer but Yes
    // leaves without Commit.
    if (!TryLockForDelete(*record))
        return;
    if (Prompter().message(ZMessageKind::Confirmation, GetLangText(kDeleteQuestionText), mbYes | mbNo) != mrYes)
        return;
    ZWaitCursor cursor;
    // The entity takes its nodes with it; the popup's node is gone afterwards.
    record->DeleteRecord();
    transaction.Commit();
}

void TDlgExplorer::Pop_EigenschaftenClick()
{
    std::unique_ptr<ZDataRecord> record = PopupRecord();
    auto *entry = dynamic_cast<ZEntry *>(record.get());
    if (!entry)
        return;
    // Ownership moves from the base pointer to one of type ZEntry, which EditEntity needs. The
    // cast has to be tested before release(): after a failed one the record would belong to
    // nobody.
    record.release();
    std::unique_ptr<ZEntry> edited(entry);
    QString key;
    // A dialog that opens read-only writes nothing, so it holds no lock: a colleague who only
    // looks at a film must not keep the others from editing it and its pictures.
    if (!HasRight(edited->GetTypeCode(), kRightEdit)) {
        EditEntity(std::move(edited), key);
        return;
    }
    ZCommandTransaction transaction;
    if (!TryLockForEdit(*edited))
        return;
    EditEntity(std::move(edited), key);
    // EditEntity fills the key when the record was saved. After a cancelled dialog it is still
    // empty, and the transaction ends without Commit.
    if (!key.isEmpty())
        transaction.Commit();
}

// Goes out without a lock or a transaction of its own; the node's key is passed as a list of one.
void TDlgExplorer::Pop_AttributeClick()
{
    ZExplorerNode *node = NodeOf(PopupNode);
    if (const auto &edit = InstalledExplorerCommands().EditObjectAttributes; node && edit)
        edit(node->Data.TypeCode, {node->Data.Key});
}

void TDlgExplorer::Pop_KnotenAktualisierenClick()
{
    ZExplorerNode *node = NodeOf(PopupNode);
    QAction *entry = PopupAction(QStringLiteral("Pop_KnotenAktualisieren"));
    // Needed for Pop_OnlyImportableFilmsClick, which calls this directly: PopupCommandAllowed
    // tested that entry and not this one. Visibility stands for the node's CanUpdate, as set by
    // the last build of the menu.
    if (!node || !entry || !entry->isVisible())
        return;
    const QModelIndex index = Model->IndexOf(node);
    // Read before the collapse below, which would make it false in every case.
    const bool expanded = VTree->isExpanded(index);
    {
        ZTreeBulkUpdate update(*this);
        VTree->collapse(index);
        Model->DeleteChildren(node);
        // With its children deleted the node would count as empty; marked this way it can be
        // expanded again and load them anew.
        Model->SetHasChildren(node, true);
        // A node without a table gets no record here and keeps its caption.
        if (std::unique_ptr<ZDataRecord> record = PopupRecord())
            if (auto *found = dynamic_cast<ZEntry *>(record.get()))
                node->Data.Caption = found->GetDisplayText();
        RepaintNode(node);
    }
    // Placed after the inner block, so that the bulk update has ended before the children are
    // loaded again.
    if (expanded)
        ExpandNode(node);
}

// Starting from false: the click ticks the entry, the rebuild in PopupCommandAllowed takes the
// tick back, and this sets the flag to true. The next opening shows the tick from the flag.
void TDlgExplorer::Pop_OnlyImportableFilmsClick()
{
    OnlyImportableFilms = !OnlyImportableFilms;
    Pop_KnotenAktualisierenClick();
}

void TDlgExplorer::Pop_FullCollapseClick()
{
    VTree->collapseAll();
}

void TDlgExplorer::Pop_SortierenClick()
{
    ZExplorerNode *node = NodeOf(PopupNode);
    const auto &sort = InstalledExplorerCommands().SortFilmPictures;
    // The picture list is emptied only if the sort command returned true, as the pictures then
    // stand in an outdated order; with no sink there is nothing to empty.
    if (node && sort && sort(node->Data.Key) && FSink)
        FSink->ClearPictures();
}

void TDlgExplorer::Pop_VolumeShowDirClick()
{
    ZExplorerNode *node = NodeOf(PopupNode);
    if (!node || !DlgSystemExplorer || !PopupDatabaseOpen())
        return;
    if (node->Data.TypeCode == QLatin1String("2100")) {
        DlgSystemExplorer->ShowVolumeFolder(node->Data.Key);
    } else if (node->Data.TypeCode == QLatin1String("0100")) {
        std::unique_ptr<ZDataRecord> film = PopupRecord();
        // A film leads to its folder by way of its volume column, whereas a volume node carries
        // the volume's key itself. "-" means no volume is set, and then nothing happens.
        const QString volume = film ? film->Fields().FieldByName(QStringLiteral("volume"))->AsString() : QString();
        if (!volume.isEmpty() && volume != QLatin1String("-"))
            DlgSystemExplorer->ShowVolumeFolder(volume);
    }
}

void TDlgExplorer::Pop_DiamagazinBestueckenClick()
{
    ZExplorerNode *node = NodeOf(PopupNode);
    if (const auto &fill = InstalledExplorerCommands().FillSlideTray; node && fill)
        RunLocked(tDiamagazine, node->Data.Key, [&] { fill(node->Data.Key); });
}

void TDlgExplorer::Pop_ExportAusfuehrenClick()
{
    ZExplorerNode *node = NodeOf(PopupNode);
    if (const auto &open = InstalledExplorerCommands().OpenExportDefinition; node && open)
        RunLocked(tExportdefs, node->Data.Key, [&] { open(node->Data.Key); });
}

void TDlgExplorer::Pop_GaleriePflegenClick()
{
    // Unlike slide trays and exports, galleries are passed on without RunLocked, so neither
    // maintaining nor generating takes a lock here.
    if (ZExplorerNode *node = NodeOf(PopupNode); node && InstalledExplorerCommands().MaintainGallery)
        InstalledExplorerCommands().MaintainGallery(node->Data.Key);
}

void TDlgExplorer::Pop_GalerieErzeugenClick()
{
    if (ZExplorerNode *node = NodeOf(PopupNode); node && InstalledExplorerCommands().GenerateGallery)
        InstalledExplorerCommands().GenerateGallery(node->Data.Key);
}

// Opens the first start page found in the gallery's output folder. Two different messages can
// follow: one when the base object is missing, the other when there is no page or it could not be
// opened.
void TDlgExplorer::Pop_GalerieOeffnenClick()
{
    ZExplorerNode *node = NodeOf(PopupNode);
    if (!node || !DatabaseOpen())
        return;
    std::unique_ptr<ZDataRecord> row = DataBase->GetTable(tGalleries)->FindByUkey(node->Data.Key);
    const auto *gallery = dynamic_cast<const ZGallery *>(row.get());
    if (!gallery)
        return;
    // A base object whose row is gone leaves the gallery without a start page as surely as an
    // unset one ("-").
    std::unique_ptr<ZDataRecord> baseRow =
        DataBase->GetTable(tGalleryobjects)->FindByUkey(gallery->FieldByID(ZGallery::FieldBaseObject)->AsString());
    const auto *base = dynamic_cast<const ZGalleryObject *>(baseRow.get());
    if (!base) {
        ShowLangError(kGalleryWithoutBaseText);
        return;
    }
    const QString folder = base->GetOutputFolder();
    const QString ext = base->GetFileExtension();
    // Without a base volume the folder is relative, and a relative path would be looked up in
    // whatever folder the program was started from.
    QString file;
    if (QDir::isAbsolutePath(folder)) {
        // The order is the preference, index before the first image page. The parts are joined
        // without a separator, so the folder must end in one and the extension comes without its
        // dot: "/web/g/" and "html" give "/web/g/index.html", then "/web/g/image0001.html".
        for (const QString &name : {QStringLiteral("index."), QStringLiteral("image0001.")}) {
            if (QFileInfo(folder + name + ext).isFile()) {
                file = folder + name + ext;
                break;
            }
        }
    }
    // An installed opener replaces the desktop's own and is not followed by it on failure. With an
    // empty file neither is called.
    const bool opened = !file.isEmpty() && (FOpenWithAssociatedProgram
                                                 ? FOpenWithAssociatedProgram(file)
                                                 : QDesktopServices::openUrl(QUrl::fromLocalFile(file)));
    if (!opened)
        ShowLangError(kGalleryStartPageText);
}

void TDlgExplorer::Pop_ImportierenClick()
{
    ZExplorerNode *node = NodeOf(PopupNode);
    if (!node || !PopupDatabaseOpen())
        return;
    const QString &code = node->Data.TypeCode;
    if (code == QLatin1String("1003")) {
        ExecuteImportTopics(node->Data.Key);
    } else if (code == QLatin1String("0100") || code == QLatin1String("2100")) {
        // Exactly one of the two arguments is filled: a film passes its key first and an empty
        // volume, a volume the other way round.
        if (InstalledExplorerCommands().ImportImages)
            InstalledExplorerCommands().ImportImages(code == QLatin1String("0100") ? node->Data.Key : QString(),
                                            code == QLatin1String("2100") ? node->Data.Key : QString());
    } else {
        ShowInternalError("6C2E9A4F1B0D47E38D5A7C3B9E1F0A24");
    }
}

// Works on the node that was clicked and leaves PopupNode alone. Both cases take the same locked
// path as their popup entries; for other kinds, or without the installed command, nothing is done
// here.
void TDlgExplorer::VTreeDblClick(ZExplorerNode *node)
{
    if (!node)
        return;
    const ZExplorerCommands &commands = InstalledExplorerCommands();
    if (node->Data.NodeKind == niSlideTray && commands.FillSlideTray)
        RunLocked(tDiamagazine, node->Data.Key, [&] { commands.FillSlideTray(node->Data.Key); });
    else if (node->Data.NodeKind == niExport && commands.OpenExportDefinition)
        RunLocked(tExportdefs, node->Data.Key, [&] { commands.OpenExportDefinition(node->Data.Key); });
}
