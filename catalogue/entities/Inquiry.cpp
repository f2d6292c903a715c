// Saved searches and the import's small tables.
#include "entities/Inquiry.h"

void ZInquiry::DeleteRecord()
{
    // One statement removes the criteria rows, so no ZInquiryData object is built for them. It
    // runs first, while the saved search they name still exists.
    Execute({QStringLiteral("delete from inquirydata where inquiry = ?"), {Ukey()}});
    ZEntry::DeleteRecord();
}

void RegisterInquiryEntities()
{
    RegisterEntityClass(QStringLiteral("ZExifData"), CreateEntryOf<ZExifData>);
    RegisterEntityClass(QStringLiteral("ZExifImport"), CreateEntryOf<ZExifImport>);
    RegisterEntityClass(QStringLiteral("ZDateiformat"), CreateEntryOf<ZDateiformat>);
    RegisterEntityClass(QStringLiteral("ZInquiry"), CreateEntryOf<ZInquiry>);
    RegisterEntityClass(QStringLiteral("ZInquiryData"), CreateEntryOf<ZInquiryData>);
}
