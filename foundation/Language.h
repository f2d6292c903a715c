#pragma once
// The texts of the language file "orvena.lng": every text the user sees is looked up here, by
// form and component name (dialogs) or by text number (everything else).
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

#include <utility>

struct TLangListEntry
{
    QString Text;
};

// The entries of the file by key (context followed by item) without regard to letter case, in
// a hash: sorting the 3,700 keys of the file at each start cost more than all lookups of a
// start together. Of two equal keys the earlier line counts.
class TLanguageList
{
public:
    // (key, text) pairs in the order of the file.
    explicit TLanguageList(QList<std::pair<QString, QString>> entries);

    // nullptr when the key is not there.
    const TLangListEntry *Find(const QString &key) const;
    qsizetype Count() const { return m_items.size(); }

private:
    QHash<QString, TLangListEntry> m_items; // by case-folded key
};

// Exists from the first load until FreeLanguageFile.
extern TLanguageList *LanguageList;

// Builds LanguageList from ProgramDir + "orvena.lng" unless it exists already.
void LoadLanguageFile();
// Replaces LanguageList by the entries of the file at path. False when the file cannot be
// read; the list then exists and is empty, so lookups give empty texts. A line that does not
// hold three fields is skipped with a warning on the log.
bool LoadLanguageFileFrom(const QString &path);
void FreeLanguageFile();

// The text of context + item with line breaks expanded; empty when there is none.
QString GetFormText(const QString &context, const QString &item);
// The same, but tells a missing entry from an empty one: false, and text untouched, when the
// file has no entry.
bool FindFormText(const QString &context, const QString &item, QString &text);
// The numbered text (key "constant" and the number as five digits) with line breaks expanded.
QString LookupLangConstant(int number);
QString GetLangText(int number);
// The numbered text used as format (see FormatText); an empty text gives an empty result.
QString FormatLangText(int number, const QVariantList &args);
// German counts: the singular text for exactly one, the plural text otherwise ("1 Bild",
// "0 Bilder", "2 Bilder").
int CountLangText(qint64 count, int singular, int plural);
// Two letters naming the language of the file, as "DE".
QString GetLanguageCode();
// MapFileFilter from the texts; the program body calls it right after loading the file.
void InitMapFileFilter();
// "#10" in the file stands for a line break.
void ExpandLineBreaks(QString &text);
