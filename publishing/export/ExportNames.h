#pragma once
// The output names of an export: the base name of a picture by name mode or file-name macro,
// every value made one clean path segment, and the final path kept inside its folder.
#include "export/ExportOptions.h"

#include <QString>

#include <functional>

// What a picture gives the names: its film position text, original name, key, and the value of
// a macro key ("%fil%", lower case); the run's entry count and position for "%cfp%".
struct ZExportNameSource
{
    QString FilmPosText;
    QString OrgName;
    QString Key;
    std::function<QString(const QString &key)> MacroValue;
    int EntryPosition = 0; // from 1
    int EntryCount = 0;
};

// The longest segment a macro value becomes, in characters.
constexpr int kExportSegmentLimit = 120;
// The longest file name the file systems take: 255 bytes of UTF-8 per path segment.
constexpr int kExportNameBytes = 255;
// What a base name leaves free for its ending, so a picture, its page (".html") and the mark
// of a missing original (".bmp") keep one base name.
constexpr int kExportEndingReserve = 10;

// The longest start of the text with at most that many bytes of UTF-8, cut between two
// characters as the user sees them: a letter with its accents or an emoji (two UTF-16 units)
// stays whole or goes whole.
QString CutToUtf8Bytes(const QString &text, int bytes);

// One clean path segment: separators and the characters Windows refuses become "_", control
// characters go, runs of dots shrink to one, blanks and dots at the ends are trimmed, and the
// result is cut to the limit in characters and to kExportNameBytes, never inside a character.
// "." and ".." therefore give the empty text.
QString CleanPathSegment(const QString &value, int limit = kExportSegmentLimit);

// "%cfp%": the position with leading zeros by the entry count (up to 9 none, 99 two, 999
// three, 9999 four, 99999 five, beyond that none).
QString RunningNumberText(int position, int count);

// The macro text with every "%key%" replaced, in one pass from left to right: the shortest
// match from each "%" on, its key looked up lower-cased, an unknown key giving nothing; values
// are put in as clean segments and not searched again. A "%" without a closing one stays.
QString ExpandFileNameMacro(const QString &macro, const ZExportNameSource &source);

// The base name of the name mode (trimmed, one clean segment); empty when nothing is left.
QString ExportBaseName(const ZExportOptions &options, const ZExportNameSource &source);

// The name without folder: prefix and suffix around a preview's base name, the ending, the
// case; the base name cut so that the whole name fits kExportNameBytes with at least
// kExportEndingReserve bytes for the ending. Empty when the base name is empty.
QString ExportFileName(const ZExportOptions &options, const ZExportNameSource &source, bool preview,
                       const QString &ending);

struct ZExportPath
{
    QString Path;  // folder + name; empty when refused
    QString Error; // why it was refused
};
// The full path in the main or preview folder; refused when the name is empty or the path would
// not lie directly inside the folder.
ZExportPath BuildExportPath(const ZExportOptions &options, const ZExportNameSource &source, bool preview,
                            const QString &ending);

// Upper or lower case by the option, for names the run makes itself (index pages).
QString ApplyNameCase(const ZExportOptions &options, const QString &name);

// True when the path names a file directly inside the folder (after "." and ".." are resolved).
bool PathLiesInFolder(const QString &path, const QString &folder);
// True when path is the folder or lies anywhere below it.
bool PathLiesBelow(const QString &path, const QString &folder);
