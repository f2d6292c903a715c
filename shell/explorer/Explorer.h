#pragma once
// The database explorer: the docked tree of the open catalogue. The shape of the tree is data:
// the "explorer" element of the menu definition names static nodes, the record lists below them
// and the select that fills the browser when a node is chosen. Children are made when a node is
// first expanded; the entities add, retitle and remove their own nodes through ZExplorerTree.
#include "explorer/ExplorerListing.h"
#include "OrvenaBaseDialog.h"
#include "entities/ExplorerLink.h"
#include "records/Records.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTreeView;
class ZBild;
class ZCoordField;
class ZImageList;

// One node of the tree; the model owns it, the catalogue only passes pointers to it around.
// Views and forms that keep a node across changes hold a QPersistentModelIndex instead.
class ZExplorerNode
{
public:
    ExplorerNodeData Data;
    ZExplorerNode *Parent = nullptr;
    std::vector<std::unique_ptr<ZExplorerNode>> Children;
    // The expand button: children not made yet, or made.
    bool HasChildren = false;
};

// The tree as an item model: one column, the caption and the node's picture.
class ZExplorerModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit ZExplorerModel(QObject *parent = nullptr);
    ~ZExplorerModel() override;

    // Asked when a node with an expand button and no children is opened.
    void SetExpandHandler(std::function<void(ZExplorerNode *node)> handler) { FExpand = std::move(handler); }
    // Not owned; none shows no pictures.
    void SetImageList(const ZImageList *images) { FImages = images; }

    ZExplorerNode *NodeOf(const QModelIndex &index) const;
    QModelIndex IndexOf(const ZExplorerNode *node) const;
    // Nodes at the root have none as parent.
    ZExplorerNode *AddNode(ZExplorerNode *parent);
    void DeleteNode(ZExplorerNode *node);
    void DeleteChildren(ZExplorerNode *node);
    void Clear();
    int RootCount() const { return static_cast<int>(FRoots.size()); }
    ZExplorerNode *Root(int row) const;
    void SetHasChildren(ZExplorerNode *node, bool hasChildren);
    void NodeChanged(ZExplorerNode *node);
    // Stable: nodes that compare equal keep their order.
    void SortChildren(ZExplorerNode *node, const std::function<bool(const ZExplorerNode &, const ZExplorerNode &)> &less);
    // True while nodes go or the model resets: the view then moves its current row by itself.
    bool Removing() const { return FRemoving; }
    // Each child's subtree before the child itself, children in order; stops when visit says so.
    void WalkPostOrder(const std::function<bool(ZExplorerNode *)> &visit) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    std::vector<std::unique_ptr<ZExplorerNode>> &ChildList(ZExplorerNode *parent);
    const std::vector<std::unique_ptr<ZExplorerNode>> &ChildList(const ZExplorerNode *parent) const;
    int RowOf(const ZExplorerNode *node) const;

    std::vector<std::unique_ptr<ZExplorerNode>> FRoots;
    std::function<void(ZExplorerNode *)> FExpand;
    const ZImageList *FImages = nullptr;
    bool FRemoving = false;
};

// Where a drag onto the tree comes from.
enum class ZDragSource {
    Outside,     // files dragged from another program
    FileList,    // the browser's file-system list
    FolderTree,  // the system folder panel's tree
    Tree,        // the explorer tree itself: the focused node
    Browser,     // the browser's thumbnail view or detail list: its selected pictures
    Other,
};

// The mime type of a node dragged inside the tree; the node itself is the focused one.
inline constexpr const char *ExplorerNodeMimeType = "application/x-orvena-explorer-node";

class QAction;
class QMenu;
class QMimeData;
class QTimer;

class TDlgExplorer : public TDlgOrvena, public ZExplorerTree
{
    Q_OBJECT
public:
    explicit TDlgExplorer(QWidget *parent = nullptr);
    ~TDlgExplorer() override;

    // The form inside the parent (the main window's explorer dock panel), translated, installed as
    // DlgExplorer and as the catalogue's explorer tree.
    static TDlgExplorer *CreateExplorer(QWidget *parent);

    QTreeView *VTree = nullptr;
    ZExplorerModel *Model = nullptr;

    // ---- state ----
    QPersistentModelIndex CurrentPictureNode;
    // The node the popup was opened for.
    QPersistentModelIndex PopupNode;
    bool RebuildSuppressed = false;
    bool OnlyImportableFilms = false;
    // Sorted picture keys of the filter panel's person, object and animal filters; none while
    // the filter is off.
    std::optional<QStringList> PersonFilterKeys;
    std::optional<QStringList> ObjectFilterKeys;
    std::optional<QStringList> AnimalFilterKeys;
    bool Dragging = false;
    // Files dropped onto a film or volume node, imported when the import timer fires.
    std::optional<QStringList> DroppedFiles;
    QString DropFilmKey;
    QString DropVolumeKey;
    QTimer *ImportTimer = nullptr;
    QDateTime ImportDateFrom;
    QDateTime ImportDateTo;
    // The last input of the full-text search.
    QString FullTextTerm;
    bool FullTextWholeWords = false;
    bool FullTextAllWords = false;

    // ---- collaborators; none of them owned ----
    // The parsed menu definition; by default the main window's.
    void SetDefinitionSource(std::function<ZXmlDocument()> source) { FDefinition = std::move(source); }
    void SetPictureSink(ZPictureSink *sink) { FSink = sink; }
    ZPictureSink *PictureSink() const { return FSink; }
    void SetFilterSource(ZPictureFilterSource *filters) { FFilters = filters; }
    // The searches of the "images" functions "UserQuery", "Hardware" and "GalleryObject", given
    // the node to search for; they run inside the node's listing.
    using ZNodeSearch = std::function<void(const QString &func, const ExplorerNodeData &node)>;
    // By default the explorer's own (RunNodeSearch).
    void SetNodeSearch(ZNodeSearch search) { FNodeSearch = std::move(search); }
    void SetImageList(const ZImageList *images);
    // The picture import of dropped files (film key or volume key, files in the drop's order);
    // installed by the program. Without it a file drop is refused.
    using ZImportHandler = std::function<void(const QString &filmKey, const QString &volumeKey, const QStringList &files)>;
    void SetImportHandler(ZImportHandler handler) { FImport = std::move(handler); }
    // Opens a file with the program the system associates with it; false when that failed. By
    // default QDesktopServices does it; tests install their own so that no program starts.
    using ZFileOpener = std::function<bool(const QString &file)>;
    void SetOpenWithAssociatedProgram(ZFileOpener open) { FOpenWithAssociatedProgram = std::move(open); }
    // Which of the program's views a drag comes from; by default only the tree itself is known.
    void SetDragSourceClassifier(std::function<ZDragSource(const QObject *source)> classify) { FClassify = std::move(classify); }

    // ---- the tree ----
    void RebuildExplorerTree();
    void ClearTree();
    // None when no node has the focus.
    ExplorerNodeData *FocusedNodeData();
    // Makes the children of a node that has none yet, then opens it in the view.
    void ExpandNode(ZExplorerNode *node);
    // Focuses and selects the node, which lists its pictures.
    void SelectNode(ZExplorerNode *node);
    ZExplorerNode *NodeOf(const QPersistentModelIndex &index) const;
    QPersistentModelIndex PersistentIndexOf(ZExplorerNode *node) const;

    // ---- listing ----
    // None: the node whose pictures the browser shows.
    void ShowNodePictures(ZExplorerNode *node = nullptr);
    void RunNodePictureQuery(const ExplorerNodeData &node, ZXmlNode images);
    // The node's select, tried once more when the server had dropped the session.
    void ListNodePictures(const ExplorerNodeData &node, ZXmlNode images);
    // Takes the record over: it reaches the browser or is freed. False once the browser holds
    // the most pictures it shows, so the caller stops reading.
    bool AddFilteredPictureToBrowser(std::unique_ptr<ZBild> picture);
    void BeginPictureListing();
    void EndPictureListing();
    // The pictures accepted since the listing began.
    int ListedCount() const { return FListed; }
    // Lists the node again when the browser still shows its pictures (no search or other list
    // took their place): a filter switched on or off, or an import into the listed film, would
    // otherwise show only once the user selects another node.
    void RelistShownNode();

    // ---- searches (the main window's search commands run them) ----
    void SearchFullTextExecute();
    // Around the place of the popup's node (a town or a geo object).
    void SearchPerimeterExecute();
    // Around the one picture selected in the browser.
    void SearchPerimeterImageExecute();
    void SearchImportDateExecute();
    void SearchWithDetailsExecute();
    void SearchAllWithFilterExecute();
    void SearchAllWithoutFilterExecute();
    void SearchWithoutQualityExecute();
    void SearchWithoutCaptionExecute();
    void SearchWithoutMakedateExecute();
    void SearchWithoutTopicExecute();
    // The searches of the "images" functions, inside the node's listing.
    void RunNodeSearch(const QString &func, const ExplorerNodeData &node);
    void SearchUserquery(const ExplorerNodeData &node);
    void SearchHardware(const ExplorerNodeData &node);
    void SearchGalleryFolder(const ExplorerNodeData &node);
    // The full-text select with its words bound; an empty text when the term has no word.
    static ZStatement FullTextStatement(const QString &term, bool wholeWords, bool allWords);
    // The box around a position in shifted degrees that holds every point within the radius.
    struct ZSearchBox
    {
        double LatitudeFrom = 0;
        double LatitudeTo = 0;
        bool AllLongitudes = true;
        double LongitudeFrom = 0;
        double LongitudeTo = 0;
        // From runs past the 180th meridian to To on the other side.
        bool Wraps = false;
    };
    static ZSearchBox RadiusBox(double latitude, double longitude, int radius);
    // The select the last search ran, with its values and the row limit it ran under; measured
    // against its raw fetch.
    const ZStatement &LastSearchSelect() const { return FLastSelect; }
    int LastSearchRowLimit() const { return FLastRowLimit; }

    // ---- popup ----
    QMenu *VTreePopup = nullptr;
    // The popup's entry of the component name ("Pop_Loeschen"); none for another name.
    QAction *PopupAction(const QString &name) const;
    // Whether the popup entry may run for the popup's node now (see the menu it would open).
    bool PopupCommandAllowed(QAction *action);
    // Prepares the entries for the node and makes it PopupNode; none when no popup is shown.
    QMenu *VTreeGetPopupMenu(ZExplorerNode *node);
    void Pop_NeuesObjectAnlegenClick();
    void Pop_NeueGroupClick(const QString &typeCode);
    void Pop_NeueThemengruppeAnlegenClick();
    void Pop_NeuesThemaAnlegenClick();
    void Pop_NeueGeoObjektGruppeClick();
    void Pop_NeuesGeoObjektClick();
    void Pop_KopierenClick();
    void Pop_LoeschenClick();
    void Pop_EigenschaftenClick();
    void Pop_AttributeClick();
    void Pop_KnotenAktualisierenClick();
    void Pop_OnlyImportableFilmsClick();
    void Pop_FullCollapseClick();
    void Pop_SortierenClick();
    void Pop_VolumeShowDirClick();
    void Pop_DiamagazinBestueckenClick();
    void Pop_ExportAusfuehrenClick();
    void Pop_GaleriePflegenClick();
    void Pop_GalerieErzeugenClick();
    void Pop_GalerieOeffnenClick();
    void Pop_ImportierenClick();
    void VTreeDblClick(ZExplorerNode *node);

    // ---- drag and drop ----
    bool VTreeDragAllowed(const ZExplorerNode *node) const;
    void VTreeStartDrag();
    void VTreeEndDrag();
    // Whether some node of the tree could take what comes from the source: the drag may go on
    // over the tree, and VTreeDragOver decides node by node.
    bool VTreeDragEnter(ZDragSource source, const QMimeData &data) const;
    // Whether the target takes what comes from the source; the tree's own drag is the focused node.
    bool VTreeDragOver(ZDragSource source, ZExplorerNode *target);
    void VTreeDragDrop(ZDragSource source, ZExplorerNode *target, const QMimeData &data);
    void ImportTimerTimer();

    // ---- ZExplorerTree ----
    ZExplorerNode *AddChildNode(ZExplorerNode *parent) override;
    ExplorerNodeData &NodeData(ZExplorerNode *node) override;
    void SetHasChildren(ZExplorerNode *node, bool hasChildren) override;
    ZExplorerNode *ParentNode(ZExplorerNode *node) override;
    void DeleteNode(ZExplorerNode *node) override;
    void RepaintNode(ZExplorerNode *node) override;
    void ShowNode(ZExplorerNode *node) override;
    void BeginUpdate() override;
    void EndUpdate() override;
    QList<ZExplorerNode *> FindNodesByNodeId(ZNodeId kind) override;
    QList<ZExplorerNode *> FindNodesByKey(const QString &key) override;
    ZExplorerNode *FindNodeByKey(const QString &key) override;
    void SortNodeIfWanted(ZExplorerNode *node, ZXmlNode element) override;
    bool Rebuilding() const override { return FRebuilding; }

    // ---- tree events ----
    void VTreeExpanding(ZExplorerNode *node);
    void VTreeChange(ZExplorerNode *node);
    void VTreeEnter();
    // Negative, 0 or positive: sort prefix and caption as one text.
    static int VTreeCompareNodes(const ZExplorerNode &a, const ZExplorerNode &b);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ZXmlNode ExplorerElement() const;
    void AddExplorerRootNodes(ZXmlNode explorer);
    void AddStaticNode(ZExplorerNode *parent, ZXmlNode element);
    void AddTableItems(ZExplorerNode *node, ZXmlNode items);
    void AddSelectItems(ZExplorerNode *node, ZXmlNode items);
    bool PassesFilters(ZBild &picture) const;
    // Every picture of the select whose row acceptRow takes goes through the filters into the
    // browser.
    void ListPictures(const QString &select, const QVariantList &values,
                      const std::function<bool(const ZDataRow &)> &acceptRow = {});
    void ListPicturesWhere(const QString &condition, const QVariantList &values);
    void ListPicturesInRadius(const ZCoordField &latitude, const ZCoordField &longitude, int radius);
    // The condition on the pictures table in a listing of its own.
    void SearchWhere(const QString &condition, const QVariantList &values);

    std::function<ZXmlDocument()> FDefinition;
    ZPictureSink *FSink = nullptr;
    ZPictureFilterSource *FFilters = nullptr;
    ZNodeSearch FNodeSearch;
    ZStatement FLastSelect;
    ZImportHandler FImport;
    ZFileOpener FOpenWithAssociatedProgram;
    std::function<ZDragSource(const QObject *)> FClassify;
    QPoint FDragStart;
    ZExplorerNode *FocusedNode() const;
    void DropFiles(ZExplorerNode *target, const QStringList &files);
    void DropNode(ZExplorerNode *target, ZExplorerNode *focused);
    void DropPictures(ZExplorerNode *target, const QStringList &keys);
    // A catalogue entry dragged in the tree onto a gallery page becomes its last picture source.
    bool AcceptsGallerySource(const ZExplorerNode *target, const ZExplorerNode *source) const;
    void DropGallerySource(ZExplorerNode *target, const ZExplorerNode *source);
    // The node is marked as one whose record is gone.
    void MarkMissing(ZExplorerNode *node);
    bool ViewportEvent(QEvent *event);
    void NoteClickOnListedNode(QEvent *event);
    bool FPressedOnListedNode = false;
    void CreatePopup();
    // The entries whose command no layer installed stay hidden.
    void HideMissingCommands(const QString &typeCode);
    // The record of the popup's node, from the table of its type code; none when gone.
    std::unique_ptr<ZDataRecord> PopupRecord() const;
    // The record in a transaction under its edit lock, the command run, then committed.
    void RunLocked(int tableIndex, const QString &key, const std::function<void()> &command);
    ZDragSource SourceOf(const QObject *from) const;
    // Remembers the film of a picture handed to the browser.
    void NoteListedFilm(const ZBild &picture);
    // The films of the listed pictures into the database's film cache, in one select.
    void CacheListedFilms();
    int FLastRowLimit = 0;
    bool FRebuilding = false;
    int FUpdateDepth = 0;
    int FListed = 0;
    // The sink's fill count after the last node listing; -1 before any.
    int FNodeListingFill = -1;
    int FListLimit = 0;
    QSet<QString> FListedFilms;
    // The film of the last picture listed, noted or not: a film's pictures mostly come together.
    QString FLastListedFilm;
};

// The explorer while it exists (made with the main window).
extern TDlgExplorer *DlgExplorer;
