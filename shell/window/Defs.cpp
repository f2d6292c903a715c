#include "window/Defs.h"

#include <QHash>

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
    // Each build of the bars looks up some two hundred entries' actions; compared one by one
    // with every name, that took 3 M instructions at each start. Folded keys match as the
    // case-blind comparison did.
    static const QHash<QString, int> byName = [] {
        QHash<QString, int> names;
        for (int i = 0; i < AppActionCount; ++i)
            names.insert(QString::fromLatin1(kActions[i].Name).toCaseFolded(), i);
        return names;
    }();
    return byName.value(valueName.toCaseFolded(), -1);
}

QString AppActionCategory(ZAppAction action)
{
    return ValidAction(action) ? QString::fromUtf8(kActions[action].Category) : QString();
}

