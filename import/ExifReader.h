#pragma once
// The EXIF reader: the metadata of a picture file as a list of "Name=Value" texts whose names
// the EXIF import, the table of imported tags, the EXIF panel and browser and the hardware
// dialog all key on. Read through Exiv2; the header keeps Exiv2 out so that the many callers
// do not pay for its includes.
//
// The readers never let an exception out: a file Exiv2 cannot read (corrupt, truncated, no
// picture) simply has no data.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <cstdint>

// ---- value formatters ----
// Each gives an empty text for 0 and for a value that cannot be converted (NaN, infinite).
// Decimals are always written with "." whatever the locale.

// Decimal digits of the integer.
QString FormatExifInteger(int64_t value);
// Rounded to two decimals (ties to even), shortest form: 2.8, 0.33, 100.
QString FormatExifDecimal(double value);
// Seconds: from 1 up as FormatExifDecimal, below 1 as "1/" + round(1 / seconds).
QString FormatExposureTime(double seconds);
// APEX shutter speed v: v >= 0 gives "1/" + round(2^v), v < 0 the whole seconds round(2^-v).
QString FormatShutterSpeed(double value);
// APEX aperture v: the f-number sqrt(2^v) truncated to one decimal (5 gives 5.6).
QString FormatAperture(double value);

// ---- Canon maker notes ----
// The parts of a Canon maker-note directory the reader decodes. The arrays are indexed as the
// library numbers them: index 1 is the first value after the array's length entry, index 0 is
// unused. Values are unsigned 16-bit (65535 is the camera's -1); positions beyond an array's
// end read as missing.
struct ZCanonMakerNotes
{
    QList<uint16_t> CameraSettings;  // tag 1
    QList<uint16_t> ShotInfo;        // tag 4
    QList<uint16_t> CustomFunctions; // tag 15
    QString ImageType;               // tag 6
    QString FirmwareVersion;         // tag 7
    QString OwnerName;               // tag 9
    int64_t ImageNumber = 0;         // tag 8
    int64_t CameraSerialNumber = 0;  // tag 12
};

// Appends "Canon.<item>=<value>" for every item whose value the decoding tables know; unknown
// values and missing positions give no entry. Several entries may share a name (both FocusMode
// items, one entry per set bit of FlashDetails and AFPointUsed). Appends in item order; the
// caller sorts.
void ReadCanonMakerNotes(const ZCanonMakerNotes &notes, QStringList &list);

// ---- the reader's rules ----
// The Exiv2 keys ReadExifData turns into entries, each with its entry's name; an entry is made
// when the key's value is not empty (numbers: not 0). The maker note and the user comment are
// read by rules of their own and are not among them.
struct ZExifKeyRule
{
    const char *Key;
    const char *Name;
};
QList<ZExifKeyRule> ExifKeyRules();

// ---- readers ----
// Adds the file's EXIF entries to the list and answers whether the list is not empty
// afterwards (the list is not cleared first, so entries already there count too). A file whose
// extension no registered picture format owns gives false and leaves the list alone. Otherwise
// the whole list ends up sorted by entry text ignoring case, and an entry equal (ignoring case)
// to one already present is not added again. A camera file with a ".thm" (else ".jpg")
// companion beside it is described by the companion.
bool ReadExifData(const QString &fileName, QStringList &list);

// Appends one entry per dataset of IPTCItemTable the file carries, in the table's order: the
// items of a repeated dataset (Keywords) joined by ",", each trimmed. Text is UTF-8 where
// dataset 1:90 declares it, else Windows-1252. True when an entry was added; the list is neither
// cleared nor sorted, and any file Exiv2 recognises by its first bytes is read.
bool ReadIptcData(const QString &fileName, QStringList &list);

// What ReadExifData and ReadIptcData would answer.
struct ZMetadataFound
{
    bool Exif = false;
    bool Iptc = false;
};
// Both reads at once, each list as its own reader leaves it, from one open and parse of the file
// where the file describes itself (no camera companion). A list given as nullptr is not read.
ZMetadataFound ReadExifAndIptcData(const QString &fileName, QStringList *exif, QStringList *iptc);

// ---- parsers ----
// "YYYY:MM:DD HH:MM:SS", digits taken by position. Year 0 (the unknown date of EXIF) sets date
// to the null date, the program's "no date", and leaves time alone. Otherwise date and then
// time are set. Non-digits, a short text or an impossible date or time raise EConvertError
// (catalogue/fields/Fields.h); when only the time is impossible the date is already set.
void ParseExifDateTime(const QString &text, QDate &date, QTime &time);

// "n/d" to the exposure-time code: d < n gives round(n / d) whole seconds, otherwise
// -round(d / n), the x of 1/x seconds (1/250 gives -250, 5/2 gives 2; ties to even). A zero or
// non-numeric part, or a text without "/", raises EConvertError.
int ParseRational(const QString &text);

// ---- shot values ----
// What the browser's file list shows of a picture file, read without decoding the picture.
// Zero stands for a value the file does not carry.
struct ZExifShotValues
{
    // "DateTimeOriginal", else "DateTimeDigitized", else "DateTime"; empty when none.
    QString DateTime;
    double FocalLength = 0;
    double FNumber = 0;
    double ApertureValue = 0;     // APEX
    double ExposureTime = 0;      // seconds
    double ShutterSpeedValue = 0; // APEX
    // The picture's size as the file's header gives it; 0 when the reader does not know it.
    int PixelWidth = 0;
    int PixelHeight = 0;
};
// False, with values untouched, when Exiv2 cannot read the file at all.
bool ReadExifShotValues(const QString &fileName, ZExifShotValues &values);
// The same from a file's whole content already in memory.
bool ReadExifShotValuesInMemory(QByteArrayView content, ZExifShotValues &values);
