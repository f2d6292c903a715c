#include "Language.h"

#include <QFile>
#include <QtDebug>

#include <utility>

#include "Format.h"
#include "GloVar.h"
#include "LanguageSource.h"
#include "StringList.h"

TLanguageList *LanguageList = nullptr;

namespace {

// The keys are form and component names, nearly all plain ASCII, whose case folding is their
// lower case; Qt's folding, character by character through the Unicode tables, took 2,800
// instructions a key for the 3,700 keys of the file and again for every lookup.
// Taken by value: the file's keys are folded in their own storage, without a copy.
QString FoldedKey(QString key)
{
    bool upper = false;
    for (const QChar c : std::as_const(key)) {
        if (c.unicode() >= 0x80)
            return key.toCaseFolded();
        upper = upper || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    }
    if (!upper)
        return key;
    for (QChar &c : key)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return key;
}

} // namespace

TLanguageList::TLanguageList(QList<std::pair<QString, QString>> entries)
{
    m_items.reserve(entries.size());
    // From the last line to the first, so that of equal keys the earlier line is put in last.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
        m_items.insert(FoldedKey(std::move(entry->first)), {std::move(entry->second)});
}

const TLangListEntry *TLanguageList::Find(const QString &key) const
{
    const auto it = m_items.constFind(FoldedKey(key));
    return it != m_items.cend() ? &it.value() : nullptr;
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
            QString key;
            key.reserve(fields.at(0).size() + fields.at(1).size());
            key += fields.at(0);
            key += fields.at(1);
            entries.append({std::move(key), fields.at(2)});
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
