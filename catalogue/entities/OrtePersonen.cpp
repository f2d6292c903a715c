// Places, makers, persons and person groups: texts, explorer menus, the copyright text and the
// clean-ups of deleting.
#include "entities/OrtePersonen.h"

#include "ObjectTypes.h"
#include "database/DataBase.h"
#include "entities/EntrySupport.h"
#include "entities/Film.h"
#include "records/Tables.h"
#include "records/TableNumbers.h"

using namespace columndata;

namespace {


// Text numbers handed to ShowNewObjectItem for the menu items that create a region, a city or a
// person.
constexpr int kNewRegionText = 43;
constexpr int kNewCityText = 44;
constexpr int kNewPersonText = 40;


// The rows below a place go by plain statements; the attribute values they carry go first.
void DeleteAttributesOfRows(ZRecordContext *database, std::initializer_list<int> tables, const QString &column,
                            const QString &key)
{
    // The same column name is used for every table in the list, so each of them must have it. The
    // rows are only read here; the caller deletes them afterwards.
    for (const int table : tables)
        entrysupport::ForEachRow(database, table, column + QStringLiteral(" = ?"), {key}, [database](ZDataRecord &row) {
            entrysupport::DeleteAttributeGroupsOf(database, row.Ukey());
        });
}

// The two geo items every place offers.
void ShowGeoItems(ZExplorerMenu &menu)
{
    // Groups and objects have separate create rights, so a user may see one item without the
    // other.
    menu.SetCommandVisible(QStringLiteral("Pop_NeueGeoObjektGruppe"), HasRight(QStringLiteral("0041"), kRightCreate));
    menu.SetCommandVisible(QStringLiteral("Pop_NeuesGeoObjekt"), HasRight(QStringLiteral("0037"), kRightCreate));
}

} // namespace

// ---- places ----

QString ZLand::GetDisplayText() const
{
    const QString caption = FieldByID(FieldIdCaption)->AsString();
    const QString code = FieldByID(FieldLaenderKennzeichen)->AsString();
    // An empty code leaves out the brackets too, so the text never ends in " ()".
    return code.isEmpty() ? caption : caption + QStringLiteral(" (") + code + QLatin1Char(')');
}

void ZLand::PrepareExplorerMenu(ZExplorerMenu &menu)
{
    ZEntry::PrepareExplorerMenu(menu);
    // "0801" is the number of ZRegion, the level below a country. ZRegion's menu does the same
    // with "0802" for cities.
    ShowNewObjectItem(menu, QStringLiteral("0801"), kNewRegionText);
    ShowGeoItems(menu);
}

void ZLand::DeleteRecord()
{
    const QVariantList key{Ukey()};
    // This has to come before the deletes: the attribute values are found through the keys of the
    // rows, and once the rows are gone nothing tells which values were theirs.
    DeleteAttributesOfRows(DataBase(), {tRegionen, tStaedte, tGeoobjekte, tGeogroups}, QStringLiteral("land"), Ukey());
    // Cities and geo rows are matched by their own country column and not through their region, so
    // one condition per table reaches every level and the order of these four statements does not
    // matter.
    Execute({QStringLiteral("delete from regionen where land = ?"), key});
    Execute({QStringLiteral("delete from staedte where land = ?"), key});
    Execute({QStringLiteral("delete from geoobjekte where land = ?"), key});
    Execute({QStringLiteral("delete from geogroups where land = ?"), key});
    DeleteGallerySources();
    // Pictures are matched by country alone. Region and city are cleared with it, because the
    // places they name lie below the country and have just been deleted.
    Execute({QStringLiteral("update bilder set land = '-', region = '-', stadt = '-' where land = ?"), key});
    ZEntry::DeleteRecord();
}

void ZRegion::PrepareExplorerMenu(ZExplorerMenu &menu)
{
    ZEntry::PrepareExplorerMenu(menu);
    ShowNewObjectItem(menu, QStringLiteral("0802"), kNewCityText);
    ShowGeoItems(menu);
}

void ZRegion::DeleteRecord()
{
    const QVariantList key{Ukey()};
    // The same order as for a country, one level down: attribute values first, then the rows, then
    // the pictures. The regions table is not in the list, as the region's own row is left to the
    // base class.
    DeleteAttributesOfRows(DataBase(), {tStaedte, tGeoobjekte, tGeogroups}, QStringLiteral("region"), Ukey());
    Execute({QStringLiteral("delete from staedte where region = ?"), key});
    Execute({QStringLiteral("delete from geoobjekte where region = ?"), key});
    Execute({QStringLiteral("delete from geogroups where region = ?"), key});
    DeleteGallerySources();
    Execute({QStringLiteral("update bilder set region = '-', stadt = '-' where region = ?"), key});
    ZEntry::DeleteRecord();
}

void ZStadt::PrepareExplorerMenu(ZExplorerMenu &menu)
{
    ZEntry::PrepareExplorerMenu(menu);
    // A city has latitude and longitude fields like a geo object, and both offer this item without
    // asking for a right.
    menu.SetCommandVisible(QStringLiteral("Pop_Umkreissuche"), true);
    ShowGeoItems(menu);
}

void ZStadt::DeleteRecord()
{
    const QVariantList key{Ukey()};
    // Only geo objects and groups hang below a city, so two tables are enough. Pictures then lose
    // the city but keep their country and region.
    DeleteAttributesOfRows(DataBase(), {tGeoobjekte, tGeogroups}, QStringLiteral("stadt"), Ukey());
    Execute({QStringLiteral("delete from geoobjekte where stadt = ?"), key});
    Execute({QStringLiteral("delete from geogroups where stadt = ?"), key});
    DeleteGallerySources();
    Execute({QStringLiteral("update bilder set stadt = '-' where stadt = ?"), key});
    ZEntry::DeleteRecord();
}

// ---- makers ----

void ZHersteller::DeleteRecord()
{
    const QVariantList key{Ukey()};
    // Nothing that names a maker is deleted with it. Trays, film types, hardware and recipes stay
    // and have '-' as their maker. These are plain statements, so the UpdateRecord of the changed
    // rows does not run.
    Execute({QStringLiteral("update diamagazine set hersteller = '-' where hersteller = ?"), key});
    Execute({QStringLiteral("update filmtypen set hersteller = '-' where hersteller = ?"), key});
    Execute({QStringLiteral("update hardware set hersteller = '-' where hersteller = ?"), key});
    Execute({QStringLiteral("update rezepturen set hersteller = '-' where hersteller = ?"), key});
    ZEntry::DeleteRecord();
}

// ---- persons ----

void ZPersonenGruppe::PrepareExplorerMenu(ZExplorerMenu &menu)
{
    ZEntry::PrepareExplorerMenu(menu);
    ShowNewObjectItem(menu, QStringLiteral("0500"), kNewPersonText);
}

void ZPersonenGruppe::DeleteRecord()
{
    // The members outlive their group and are left without one.
    Execute({QStringLiteral("update personen set personengruppe = '-' where personengruppe = ?"), {Ukey()}});
    ZEntry::DeleteRecord();
}

ZPerson::ZPerson(ZRecordContext *database) : ZEntry(database, QStringLiteral("0500"))
{
    // Owned by the record but outside its field list: it is never written.
    FCopyrightText = std::make_unique<ZStringField>(this, 50, QStringLiteral("copyright"), FieldCopyright);
}

ZPerson::~ZPerson() = default;

ZField *ZPerson::GetCopyrightText() const
{
    ZField *copyright = FieldByID(FieldCopyright);
    if (!copyright->AsString().isEmpty())
        return copyright;
    // The caption is loaded again on each call, so a renamed person gives the new text. It is cut
    // to 50 characters, the same number the constructor passes for this field. The field returned
    // belongs to the person: callers must not delete it or use it after the person is gone, and
    // the next call overwrites its text.
    FCopyrightText->LoadStorageText(FieldByID(FieldIdCaption)->AsString().left(50));
    return FCopyrightText.get();
}

void ZPerson::DeleteRecord()
{
    const QVariantList key{Ukey()};
    // Links between pictures and this person are rows of their own and have no meaning without the
    // person, so they are deleted. The three tables after this hold things that merely have an
    // owner, so only the owner is cleared.
    Execute({QStringLiteral("delete from bildpersonen where person = ?"), key});
    Execute({QStringLiteral("update hardware set besitzer = '-' where besitzer = ?"), key});
    Execute({QStringLiteral("update tiere set besitzer = '-' where besitzer = ?"), key});
    Execute({QStringLiteral("update objekte set besitzer = '-' where besitzer = ?"), key});
    // Films are cleared through their records and not by a statement, so each film's UpdateRecord
    // runs. Without a database or a film table this part is skipped and the rest of the method
    // goes on.
    if (ZTable *films = DataBase() ? DataBase()->GetTable(tFilme) : nullptr) {
        const std::unique_ptr<ZResultSet> rows = films->SelectWhere(QStringLiteral("copyright = ?"), true, key);
        while (rows->Next()) {
            rows->Current()->FieldByID(ZFilm::FieldCopyright)->SetAsDataRecord(nullptr);
            rows->Current()->UpdateRecord();
        }
    }
    // Pictures get the plain statement instead, so no picture record is loaded or saved one by
    // one.
    Execute({QStringLiteral("update bilder set copyright = '-' where copyright = ?"), key});
    DeleteGallerySources();
    RemoveFromFilterPanel(QStringLiteral("Lv_Personen"));
    ZEntry::DeleteRecord();
}

void RegisterOrtePersonenEntities()
{
    // The string has to name the same class as the factory beside it; the compiler does not
    // compare the two.
    RegisterEntityClass(QStringLiteral("ZLand"), CreateEntryOf<ZLand>);
    RegisterEntityClass(QStringLiteral("ZRegion"), CreateEntryOf<ZRegion>);
    RegisterEntityClass(QStringLiteral("ZStadt"), CreateEntryOf<ZStadt>);
    RegisterEntityClass(QStringLiteral("ZHersteller"), CreateEntryOf<ZHersteller>);
    RegisterEntityClass(QStringLiteral("ZPersonenGruppe"), CreateEntryOf<ZPersonenGruppe>);
    RegisterEntityClass(QStringLiteral("ZPerson"), CreateEntryOf<ZPerson>);
}
