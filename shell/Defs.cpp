/*
 * Names the application's actions, sorts them into categories and lists the IPTC items. The action
 * table is generated from the ORVENA_APP_ACTIONS list, and two of the lookups index it directly
 * with the enum value, so the list must keep the order of the enum. The search by name goes the
 * other way and yields that same index.
 */
#include "Defs.h"

namespace {

struct ActionEntry
{
    const char *Name;
    const char *Category;
};

constexpr ActionEntry kActions[] = {
#define ORVENA_APP_ACTION_ENTRY(name, category) {"act" #name, category},
    ORVENA_APP_ACTIONS(ORVENA_APP_ACTION_ENTRY)
#undef ORVENA_APP_ACTION_ENTRY
};
// Stops the build when the table and AppActionCount differ, since the lookups use that count as
// the table's bound.
static_assert(std::size(kActions) == AppActionCount);

bool ValidAction(ZAppAction action)
{
    return static_cast<int>(action) < AppActionCount;
}

} // namespace

// An action out of range gives a null string instead of a read past the table. The name is the
// list's entry with "act" put before it.
QString AppActionName(ZAppAction action)
{
    return ValidAction(action) ? QString::fromLatin1(kActions[action].Name) : QString();
}

// Ignores case and returns the table index, which is the enum's value; -1 means the name is
// unknown.
int AppActionByName(const QString &valueName)
{
    for (int i = 0; i < AppActionCount; ++i)
        if (valueName.compare(QLatin1String(kActions[i].Name), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString AppActionCategory(ZAppAction action)
{
    return ValidAction(action) ? QString::fromUtf8(kActions[action].Category) : QString();
}

// A row starts with the IPTC record and dataset number, as 2 and 25 for the keywords. The rows
// ascend by these two. Too many rows fail to compile, but too few would leave empty ones at the
// end.
const std::array<ZIPTCItem, IPTCItemCount> IPTCItemTable = {{
    {2, 5, "ObjectName", "Object name"},
    {2, 7, "EditStatus", "Edit status"},
    {2, 10, "Urgency", "Urgency"},
    {2, 12, "SubjectReference", "Subject Reference"},
    {2, 15, "Category", "Category"},
    {2, 20, "SupplementalCategory", "Supplemental Category"},
    {2, 22, "FixtureIdentifier", "Fixture Identifier"},
    {2, 25, "Keywords", "Keywords"},
    {2, 30, "ReleaseDate", "Release Date"},
    {2, 35, "ReleaseTime", "Release Time"},
    {2, 40, "SpecialInstructions", "Special Instructions"},
    {2, 45, "ReferenceService", "Reference Service"},
    {2, 47, "ReferenceDate", "Reference Date"},
    {2, 50, "ReferenceNumber", "Reference Number"},
    {2, 55, "DateCreated", "Date Created"},
    {2, 60, "TimeCreated", "Time Created"},
    {2, 65, "OriginatingProgram", "Originating Program"},
    {2, 70, "ProgramVersion", "Program Version"},
    {2, 75, "ObjectCycle", "Object Cycle"},
    {2, 80, "ByLine", "ByLine"},
    {2, 85, "ByLineTitle", "ByLine Title"},
    {2, 90, "City", "City"},
    {2, 92, "SubLocation", "Sublocation"},
    {2, 95, "State", "Province/State"},
    {2, 100, "LocationCode", "Country/Primary Location Code"},
    {2, 101, "LocationName", "Country/Primary Location Name"},
    {2, 103, "TransmissionRef", "Original Transmission Reference"},
    {2, 105, "ImageHeadline", "Image Headline"},
    {2, 110, "ImageCredit", "Image Credit"},
    {2, 115, "Source", "Source"},
    {2, 116, "Copyright", "Copyright Notice"},
    {2, 118, "Contact", "Contact"},
    {2, 120, "ImageCaption", "Image Caption"},
    {2, 122, "ImageCaptionWriter", "Image Caption Writer"},
    {2, 130, "ImageType", "Image Type"},
    {2, 131, "Orientation", "Image Orientation"},
    {2, 135, "LanguageID", "Language ID"},
    {8, 10, "Subfile", "Subfile"},
}};
