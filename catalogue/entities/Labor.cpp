// Lab data: the lists of recipes and processes and the clean-ups of deleting.
#include "entities/Labor.h"

#include "entities/EntrySupport.h"
#include "records/ColumnTable.h"
#include "records/TableNumbers.h"

using namespace columndata;

using namespace entrysupport;

namespace {


} // namespace

// The record passed in may be of another class, as only its ZDataRecord side is needed. The insert
// is done on a new ZChemikalie, and the source is taken as const.
void ZRezeptur::InsertChemical(const ZDataRecord &chemical)
{
    CreateCopy<ZChemikalie>(DataBase(), chemical)->InsertRecord();
}

void ZRezeptur::DeleteChemicals()
{
    DeleteEach(DataBase(), tChemikalien, QStringLiteral("rezeptur = ?"), {Ukey()});
}

void ZRezeptur::DeleteRecord()
{
    // Chemicals go by one plain statement. Baths take the row by row route below, because deleting
    // a ZBad also has to remove the process steps that name it, which a plain delete on the bath
    // table would leave behind.
    Execute({QStringLiteral("delete from chemikalien where rezeptur = ?"), {Ukey()}});
    DeleteEach(DataBase(), tBaeder, QStringLiteral("rezeptur = ?"), {Ukey()});
    ZEntry::DeleteRecord();
}

void ZBad::DeleteRecord()
{
    Execute({QStringLiteral("delete from prozessbaeder where bad = ?"), {Ukey()}});
    ZEntry::DeleteRecord();
}

void ZProzess::InsertProcessBath(const ZDataRecord &processBath)
{
    // Works like InsertChemical: the copy is inserted, and the record passed in is left alone.
    CreateCopy<ZProzessBad>(DataBase(), processBath)->InsertRecord();
}

void ZProzess::DeleteProcessBaths()
{
    DeleteEach(DataBase(), tProzessbaeder, QStringLiteral("prozess = ?"), {Ukey()});
}

void ZProzess::DeleteRecord()
{
    // A film names a process in two separate columns, so each gets its own statement. A film with
    // this process in both is cleared by the pair, while one with it only as negative process
    // keeps its positive one.
    Execute({QStringLiteral("update filme set negativprozess = '-' where negativprozess = ?"), {Ukey()}});
    Execute({QStringLiteral("update filme set positivprozess = '-' where positivprozess = ?"), {Ukey()}});
    Execute({QStringLiteral("update bilder set positivprozess = '-' where positivprozess = ?"), {Ukey()}});
    ZEntry::DeleteRecord();
}

void RegisterLaborEntities()
{
    RegisterEntityClass(QStringLiteral("ZRezeptur"), CreateEntryOf<ZRezeptur>);
    RegisterEntityClass(QStringLiteral("ZChemikalie"), CreateEntryOf<ZChemikalie>);
    RegisterEntityClass(QStringLiteral("ZBad"), CreateEntryOf<ZBad>);
    RegisterEntityClass(QStringLiteral("ZProzess"), CreateEntryOf<ZProzess>);
    RegisterEntityClass(QStringLiteral("ZProzessBad"), CreateEntryOf<ZProzessBad>);
}
