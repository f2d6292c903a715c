#include "window/Defs.h"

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
static_assert(std::size(kActions) == AppActionCount);

bool ValidAction(ZAppAction action)
{
    return static_cast<int>(action) < AppActionCount;
}

} // namespace

QString AppActionName(ZAppAction action)
{
    return ValidAction(action) ? QString::fromLatin1(kActions[action].Name) : QString();
}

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

