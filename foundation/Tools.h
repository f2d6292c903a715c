#pragma once
// Shared routines of the whole program. One header; the .cpp files are split by concern
// (Tools_cmdline.cpp, Tools_password.cpp, Tools_crc.cpp, Tools_text.cpp, Tools_shell.cpp, ...).
#include <QString>
#include <QStringList>
#include <cstdint>

// ---- command line and special folders ----
#include "SpecialFolders.h"

// Fills ProgramParameters from the program's arguments (QCoreApplication::arguments()
// without the program name).
void ParseCommandLine();
// The same from the given arguments, the program name not among them. An unknown option
// shows an error box and parsing goes on.
void ParseCommandLine(const QStringList &arguments);
// The path of a shell folder (ZShellFolderId) without a trailing separator; empty when unknown.
QString GetSpecialFolder(int folderId);
// The user's home folder with a trailing separator; empty when unknown.
QString GetUserProfileFolder();
// The per-user application data folder + "Vorhenmark/", created when missing; the application
// data folder itself (with separator) when it cannot be created; empty when unknown.
QString GetUserDataFolder();

// ---- password scrambler ----
// The password's first 30 characters (Windows-1252), padded with the filler, as 60 upper-case
// hexadecimal digits; withLength puts the full length in front as two more ("%.2X", at most FF).
QString ScramblePassword(const QString &password, bool withLength);
// Reads a text made with the length prefix (digits of either case); never fails: bad digits
// count as 0 and a length beyond the pairs present is cut to them.
QString UnscramblePassword(const QString &scrambled);
// More than 4 characters, only "A"-"Z" and "0"-"9", at least one letter and one digit.
bool IsValidPassword(const QString &password);

// ---- CRC-32 and distance ----
// IEEE 802.3 CRC-32, reflected (polynomial EDB88320, initial all ones, final complement).
uint32_t Crc32(QByteArrayView data);
// The CRC-32 of the first kib x 1024 bytes of the file (all of it when shorter) as 8 upper-case
// hexadecimal digits; kib below 1 counts as 1. A file that cannot be read has no CRC: false,
// crcText empty and errorText the system's reason.
bool FileCrc32(int kib, const QString &fileName, QString &crcText, QString &errorText);
bool GetFileCrc32(int kib, const QString &fileName, QString &crcText, QString &errorText);
// Whole metres between two positions given as coordinate texts "DDD:MM:SSSS:H" (shifted degrees,
// hemisphere S, N, W, E or "0" for none; empty counts as none); 111120 metres per degree.
// Equal texts give 0 at once; any other hemisphere character is an internal error.
int32_t CalcDistance(const QString &latitude1, const QString &longitude1,
                     const QString &latitude2, const QString &longitude2);
// The same from signed decimal degrees (south and west negative).
int32_t CalcDistanceDegrees(double latitude1, double longitude1, double latitude2, double longitude2);

// ---- text, path, date and HTML helpers ----
#include <QDate>
class QDateTime;
class QFont;

// The text with the characters of the HTML table (", &, <, >, |, §, ©, «, °, ±, », À, Ä, Ò, Ö,
// Ø, Ù, Ü, ß, ä, ö, ø, ü) as named entities; "|" becomes "&brvbar;". All others unchanged.
QString HtmlEncode(const QString &text);
// Appends the words of the keyword index found in the text: upper-cased, cut at blanks and
// !"%&'()+,-.:= , reduced to A-Z, 0-9, "/" and "_" (accented capitals to their letter, ß to
// SS), words of three characters and more; repeats too. Callers that keep a sorted list
// without repeats sort and drop them afterwards.
void NormalizeKeyword(const QString &text, QStringList &words);
// The characters that end a word of the keyword index; keyword entries refuse them.
bool IsKeywordSeparator(QChar c);
// Negative, 0 or positive: both upper-cased with Ä, Å, Ö, Ü and ß as AE, A, OE, UE and SS
// (ExpandUmlauts), then compared character by character.
int CompareUmlaut(const QString &a, const QString &b);
// The text CompareUmlaut compares in place of the given one; a sort over many texts makes it
// once per text.
QString ExpandUmlauts(const QString &text);
// Every occurrence of the character in string replaced by the text.
void ReplaceCharByText(QChar character, const QString &text, QString &string);
// The file with its last extension replaced by the new one ("a.jpg.jpg", ".xmp" gives
// "a.jpg.xmp"); an empty new extension removes it; a name without extension is kept whole and
// gets the new one. Dots in folder names do not count.
QString ReplaceFileExt(const QString &fileName, const QString &newExtension);
// The parent of the folder with a trailing separator ("/a/b" and "/a/b/" give "/a/"); the root
// stays the root; a name without any separator has none (empty).
QString GetParentFolder(const QString &folder);
// "%.4d%.2d%.2d%.2d%.2d%.2d" of year, month, day, hour, minute, second; an invalid date-time
// gives fourteen zeros, as stored empty date-times are.
QString DateTimeStamp(const QDateTime &dateTime);
// The first eight characters of the same; "00000000" for an invalid date.
QString DateStamp(const QDate &date);
// The date of characters 1-4 (year), 5-6 (month) and 7-8 (day); an invalid (null) date when
// they are not all digits or form no date. Never fails.
QDate ParseDateStamp(const QString &text);
void SplitSeconds(int seconds, int &hours, int &minutes, int &remainingSeconds);
// The font text: comma text of "Name=", "Size=" (points), "Color=" (the stored colour number)
// and "Style=" with the set ones of fsBold, fsItalic, fsUnderline, fsStrikeOut joined by blanks.
QString FontToText(const QFont &font, int32_t color);
// Name, size and colour from the font text where it holds them (a size or colour that is no
// number keeps the old value); the styles are cleared and set again from the "Style" value.
void FontFromText(const QString &text, QFont &font, int32_t &color);
QString BoolToDigit(bool flag);
// count copies; empty for 0 or less.
QString RepeatChar(QChar character, int count);
int32_t MinInt(int32_t a, int32_t b);
// Stored 1 stays 1 (descending), anything else gives 0.
uint8_t IntToSortDirection(int32_t stored);

// What a file-name template takes from a picture; the picture entity fills it.
struct ZNameTemplateValues
{
    QString RightsHolderText; // of the picture's rights holder; empty without one
    QDate ShootingDate;       // null when the picture has none
};
// The template with "%c" (rights-holder text), "%J" (year, four digits), "%j" (year, two
// digits), "%m" (month) and "%M" (month, two digits) put in, scanned once from left to right, so
// inserted values are not expanded again. Without a shooting date the four date macros give
// nothing. Other "%" sequences stay as they are.
QString ExpandNameTemplate(const ZNameTemplateValues &picture, const QString &nameTemplate);

// One picture format the picture library reads: its description and its extensions (no dot).
struct ZReadableFormat
{
    QString Description;
    QStringList Extensions;
};
// The filter of the picture open dialogs: text 275 | every "*.ext" (lower case) joined by ";" |
// text 788 |*.* and then, sorted as texts, "|description (masks)|masks" per format.
QString BuildPictureFileFilter(const QList<ZReadableFormat> &formats);
// The same over every format the picture library reads now, user file formats included.
QString BuildPictureFileFilter();

// ---- file sizes, paths fitted to labels, required edits ----
class QFontMetrics;
class QLabel;
class QLineEdit;

// The size of the file in bytes; 0 when it does not exist.
int64_t FileSizeOf(const QString &fileName);
// The path shortened until it fits the width in pixels: the root (a drive or a server's share)
// and the file name stay, the folders between lose characters from the front behind "/..."
// down to "root/.../name", which is returned even when it is still too wide. A path that fits
// is returned unchanged, without a trailing separator.
QString FitPathToWidth(const QString &path, const QFontMetrics &metrics, int width);
// The same for the label's font and width.
QString FitPathToLabel(const QString &path, const QLabel *label);
// True when the edit holds text; otherwise error 88, the edit's tab page to the front, the
// focus into the edit, and false.
bool CheckRequiredEdit(QLineEdit *edit);
// The reverse sense for a file name: false when the edit holds text; otherwise error 195, its
// tab page to the front, the focus into it, and true.
bool IsEmptyFileEdit(QLineEdit *edit);
// An edit that only a chooser fills: read-only, and drawn on the window's colour so that it
// does not invite typing that would be dropped. It still takes the focus, to copy from.
void ShowAsChosenOnly(QLineEdit *edit);

// ---- shell file operations ----
// Our own operations (platform/ShellOps.h) with the shell's questions and error boxes going
// through the prompter. Nothing is replaced without the user's yes, not even where the shell
// answered its questions itself; deletes always go to the trash.

// Operations and flags, with the shell's values.
enum ZShellFileOperation : int { FO_MOVE = 1, FO_COPY = 2, FO_DELETE = 3, FO_RENAME = 4 };
enum ZShellFileFlag : int {
    FOF_SILENT = 0x0004,         // no progress window (there is none here)
    FOF_NOCONFIRMATION = 0x0010, // no question to create a folder or to delete to the trash
    FOF_ALLOWUNDO = 0x0040,      // kept for the callers; a delete goes to the trash anyway
    FOF_NOCONFIRMMKDIR = 0x0200, // a missing target folder is created without a question
    FOF_NOERRORUI = 0x0400,      // no error box
};

// Runs the operation on the listed paths as they stand ("*" and "?" are part of a name here).
// Copy and move: one source goes to the target path, or into the target when that is an
// existing folder; several go into the target folder. Rename: exactly one source, to the
// target path. Delete: the sources to the trash, target unused. Returns 0 on success, else the
// ZShellError value (ShellOps.h).
int ShellFileOperation(int operation, const QStringList &sources, const QString &target, int flags);
// The same for the entries matching a wildcard pattern in the last segment ("folder/*.jpg");
// the target of a copy or move is a folder however many match; nothing matching is an error
// (2). Only for patterns the program writes, never for a catalogue path.
int ShellFileOperationMatching(int operation, const QString &pattern, const QString &target, int flags);
// Silent: no progress window. Without Confirm a missing target folder is created without a
// question, and with Silent as well no error box is shown; replacing a file is asked always.
// False on any failure and when the user kept a file from being replaced.
bool CopyFiles(const QStringList &files, const QString &target, bool Silent, bool Confirm);
bool CopyFilesMatching(const QString &pattern, const QString &target, bool Silent, bool Confirm);
bool MoveFiles(const QStringList &files, const QString &target, bool Silent, bool Confirm);
bool MoveFilesMatching(const QString &pattern, const QString &target, bool Silent, bool Confirm);
// To the trash; asks first unless Silent, and Silent shows no error box either.
bool DeleteToRecycleBin(const QStringList &files, bool Silent);
// Never replaces an existing file or folder; Silent shows no error box.
bool RenameFiles(const QString &source, const QString &target, bool Silent);
