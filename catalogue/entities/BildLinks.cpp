// Registration of the picture link entities.
#include "entities/BildLinks.h"

void RegisterBildLinkEntities()
{
    // Each text must match the class name the table set-up asks for, and the template argument
    // decides which entity is made under it. A new link class needs its own line here.
    RegisterEntityClass(QStringLiteral("ZBildObjekt"), CreateEntryOf<ZBildObjekt>);
    RegisterEntityClass(QStringLiteral("ZBildPerson"), CreateEntryOf<ZBildPerson>);
    RegisterEntityClass(QStringLiteral("ZBildTier"), CreateEntryOf<ZBildTier>);
    RegisterEntityClass(QStringLiteral("ZBildHardware"), CreateEntryOf<ZBildHardware>);
    RegisterEntityClass(QStringLiteral("ZBildThema"), CreateEntryOf<ZBildThema>);
    RegisterEntityClass(QStringLiteral("ZBildWort"), CreateEntryOf<ZBildWort>);
    RegisterEntityClass(QStringLiteral("ZStichwort"), CreateEntryOf<ZStichwort>);
}
