/*
 * Turns the metadata of a picture file into Name=Value string lists, one for EXIF and one for
 * IPTC, and formats and parses such values. ReadExifAndIptcData picks the file, has Exiv2 parse it
 * and hands the data to CollectExifEntries and CollectIptcEntries. EXIF tags come from static
 * tables: RuleSlots gives each a slot, ZExifSource fills the slots in one pass, and an empty text
 * from a formatter means no entry. Canon maker notes are gathered into arrays and decoded by their
 * own table. EXIF entries are merged sorted and without repeats, IPTC entries are appended in
 * table order.
 */
#include "ExifReader.h"

#include "Cp1252.h"
#include "IptcItems.h"
#include "Tools.h"
#include "fields/Fields.h"
#include "imaging/FormatRegistry.h"

#include <exiv2/exiv2.hpp>

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

// Exiv2 tells of every damaged entry on stderr; for us such an entry is simply not there.
[[maybe_unused]] const bool Exiv2Muted = [] {
    // The level is global to the process, so setting it once during static initialisation also
    // silences Exiv2 for other code of the program.
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    return true;
}();

// ---- texts ----

// Blanks and control characters go, as the readers' values have always been trimmed.
QString TrimValue(QString text)
{
    // What follows the first NUL is dropped before the trimming, so "Canon" padded with NULs
    // leaves Canon. A value that starts with NUL comes out empty.
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text.truncate(nul);
    qsizetype start = 0;
    qsizetype end = text.size();
    // Everything up to and including U+0020 counts as blank; a no-break space (U+00A0) is kept.
    while (start < end && text.at(start).unicode() <= u' ')
        ++start;
    while (end > start && text.at(end - 1).unicode() <= u' ')
        --end;
    return text.mid(start, end - start);
}

// EXIF text tags are meant to be ASCII, but cameras and tools write either UTF-8 or the
// Windows code page; valid UTF-8 is taken as such, anything else as Windows-1252.
QString DecodeText(QByteArray bytes)
{
    // The cut must come before the decoding: a byte behind the terminator that is not valid UTF-8
    // would otherwise send the whole text to the Windows-1252 branch.
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    // Stateless makes a sequence cut off at the end count as an error instead of being held back
    // for more input. The bytes 4D FC 6C 6C 65 72 fail here, as FC cannot occur in UTF-8, and
    // become "Müller" through Windows-1252.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return Cp1252ToString(bytes);
}

// Joins byte pairs to UTF-16 units up to the first zero unit; an odd last byte is ignored. The
// bytes 41 00 give U+0041 with littleEndian and U+4100 without it. Surrogates are appended unit by
// unit, so characters beyond U+FFFF survive.
QString DecodeUtf16(const QByteArray &bytes, bool littleEndian)
{
    QString text;
    text.reserve(bytes.size() / 2);
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const auto low = static_cast<uint8_t>(bytes[littleEndian ? i : i + 1]);
        const auto high = static_cast<uint8_t>(bytes[littleEndian ? i + 1 : i]);
        const char16_t unit = static_cast<char16_t>(low | (high << 8));
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

// Copies the value out in its binary form. The order matters for types of more than one byte, not
// for plain text. An empty value returns early with an empty array, which the decoders turn into
// an empty text.
QByteArray RawBytes(const Exiv2::Value &value, Exiv2::ByteOrder order)
{
    const long size = value.size();
    if (size <= 0)
        return {};
    QByteArray bytes(size, '\0');
    value.copy(reinterpret_cast<Exiv2::byte *>(bytes.data()), order);
    return bytes;
}

// ---- sorted list ----

// QString::compare ignoring case, with the ASCII letters that entries are almost all made of
// folded here; from the first character beyond ASCII on the library compares the rest.
int CompareIgnoringCase(const QString &a, const QString &b)
{
    const qsizetype common = std::min(a.size(), b.size());
    const QChar *x = a.constData();
    const QChar *y = b.constData();
    for (qsizetype i = 0; i < common; ++i) {
        char16_t c = x[i].unicode();
        char16_t d = y[i].unicode();
        // Everything before i is equal ignoring case, so comparing the remainders gives the sign
        // for the whole strings.
        if (c >= 0x80 || d >= 0x80)
            return QStringView(a).mid(i).compare(QStringView(b).mid(i), Qt::CaseInsensitive);
        // Folding goes to lower case, as in the library's comparison, so a character between Z and
        // a, such as the underscore, sorts before the letters on both routes. Sorting and the
        // binary search in AddSorted rely on one consistent order.
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + 32);
        if (d >= u'A' && d <= u'Z')
            d = char16_t(d + 32);
        if (c != d)
            return c < d ? -1 : 1;
    }
    // With the common part equal the shorter text comes first: "Flash=1" before "Flash=16".
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

bool LessIgnoringCase(const QString &a, const QString &b)
{
    return CompareIgnoringCase(a, b) < 0;
}

// The list kept as a sorted string list without repeats would keep it.
void AddSorted(QStringList &list, const QString &entry)
{
    // The list must already be in LessIgnoringCase order, as this is a binary search. Whole
    // entries are compared, not just names: "Make=CANON" is dropped beside "Make=Canon", while two
    // different values of one name both stay.
    const auto at = std::lower_bound(list.begin(), list.end(), entry, LessIgnoringCase);
    if (at != list.end() && CompareIgnoringCase(*at, entry) == 0)
        return;
    list.insert(at, entry);
}

// "<prefix><name>=<value>" made in one allocation.
QString EntryText(const char *prefix, const char *name, const QString &value)
{
    const QLatin1StringView start(prefix), key(name);
    QString entry;
    entry.reserve(start.size() + key.size() + 1 + value.size());
    entry.append(start);
    entry.append(key);
    entry.append(u'=');
    entry.append(value);
    return entry;
}

// A missing tag, a value its formatter turns down and a blank text all end here in the same way,
// without an entry. The rules can therefore run over each tag without asking first whether it
// exists.
void AddEntry(QStringList &entries, const char *name, const QString &value)
{
    const QString trimmed = TrimValue(value);
    if (!trimmed.isEmpty())
        entries.append(EntryText("", name, trimmed));
}

// ---- reading EXIF values ----

// The rules look their tags up by the library's own identity of a datum, its directory and tag
// number, resolved once from the key text: building a key from text and comparing every
// datum's key text per rule costs more than the library's whole read of the file.
using ZTagId = uint32_t;

// Puts the directory into the upper 16 bits and the tag into the lower ones: directory 5 with tag
// 0x829A gives 0x0005829A. Ids stay distinct as long as directory numbers fit into 16 bits.
ZTagId TagIdOf(int ifdId, uint16_t tag)
{
    return (static_cast<uint32_t>(ifdId) << 16) | tag;
}

// ExifKey throws on a key text it does not know. One misspelt key in the tables below would thus
// make RuleSlots fail, and with it the collecting of EXIF entries from whatever file.
ZTagId TagIdOf(const char *key)
{
    const Exiv2::ExifKey exifKey(key);
    return TagIdOf(exifKey.ifdId(), exifKey.tag());
}

// What a directory is to the reader; each directory's group name is asked of the library once.
enum ZGroupKind : uint8_t {
    // Set for each directory asked about, so a computed kind is never 0 and GroupKind can use 0
    // for "not asked yet".
    kGroupKnown = 1,
    kGroupMaker = 2,
    kGroupCanon = 4,
    kGroupCanonCs = 8,
    kGroupCanonSi = 16,
    kGroupCanonCf = 32,
};

// The bits add up: "CanonCs" is a maker group too and gives 1 + 2 + 8 = 11, so it counts both for
// HasMakerNote and for CanonMakerNotesOf. The Canon bits exclude one another, since a group has
// one name.
uint8_t GroupKindOfName(const std::string &group)
{
    uint8_t kind = kGroupKnown;
    if (Exiv2::ExifTags::isMakerGroup(group))
        kind |= kGroupMaker;
    if (group == "Canon")
        kind |= kGroupCanon;
    else if (group == "CanonCs")
        kind |= kGroupCanonCs;
    else if (group == "CanonSi")
        kind |= kGroupCanonSi;
    else if (group == "CanonCf")
        kind |= kGroupCanonCf;
    return kind;
}

uint8_t GroupKind(const Exiv2::Exifdatum &datum)
{
    // The cache is shared by all threads. Relaxed access is enough, as a kind stands for itself
    // and two threads meeting a new directory store the same value. Directory numbers outside 0 to
    // 1023 are not cached but asked by name each time.
    static std::array<std::atomic<uint8_t>, 1024> kinds{};
    const int ifd = datum.ifdId();
    if (ifd < 0 || ifd >= int(kinds.size()))
        return GroupKindOfName(datum.groupName());
    uint8_t kind = kinds[size_t(ifd)].load(std::memory_order_relaxed);
    if (kind == 0) {
        kind = GroupKindOfName(datum.groupName());
        kinds[size_t(ifd)].store(kind, std::memory_order_relaxed);
    }
    return kind;
}

// The tags the rules ask for, sorted; a rule holds its tag's position here.
class ZRuleTags
{
public:
    // Gives a tag's position and adds the tag only when it is new, so rules on the same tag share
    // a slot: Exif.Image.Make is in TextTags and is asked for once more by RuleSlots. Positions
    // handed out must not move, which is why seal sorts a copy and leaves FIds as it is.
    int add(const char *key)
    {
        const ZTagId id = TagIdOf(key);
        const auto at = std::find(FIds.begin(), FIds.end(), id);
        if (at != FIds.end())
            return int(at - FIds.begin());
        FIds.push_back(id);
        return int(FIds.size()) - 1;
    }
    // Positions fixed by add; sorted view for the per-datum search.
    void seal()
    {
        FSorted.clear();
        for (size_t i = 0; i < FIds.size(); ++i)
            FSorted.emplace_back(FIds[i], int(i));
        std::sort(FSorted.begin(), FSorted.end());
    }
    // Gives -1 for a tag no rule asks for, which is the usual case for maker-note data. Slots
    // start at 0, so the pair (id, -1) sorts before the id's own entry and lower_bound lands right
    // on it. Tags added after seal are not found.
    int slotOf(ZTagId id) const
    {
        const auto at = std::lower_bound(FSorted.begin(), FSorted.end(), std::make_pair(id, -1));
        return at != FSorted.end() && at->first == id ? at->second : -1;
    }
    size_t size() const { return FIds.size(); }

private:
    std::vector<ZTagId> FIds;
    std::vector<std::pair<ZTagId, int>> FSorted;
};

// Keeps a reference to the ExifData and pointers to its entries, so that data must outlive this
// object and must not be changed meanwhile. The slots passed to its methods have to come from the
// same ZRuleTags the constructor was given.
class ZExifSource
{
public:
    // One pass over the file's data: the first datum of each tag the rules ask for, whether a
    // maker note's directories are there.
    ZExifSource(const Exiv2::ExifData &data, const ZRuleTags &tags) : FData(data), FFound(tags.size(), nullptr)
    {
        for (const Exiv2::Exifdatum &datum : data) {
            const uint8_t kind = GroupKind(datum);
            FGroups |= kind;
            const int slot = tags.slotOf(TagIdOf(datum.ifdId(), datum.tag()));
            if (slot >= 0 && !FFound[size_t(slot)])
                FFound[size_t(slot)] = &datum;
        }
    }

    // A datum without values counts as missing, so whoever gets a pointer from here can rely on at
    // least one value.
    const Exiv2::Exifdatum *find(int slot) const
    {
        const Exiv2::Exifdatum *datum = FFound[size_t(slot)];
        if (!datum || datum->count() == 0)
            return nullptr;
        return datum;
    }

    // The n-th value as a number; a missing tag reads as 0, a rational with a zero denominator
    // as NaN so that the formatters give nothing.
    double number(int slot, long n = 0) const
    {
        const Exiv2::Exifdatum *datum = find(slot);
        if (!datum || datum->count() <= n)
            return 0;
        const Exiv2::TypeId type = datum->typeId();
        // toRational would turn an unsigned part above 2^31 negative.
        if (const auto *unsignedValue = dynamic_cast<const Exiv2::URationalValue *>(&datum->value())) {
            const Exiv2::URational r = unsignedValue->value_.at(size_t(n));
            // 0/0 reads as 0, just like a missing tag, while 5/0 reads as NaN. Neither counts as
            // above zero in the multi-value rule, and neither leaves a text in the formatters.
            if (r.second == 0)
                return r.first == 0 ? 0 : std::nan("");
            return static_cast<double>(r.first) / r.second;
        }
        // Signed rationals come through here: an exposure bias of -1/3 becomes -0.333, which
        // FormatExifDecimal writes as -0.33.
        if (type == Exiv2::unsignedRational || type == Exiv2::signedRational) {
            const Exiv2::Rational r = datum->toRational(n);
            if (r.second == 0)
                return r.first == 0 ? 0 : std::nan("");
            return static_cast<double>(r.first) / r.second;
        }
        return static_cast<double>(datum->toLong(n));
    }

    QString text(int slot) const
    {
        const Exiv2::Exifdatum *datum = find(slot);
        if (!datum)
            return {};
        return DecodeText(RawBytes(datum->value(), Exiv2::littleEndian));
    }

    // The Windows tags hold UTF-16, little-endian whatever the file's byte order.
    QString windowsText(int slot) const
    {
        const Exiv2::Exifdatum *datum = find(slot);
        if (!datum)
            return {};
        return DecodeUtf16(RawBytes(datum->value(), Exiv2::littleEndian), true);
    }

    // UserComment: eight bytes naming the character code, then the text in it.
    void userComment(int slot, QString &text, QString &code) const
    {
        const Exiv2::Exifdatum *datum = find(slot);
        if (!datum)
            return;
        // One order serves both the copying and the decoding below. If the two differed, the two
        // bytes of each UTF-16 character would be swapped. Little-endian is the fallback when the
        // comment does not know its order.
        Exiv2::ByteOrder order = Exiv2::littleEndian;
        if (const auto *comment = dynamic_cast<const Exiv2::CommentValue *>(&datum->value()))
            if (comment->byteOrder_ != Exiv2::invalidByteOrder)
                order = comment->byteOrder_;
        const QByteArray bytes = RawBytes(datum->value(), order);
        code = QString::fromLatin1(bytes.left(8));
        const QByteArray body = bytes.mid(8);
        // The code fills eight bytes, so UNICODE carries a NUL that has to be trimmed for the
        // comparison. Every other code, a blank one included, goes through DecodeText with its
        // choice of UTF-8 or Windows-1252.
        if (TrimValue(code) == u"UNICODE")
            text = DecodeUtf16(body, order != Exiv2::bigEndian);
        else
            text = DecodeText(body);
    }

    bool hasGroup(uint8_t kind) const { return (FGroups & kind) != 0; }
    const Exiv2::ExifData &data() const { return FData; }

private:
    const Exiv2::ExifData &FData;
    std::vector<const Exiv2::Exifdatum *> FFound;
    uint8_t FGroups = 0;
};

using ZFormatter = QString (*)(double);

// Fits FormatExifInteger to the ZFormatter signature of the table. NaN and infinity are stopped
// before the cast, because converting them to an integer is undefined in C++; a fraction is cut
// off.
QString FormatInteger(double value)
{
    if (!std::isfinite(value))
        return {};
    return FormatExifInteger(static_cast<int64_t>(value));
}

struct ZNumericTag
{
    // Stands before the equals sign in the entry exactly as written in the table; it need not
    // match the spelling in Key. ExifKeyRules hands out the same text, so a changed name shows in
    // both places.
    const char *Name;
    const char *Key;
    // Must give an empty text for 0 and for NaN, the two values by which number reports that there
    // is nothing to show.
    ZFormatter Format;
};

const ZNumericTag NumericTags[] = {
    {"ApertureValue", "Exif.Photo.ApertureValue", FormatAperture},
    {"BrightnessValue", "Exif.Photo.BrightnessValue", FormatExifDecimal},
    {"ColorSpace", "Exif.Photo.ColorSpace", FormatInteger},
    {"CompressedBitsPerPixel", "Exif.Photo.CompressedBitsPerPixel", FormatExifDecimal},
    {"ExposureBiasValue", "Exif.Photo.ExposureBiasValue", FormatExifDecimal},
    {"ExposureIndex", "Exif.Photo.ExposureIndex", FormatExifDecimal},
    {"ExposureProgram", "Exif.Photo.ExposureProgram", FormatInteger},
    {"ExposureTime", "Exif.Photo.ExposureTime", FormatExposureTime},
    {"FicalPlaneResolutionUnit", "Exif.Photo.FocalPlaneResolutionUnit", FormatInteger},
    {"FileSource", "Exif.Photo.FileSource", FormatInteger},
    {"Flash", "Exif.Photo.Flash", FormatInteger},
    {"FNumber", "Exif.Photo.FNumber", FormatExifDecimal},
    {"FocalLength", "Exif.Photo.FocalLength", FormatExifDecimal},
    {"FocalPlaneXResolution", "Exif.Photo.FocalPlaneXResolution", FormatExifDecimal},
    {"FocalPlaneYResolution", "Exif.Photo.FocalPlaneYResolution", FormatExifDecimal},
    {"ISOSpeedRatings", "Exif.Photo.ISOSpeedRatings", FormatInteger},
    {"LightSource", "Exif.Photo.LightSource", FormatInteger},
    {"MaxApertureValue", "Exif.Photo.MaxApertureValue", FormatAperture},
    {"MeteringMode", "Exif.Photo.MeteringMode", FormatInteger},
    {"Orientation", "Exif.Image.Orientation", FormatInteger},
    {"PixelXDimension", "Exif.Photo.PixelXDimension", FormatInteger},
    {"PixelYDimension", "Exif.Photo.PixelYDimension", FormatInteger},
    {"ResolutionUnit", "Exif.Image.ResolutionUnit", FormatInteger},
    {"SceneType", "Exif.Photo.SceneType", FormatInteger},
    {"SensingMethod", "Exif.Photo.SensingMethod", FormatInteger},
    {"ShutterSpeedValue", "Exif.Photo.ShutterSpeedValue", FormatShutterSpeed},
    {"SubjectDistance", "Exif.Photo.SubjectDistance", FormatExifDecimal},
    {"XResolution", "Exif.Image.XResolution", FormatExifDecimal},
    {"YCbCrPositioning", "Exif.Image.YCbCrPositioning", FormatInteger},
    {"YResolution", "Exif.Image.YResolution", FormatExifDecimal},
};

struct ZTextTag
{
    const char *Name;
    const char *Key;
};

const ZTextTag TextTags[] = {
    {"Artist", "Exif.Image.Artist"},
    {"Copyright", "Exif.Image.Copyright"},
    {"DateTime", "Exif.Image.DateTime"},
    {"DateTimeDigitized", "Exif.Photo.DateTimeDigitized"},
    {"DateTimeOriginal", "Exif.Photo.DateTimeOriginal"},
    {"ExifVersion", "Exif.Photo.ExifVersion"},
    {"FlashPixVersion", "Exif.Photo.FlashpixVersion"},
    {"Make", "Exif.Image.Make"},
    {"Model", "Exif.Image.Model"},
    {"RelatedSoundFile", "Exif.Photo.RelatedSoundFile"},
    {"Software", "Exif.Image.Software"},
    {"SubSecTime", "Exif.Photo.SubSecTime"},
    {"SubSecTimeDigitized", "Exif.Photo.SubSecTimeDigitized"},
    {"SubSecTimeOriginal", "Exif.Photo.SubSecTimeOriginal"},
};

// Kept apart from TextTags because of the encoding: read through text, the UTF-16 letter A (41 00)
// would end the string at its second byte.
const ZTextTag WindowsTags[] = {
    {"XPAuthor", "Exif.Image.XPAuthor"},   {"XPComment", "Exif.Image.XPComment"},
    {"XPKeywords", "Exif.Image.XPKeywords"}, {"XPSubject", "Exif.Image.XPSubject"},
    {"XPTitle", "Exif.Image.XPTitle"},
};

struct ZMultiValueTag
{
    const char *Name;
    const char *Key;
    // How many values are read. A tag that holds fewer is filled up with zeros by number.
    int Count;
};

const ZMultiValueTag MultiValueTags[] = {
    {"WhitePoint", "Exif.Image.WhitePoint", 2},
    {"PrimaryChromaticities", "Exif.Image.PrimaryChromaticities", 6},
    {"YCbCrCoefficients", "Exif.Image.YCbCrCoefficients", 3},
    {"ReferenceBlackWhite", "Exif.Image.ReferenceBlackWhite", 6},
};

// Every tag the rules read, each with its place in the file's index.
struct ZRuleSlots
{
    ZRuleTags Tags;
    std::vector<int> Numeric, Text, Windows, MultiValue;
    int UserComment = -1;
    int MakerNote = -1;
    int Make = -1;
};

// The slots come in the table's row order, so one index serves a table and its vector: row i of
// NumericTags belongs to Numeric[i].
template <class Table> std::vector<int> SlotsOf(ZRuleTags &tags, const Table &table)
{
    std::vector<int> places;
    for (const auto &tag : table)
        places.push_back(tags.add(tag.Key));
    return places;
}

const ZRuleSlots &RuleSlots()
{
    // Built at the first call; C++ runs the initialisation of a local static once even when
    // several threads arrive together, and afterwards the slots are only read. seal has to follow
    // the last add, as slotOf searches the sorted copy.
    static const ZRuleSlots places = [] {
        ZRuleSlots made;
        made.Numeric = SlotsOf(made.Tags, NumericTags);
        made.Text = SlotsOf(made.Tags, TextTags);
        made.Windows = SlotsOf(made.Tags, WindowsTags);
        made.MultiValue = SlotsOf(made.Tags, MultiValueTags);
        made.UserComment = made.Tags.add("Exif.Photo.UserComment");
        made.MakerNote = made.Tags.add("Exif.Photo.MakerNote");
        made.Make = made.Tags.add("Exif.Image.Make");
        made.Tags.seal();
        return made;
    }();
    return places;
}

bool HasMakerNote(const ZExifSource &source, const ZRuleSlots &places)
{
    if (const Exiv2::Exifdatum *note = source.find(places.MakerNote); note && note->size() > 0)
        return true;
    // A maker note Exiv2 decodes may leave only its own directories behind.
    return source.hasGroup(kGroupMaker);
}

// Exiv2 splits the Canon arrays into one datum per position (a datum may cover several).
void StoreArrayValues(QList<uint16_t> &array, long firstPosition, const Exiv2::Exifdatum &datum)
{
    const long count = datum.count();
    // Caps an array at 65536 values whatever count a damaged entry claims. An entry reaching
    // beyond that is dropped whole rather than cut.
    if (firstPosition < 0 || count <= 0 || firstPosition + count > 0x10000)
        return;
    // Entries may come in any order, so the array grows as needed and gaps are filled with zeros.
    // Two values at position 24 make it at least 26 long and set 24 and 25.
    if (array.size() < firstPosition + count)
        array.resize(firstPosition + count);
    // The low 16 bits are kept, so a signed -32 is stored as 65504, the form under which the
    // FlashBias texts list -1 EV.
    for (long i = 0; i < count; ++i)
        array[firstPosition + i] = static_cast<uint16_t>(datum.toLong(i) & 0xFFFF);
}

ZCanonMakerNotes CanonMakerNotesOf(const ZExifSource &source)
{
    ZCanonMakerNotes notes;
    for (const Exiv2::Exifdatum &datum : source.data()) {
        // In the three split groups the tag number is the position inside the array. In the group
        // Canon itself it names a whole item, so the arrays 1, 4 and 15 are stored from position 0
        // there.
        const uint8_t group = GroupKind(datum);
        if (group & kGroupCanonCs)
            StoreArrayValues(notes.CameraSettings, datum.tag(), datum);
        else if (group & kGroupCanonSi)
            StoreArrayValues(notes.ShotInfo, datum.tag(), datum);
        else if (group & kGroupCanonCf)
            StoreArrayValues(notes.CustomFunctions, datum.tag(), datum);
        else if (group & kGroupCanon) {
            // Arrays Exiv2 left undecoded come whole, their length entry at position 0.
            switch (datum.tag()) {
            // The isEmpty tests on the three arrays keep a whole array from overwriting values
            // that were already stored position by position.
            case 1: if (notes.CameraSettings.isEmpty()) StoreArrayValues(notes.CameraSettings, 0, datum); break;
            case 4: if (notes.ShotInfo.isEmpty()) StoreArrayValues(notes.ShotInfo, 0, datum); break;
            case 15: if (notes.CustomFunctions.isEmpty()) StoreArrayValues(notes.CustomFunctions, 0, datum); break;
            case 6: notes.ImageType = DecodeText(RawBytes(datum.value(), Exiv2::littleEndian)); break;
            case 7: notes.FirmwareVersion = DecodeText(RawBytes(datum.value(), Exiv2::littleEndian)); break;
            case 9: notes.OwnerName = DecodeText(RawBytes(datum.value(), Exiv2::littleEndian)); break;
            case 8: notes.ImageNumber = datum.toLong(0); break;
            case 12: notes.CameraSerialNumber = datum.toLong(0); break;
            default: break;
            }
        }
    }
    return notes;
}

// Companion rule of camera files: a registered picture format, then a ".thm", else a ".jpg" of
// the same name. False leaves companion alone.
bool FindCompanion(const QString &fileName, QString &companion)
{
    QString extension = QFileInfo(fileName).suffix();
    extension.remove(u'.');
    extension = extension.toUpper();
    if (extension.isEmpty() || !FindFormatByExtension(extension))
        return false;
    // An empty companion together with the answer true means that the file describes itself.
    companion.clear();
    for (const char *candidate : {".thm", ".jpg"}) {
        // The .thm is tried first, for a JPEG too. For photo.jpg without one, the second candidate
        // is the file itself and the loop ends with companion still empty.
        const QString path = ReplaceFileExt(fileName, QString::fromLatin1(candidate));
        // The file itself as its own companion decides nothing.
        if (path == fileName)
            break;
        if (QFileInfo::exists(path)) {
            companion = path;
            break;
        }
    }
    return true;
}

// The TIFF block of the first complete EXIF segment of a JPEG file ("Exif\0\0" at the start of
// an APP1), read segment by segment up to the image data; empty when there is none. A file cut
// somewhere after that segment still has it whole.
QByteArray JpegExifBlock(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.read(2) != QByteArray("\xFF\xD8", 2))
        return {};
    for (;;) {
        // Each segment begins with FF, a marker byte and a length of two bytes, high byte first. A
        // head that is short or lacks the FF means that the segment chain is broken, and the
        // search ends.
        const QByteArray head = file.read(4);
        if (head.size() < 4 || uchar(head[0]) != 0xFF)
            return {};
        const uchar marker = uchar(head[1]);
        // Start of scan, end of image, or a marker without a length: no metadata segment follows.
        if (marker == 0xDA || marker == 0xD9 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            return {};
        const int length = (uchar(head[2]) << 8) | uchar(head[3]);
        if (length < 2)
            return {};
        // The length counts its own two bytes: 0x0010 announces 14 bytes of content. That is why a
        // length below 2 was refused above; it would give a negative payload.
        const qint64 payload = length - 2;
        // An APP1 of fewer than six bytes has no room for the signature and is skipped like other
        // segments.
        if (marker == 0xE1 && payload >= 6) {
            const QByteArray bytes = file.read(payload);
            if (bytes.size() < payload)
                return {};
            // APP1 is used for XMP as well, so a segment without the signature does not end the
            // search. Reading it has already moved the file to the next head, so no seek is
            // needed.
            if (bytes.startsWith(QByteArray("Exif\0\0", 6)))
                return bytes.mid(6);
            continue;
        }
        // QFile can seek beyond the end of a file, so the position is compared with the size as
        // well; a skipped segment that was cut ends the search here.
        if (!file.seek(file.pos() + payload) || file.pos() > file.size())
            return {};
    }
}

// Appends the entries in table order, still unsorted; MergeExifEntries puts them in order later.
// An exception from Exiv2 can leave entries half filled, and ReadExifAndIptcData clears them in
// that case.
void CollectExifEntries(const Exiv2::ExifData &data, QStringList &entries)
{
    const ZRuleSlots &places = RuleSlots();
    const ZExifSource source(data, places.Tags);
    if (source.data().empty())
        return;
    entries.reserve(entries.size() + 96);

    for (size_t i = 0; i < std::size(NumericTags); ++i)
        AddEntry(entries, NumericTags[i].Name, NumericTags[i].Format(source.number(places.Numeric[i])));
    for (size_t i = 0; i < std::size(TextTags); ++i)
        AddEntry(entries, TextTags[i].Name, source.text(places.Text[i]));
    for (size_t i = 0; i < std::size(WindowsTags); ++i)
        AddEntry(entries, WindowsTags[i].Name, source.windowsText(places.Windows[i]));

    QString comment, commentCode;
    source.userComment(places.UserComment, comment, commentCode);
    AddEntry(entries, "UserComment", comment);
    AddEntry(entries, "UserCommentCode", commentCode);

    for (size_t t = 0; t < std::size(MultiValueTags); ++t) {
        const ZMultiValueTag &tag = MultiValueTags[t];
        QStringList values;
        bool anyAboveZero = false;
        for (int i = 0; i < tag.Count; ++i) {
            // Zeros and missing values become empty texts but keep their place between the
            // semicolons: 0, 255, 0, 255, 0, 255 gives ";255;;255;;255". A tag that is absent
            // reads as zeros throughout, and anyAboveZero then prevents an entry of bare
            // semicolons.
            const double value = source.number(places.MultiValue[t], i);
            anyAboveZero = anyAboveZero || value > 0;
            values.append(FormatExifDecimal(value));
        }
        if (anyAboveZero)
            AddEntry(entries, tag.Name, values.join(u';'));
    }

    if (HasMakerNote(source, places)) {
        entries.append(QStringLiteral("MakerNoteFound=Yes"));
        // The whole trimmed Make has to be Canon, in whatever case. Notes of other makers add
        // nothing beyond MakerNoteFound.
        if (TrimValue(source.text(places.Make)).toUpper() == u"CANON")
            ReadCanonMakerNotes(CanonMakerNotesOf(source), entries);
    }
}

// A file the library gives up on as a whole (a later segment cut) may still hold a complete
// EXIF segment, decoded on its own; without one the library's error, being handled by the
// caller, goes on.
void CollectExifOfDamagedFile(const QString &fileName, QStringList &entries)
{
    const QByteArray block = JpegExifBlock(fileName);
    // A bare throw raises the exception being handled once more, so this function may only be
    // called from inside a catch block. Outside one it would end the program through
    // std::terminate.
    if (block.isEmpty())
        throw;
    Exiv2::ExifData data;
    // The decoder expects the TIFF header at the start, which is why JpegExifBlock removed the six
    // signature bytes.
    Exiv2::ExifParser::decode(data, reinterpret_cast<const Exiv2::byte *>(block.constData()),
                              static_cast<uint32_t>(block.size()));
    CollectExifEntries(data, entries);
}

// ---- Canon decoding tables ----

using ZValueTexts = std::initializer_list<std::pair<int, const char *>>;

// An initializer_list refers to its elements without owning them. This one lives as long as the
// program, so the three items below that copy it stay valid. 65535 is -1 held in 16 unsigned bits.
const ZValueTexts ContrastTexts = {{0, "Normal"}, {1, "High"}, {65535, "Low"}};

struct ZCanonItem
{
    const char *Name;
    // Chooses the array: 1 is CameraSettings, 4 is ShotInfo and 15 is CustomFunctions.
    int Tag; // 1, 4 or 15
    // Index into that array; it starts at 1, as ArrayValue refuses the length entry at 0.
    int Position;
    // Matched by exact value, except for FlashDetails and AFPointUsed, where each number is a bit.
    // Empty for the items whose text ReadCanonMakerNotes computes.
    ZValueTexts Texts;
};

// FocusMode stands here twice, for positions 7 and 32, and both can give an entry. Value 4 at 7
// and value 0 at 32 both read "Single", which the later merge keeps once; differing texts remain
// side by side.
const ZCanonItem CameraSettingItems[] = {
    {"MacroMode", 1, 1, {{1, "Macro"}, {2, "Normal"}}},
    {"SelfTimer", 1, 2, {}},
    {"Quality", 1, 3, {{2, "Normal"}, {3, "Fine"}, {5, "Superfine"}}},
    {"FlashMode", 1, 4,
     {{0, "Flash Not Fired"}, {1, "Auto"}, {2, "On"}, {3, "Red-Eye Reduction"}, {4, "Slow Synchro"},
      {5, "Auto + Red-Eye Reduction"}, {6, "On + Red-Eye Reduction"}, {16, "External Flash"}}},
    {"ContinuousDriveMode", 1, 5, {{0, "Single/Timer"}, {1, "Continuous"}}},
    {"FocusMode", 1, 7,
     {{0, "One-Shot"}, {1, "AI Servo"}, {2, "AI Focus"}, {3, "Manual Focus"}, {4, "Single"}, {5, "Continuous"},
      {6, "Manual Focus"}}},
    {"ImageSize", 1, 10, {{0, "Large"}, {1, "Medium"}, {2, "Small"}}},
    {"EasyShootingMode", 1, 11,
     {{0, "Full Auto"}, {1, "Manual"}, {2, "Landscape"}, {3, "Fast Shutter"}, {4, "Slow Shutter"}, {5, "Night"},
      {6, "Black/White"}, {7, "Sepia"}, {8, "Portrait"}, {9, "Sports"}, {10, "Macro/Close-Up"},
      {11, "Pan Focus"}}},
    {"DigitalZoom", 1, 12, {{0, "None"}, {1, "2x"}, {2, "4x"}}},
    {"Contrast", 1, 13, ContrastTexts},
    {"Saturation", 1, 14, ContrastTexts},
    {"Sharpness", 1, 15, ContrastTexts},
    {"ISO", 1, 16, {{15, "Auto"}, {16, "50"}, {17, "100"}, {18, "200"}, {19, "400"}}},
    {"MeteringMode", 1, 17, {{3, "Evaluative"}, {4, "Partial"}, {5, "Center Weighted"}}},
    {"FocusType", 1, 18, {{0, "Manual"}, {1, "Auto"}, {3, "Close-Up (Macro)"}, {8, "Locked (Pan Mode)"}}},
    {"AFPointSelected", 1, 19,
     {{12288, "None (Manual Focus)"}, {12289, "Auto Selected"}, {12290, "Right"}, {12291, "Center"},
      {12292, "Left"}}},
    {"ExposureMode", 1, 20,
     {{0, "Easy shooting"}, {1, "Program"}, {2, "Tv-Priority"}, {3, "Av-Priority"}, {4, "Manual"},
      {5, "A-DEP"}}},
    {"FocalLength", 1, 25, {}},
    {"FlashActivity", 1, 28, {{0, "Did Not Fire"}, {1, "Fired"}}},
    {"FlashDetails", 1, 29,
     {{0x4000, "External E-TTL"}, {0x2000, "Internal Flash"}, {0x0800, "FP Sync Used"},
      {0x0080, "2nd(\"rear\")-Curtain Sync Used"}, {0x0010, "FP Sync Enabled"}}},
    {"FocusMode", 1, 32, {{0, "Single"}, {1, "Continuous"}}},
    {"WhiteBalance", 4, 7,
     {{0, "Auto"}, {1, "Sunny"}, {2, "Cloudy"}, {3, "Tungsten"}, {4, "Flourescent"}, {5, "Flash"}, {6, "Custom"}}},
    {"SequenceNumber", 4, 9, {}},
    {"AFPointUsed", 4, 14, {{4, "Left"}, {2, "Center"}, {1, "Right"}}},
    {"FlashBias", 4, 15,
     {{0, "0 EV"}, {12, "0.33 EV"}, {16, "0.50 EV"}, {20, "0.67 EV"}, {32, "1 EV"}, {44, "1.33 EV"},
      {48, "1.50 EV"}, {52, "1.67 EV"}, {64, "2 EV"}, {65472, "-2 EV"}, {65484, "-1.67 EV"},
      {65488, "-1.50 EV"}, {65492, "-1.33 EV"}, {65504, "-1 EV"}, {65516, "-0.67 EV"}, {65520, "-0.50 EV"},
      {65524, "-0.33 EV"}}},
    {"SubjectDistance", 4, 19, {}},
    {"LongExposureNoiseReduction", 15, 1, {{0, "Off"}, {1, "On"}}},
    {"ShutterExposureLock", 15, 2, {{0, "AF/AE Lock"}, {1, "AE Lock/AF"}, {2, "AF/AF Lock"}, {3, "AE+Release/AE+AF"}}},
    {"MirrorLockup", 15, 3, {{0, "Disable"}, {1, "Enable"}}},
    {"TvAvExposureLevel", 15, 4, {{0, "1/2 Stop"}, {1, "1/3 Stop"}}},
    {"AFAssistLight", 15, 5, {{0, "On (Auto)"}, {1, "Off"}}},
    {"ShutterSpeedInAvMode", 15, 6, {{0, "Automatic"}, {1, "1/200 (Fixed)"}}},
    {"AutoExposureBracketting", 15, 7,
     {{0, "0,-,+/Enabled"}, {1, "0,-,+/Disabled"}, {2, "-,0,+/Enabled"}, {3, "-,0,+/Disabled"}}},
    {"ShutterCurtainSync", 15, 8, {{0, "1st Curtain Sync"}, {1, "2nd Curtain Sync"}}},
    {"LensAutoFocusStop", 15, 9, {{0, "AF Stop"}, {1, "Operate AF"}, {2, "Lock AE And Start Timer"}}},
    {"AutoReductionFillFlash", 15, 10, {{0, "Enable"}, {1, "Disable"}}},
    {"MenuBtnRetPos", 15, 11, {{0, "Top"}, {1, "Previous (Volatile)"}, {2, "Previous"}}},
    {"SETBtnFunctionShooting", 15, 12,
     {{0, "Not Assigned"}, {1, "Change Quality"}, {2, "Change ISO Speed"}, {3, "Select Parameters"}}},
    {"SensorCleaning", 15, 13, {{0, "Enable"}, {1, "Disable"}}},
};

// False, with value untouched, when the array is too short for the position, so an item the camera
// did not write gives no entry. Position 0 is refused as well.
bool ArrayValue(const QList<uint16_t> &array, int position, int &value)
{
    if (position < 1 || position >= array.size())
        return false;
    value = array[position];
    return true;
}

// Null for a number the table does not list; the item then leaves no entry instead of a bare
// number.
const char *TextOf(const ZValueTexts &texts, int value)
{
    for (const auto &[number, text] : texts)
        if (number == value)
            return text;
    return nullptr;
}

} // namespace

// ---- formatters ----

QString FormatExifInteger(int64_t value)
{
    // A missing tag is read as 0, so a real 0 cannot be told from it and neither is written. A
    // Flash value of 0 therefore gives no Flash entry.
    if (value == 0)
        return {};
    return QString::number(value);
}

QString FormatExifDecimal(double value)
{
    if (!std::isfinite(value))
        return {};
    // nearbyint rounds ties to even under the default rounding mode.
    const double rounded = std::nearbyint(value * 100) / 100;
    // Checked again after the rounding: 0.004 becomes 0 and gives no text, and a huge value can
    // overflow to infinity when multiplied by 100.
    if (!std::isfinite(rounded) || rounded == 0)
        return {};
    // The format g with 15 digits drops trailing zeros and hides the binary error of the division:
    // 2.8 stays "2.8". A tie such as 0.125 was rounded from 12.5 to 12 and gives "0.12".
    return QString::number(rounded, 'g', 15);
}

QString FormatExposureTime(double seconds)
{
    if (!std::isfinite(seconds) || seconds == 0)
        return {};
    if (seconds >= 1)
        return FormatExifDecimal(seconds);
    // Short times are written as a fraction with a whole denominator: 0.004 s gives 1/250, and 0.3
    // s gives 3.33, rounded to 1/3. From one second on the decimal form above applies, such as
    // 2.5.
    const double denominator = std::nearbyint(1 / seconds);
    // The limit lies below 2^53, up to which a double holds whole numbers exactly, and well inside
    // int64_t, so the cast is defined.
    if (!std::isfinite(denominator) || std::fabs(denominator) > 9.0e15)
        return {};
    return QStringLiteral("1/") + QString::number(static_cast<int64_t>(denominator));
}

QString FormatShutterSpeed(double value)
{
    if (!std::isfinite(value) || value == 0)
        return {};
    // The value is the base-2 logarithm of the speed. 7 gives 2^7 = 128 and the text "1/128"; -2
    // gives 1 / 0.25 = 4 and the text "4", whole seconds without a fraction.
    const double result = value >= 0 ? std::nearbyint(std::exp2(value)) : std::nearbyint(1 / std::exp2(value));
    if (!std::isfinite(result) || result > 9.0e15)
        return {};
    const QString digits = QString::number(static_cast<int64_t>(result));
    return value >= 0 ? QStringLiteral("1/") + digits : digits;
}

QString FormatAperture(double value)
{
    if (!std::isfinite(value) || value == 0)
        return {};
    // The f-number is the square root of 2 to the power of the value, cut to one decimal and not
    // rounded: 5 gives the root of 32, 5.657, and so the customary 5.6 where rounding would give
    // 5.7.
    return FormatExifDecimal(std::trunc(std::sqrt(std::exp2(value)) * 10) / 10);
}

// ---- Canon maker notes ----

void ReadCanonMakerNotes(const ZCanonMakerNotes &notes, QStringList &list)
{
    // The prefix keeps these entries apart from the EXIF tags of the same name: Canon.FocalLength
    // stands beside FocalLength.
    const auto add = [&list](const char *item, const QString &value) {
        const QString trimmed = TrimValue(value);
        if (!trimmed.isEmpty())
            list.append(EntryText("Canon.", item, trimmed));
    };
    for (const ZCanonItem &item : CameraSettingItems) {
        const QList<uint16_t> &array =
            item.Tag == 1 ? notes.CameraSettings : item.Tag == 4 ? notes.ShotInfo : notes.CustomFunctions;
        int value = 0;
        if (!ArrayValue(array, item.Position, value))
            continue;
        // The items with a rule of their own are recognised by name. Renaming such a row in the
        // table moves it to the plain text lookup, where SelfTimer, having no texts, would give
        // nothing.
        const auto is = [&item](const char *name) { return std::strcmp(item.Name, name) == 0; };
        if (is("SelfTimer")) {
            // The number counts tenths of a second: 100 gives "10 s". Zero is a statement of its
            // own here and is written as Off.
            add(item.Name, value != 0 ? FormatExifDecimal(value / 10.0) + QStringLiteral(" s") : QStringLiteral("Off"));
        } else if (is("FocalLength")) {
            int shortFocal = 0, longFocal = 0;
            // Position 25 holds the units per millimetre, 24 the short end and 23 the long end of
            // the lens. With 32 units, 576 and 1760 give "18 - 55". Zero units would mean a
            // division by zero and give no entry.
            if (value != 0 && ArrayValue(array, 24, shortFocal) && ArrayValue(array, 23, longFocal))
                add(item.Name, FormatExifDecimal(double(shortFocal) / value) + QStringLiteral(" - ") +
                                   FormatExifDecimal(double(longFocal) / value));
        } else if (is("SequenceNumber") || is("SubjectDistance")) {
            add(item.Name, FormatExifInteger(value));
        } else if (is("FlashDetails") || is("AFPointUsed")) {
            // These values are sets of bits, and each known bit that is set makes its own entry:
            // AFPointUsed 6 is 4 + 2 and gives both Left and Center.
            for (const auto &[bit, text] : item.Texts)
                if (value & bit)
                    add(item.Name, QString::fromLatin1(text));
        } else if (const char *text = TextOf(item.Texts, value)) {
            add(item.Name, QString::fromLatin1(text));
        }
    }
    add("ImageType", notes.ImageType);
    add("FirmwareVersion", notes.FirmwareVersion);
    add("ImageNumber", FormatExifInteger(notes.ImageNumber));
    add("OwnerName", notes.OwnerName);
    add("CameraSerialNumber", FormatExifInteger(notes.CameraSerialNumber));
}

// ---- reader ----

QList<ZExifKeyRule> ExifKeyRules()
{
    // Pairs each Exiv2 key of the four tables with its entry name. The user comment and the maker
    // notes are handled outside the tables and do not appear.
    QList<ZExifKeyRule> rules;
    for (const ZNumericTag &tag : NumericTags)
        rules.append(ZExifKeyRule{tag.Key, tag.Name});
    for (const ZTextTag &tag : TextTags)
        rules.append(ZExifKeyRule{tag.Key, tag.Name});
    for (const ZTextTag &tag : WindowsTags)
        rules.append(ZExifKeyRule{tag.Key, tag.Name});
    for (const ZMultiValueTag &tag : MultiValueTags)
        rules.append(ZExifKeyRule{tag.Key, tag.Name});
    return rules;
}

// ---- IPTC ----

namespace {

// Dataset 1:90 names the character set of the other records; ESC % G is UTF-8.
bool DeclaresUtf8(const Exiv2::IptcData &data)
{
    // The first 1:90 dataset decides. Without one, or with another escape sequence, the texts are
    // read as Windows-1252.
    for (const Exiv2::Iptcdatum &datum : data)
        if (datum.record() == 1 && datum.tag() == 90)
            return RawBytes(datum.value(), Exiv2::bigEndian).startsWith(QByteArray("\x1B%G", 3));
    return false;
}

void CollectIptcEntries(const Exiv2::IptcData &data, QStringList &list, bool &added)
{
    if (data.empty())
        return;
    const bool utf8 = DeclaresUtf8(data);
    const auto textOf = [utf8](const Exiv2::Iptcdatum &datum) {
        QByteArray bytes = RawBytes(datum.value(), Exiv2::bigEndian);
        const qsizetype nul = bytes.indexOf('\0');
        if (nul >= 0)
            bytes.truncate(nul);
        return TrimValue(utf8 ? QString::fromUtf8(bytes) : Cp1252ToString(bytes));
    };
    for (const ZIPTCItem &item : IPTCItemTable) {
        QString value;
        bool first = true;
        for (const Exiv2::Iptcdatum &datum : data) {
            if (datum.record() != item.RecordNo || datum.tag() != item.DataSetNo)
                continue;
            // A dataset may repeat, as keywords do; its values are joined in file order: "sea" and
            // "beach" become "sea,beach". The flag first marks the start instead of a test for an
            // empty value, so a blank first value still gets its comma.
            if (!first)
                value += u',';
            value += textOf(datum);
            first = false;
        }
        value = TrimValue(value);
        if (!value.isEmpty()) {
            list.append(QString::fromLatin1(item.Key) + u'=' + value);
            // Only raised here and not cleared, so the start value has to come from the caller.
            added = true;
        }
    }
}

// Returns the image with its metadata parsed; the AutoPtr hands ownership to the caller. Exiv2
// throws for a file it cannot open or understand. A null image is passed on unread, so callers
// test get() before using it.
Exiv2::Image::AutoPtr OpenAndRead(const QString &fileName)
{
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(fileName).toStdString());
    if (image.get())
        image->readMetadata();
    return image;
}

// The EXIF entries of a file read for them alone; the library's errors go to the caller.
void CollectExifOfFile(const QString &fileName, QStringList &entries)
{
    Exiv2::Image::AutoPtr image;
    try {
        image = OpenAndRead(fileName);
    } catch (const std::exception &) {
        CollectExifOfDamagedFile(fileName, entries);
        return;
    }
    if (image.get())
        CollectExifEntries(image->exifData(), entries);
}

// The sorted merge of ReadExifData.
void MergeExifEntries(QStringList &list, QStringList &entries)
{
    if (!list.isEmpty()) {
        // The caller's list may arrive in any order, but AddSorted needs it sorted. Entries
        // already in it win over new ones that are equal ignoring case.
        std::stable_sort(list.begin(), list.end(), LessIgnoringCase);
        for (const QString &entry : std::as_const(entries))
            AddSorted(list, entry);
        return;
    }
    // Into an empty list: sorted at once, of entries equal ignoring case the first made kept.
    std::stable_sort(entries.begin(), entries.end(), LessIgnoringCase);
    const auto end = std::unique(entries.begin(), entries.end(),
                                 [](const QString &a, const QString &b) { return CompareIgnoringCase(a, b) == 0; });
    entries.erase(end, entries.end());
    // Takes the strings over without copying, so the caller must not use entries afterwards.
    list = std::move(entries);
}

} // namespace

// Either list may be null, and that kind is then not read. IPTC comes from fileName itself, EXIF
// from a companion file where one exists. Errors derived from std::exception end inside during the
// reads, and both lists are touched only after them.
ZMetadataFound ReadExifAndIptcData(const QString &fileName, QStringList *exif, QStringList *iptc)
{
    ZMetadataFound found;
    QString companion;
    // An extension that is no registered picture format leaves the EXIF list untouched, whereas
    // IPTC is still tried on such a file.
    const bool exifAsked = exif && FindCompanion(fileName, companion);
    const QString exifSource = companion.isEmpty() ? fileName : companion;

    // Entries are kept apart until each read is complete: on an error of the library half way
    // a list gets none of this file's.
    QStringList exifEntries, iptcEntries;
    bool exifRead = false;
    if (iptc) {
        Exiv2::Image::AutoPtr image;
        bool parsed = false;
        try {
            image = OpenAndRead(fileName);
            // Set between parsing and collecting, so that the two kinds of failure can be told
            // apart: after an error in the IPTC values alone, the parsed image still serves the
            // EXIF read.
            parsed = true;
            if (image.get())
                CollectIptcEntries(image->iptcData(), iptcEntries, found.Iptc);
        } catch (const std::exception &) {
            iptcEntries.clear();
            found.Iptc = false;
        }
        // The same parse serves the EXIF read when the file describes itself; a file the
        // library gave up on is read again below for its EXIF segment alone.
        if (exifAsked && exifSource == fileName && parsed) {
            // Set before the collecting, so an error in there does not lead to a second read of
            // the same file below.
            exifRead = true;
            try {
                if (image.get())
                    CollectExifEntries(image->exifData(), exifEntries);
            } catch (const std::exception &) {
                exifEntries.clear();
            }
        }
    }
    if (exifAsked && !exifRead) {
        try {
            CollectExifOfFile(exifSource, exifEntries);
        } catch (const std::exception &) {
            // Exiv2 raises for files it cannot read and may run out of memory on lying sizes;
            // either way the file has no data for us.
            exifEntries.clear();
        }
    }
    if (exifAsked) {
        MergeExifEntries(*exif, exifEntries);
        // Tells whether the list holds anything after the merge, so entries the caller passed in
        // count as well. found.Iptc, in contrast, tells of this file alone.
        found.Exif = !exif->isEmpty();
    }
    // Appended in the order of IPTCItemTable, without sorting and without a search for repeats.
    if (iptc)
        iptc->append(iptcEntries);
    return found;
}

bool ReadExifData(const QString &fileName, QStringList &list)
{
    return ReadExifAndIptcData(fileName, &list, nullptr).Exif;
}

bool ReadIptcData(const QString &fileName, QStringList &list)
{
    return ReadExifAndIptcData(fileName, nullptr, &list).Iptc;
}

// ---- parsers ----

namespace {

int DigitsAt(const QString &text, int position, int length)
{
    // position counts from 1, as the EXIF form is described.
    const QString part = text.mid(position - 1, length);
    // mid gives fewer characters when the text ends early, so a date without its time part raises
    // here.
    if (part.size() != length)
        throw EConvertError(QStringLiteral("'%1' is not a valid EXIF date and time").arg(text));
    int value = 0;
    for (QChar c : part) {
        // Stricter than toInt, which would let signs and blanks through: an hour written as a
        // blank and an 8 raises.
        if (c < u'0' || c > u'9')
            throw EConvertError(QStringLiteral("'%1' is not a valid EXIF date and time").arg(text));
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

int RationalPart(const QString &text, const QString &part)
{
    bool ok = false;
    const int value = part.toInt(&ok);
    // Zero is refused for either part because ParseRational may divide by the one or the other.
    // Numbers beyond the int range fail in toInt.
    if (!ok || value == 0)
        throw EConvertError(QStringLiteral("'%1' is not a valid rational").arg(text));
    return value;
}

} // namespace

void ParseExifDateTime(const QString &text, QDate &date, QTime &time)
{
    // For "2004:05:17 08:30:00" this reads 2004, 5, 17, 8, 30 and 0. The characters between the
    // numbers are not looked at, and text after position 19 is ignored. All six numbers are read
    // before anything is judged, so a bad digit raises with date and time untouched.
    const int year = DigitsAt(text, 1, 4);
    const int month = DigitsAt(text, 6, 2);
    const int day = DigitsAt(text, 9, 2);
    const int hour = DigitsAt(text, 12, 2);
    const int minute = DigitsAt(text, 15, 2);
    const int second = DigitsAt(text, 18, 2);
    // A year of 0000 stands for no date: date becomes null, time keeps what it had, and no error
    // is raised.
    if (year == 0) {
        date = QDate();
        return;
    }
    const QDate parsedDate(year, month, day);
    if (!parsedDate.isValid())
        throw EConvertError(QStringLiteral("'%1' holds an impossible date").arg(text));
    // Assigned before the time is checked, so when an impossible time such as 25:00:00 raises, the
    // caller already has the day.
    date = parsedDate;
    const QTime parsedTime(hour, minute, second);
    if (!parsedTime.isValid())
        throw EConvertError(QStringLiteral("'%1' holds an impossible time").arg(text));
    time = parsedTime;
}

int ParseRational(const QString &text)
{
    const qsizetype slash = text.indexOf(u'/');
    if (slash < 0)
        throw EConvertError(QStringLiteral("'%1' is not a valid rational").arg(text));
    const int numerator = RationalPart(text, text.left(slash));
    const int denominator = RationalPart(text, text.mid(slash + 1, 100));
    // The sign tells the kind of number. A numerator above the denominator gives the rounded
    // quotient, 10/4 = 2.5 to the even 2; otherwise the result is the negated reciprocal, so 1/250
    // gives -250 and 1/1 gives -1.
    const double result = denominator < numerator ? std::nearbyint(double(numerator) / denominator)
                                                  : -std::nearbyint(double(denominator) / numerator);
    return static_cast<int>(result);
}
