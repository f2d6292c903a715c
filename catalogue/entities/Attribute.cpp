// Attributes: type names, the delete cascades and the search for the pictures of every object
// that carries a value.
#include "entities/Attribute.h"

#include "Language.h"
#include "MessageBoxes.h"
#include "entities/EntrySupport.h"
#include "records/ColumnTable.h"
#include "entities/Galerie.h"
#include "records/TableNumbers.h"
#include "records/Tables.h"

#include <QMap>
#include <QSet>
#include <optional>
#include <set>

using namespace columndata;

using namespace entrysupport;

namespace {


// A date search whose second value is this text is handled as one without an upper bound, just
// like an empty second value.
const QString kEmptyDate = QStringLiteral("00000000");

// A number as the user types it or as it is stored ("9", "-2,5", "10.000").
std::optional<double> NumberOf(const QString &text)
{
    QString plain = text.trimmed();
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = plain.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// One object that carries a matching value. Type is the four-digit code by which
// FindPicturesByAttribute chooses the way from Key to the pictures.
struct ZAttributedObject
{
    QString Key;
    QString Type;
};

// The objects whose value of the attribute matches, each pair once, in the order read.
QList<ZAttributedObject> MatchingObjects(ZRecordContext *database, const QString &attribute, int dataType,
                                         const QString &first, const QString &second)
{
    // The value sits in attrobjdata, the object it belongs to in attrobjgroups, so both are
    // joined. The attribute is the first placeholder and therefore the first entry of values; the
    // cases below append theirs in the order of their own placeholders.
    const QString from = QStringLiteral(" from attrobjgroups ag, attrobjdata ad where ag.ukey = ad.objgroup and ad.attribute = ?");
    const QString data = ExactTextColumn(database->SqlDialect(), QStringLiteral("ad.attrdata"));
    QString select = QStringLiteral("select distinct ag.objekt, ag.objtype") + from;
    QVariantList values{attribute};
    std::optional<double> low;
    std::optional<double> high;
    bool numeric = false;
    switch (dataType) {
    case atMask:
    case atBoolean:
    case atSelection:
        select += QStringLiteral(" and %1 = ?").arg(data);
        values << first;
        break;
    case atString:
    case atExif:
    case atDate: {
        // Without a second value the search is for equality, otherwise for a range. For dates,
        // eight zeros also mean no second value; taken as an upper bound they would sort below a
        // first value such as "20240105" and the range would match nothing.
        const bool single = dataType == atDate ? (second.isEmpty() || second == kEmptyDate) : second.isEmpty();
        if (single) {
            select += QStringLiteral(" and %1 = ?").arg(data);
            values << first;
        } else {
            // Both ends belong to the range, and arg() fills both places of %1. The comparison is
            // one of text, so bounds given in the wrong order find nothing.
            select += QStringLiteral(" and %1 >= ? and %1 <= ?").arg(data);
            values << first << second;
        }
        break;
    }
    case atDigit:
        // Stored as fixed-point text, which sorts "10.000" before "9.000" and negatives
        // backwards: the rows are compared here as the numbers they are.
        numeric = true;
        low = NumberOf(first);
        // A single number becomes a range with equal ends, so "9" finds a stored "9.000", since
        // both read as 9.
        high = second.isEmpty() ? low : NumberOf(second);
        // A bound that is not a number ends the search with no objects before the database is
        // asked.
        if (!low || !high)
            return {};
        // This replaces the select built above: the value comes along as a third column for the
        // comparison in the row callback, while object and type keep columns 0 and 1. No bound
        // goes into the SQL, so every row of the attribute is read.
        select = QStringLiteral("select ag.objekt, ag.objtype, ad.attrdata") + from;
        break;
    default: ShowInternalError("3A6D9F2C5B8E41E7A0D3B6F9C2E5A814");
    }

    QList<ZAttributedObject> objects;
    QSet<QString> seen;
    database->RunSelect(QStringLiteral("attrobjdata"), {select, values}, [&](const ZDataRow &row) {
        if (numeric) {
            // A null or unreadable value gives no number and its row is skipped rather than
            // counted as 0. With the bounds "9" and "10", a stored "10.000" is kept and "-2,5" is
            // left out.
            const std::optional<double> value = NumberOf(row.ColumnText(2).value_or(QString()));
            if (!value || *value < *low || *value > *high)
                return true;
        }
        // Trimming matters because the type is later compared exactly with codes such as "1000"
        // and looked up in PictureSelects; a padded code would match neither.
        ZAttributedObject object{row.ColumnText(0).value_or(QString()).trimmed(), row.ColumnText(1).value_or(QString()).trimmed()};
        const QString pair = object.Key + QLatin1Char('|') + object.Type;
        // The numeric select has no distinct, and trimming can make two different rows equal, so
        // repeated pairs are dropped here for all data types.
        if (!seen.contains(pair)) {
            seen.insert(pair);
            objects.append(object);
        }
        return true;
    });
    return objects;
}

// The selects that give the pictures of an object of the type, "?" standing for its key.
const QMap<QString, QStringList> &PictureSelects()
{
    // Built at the first call and shared afterwards. Each select needs exactly one placeholder and
    // the picture key as its column, because the caller binds just the object's key. A type with
    // several routes has one select per route: "0400" is looked for as kamera and objektiv of the
    // picture, as kamera of its film, and in bildhardware. A picture found by more than one route
    // is merged by the caller.
    static const QMap<QString, QStringList> selects = {
        {QStringLiteral("0024"), {QStringLiteral("select b.ukey from bilder b, diamagazine d where b.diamagazin = d.ukey and d.diagroup = ?")}},
        {QStringLiteral("0600"), {QStringLiteral("select ukey from bilder where diamagazin = ?")}},
        {QStringLiteral("0021"),
         {QStringLiteral("select ee.bild from exportdefentries ee, exportdefs ed where ee.exportdef = ed.ukey and ee.typ = '1000' and ed.exportgroup = ?")}},
        {QStringLiteral("1005"), {QStringLiteral("select ee.bild from exportdefentries ee where ee.exportdef = ? and ee.typ = '1000' ")}},
        {QStringLiteral("1004"), {QStringLiteral("select b.ukey from bilder b, favbilder fb where b.ukey = fb.bild and fb.favorit = ?")}},
        {QStringLiteral("0100"), {QStringLiteral("select ukey from bilder where film = ?")}},
        {QStringLiteral("0101"),
         {QStringLiteral("select b.ukey from bilder b, filme f, filmtypen ft where b.film = f.ukey and f.filmtyp = ft.ukey and ft.filmart = ?")}},
        {QStringLiteral("0023"), {QStringLiteral("select b.ukey from bilder b, filme f where b.film = f.ukey and f.filmgroup = ?")}},
        {QStringLiteral("0102"), {QStringLiteral("select b.ukey from bilder b, filme f where b.film = f.ukey and f.filmtyp = ?")}},
        {QStringLiteral("0201"),
         {QStringLiteral("select b.ukey from bilder b, bildtiere bt, tiere t where b.ukey = bt.bild and bt.tier = t.ukey and t.gattung = ?")}},
        {QStringLiteral("0400"),
         {QStringLiteral("select distinct ukey from bilder where kamera = ?"), QStringLiteral("select distinct ukey from bilder where objektiv = ?"),
          QStringLiteral("select distinct b.ukey from bilder b, filme f where b.film = f.ukey and f.kamera = ?"),
          QStringLiteral("select distinct b.ukey from bilder b, bildhardware bh where b.ukey = bh.bild and bh.hardware = ?")}},
        {QStringLiteral("0401"),
         {QStringLiteral("select distinct b.ukey from bilder b, hardware h where b.kamera = h.ukey and h.hardwaretyp = ?"),
          QStringLiteral("select distinct b.ukey from bilder b, hardware h where b.objektiv = h.ukey and h.hardwaretyp = ?"),
          QStringLiteral("select distinct b.ukey from bilder b, filme f, hardware h where b.film = f.ukey and f.kamera = h.ukey and h.hardwaretyp = ?"),
          QStringLiteral("select distinct b.ukey from bilder b, bildhardware bh, hardware h where b.ukey = bh.bild and bh.hardware = h.ukey and h.hardwaretyp = ?")}},
        {QStringLiteral("0001"),
         {QStringLiteral("select distinct b.ukey from bilder b, hardware h where b.kamera = h.ukey and h.hersteller = ?"),
          QStringLiteral("select distinct b.ukey from bilder b, hardware h where b.objektiv = h.ukey and h.hersteller = ?"),
          QStringLiteral("select distinct b.ukey from bilder b, filme f, hardware h where b.film = f.ukey and f.kamera = h.ukey and h.hersteller = ?"),
          QStringLiteral("select distinct b.ukey from bilder b, filme f, filmtypen ft where f.ukey = b.film and ft.ukey = f.filmtyp and ft.hersteller = ?"),
          QStringLiteral("select distinct b.ukey from bilder b, diamagazine d where b.diamagazin = d.ukey and d.hersteller = ?"),
          QStringLiteral("select distinct b.ukey from bilder b, bildhardware bh, hardware h where b.ukey = bh.bild and bh.hardware = h.ukey and h.hersteller = ?")}},
        {QStringLiteral("0800"), {QStringLiteral("select ukey from bilder where land = ?")}},
        {QStringLiteral("0801"), {QStringLiteral("select ukey from bilder where region = ?")}},
        {QStringLiteral("0802"), {QStringLiteral("select ukey from bilder where stadt = ?")}},
        {QStringLiteral("0300"), {QStringLiteral("select b.ukey from bilder b, bildobjekte bo where b.ukey = bo.bild and bo.objekt = ?")}},
        {QStringLiteral("0301"),
         {QStringLiteral("select b.ukey from bilder b, bildobjekte bo, objekte o where b.ukey = bo.bild and bo.objekt = o.ukey and o.objektart = ?")}},
        {QStringLiteral("0500"), {QStringLiteral("select b.ukey from bilder b, bildpersonen bp where b.ukey = bp.bild and bp.person = ?")}},
        {QStringLiteral("0501"),
         {QStringLiteral("select b.ukey from bilder b, bildpersonen bp, personen p where b.ukey = bp.bild and bp.person = p.ukey and p.personengruppe = ?")}},
        {QStringLiteral("1002"), {QStringLiteral("select ukey from bilder where qualitaet = ?")}},
        {QStringLiteral("1001"), {QStringLiteral("select b.ukey from bilder b, bildthemen bt where b.ukey = bt.bild and bt.thema = ?")}},
        {QStringLiteral("1003"),
         {QStringLiteral("select b.ukey from bilder b, bildthemen bt, themen t where b.ukey = bt.bild and bt.thema = t.ukey and t.themengruppe = ?")}},
        {QStringLiteral("0200"), {QStringLiteral("select b.ukey from bilder b, bildtiere bt where b.ukey = bt.bild and bt.tier = ?")}},
        {QStringLiteral("2100"), {QStringLiteral("select b.ukey from bilder b, filme f where b.film = f.ukey and f.volume = ?")}},
    };
    return selects;
}

} // namespace

// ---- attributes ----

QString ZAttribute::GetDataTypeName() const
{
    static const QMap<int, int> names = {{atString, 316},   {atMask, 773}, {atBoolean, 318}, {atSelection, 766},
                                         {atDigit, 317}, {atExif, 326},       {atDate, 531}};
    // The lookup uses constFind because value() would return 0 for an unknown type, and that would
    // be passed on as a text number.
    const auto it = names.constFind(FieldByID(FieldDataType)->AsInteger());
    if (it == names.constEnd())
        return QStringLiteral("5C8F2A6D9B3E4170A4D7C0F3B6E9A152");
    return GetLangText(it.value());
}

// Removes the rows of attrvalues, the choices of a list attribute. The values that objects hold
// are in attrobjdata and stay; DeleteRecord removes those.
void ZAttribute::DeleteValues()
{
    Execute({QStringLiteral("delete from attrvalues where attribute = ?"), {Ukey()}});
}

// The dependent rows are found by this record's key and go first, the record itself last. The
// object groups in attrobjgroups are not touched here, even when they lose their last value.
void ZAttribute::DeleteRecord()
{
    DeleteValues();
    Execute({QStringLiteral("delete from attrgrpattr where attribute = ?"), {Ukey()}});
    Execute({QStringLiteral("delete from attrobjdata where attribute = ?"), {Ukey()}});
    ZEntry::DeleteRecord();
}

// Works in two stages: MatchingObjects finds the objects with a matching value, then the type of
// each decides how its pictures are collected. All routes feed one set, which removes duplicates
// and gives the sorted order.
QStringList ZAttribute::FindPicturesByAttribute(const ZDataRecord &attribute, const QString &firstValue,
                                                const QString &secondValue)
{
    ZRecordContext *database = attribute.DataBase();
    if (!database)
        ShowInternalError("8B1E4A7D0C3F46B9A2E5D8B1F4C7A063");
    const int dataType = attribute.FieldByID(FieldDataType)->AsInteger();
    std::set<QString> pictures;
    // Every route adds its keys through this function, so the IsKey check covers them all and
    // other text never reaches the result.
    const auto addAll = [&pictures](const QStringList &keys) {
        for (const QString &key : keys)
            if (IsKey(key))
                pictures.insert(key);
    };
    for (const ZAttributedObject &object : MatchingObjects(database, attribute.Ukey(), dataType, firstValue, secondValue)) {
        // The object is itself a picture, so its own key is the result.
        if (object.Type == QLatin1String("1000")) {
            addAll({object.Key});
        } else if (object.Type == QLatin1String("0044")) {
            // For a gallery, its gallery objects of the kind KindXslFolder are read and the
            // pictures of each are added; objects of other kinds contribute nothing.
            ForEachRow(database, tGalleryobjects, QStringLiteral("gallery = ? and objecttype = ?"),
                       {object.Key, ZGalleryObject::KindXslFolder}, [&](ZDataRecord &row) {
                           if (auto *galleryObject = dynamic_cast<ZGalleryObject *>(&row))
                               addAll(galleryObject->GetPictureKeys());
                       });
        } else if (object.Type == QLatin1String("0045")) {
            ZTable *objects = database->GetTable(tGalleryobjects);
            // Here the value hangs on a single gallery object, which is taken whatever its kind.
            // If the table or the row is missing, row stays null, the cast gives null as well, and
            // no picture is added.
            std::unique_ptr<ZDataRecord> row = objects ? objects->FindByUkey(object.Key) : nullptr;
            if (auto *galleryObject = dynamic_cast<ZGalleryObject *>(row.get()))
                addAll(galleryObject->GetPictureKeys());
        } else {
            // A type without an entry in PictureSelects gives an empty list, so its objects are
            // passed over without an error.
            for (const QString &select : PictureSelects().value(object.Type))
                addAll(SelectColumn(database, QStringLiteral("bilder"), select, {object.Key}));
        }
    }
    return QStringList(pictures.begin(), pictures.end());
}

// ---- groups ----

void ZAttrGroup::DeleteObjectTypes()
{
    // Only the group's rows in attrgrpobj go; its attribute list and object groups are left to
    // DeleteRecord.
    Execute({QStringLiteral("delete from attrgrpobj where attrgroup = ?"), {Ukey()}});
}

// Everything that refers to the group by its key is removed before the group's own record. From
// attrgrpattr only the links go, so the attributes remain usable in other groups.
void ZAttrGroup::DeleteRecord()
{
    constexpr int tAttrobjgroups = 69;
    DeleteObjectTypes();
    Execute({QStringLiteral("delete from attrgrpattr where attrgroup = ?"), {Ukey()}});
    // The object groups are deleted as records instead of by one SQL statement: their values in
    // attrobjdata name the object group, not the attribute group, and it is
    // ZAttrObjGroup::DeleteRecord that removes them.
    DeleteEach(DataBase(), tAttrobjgroups, QStringLiteral("attrgroup = ?"), {Ukey()});
    ZEntry::DeleteRecord();
}

// The values are found through the key of this object group, so they go first and the group's own
// row follows.
void ZAttrObjGroup::DeleteRecord()
{
    Execute({QStringLiteral("delete from attrobjdata where objgroup = ?"), {Ukey()}});
    ZEntry::DeleteRecord();
}

// Ties each class name to the function that creates its records. The name is plain text that the
// compiler cannot check against the template argument, so both must be changed together, and a new
// attribute class needs its own line here.
void RegisterAttributeEntities()
{
    RegisterEntityClass(QStringLiteral("ZAttribute"), CreateEntryOf<ZAttribute>);
    RegisterEntityClass(QStringLiteral("ZAttrValue"), CreateEntryOf<ZAttrValue>);
    RegisterEntityClass(QStringLiteral("ZAttrGroup"), CreateEntryOf<ZAttrGroup>);
    RegisterEntityClass(QStringLiteral("ZAttrGroupObject"), CreateEntryOf<ZAttrGroupObject>);
    RegisterEntityClass(QStringLiteral("ZAttrGroupAttr"), CreateEntryOf<ZAttrGroupAttr>);
    RegisterEntityClass(QStringLiteral("ZAttrObjGroup"), CreateEntryOf<ZAttrObjGroup>);
    RegisterEntityClass(QStringLiteral("ZAttrObjData"), CreateEntryOf<ZAttrObjData>);
}
