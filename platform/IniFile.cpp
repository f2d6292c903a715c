/*
 * Keeps an ini file as an ordered list of sections with their lines, so that rewriting preserves
 * order and comments. SetText parses the bytes and Text is its counterpart; the constructor and
 * UpdateFile connect them to the disk. Lines that are not key=value carry an empty Key, which the
 * lookups skip. Lookups stop at the first match, and changes set FModified until UpdateFile
 * succeeds.
 */
#include "IniFile.h"

#include "Cp1252.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isComment(const QString &line)
{
    return line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'));
}

} // namespace

ZIniFile::ZIniFile(const QString &fileName)
    : FFileName(fileName)
{
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        FLoaded = false;
        FError = file.errorString();
        return;
    }
    SetText(file.readAll());
    // SetText marks the content as modified, so the flag has to be reset after it; loading is no
    // change.
    FModified = false;
}

void ZIniFile::SetText(const QByteArray &bytes)
{
    Clear();
    const QString text = Cp1252ToString(bytes);
    // Points into FSections, whose append may move the elements, so it is set anew after each
    // append.
    Section *current = nullptr;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed(); // also takes the CR of a CRLF line end
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            // A repeated header continues the section already there, so "[A]" and a later "[a]"
            // end up as one section and names stay unique.
            current = findSection(name);
            if (!current) {
                FSections.append(Section{name, {}});
                current = &FSections.last();
            }
            continue;
        }
        // Even a key=value line lands here before the first header; no reader finds it, but Text
        // writes it back.
        if (!current) {
            FPreamble.append(line);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // An "=" in first place gives no key name, and a comment may contain one: "; a=b" must not
        // become a key "; a". Both are stored whole.
        if (eq <= 0 || isComment(line)) {
            current->Lines.append(Line{QString(), line});
            continue;
        }
        // Only the first "=" splits, so "a=b=c" has key "a" and value "b=c". The key cannot be
        // empty, as line is trimmed and eq is above 0.
        current->Lines.append(Line{line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
    FModified = true;
}

QByteArray ZIniFile::Text() const
{
    QString out;
    for (const QString &line : FPreamble)
        out += line + QLatin1String("\r\n");
    for (const Section &s : FSections) {
        out += QLatin1Char('[') + s.Name + QLatin1String("]\r\n");
        for (const Line &l : s.Lines) {
            if (l.Key.isEmpty())
                out += l.Value + QLatin1String("\r\n");
            else
                out += l.Key + QLatin1Char('=') + l.Value + QLatin1String("\r\n");
        }
        // SetText drops blank lines, so this separator does not pile up over repeated loading and
        // saving.
        out += QLatin1String("\r\n");
    }
    return StringToCp1252(out);
}

bool ZIniFile::UpdateFile()
{
    QSaveFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly)) {
        FError = file.errorString();
        return false;
    }
    // A failed write needs no check here: QSaveFile remembers it and commit then returns false.
    file.write(Text());
    if (!file.commit()) {
        FError = file.errorString();
        return false;
    }
    FError.clear();
    FModified = false;
    return true;
}

const ZIniFile::Section *ZIniFile::findSection(const QString &name) const
{
    for (const Section &s : FSections)
        if (sameName(s.Name, name))
            return &s;
    return nullptr;
}

ZIniFile::Section *ZIniFile::findSection(const QString &name)
{
    for (Section &s : FSections)
        if (sameName(s.Name, name))
            return &s;
    return nullptr;
}

const ZIniFile::Line *ZIniFile::findLine(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    if (!s || key.isEmpty())
        return nullptr;
    for (const Line &l : s->Lines)
        if (!l.Key.isEmpty() && sameName(l.Key, key))
            return &l;
    return nullptr;
}

QStringList ZIniFile::ReadSections() const
{
    QStringList names;
    for (const Section &s : FSections)
        names.append(s.Name);
    return names;
}

QStringList ZIniFile::ReadSection(const QString &section) const
{
    QStringList keys;
    if (const Section *s = findSection(section))
        for (const Line &l : s->Lines)
            if (!l.Key.isEmpty())
                keys.append(l.Key);
    return keys;
}

bool ZIniFile::SectionExists(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool ZIniFile::ValueExists(const QString &section, const QString &key) const
{
    return findLine(section, key) != nullptr;
}

QString ZIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    const Line *l = findLine(section, key);
    if (!l)
        return def;
    const QString &v = l->Value;
    // Blanks inside the quotes survive, since parsing trims only outside them. The size test
    // leaves a lone quote as it is.
    if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
        return v.mid(1, v.size() - 2);
    return v;
}

int32_t ZIniFile::ReadInteger(const QString &section, const QString &key, int32_t def) const
{
    const Line *l = findLine(section, key);
    if (!l)
        return def;
    QString v = l->Value;
    bool ok = false;
    bool negative = false;
    if (v.startsWith(QLatin1Char('-')) || v.startsWith(QLatin1Char('+'))) {
        negative = v.startsWith(QLatin1Char('-'));
        v.remove(0, 1);
    }
    if (v.startsWith(QLatin1Char('$')) || v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        // Hexadecimal is a 32-bit pattern, so "$FFFFFFFF" is -1.
        const QString digits = v.mid(v.startsWith(QLatin1Char('$')) ? 1 : 2);
        if (digits.isEmpty() || digits.size() > 8)
            return def;
        const uint32_t bits = digits.toUInt(&ok, 16);
        if (!ok)
            return def;
        const int32_t value = static_cast<int32_t>(bits);
        // Negating in unsigned arithmetic wraps modulo 2^32 and cannot overflow: "-$10" becomes
        // FFFFFFF0, which is -16.
        return negative ? static_cast<int32_t>(0u - bits) : value;
    }
    // toLongLong would take a second sign or leading blanks, so "--5" and "- 5" are turned away
    // here.
    if (v.isEmpty() || !v.at(0).isDigit())
        return def;
    const qlonglong n = v.toLongLong(&ok, 10);
    if (!ok)
        return def;
    // The magnitude is parsed in 64 bits because 2147483648 is valid with a minus and out of range
    // without.
    const qlonglong signedN = negative ? -n : n;
    if (signedN < INT32_MIN || signedN > INT32_MAX)
        return def;
    return static_cast<int32_t>(signedN);
}

bool ZIniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void ZIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    Section *s = findSection(section);
    if (!s) {
        FSections.append(Section{section, {}});
        s = &FSections.last();
    }
    FModified = true;
    for (Line &l : s->Lines)
        if (!l.Key.isEmpty() && sameName(l.Key, key)) {
            // The key keeps the spelling it already has, whatever the case of the one passed in.
            l.Value = value;
            return;
        }
    s->Lines.append(Line{key, value});
}

void ZIniFile::WriteInteger(const QString &section, const QString &key, int32_t value)
{
    WriteString(section, key, QString::number(value));
}

void ZIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void ZIniFile::DeleteKey(const QString &section, const QString &key)
{
    Section *s = findSection(section);
    if (!s)
        return;
    for (qsizetype i = 0; i < s->Lines.size(); ++i)
        if (!s->Lines[i].Key.isEmpty() && sameName(s->Lines[i].Key, key)) {
            // The section stays even when this was its last line.
            s->Lines.removeAt(i);
            FModified = true;
            return;
        }
}

// One removal is enough, because SetText and WriteString add a section only when findSection finds
// none.
void ZIniFile::EraseSection(const QString &section)
{
    for (qsizetype i = 0; i < FSections.size(); ++i)
        if (sameName(FSections[i].Name, section)) {
            FSections.removeAt(i);
            FModified = true;
            return;
        }
}

// Keeps the file name, so an UpdateFile right after it writes an empty file.
void ZIniFile::Clear()
{
    FPreamble.clear();
    FSections.clear();
    FModified = true;
}
