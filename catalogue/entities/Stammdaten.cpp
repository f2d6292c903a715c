// The master data entities: texts, explorer menus, topic paths, the quality level's thumbnail
// colour, the film type's capacity, and the clean-ups of deleting.
#include "entities/Stammdaten.h"

#include "Language.h"
#include "ObjectTypes.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "entities/EntrySupport.h"
#include "entities/Film.h"
#include "records/Tables.h"
#include "records/TableNumbers.h"

#include <QSet>

using namespace columndata;

namespace {


// Text numbers for the items that create an animal, a piece of hardware or an object from the menu
// of its kind.
constexpr int kNewAnimalText = 34;
constexpr int kNewHardwareText = 35;
constexpr int kNewObjectText = 39;

constexpr int kDefaultFilmTypeKey = 30004;
constexpr int kParentCycleText = 9600;


using entrysupport::ForEachRow;
using entrysupport::IsKey;

void DeleteEach(ZRecordContext *database, int table, const QString &column, const QString &key)
{
    // Each row is deleted through its record and not by one statement, so what its class does on
    // deletion is done as well. A topic, for example, removes its links to pictures first.
    ForEachRow(database, table, column + QStringLiteral(" = ?"), {key}, [](ZDataRecord &row) { row.DeleteRecord(); });
}

// The reference is cleared and the row saved, so the row's own change events run.
void ClearEach(ZRecordContext *database, int table, const QString &column, uint32_t field, const QString &key)
{
    // The column name finds the rows and the field id clears them, so the two arguments must stand
    // for the same reference. With a mismatched pair the rows would be found but the wrong field
    // emptied.
    ForEachRow(database, table, column + QStringLiteral(" = ?"), {key}, [field](ZDataRecord &row) {
        row.FieldByID(field)->SetAsDataRecord(nullptr);
        row.UpdateRecord();
    });
}

// The parent group's key of a topic group or topic.
QString ParentGroupKey(const ZDataRecord &record)
{
    // The id constant of ZThemenGruppe is used for topics too, so both classes must keep their
    // parent group under the same field id. A value that is not a key becomes an empty string,
    // which the callers take as the top of the tree.
    const QString key = record.FieldByID(ZThemenGruppe::FieldThemenGruppe)->AsString();
    return IsKey(key) ? key : QString();
}

// " / A / B" for the group and its parents up to the root; a chain that comes back to a group
// already on it ends there.
QString GroupPath(ZRecordContext *database, const ZDataRecord &group)
{
    QString path = QStringLiteral(" / ") + group.FieldByID(FieldIdCaption)->AsString();
    ZTable *groups = database ? database->GetTable(tThemengruppen) : nullptr;
    // The group's own key is in the set from the start, so a group stored as its own parent ends
    // the walk at once.
    QSet<QString> seen{group.Ukey()};
    QString parent = ParentGroupKey(group);
    while (groups && !parent.isEmpty() && !seen.contains(parent)) {
        seen.insert(parent);
        const std::unique_ptr<ZDataRecord> row = groups->FindByUkey(parent);
        // A parent key without a row ends the path there, and the part gathered so far is still
        // returned.
        if (!row)
            break;
        // Position 3 is just behind the leading " / ", so each parent goes in front of what is
        // already there. For B below A, " / B" becomes " / A / B".
        path.insert(3, row->FieldByID(FieldIdCaption)->AsString() + QStringLiteral(" / "));
        parent = ParentGroupKey(*row);
    }
    return path;
}

} // namespace

// ---- film kinds and types ----

void ZFilmArt::DeleteRecord()
{
    // Film types stay and lose their film kind.
    Execute({QStringLiteral("update filmtypen set filmart = '-' where filmart = ?"), {Ukey()}});
    ZEntry::DeleteRecord();
}

ZFilmTyp::ZFilmTyp(ZRecordContext *database) : ZEntry(database, QStringLiteral("0102"))
{
    // The handler captures this, so it relies on the field not outliving the film type it belongs
    // to.
    FieldByID(FieldFotos)->OnAfterChange() = [this](ZField *) { FotosChanged(); };
}

void ZFilmTyp::FotosChanged()
{
    const ZField *fotos = FieldByID(FieldFotos);
    // A cleared count reads as 0, which no film could take as its capacity.
    if (Ukey().isEmpty() || fotos->IsNull() || fotos->AsInteger() == 0)
        return;
    const int count = fotos->AsInteger();
    // Each film of this type takes the new count, whatever it held before. If the type goes from
    // 24 to 36, a film whose capacity had been set to 30 by hand also ends at 36.
    ForEachRow(DataBase(), tFilme, QStringLiteral("filmtyp = ?"), {Ukey()}, [count](ZDataRecord &film) {
        film.FieldByID(ZFilm::FieldMaxPics)->SetAsInteger(count);
        film.UpdateRecord();
    });
}

void ZFilmTyp::DeleteRecord()
{
    // Films survive and only lose their type, while baths and processes made for it are deleted.
    // Both go record by record, so a bath also takes its process steps with it and a process is
    // first cleared from films and pictures.
    ClearEach(DataBase(), tFilme, QStringLiteral("filmtyp"), ZFilm::FieldFilmTyp, Ukey());
    DeleteEach(DataBase(), tBaeder, QStringLiteral("filmtyp"), Ukey());
    DeleteEach(DataBase(), tProzesse, QStringLiteral("filmtyp"), Ukey());
    ClearSettingHolding(kDefaultFilmTypeKey);
    ZEntry::DeleteRecord();
}

// ---- species and animals, object kinds and objects ----

void ZGattung::PrepareExplorerMenu(ZExplorerMenu &menu)
{
    ZEntry::PrepareExplorerMenu(menu);
    // "0200" is the number of the animals, the records that the new item creates, and not that of
    // the species.
    ShowNewObjectItem(menu, QStringLiteral("0200"), kNewAnimalText);
}

void ZGattung::DeleteRecord()
{
    // Animals remain without a species, as objects do without a kind in ZObjektArt::DeleteRecord.
    Execute({QStringLiteral("update tiere set gattung = '-' where gattung = ?"), {Ukey()}});
    ZEntry::DeleteRecord();
}

void ZTier::DeleteRecord()
{
    // Only the links between pictures and the animal go; the pictures themselves are not touched.
    // ZObjekt follows the same steps with its own link table and filter list.
    Execute({QStringLiteral("delete from bildtiere where tier = ?"), {Ukey()}});
    DeleteGallerySources();
    RemoveFromFilterPanel(QStringLiteral("Lv_Tiere"));
    ZEntry::DeleteRecord();
}

void ZObjektArt::PrepareExplorerMenu(ZExplorerMenu &menu)
{
    ZEntry::PrepareExplorerMenu(menu);
    ShowNewObjectItem(menu, QStringLiteral("0300"), kNewObjectText);
}

void ZObjektArt::DeleteRecord()
{
    Execute({QStringLiteral("update objekte set objektart = '-' where objektart = ?"), {Ukey()}});
    ZEntry::DeleteRecord();
}

void ZObjekt::DeleteRecord()
{
    Execute({QStringLiteral("delete from bildobjekte where objekt = ?"), {Ukey()}});
    DeleteGallerySources();
    RemoveFromFilterPanel(QStringLiteral("Lv_Objekte"));
    ZEntry::DeleteRecord();
}

// ---- quality levels ----

ZQualitaet::ZQualitaet(ZRecordContext *database) : ZEntry(database, QStringLiteral("1002"))
{
    // Owned by the record but outside its field list: it is never written.
    FDefaultThumbColor = std::make_unique<ZInt64Field>(this, QStringLiteral("thumbcolor"), FieldThumbColor);
}

ZQualitaet::~ZQualitaet() = default;

QString ZQualitaet::GetDisplayText() const
{
    // The level is padded to two digits, so texts sort in level order up to 99: level 3 with
    // caption "Good" gives "(03) Good". A longer number is not cut. The caption is filled in last,
    // so a "%1" inside it stays as it is.
    return QStringLiteral("(%1) %2")
        .arg(FieldByID(FieldStufe)->AsInteger(), 2, 10, QLatin1Char('0'))
        .arg(FieldByID(FieldIdCaption)->AsString());
}

ZField *ZQualitaet::GetThumbColor() const
{
    ZField *colour = FieldByID(FieldThumbColor);
    // Null and 0 both count as not set, so a stored colour of 0 cannot be told from none and gives
    // the default.
    if (colour->IsNotNull() && colour->AsInt64() != 0)
        return colour;
    FDefaultThumbColor->LoadStorageText(QString::number(DefaultThumbColor));
    return FDefaultThumbColor.get();
}

void ZQualitaet::DeleteRecord()
{
    // Pictures keep existing without a level.
    Execute({QStringLiteral("update bilder set qualitaet = '-' where qualitaet = ?"), {Ukey()}});
    RemoveFromFilterPanel(QStringLiteral("Lv_Qualitaeten"));
    ZEntry::DeleteRecord();
}

// ---- topic groups and topics ----

void ZThemenGruppe::PrepareExplorerMenu(ZExplorerMenu &menu)
{
    ZEntry::PrepareExplorerMenu(menu);
    const bool groups = HasRight(QStringLiteral("1003"), kRightCreate);
    const bool topics = HasRight(QStringLiteral("1001"), kRightCreate);
    // The cast gives null when there is no database or the context is of another kind. Neither
    // counts as read-only, so the import item then depends on the rights alone.
    const auto *database = dynamic_cast<const ZDataBase *>(DataBase());
    const bool readOnly = database && database->ReadOnly();
    menu.SetCommandVisible(QStringLiteral("Pop_NeueThemengruppeAnlegen"), groups);
    menu.SetCommandVisible(QStringLiteral("Pop_NeuesThemaAnlegen"), topics);
    // An import can bring groups or topics, so either right is enough, but the database must also
    // be writable. The two items above look only at their rights.
    menu.SetCommandVisible(QStringLiteral("Pop_Importieren"), (groups || topics) && !readOnly);
}

void ZThemenGruppe::GetPath(QString &text) const
{
    text = GroupPath(DataBase(), *this);
}

bool ZThemenGruppe::IsSelfOrAncestorOf(const QString &groupKey) const
{
    // A group at the top has no parent key, so it can have no cycle and the answer is no.
    if (!IsKey(groupKey))
        return false;
    ZTable *groups = DataBase() ? DataBase()->GetTable(tThemengruppen) : nullptr;
    QSet<QString> seen;
    QString key = groupKey;
    // Walks from the given group towards the root and compares before it looks up, so a match on
    // the first key needs no database. The walk ends at the top, at a key without a row, or at a
    // key it has already met, which keeps stored cycles from looping for ever.
    while (!key.isEmpty() && !seen.contains(key)) {
        if (key == Ukey())
            return true;
        seen.insert(key);
        const std::unique_ptr<ZDataRecord> row = groups ? groups->FindByUkey(key) : nullptr;
        key = row ? ParentGroupKey(*row) : QString();
    }
    return false;
}

void ZThemenGruppe::UpdateRecord()
{
    // The check runs before the base class writes, here and in InsertRecord, so a refused parent
    // leaves the stored row unchanged.
    CheckParent();
    ZEntry::UpdateRecord();
}

void ZThemenGruppe::InsertRecord()
{
    CheckParent();
    ZEntry::InsertRecord();
}

void ZThemenGruppe::CheckParent() const
{
    // With A above B, setting A's parent to B is refused: the walk starts at B, goes up to A and
    // meets the group being saved. A group named as its own parent is caught on the first
    // comparison.
    if (IsSelfOrAncestorOf(ParentGroupKey(*this)))
        throw EDatabaseError(FormatLangText(kParentCycleText, {FieldByID(FieldIdCaption)->AsString()}));
}

void ZThemenGruppe::DeleteRecord()
{
    // One set is shared by the whole delete. It starts empty here and goes by reference through
    // each level.
    QSet<QString> deleting;
    DeleteSubtree(deleting);
}

void ZThemenGruppe::DeleteSubtree(QSet<QString> &deleting)
{
    // A cycle in stored rows must not bring the delete back to a group already on its way out.
    deleting.insert(Ukey());
    ForEachRow(DataBase(), tThemengruppen, QStringLiteral("themengruppe = ?"), {Ukey()}, [&deleting](ZDataRecord &group) {
        if (deleting.contains(group.Ukey()))
            return;
        // Subgroups are entered through DeleteSubtree and not DeleteRecord, which would start with
        // an empty set and lose track of the groups already being deleted.
        if (auto *sub = dynamic_cast<ZThemenGruppe *>(&group))
            sub->DeleteSubtree(deleting);
        else
            group.DeleteRecord();
    });
    // Subgroups are finished by now, so only the topics directly in this group are left. The base
    // delete comes last and removes the group's own row; calling DeleteRecord of this class there
    // would start the subtree again.
    DeleteEach(DataBase(), tThemen, QStringLiteral("themengruppe"), Ukey());
    ZEntry::DeleteRecord();
}

void ZThema::GetPath(QString &text) const
{
    const QString group = ParentGroupKey(*this);
    ZTable *groups = DataBase() ? DataBase()->GetTable(tThemengruppen) : nullptr;
    // An unset parent is not looked up. With no group found the path is only the topic, as " /
    // Sunset"; below A and B it is " / A / B / Sunset".
    const std::unique_ptr<ZDataRecord> row = (groups && !group.isEmpty()) ? groups->FindByUkey(group) : nullptr;
    text = (row ? GroupPath(DataBase(), *row) : QString()) + QStringLiteral(" / ") + FieldByID(FieldIdCaption)->AsString();
}

void ZThema::DeleteRecord()
{
    // The picture links go first, then the gallery sources, then the topic. Deleting a topic group
    // brings each of its topics through here as well.
    Execute({QStringLiteral("delete from bildthemen where thema = ?"), {Ukey()}});
    DeleteGallerySources();
    ZEntry::DeleteRecord();
}

// ---- hardware ----

void ZHardwareTyp::PrepareExplorerMenu(ZExplorerMenu &menu)
{
    ZEntry::PrepareExplorerMenu(menu);
    ShowNewObjectItem(menu, QStringLiteral("0400"), kNewHardwareText);
}

bool ZHardwareTyp::IsCamera() const
{
    // The answer comes from the stored predefined type and not from the caption, so renaming a
    // hardware type does not change it. IsLens and IsPhotoPaper read the same field, so at most
    // one of the three can hold if their constants differ.
    return FieldByID(FieldPredefinedTyp)->AsInteger() == TypeCamera;
}

bool ZHardwareTyp::IsLens() const
{
    return FieldByID(FieldPredefinedTyp)->AsInteger() == TypeLens;
}

bool ZHardwareTyp::IsPhotoPaper() const
{
    return FieldByID(FieldPredefinedTyp)->AsInteger() == TypePhotoPaper;
}

int ZHardware::PredefinedType() const
{
    // The reference is only resolved when it holds a key. Without one, or when no record comes
    // back, the result is 0, so callers need no null check of their own.
    ZFieldOwner *type = IsKey(FieldByID(FieldHardwareTyp)->AsString()) ? FieldByID(FieldHardwareTyp)->AsDataRecord() : nullptr;
    const ZField *predefined = type ? type->GetFields().FieldByID(ZHardwareTyp::FieldPredefinedTyp) : nullptr;
    return predefined ? predefined->AsInteger() : 0;
}

void ZHardware::DeleteRecord()
{
    // A film or picture is saved once for each reference cleared. The lens pass runs its own
    // search, as a picture may name this hardware as its lens while its camera is another piece.
    ClearEach(DataBase(), tFilme, QStringLiteral("kamera"), ZFilm::FieldKamera, Ukey());
    ClearEach(DataBase(), tBilder, QStringLiteral("kamera"), ZBild::FieldKamera, Ukey());
    ClearEach(DataBase(), tBilder, QStringLiteral("objektiv"), ZBild::FieldObjektiv, Ukey());
    Execute({QStringLiteral("delete from bildhardware where hardware = ?"), {Ukey()}});
    // Hardware can also be the photo paper of baths and processes. Those are deleted and not just
    // cleared, in the same way as when their film type goes.
    DeleteEach(DataBase(), tBaeder, QStringLiteral("fotopapier"), Ukey());
    DeleteEach(DataBase(), tProzesse, QStringLiteral("fotopapier"), Ukey());
    ZEntry::DeleteRecord();
}

void RegisterStammdatenEntities()
{
    // Each name is tied to the class whose factory follows it, so a new class in this group needs
    // its own line here.
    RegisterEntityClass(QStringLiteral("ZFilmArt"), CreateEntryOf<ZFilmArt>);
    RegisterEntityClass(QStringLiteral("ZFilmTyp"), CreateEntryOf<ZFilmTyp>);
    RegisterEntityClass(QStringLiteral("ZGattung"), CreateEntryOf<ZGattung>);
    RegisterEntityClass(QStringLiteral("ZTier"), CreateEntryOf<ZTier>);
    RegisterEntityClass(QStringLiteral("ZObjektArt"), CreateEntryOf<ZObjektArt>);
    RegisterEntityClass(QStringLiteral("ZObjekt"), CreateEntryOf<ZObjekt>);
    RegisterEntityClass(QStringLiteral("ZQualitaet"), CreateEntryOf<ZQualitaet>);
    RegisterEntityClass(QStringLiteral("ZThemenGruppe"), CreateEntryOf<ZThemenGruppe>);
    RegisterEntityClass(QStringLiteral("ZThema"), CreateEntryOf<ZThema>);
    RegisterEntityClass(QStringLiteral("ZHardwareTyp"), CreateEntryOf<ZHardwareTyp>);
    RegisterEntityClass(QStringLiteral("ZHardware"), CreateEntryOf<ZHardware>);
}
