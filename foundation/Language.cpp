#include "Language.h"

#include <QFile>
#include <QtDebug>

#include <algorithm>

#include "Format.h"
#include "GloVar.h"
#include "LanguageSource.h"
#include "StringList.h"

TLanguageList *LanguageList = nullptr;

namespace {

// The keys are form and component names, nearly all plain ASCII, whose case folding is their
// lower case; Qt's folding, character by character through the Unicode tables, took 2,800
// instructions a key for the 3,700 keys of the file and again for every lookup.
QString FoldedKey(const QString &key)
{
    bool upper = false;
    for (const QChar c : key) {
        if (c.unicode() >= 0x80)
            return key.toCaseFolded();
        upper = upper || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    }
    if (!upper)
        return key;
    QString folded = key;
    for (QChar &c : folded)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return folded;
}

} // namespace

TLanguageList::TLanguageList(QList<std::pair<QString, QString>> entries)
{
    m_items.reserve(entries.size());
    for (auto &entry : entries)
        m_items.push_back({FoldedKey(entry.first), {std::move(entry.second)}});
    // Stable, so of equal keys the one from the earlier line stays in front and survives.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const Item &a, const Item &b) { return a.Key < b.Key; });
    m_items.erase(std::unique(m_items.begin(), m_items.end(),
                              [](const Item &a, const Item &b) { return a.Key == b.Key; }),
                  m_items.end());
}

const TLangListEntry *TLanguageList::Find(const QString &key) const
{
    const QString folded = FoldedKey(key);
    const auto it = std::lower_bound(m_items.begin(), m_items.end(), folded,
                                     [](const Item &item, const QString &k) { return item.Key < k; });
    return (it != m_items.end() && it->Key == folded) ? &it->Entry : nullptr;
}

void LoadLanguageFile()
{
    if (!LanguageList)
        LoadLanguageFileFrom(ProgramDir + QStringLiteral("orvena.lng"));
}

bool LoadLanguageFileFrom(const QString &path)
{
    FreeLanguageFile();
    QList<std::pair<QString, QString>> entries;
    QFile file(path);
    const bool readable = file.open(QIODevice::ReadOnly);
    if (!readable) {
        qWarning().noquote() << "Language file" << path << "cannot be read:" << file.errorString();
    } else {
        const QList<QByteArray> lines = LanguageFileLines(file.readAll());
        entries.reserve(lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QStringList fields = ListFromCommaText(DescrambleLanguageLine(lines.at(i), i));
            if (fields.size() != 3) {
                // Any other count would put a wrong text under a wrong key.
                qWarning().noquote() << "Language file" << path << "line" << (i + 1) << "holds"
                                     << fields.size() << "fields instead of three; skipped";
                continue;
            }
            entries.append({fields.at(0) + fields.at(1), fields.at(2)});
        }
    }
    LanguageList = new TLanguageList(std::move(entries));
    return readable;
}

void FreeLanguageFile()
{
    delete LanguageList;
    LanguageList = nullptr;
}

bool FindFormText(const QString &context, const QString &item, QString &text)
{
    LoadLanguageFile();
    const TLangListEntry *entry = LanguageList->Find(context + item);
    if (!entry)
        return false;
    text = entry->Text;
    ExpandLineBreaks(text);
    return true;
}

QString GetFormText(const QString &context, const QString &item)
{
    QString text;
    FindFormText(context, item, text);
    return text;
}

QString LookupLangConstant(int number)
{
    return GetFormText(FormatText(QStringLiteral("constant%.5d"), {number}), QString());
}

QString GetLangText(int number)
{
    return LookupLangConstant(number);
}

int CountLangText(qint64 count, int singular, int plural)
{
    return count == 1 ? singular : plural;
}

QString FormatLangText(int number, const QVariantList &args)
{
    const QString format = GetLangText(number);
    return format.isEmpty() ? QString() : FormatText(format, args);
}

QString GetLanguageCode()
{
    return GetLangText(329);
}

void InitMapFileFilter()
{
    MapFileFilter = GetLangText(599);
}

void ExpandLineBreaks(QString &text)
{
    text.replace(QStringLiteral("#10"), QStringLiteral("\n"));
}
