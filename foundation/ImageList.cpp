#include "ImageList.h"

#include <QDir>
#include <QRegularExpression>

namespace {

// Indices above this are no image list's: a stray number must not allocate a huge list.
constexpr int kMaxIndex = 9999;

const ZImageList *g_programImages = nullptr;

} // namespace

void ZImageList::LoadFromFolder(const QString &folder)
{
    FIcons.clear();
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,4})-.+\\.png$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.png"), QStringLiteral("*.PNG")},
                                                     QDir::Files, QDir::Name);
    QList<bool> taken;
    for (const QString &name : names) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        const int index = match.captured(1).toInt();
        if (index > kMaxIndex)
            continue;
        if (index >= FIcons.size()) {
            FIcons.resize(index + 1);
            taken.resize(index + 1);
        }
        if (taken[index])
            continue;
        taken[index] = true;
        FIcons[index] = QIcon(QDir(folder).filePath(name));
    }
}

QIcon ZImageList::Icon(int index) const
{
    return index >= 0 && index < FIcons.size() ? FIcons.at(index) : QIcon();
}

const ZImageList *ProgramImageList()
{
    return g_programImages;
}

void SetProgramImageList(const ZImageList *images)
{
    g_programImages = images;
}
