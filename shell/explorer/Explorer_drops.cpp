// Dragging onto the explorer tree: files onto a film or volume (imported shortly after), a node
// onto another (its record gets a new parent), pictures from the browser onto a record (each is
// assigned to it).
#include "explorer/Explorer.h"

#include "browser/Browser.h"
#include "explorer/ExplorerGuards.h"
#include "Fortschrittanzeige.h"
#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "PrgConfig.h"
#include "WaitCursor.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "entities/Entry.h"
#include "entities/EntrySupport.h"
#include "entities/Galerie.h"
#include "entities/Volume.h"
#include "records/RecordLock.h"
#include "records/TableNumbers.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeView>
#include <QSet>
#include <QUrl>

#include <algorithm>

namespace {

using columndata::tFilme;
using columndata::tBilder;
using columndata::tVolumes;
// The first number is the image MarkMissing puts on a node; the other three are text numbers for
// GetLangText.
constexpr int kDropMissingImage = 43;
constexpr int kVolumeFullText = 637;
constexpr int kGroupTakesNoFilmsText = 717;
constexpr int kAssigningText = 429;

// The node kinds a drag may start from. Country, region and town are no Source in Moves(), so
// within the tree they can only be dropped where AcceptsGallerySource agrees.
constexpr ZNodeId kDragKinds[] = {niFilm,    niExport,     niSlideTray, niObject,  niPerson, niAnimal,
                                  niTopicGroup, niTopic, niCountry,   niRegion,  niTown,   niGeoObject};

// A new parent for the dragged record: the column set to the target's key (or cleared), and the
// columns a geo object drops when it moves.
struct ZMove
{
    ZNodeId Target;
    ZNodeId Source;
    const char *Column;
    // True for a drop on a collecting node such as niFilms: the column gets "-" instead of the
    // target's key, which takes the record out of its group.
    bool Clear;
    // Further columns set to "-" in the same update, so that a geo object hangs below one parent
    // only.
    QList<const char *> Dropped;
};

// Every parent change the tree allows, one row for each pair of target and source. VTreeDragOver
// and DropNode both go by this table, so a new row makes a pair acceptable and carries it out.
const QList<ZMove> &Moves()
{
    // Built once and kept for the whole run, because FindMove hands out pointers into it.
    static const QList<ZMove> moves = {
        {niFilms, niFilm, "filmgroup", true, {}},
        {niFilmGroup, niFilm, "filmgroup", false, {}},
        {niExports, niExport, "exportgroup", true, {}},
        {niExportGroup, niExport, "exportgroup", false, {}},
        {niSlideTrays, niSlideTray, "diagroup", true, {}},
        {niSlideTrayGroup, niSlideTray, "diagroup", false, {}},
        {niObjects, niObject, "objektart", true, {}},
        {niObjectKind, niObject, "objektart", false, {}},
        {niPersons, niPerson, "personengruppe", true, {}},
        {niPersonGroup, niPerson, "personengruppe", false, {}},
        {niAnimals, niAnimal, "gattung", true, {}},
        {niSpecies, niAnimal, "gattung", false, {}},
        {niTopics, niTopicGroup, "themengruppe", true, {}},
        {niTopics, niTopic, "themengruppe", true, {}},
        {niTopicGroup, niTopicGroup, "themengruppe", false, {}},
        {niTopicGroup, niTopic, "themengruppe", false, {}},
        {niCountry, niGeoObject, "land", false, {"geogroup", "region", "stadt"}},
        {niRegion, niGeoObject, "region", false, {"geogroup", "land", "stadt"}},
        {niTown, niGeoObject, "stadt", false, {"geogroup", "land", "region"}},
        {niGeoGroup, niGeoObject, "geogroup", false, {"land", "region", "stadt"}},
    };
    return moves;
}

// Null means that the source cannot be moved below the target; callers treat that as a refusal,
// not as an error.
const ZMove *FindMove(uint8_t target, uint8_t source)
{
    for (const ZMove &move : Moves())
        if (move.Target == target && move.Source == source)
            return &move;
    return nullptr;
}

// Sets the reference to the key, "-" clearing it; false when it already held that.
bool SetReference(ZDataRecord &record, const char *column, const QString &key)
{
    ZField *field = record.Fields().FieldByName(QString::fromLatin1(column));
    // A column the record does not have counts as unchanged, so the caller sees no reason to
    // write.
    if (!field || field->AsString() == key)
        return false;
    field->SetAsString(key);
    return true;
}

// Asked at the drop only: while the pointer moves, a node may look acceptable although no database
// is open.
bool DropDatabaseOpen()
{
    return DataBase && DataBase->Backend();
}

} // namespace

// The current node doubles as the dragged node: a drop within the tree takes its source from here
// and not from the MIME data. Null when nothing is current.
ZExplorerNode *TDlgExplorer::FocusedNode() const
{
    return Model->NodeOf(VTree->currentIndex());
}

// Shows that the node's record could not be found. Only the picture changes; the node stays in the
// tree.
void TDlgExplorer::MarkMissing(ZExplorerNode *node)
{
    node->Data.ImageIndex = kDropMissingImage;
    RepaintNode(node);
}

// ---- drag start and end ----

bool TDlgExplorer::VTreeDragAllowed(const ZExplorerNode *node) const
{
    return node && std::find(std::begin(kDragKinds), std::end(kDragKinds), node->Data.NodeKind) != std::end(kDragKinds);
}

// The flag stays set while drag->exec runs in ViewportEvent, which returns only when the drag is
// over.
void TDlgExplorer::VTreeStartDrag()
{
    Dragging = true;
}

void TDlgExplorer::VTreeEndDrag()
{
    Dragging = false;
}

// ---- accepting ----

bool TDlgExplorer::VTreeDragEnter(ZDragSource source, const QMimeData &data) const
{
    // Looks only at the kind of data, as no target is known yet. Files need an import callback,
    // without which they are refused from the start.
    switch (source) {
    case ZDragSource::Outside:
    case ZDragSource::FileList:
    case ZDragSource::FolderTree: return FImport && data.hasUrls();
    case ZDragSource::Tree: return data.hasFormat(QString::fromLatin1(ExplorerNodeMimeType)) && FocusedNode();
    case ZDragSource::Browser: return data.hasFormat(QString::fromLatin1(PictureKeysMimeType));
    case ZDragSource::Other: break;
    }
    return false;
}

// Decides for one target node. It runs on every move and again at the drop, so it reads no record
// here; what needs the database, such as a full volume or a group that takes no films, is checked
// by the drop methods.
bool TDlgExplorer::VTreeDragOver(ZDragSource source, ZExplorerNode *target)
{
    ZExplorerNode *focused = FocusedNode();
    // Every source needs a target and a current node; the Tree case takes the latter as the
    // dragged node.
    if (!target || !focused)
        return false;
    const uint8_t kind = target->Data.NodeKind;
    switch (source) {
    case ZDragSource::Outside:
    case ZDragSource::FileList:
    case ZDragSource::FolderTree:
        // The files become pictures: the import's own right.
        return FImport && (kind == niFilm || kind == niVolume) && HasRight(QStringLiteral("1000"), 1);
    case ZDragSource::Tree:
        return FindMove(kind, focused->Data.NodeKind) != nullptr || AcceptsGallerySource(target, focused);
    case ZDragSource::Browser: {
        if (!target->Data.AcceptsPictures)
            return false;
        const QString &code = target->Data.TypeCode;
        // The right asked for depends on the target's type: "0045" asks for "0044", "1005" for
        // itself, any other code for "1000". Level 2 is needed here, while the file import above
        // asks for level 1.
        const QString right = code == QLatin1String("0045")   ? QStringLiteral("0044")
                              : code == QLatin1String("1005") ? QStringLiteral("1005")
                                                              : QStringLiteral("1000");
        return HasRight(right, 2);
    }
    case ZDragSource::Other:
        break;
    }
    return false;
}

// ---- dropping ----

void TDlgExplorer::VTreeDragDrop(ZDragSource source, ZExplorerNode *target, const QMimeData &data)
{
    // The target is judged once more, so the methods below can rely on a pair that VTreeDragOver
    // accepted.
    if (!DropDatabaseOpen() || !VTreeDragOver(source, target))
        return;
    switch (source) {
    case ZDragSource::Outside:
    case ZDragSource::FileList:
    case ZDragSource::FolderTree: {
        if (!data.hasUrls())
            return;
        QStringList files;
        // Addresses that are not local files, such as web links, are left out.
        for (const QUrl &url : data.urls())
            if (url.isLocalFile())
                files.append(url.toLocalFile());
        DropFiles(target, files);
        break;
    }
    case ZDragSource::Tree:
        // No row of Moves() has niGalleryObject as its target, so the two branches never compete
        // for the same drop.
        if (AcceptsGallerySource(target, FocusedNode()))
            DropGallerySource(target, FocusedNode());
        else
            DropNode(target, FocusedNode());
        break;
    case ZDragSource::Browser: {
        const QString format = QString::fromLatin1(PictureKeysMimeType);
        // The keys arrive as UTF-8 text, one on each line; empty lines are skipped, so "a\n\nb"
        // gives the two keys a and b.
        if (data.hasFormat(format))
            DropPictures(target, QString::fromUtf8(data.data(format)).split(QLatin1Char('\n'), Qt::SkipEmptyParts));
        break;
    }
    case ZDragSource::Other:
        break;
    }
}

// Checks the target and notes the files, but does not import: the timer does that once the drop
// event has returned. Either the film key or the volume key is handed on, the other stays empty.
void TDlgExplorer::DropFiles(ZExplorerNode *target, const QStringList &files)
{
    DropFilmKey.clear();
    DropVolumeKey.clear();
    const ExplorerNodeData &node = target->Data;
    if (node.NodeKind == niFilm) {
        DropFilmKey = node.Key;
        if (!DataBase->GetTable(tFilme)->ValueExists(QStringLiteral("ukey"), node.Key)) {
            MarkMissing(target);
            return;
        }
    } else {
        // VTreeDragOver lets files through for films and volumes only, so this branch is the
        // volume. The cast gives null both for a missing record and for one of another type.
        std::unique_ptr<ZDataRecord> record = DataBase->GetTable(tVolumes)->FindByUkey(node.Key);
        auto *volume = dynamic_cast<ZVolume *>(record.get());
        if (!volume) {
            MarkMissing(target);
            return;
        }
        if (volume->IsFull()) {
            ShowWarningCancel(GetLangText(kVolumeFullText));
            return;
        }
        DropVolumeKey = node.Key;
    }
    DroppedFiles = files;
    // Made at the first drop and reused, so the slot is connected once; the dialog owns it as its
    // parent. A second drop within the 100 ms replaces the files and starts the wait anew.
    if (!ImportTimer) {
        ImportTimer = new QTimer(this);
        ImportTimer->setSingleShot(true);
        ImportTimer->setInterval(100);
        connect(ImportTimer, &QTimer::timeout, this, &TDlgExplorer::ImportTimerTimer);
    }
    ImportTimer->start();
}

void TDlgExplorer::ImportTimerTimer()
{
    if (ImportTimer)
        ImportTimer->stop();
    if (DroppedFiles && FImport) {
        // The import may drop files itself; what it was given stays as it was.
        const QStringList files = *DroppedFiles;
        const QString film = DropFilmKey;
        const QString volume = DropVolumeKey;
        DroppedFiles.reset();
        DropFilmKey.clear();
        DropVolumeKey.clear();
        FImport(film, volume, files);
        return;
    }
    // Reached when no files are waiting or no import callback is set: what was noted is dropped,
    // so it cannot turn up in a later import.
    DroppedFiles.reset();
    DropFilmKey.clear();
    DropVolumeKey.clear();
}

// Gives the dragged record its new parent. All refusals come before the transaction, apart from a
// failed lock and a drop that changes nothing; both of those leave through the guard, which rolls
// back.
void TDlgExplorer::DropNode(ZExplorerNode *target, ZExplorerNode *focused)
{
    if (!focused || focused->Data.TypeCode.isEmpty() || !HasRight(focused->Data.TypeCode, 2))
        return;
    const ZMove *move = FindMove(target->Data.NodeKind, focused->Data.NodeKind);
    ZTable *table = DataBase->TableByTypeCode(focused->Data.TypeCode);
    if (!move || !table)
        return;
    std::unique_ptr<ZDataRecord> record = table->FindByUkey(focused->Data.Key);
    if (!record) {
        // Here the dragged node has lost its record, so that one is marked and not the target.
        MarkMissing(focused);
        return;
    }
    // "-" is the stored form of an empty reference.
    const QString key = move->Clear ? QStringLiteral("-") : target->Data.Key;
    // The group is read afresh, because its node does not tell whether the group takes films.
    if (move->Target == niFilmGroup) {
        std::unique_ptr<ZDataRecord> group = DataBase->TableByTypeCode(QStringLiteral("0023"))->FindByUkey(key);
        if (!group) {
            MarkMissing(target);
            return;
        }
        if (group->Fields().FieldByName(QStringLiteral("nofilms"))->AsBoolean()) {
            ShowErrorMessage(GetLangText(kGroupTakesNoFilmsText));
            return;
        }
    }
    if (move->Target == niTopicGroup && move->Source == niTopicGroup) {
        // Not below itself: walk from the target up through the parent groups. A damaged
        // catalogue may hold a loop of groups; each group is visited once.
        ZTable *groups = DataBase->TableByTypeCode(QStringLiteral("1003"));
        QSet<QString> visited;
        // With B below A, dragging A onto B starts at B, finds A as its parent and stops without a
        // change. Dropping a group onto itself ends at the first step. An empty key, "-" or a
        // group that is not found ends the walk, and the move goes on.
        for (QString current = key; !current.isEmpty() && current != QLatin1String("-") && !visited.contains(current);) {
            if (current == focused->Data.Key)
                return;
            visited.insert(current);
            std::unique_ptr<ZDataRecord> group = groups->FindByUkey(current);
            current = group ? group->Fields().FieldByName(QStringLiteral("themengruppe"))->AsString() : QString();
        }
    }
    ZCommandTransaction transaction;
    if (!TryLockForEdit(*record))
        return;
    bool changed = SetReference(*record, move->Column, key);
    // SetReference stands before the "||" so that it runs for every column, even once something
    // has changed. An object with stadt T dropped on country C ends with land C and with geogroup,
    // region and stadt all "-".
    for (const char *column : move->Dropped)
        changed = SetReference(*record, column, QStringLiteral("-")) || changed;
    // Dropped on the parent it already has: nothing is written, and the guard rolls the empty
    // transaction back.
    if (!changed)
        return;
    record->UpdateRecord();
    transaction.Commit();
    // Only after the commit, so that a failed update leaves the tree as it was.
    if (auto *entry = dynamic_cast<ZEntry *>(record.get()))
        entry->UpdateExplorerNodes();
}

// Assigns the pictures one by one, with no transaction around the loop: a cancel or an error
// halfway takes back nothing that was done for earlier pictures.
void TDlgExplorer::DropPictures(ZExplorerNode *target, const QStringList &keys)
{
    std::unique_ptr<ZDataRecord> record = DataBase->FindRecordByUkey(target->Data.Key);
    auto *entry = dynamic_cast<ZEntry *>(record.get());
    if (!entry) {
        MarkMissing(target);
        return;
    }
    ShowProgress(GetLangText(kAssigningText), static_cast<int>(keys.size()), true, false);
    // Closes the progress window on every way out, also when an assignment throws.
    struct ZProgressEnd
    {
        ~ZProgressEnd() { CloseProgress(); }
    } progressEnd;
    ZWaitCursor cursor;
    const bool remove = Config && Config->GetRemoveAtDragDrop();
    for (const QString &key : keys) {
        // Steps before the lookup, so that keys without a picture count too and the bar reaches
        // its end.
        StepProgress();
        std::unique_ptr<ZDataRecord> found = DataBase->GetTable(tBilder)->FindByUkey(key);
        auto *picture = dynamic_cast<ZBild *>(found.get());
        if (!picture)
            continue;
        bool cancel = false;
        const bool assigned = picture->AssignTo(*entry, cancel);
        // Comes before the cancel check: a picture that was assigned leaves the browser even if
        // the user stops at it.
        if (assigned && remove && FSink)
            FSink->RemovePicture(key);
        if (cancel)
            break;
    }
}

// Serves both VTreeDragOver and VTreeDragDrop, so what is shown as acceptable is also what takes
// this way at the drop. A source type for which PicturesOfSource gives nothing is refused.
bool TDlgExplorer::AcceptsGallerySource(const ZExplorerNode *target, const ZExplorerNode *source) const
{
    return target && source && target->Data.NodeKind == niGalleryObject && target->Data.AcceptsPictures &&
           !ZGalleryObject::PicturesOfSource(source->Data.TypeCode).isEmpty() && HasRight(QStringLiteral("0044"), 2);
}

void TDlgExplorer::DropGallerySource(ZExplorerNode *target, const ZExplorerNode *source)
{
    std::unique_ptr<ZDataRecord> record = DataBase->FindRecordByUkey(target->Data.Key);
    auto *object = dynamic_cast<ZGalleryObject *>(record.get());
    if (!object) {
        MarkMissing(target);
        return;
    }
    // Opened before the lock is tried; Commit is reached only when the lock was granted and
    // AddGalleryPicture did not throw.
    entrysupport::ZWriteLevel level(*DataBase);
    if (!object->TryLockForPictures())
        return;
    object->AddGalleryPicture(source->Data.TypeCode, source->Data.Key);
    level.Commit();
}

// ---- the view's events ----

ZDragSource TDlgExplorer::SourceOf(const QObject *from) const
{
    // Qt gives no source object when the drag comes from another application.
    if (!from)
        return ZDragSource::Outside;
    if (from == VTree || from == VTree->viewport())
        return ZDragSource::Tree;
    // Without a classifier a foreign widget counts as Other, which every check refuses.
    return FClassify ? FClassify(from) : ZDragSource::Other;
}

// True means the event is dealt with here; false leaves it to the view.
bool TDlgExplorer::ViewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton)
            FDragStart = mouse->position().toPoint();
        // The press must still reach the view, which makes the node current; the move below starts
        // a drag only from the current node.
        return false;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // With a start distance of 10, a move of 6 across and 3 down gives 9 and is still a click;
        // 6 and 4 give 10 and start the drag.
        if (!(mouse->buttons() & Qt::LeftButton)
            || (mouse->position().toPoint() - FDragStart).manhattanLength() < QApplication::startDragDistance())
            return false;
        // The node under the press, not under the pointer, which may have reached a neighbour by
        // now.
        ZExplorerNode *node = Model->NodeOf(VTree->indexAt(FDragStart));
        // The drop takes the current node as its source, so another node must not be dragged.
        if (!VTreeDragAllowed(node) || node != FocusedNode())
            return false;
        auto *drag = new QDrag(VTree);
        auto *data = new QMimeData;
        // The format is what VTreeDragEnter looks for; the key itself is not read back by the drop
        // code here.
        data->setData(QString::fromLatin1(ExplorerNodeMimeType), node->Data.Key.toUtf8());
        drag->setMimeData(data);
        VTreeStartDrag();
        // Blocks until the drag ends; the enter, move and drop events over this tree come back
        // into this method meanwhile.
        drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
        VTreeEndDrag();
        return true;
    }
    case QEvent::DragEnter: {
        // Qt hands the moves and the drop only to a widget that took the enter, and the pointer
        // enters over whatever node lies on its way: the enter takes what some node could take,
        // and each move decides for the node under the pointer.
        auto *drag = static_cast<QDragEnterEvent *>(event);
        if (VTreeDragEnter(SourceOf(drag->source()), *drag->mimeData()))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        const ZDragSource source = SourceOf(drag->source());
        if (VTreeDragOver(source, Model->NodeOf(VTree->indexAt(drag->position().toPoint()))))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const ZDragSource source = SourceOf(drop->source());
        ZExplorerNode *target = Model->NodeOf(VTree->indexAt(drop->position().toPoint()));
        // The pointer may be over empty space or a node that refuses; nothing is changed then.
        if (!VTreeDragOver(source, target)) {
            drop->ignore();
            return true;
        }
        // Accepted before the work is done, so a drop that then finds its record missing still
        // counts as taken.
        drop->acceptProposedAction();
        VTreeDragDrop(source, target, *drop->mimeData());
        return true;
    }
    default:
        return false;
    }
}
