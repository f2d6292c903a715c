#pragma once
// Windows-style ini file held in memory: "[section]" lines and "key=value" lines, section and
// key names compared without regard to case, Windows-1252 on disk, CRLF written, LF or CRLF
// read. Nothing is escaped; like the Windows profile functions, reading strips one pair of
// double quotes that encloses a whole value. Everything read is kept on rewrite, including
// keys nobody asked for and comment lines, and the file is replaced atomically.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

class ZIniFile
{
public:
    // Loads the file when it exists; a missing file gives an empty ini file.
    explicit ZIniFile(const QString &fileName);

    QString FileName() const { return FFileName; }
    // False when the file existed but could not be read (see ErrorString).
    bool Loaded() const { return FLoaded; }
    QString ErrorString() const { return FError; }
    // True after a change that UpdateFile has not written yet.
    bool Modified() const { return FModified; }

    // Replaces the content by the given file text (Windows-1252, any line ends).
    void SetText(const QByteArray &bytes);
    // The file as UpdateFile writes it.
    QByteArray Text() const;
    // Writes the file through a temporary file that is renamed over it; false with ErrorString
    // when that failed (the old file is then untouched).
    bool UpdateFile();

    QStringList ReadSections() const;
    // The key names of a section in file order.
    QStringList ReadSection(const QString &section) const;
    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;

    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    // Decimal, or hexadecimal with "$" or "0x" in front; anything else gives def.
    int32_t ReadInteger(const QString &section, const QString &key, int32_t def) const;
    // Any integer other than 0 is true.
    bool ReadBool(const QString &section, const QString &key, bool def) const;

    // The value is written as it stands: a value must not hold a line break.
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int32_t value);
    void WriteBool(const QString &section, const QString &key, bool value);

    void DeleteKey(const QString &section, const QString &key);
    void EraseSection(const QString &section);
    void Clear();

private:
    struct Line
    {
        QString Key;   // empty for a line that is not "key=value" (comment, stray text)
        QString Value; // the value, or the whole line when Key is empty
    };
    struct Section
    {
        QString Name;
        QList<Line> Lines;
    };

    const Section *findSection(const QString &name) const;
    Section *findSection(const QString &name);
    const Line *findLine(const QString &section, const QString &key) const;

    QString FFileName;
    QString FError;
    bool FLoaded = true;
    bool FModified = false;
    QList<QString> FPreamble; // lines before the first section
    QList<Section> FSections;
};
