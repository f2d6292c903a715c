// The abstract field, the field list, literals and the conversions the kinds share.
#include "MessageBoxes.h"
#include "Tools.h"
#include "fields/FieldSupport.h"
#include "fields/Fields.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <mutex>
#include <unordered_set>

// ---- errors ----

EConvertError::EConvertError(const QString &message) : std::runtime_error(message.toStdString()) {}

EAbstractError::EAbstractError() : std::runtime_error("Abstract Error") {}

// ---- shared conversions ----

namespace FieldSupport {

namespace {

QString WithFourDigitYear(QString format)
{
    // Two-digit years would read back a century off.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

} // namespace

QLocale UserLocale()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

bool ScaleExact(double x, int decimals, Rounding mode, int64_t &scaled)
{
    if (!std::isfinite(x) || decimals < 0 || decimals > 6)
        return false;
    if (x == 0.0) {
        scaled = 0;
        return true;
    }
    // x = m x 2^e with an integer m of at most 53 bits, so m x 10^decimals fits 128 bits.
    int e = 0;
    const double fraction = std::frexp(std::fabs(x), &e);
    const auto m = static_cast<uint64_t>(std::ldexp(fraction, 53));
    e -= 53;
    using u128 = unsigned __int128;
    const u128 p = static_cast<u128>(m) * static_cast<u128>(kPow10[decimals]);
    u128 q = 0;
    if (e >= 0) {
        // m has 53 bits, so from a shift of 11 on the result is beyond 63 bits.
        if (e > 10)
            return false;
        q = p << e;
    } else {
        const int shift = -e;
        if (shift < 127) {
            q = p >> shift;
            const u128 rest = p - (q << shift);
            const u128 half = static_cast<u128>(1) << (shift - 1);
            if (rest > half || (rest == half && (mode == Rounding::HalfAwayFromZero || (q & 1))))
                ++q;
        }
        // A shift of 127 and more leaves less than half of one unit: zero.
    }
    if (q > static_cast<u128>(std::numeric_limits<int64_t>::max()))
        return false;
    scaled = x < 0 ? -static_cast<int64_t>(q) : static_cast<int64_t>(q);
    return true;
}

// Every float of every exported row comes through here: the digits go into one buffer from the
// right, without a text per part.
void AppendScaled(QString &out, int64_t scaled, int decimals, QChar separator)
{
    decimals = std::clamp(decimals, 0, 6);
    const bool negative = scaled < 0;
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
    char16_t buffer[24];
    char16_t *start = buffer + std::size(buffer);
    for (int i = 0; i < decimals; ++i) {
        *--start = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    }
    if (decimals > 0)
        *--start = separator.unicode();
    do {
        *--start = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (negative)
        *--start = u'-';
    out.append(reinterpret_cast<const QChar *>(start), buffer + std::size(buffer) - start);
}

QString FormatScaled(int64_t scaled, int decimals, QChar separator)
{
    // Every float field of a listed record is written once as the text it was read as.
    QString text;
    text.reserve(24);
    AppendScaled(text, scaled, decimals, separator);
    return text;
}

void AppendFixed(QString &out, double x, int decimals)
{
    int64_t scaled = 0;
    if (ScaleExact(x, decimals, Rounding::HalfEven, scaled))
        AppendScaled(out, scaled, decimals, QLatin1Char('.'));
    else
        out += QString::number(x, 'f', decimals); // beyond 64 bits: no catalogue column holds these
}

QString FormatFixed(double x, int decimals)
{
    QString text;
    AppendFixed(text, x, decimals);
    return text;
}

int32_t TextToInt(const QString &text)
{
    bool ok = false;
    const int32_t value = text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

int64_t TextToInt64(const QString &text)
{
    bool ok = false;
    const int64_t value = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

double TextToFloat(const QString &text)
{
    bool ok = false;
    const double value = UserLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

int64_t TruncToInt64(double x)
{
    // 2^63 is the first double beyond the range.
    if (!std::isfinite(x) || x >= 9223372036854775808.0 || x < -9223372036854775808.0)
        throw EConvertError(QStringLiteral("Invalid floating point operation"));
    return static_cast<int64_t>(x);
}

QString FloatToShortText(double x)
{
    return UserLocale().toString(x, 'g', 15);
}

QString DateFormat()
{
    return WithFourDigitYear(QLocale().dateFormat(QLocale::ShortFormat));
}

QString TimeFormat()
{
    // The long form with the time zone taken out: hours, minutes and seconds.
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

QString DateTimeFormat()
{
    return DateFormat() + QLatin1Char(' ') + TimeFormat();
}

QDate TextToDate(const QString &text)
{
    const QDate date = QLocale().toDate(text.trimmed(), DateFormat());
    if (!date.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    return date;
}

QTime TextToTime(const QString &text)
{
    const QLocale locale;
    QTime time = locale.toTime(text.trimmed(), TimeFormat());
    if (!time.isValid())
        time = locale.toTime(text.trimmed(), QLocale::ShortFormat);
    if (!time.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(text));
    return time;
}

QDateTime TextToDateTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    const qsizetype blank = trimmed.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return QDateTime(TextToDate(trimmed), QTime(0, 0));
    try {
        return QDateTime(TextToDate(trimmed.left(blank)), TextToTime(trimmed.mid(blank + 1)));
    } catch (const EConvertError &) {
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    }
}

QByteArray XmlEscapeText(const QString &text)
{
    // XmlEscape of the XML layer reads Windows-1252; catalogue texts are Unicode and may hold
    // characters that code page does not have.
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case u'"': out += QLatin1String("&quot;"); break;
        case u'&': out += QLatin1String("&amp;"); break;
        case u'\'': out += QLatin1String("&apos;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        default: out += ch;
        }
    }
    return out.toUtf8();
}

} // namespace FieldSupport

// ---- ZField ----

ZColumnName::ZColumnName(const QString &name)
{
    // Left to the end of the process: a field of a static record may still name its column
    // while the statics go.
    struct Hash
    {
        size_t operator()(const QString &text) const { return qHash(text); }
    };
    struct Pool
    {
        std::mutex Lock;
        std::unordered_set<QString, Hash> Names;
    };
    static Pool *const pool = new Pool;
    const std::lock_guard<std::mutex> guard(pool->Lock);
    FText = &*pool->Names.insert(name).first;
}

ZField::ZField(ZFieldOwner *owner, ZColumnName columnName, uint32_t id)
    : FId(id), FColumnName(&columnName.Text()), FOwner(owner)
{
}

ZField::~ZField() = default;

bool ZField::AsBoolean() const { throw EAbstractError(); }
QDate ZField::AsDate() const { throw EAbstractError(); }
QDateTime ZField::AsDateTime() const { throw EAbstractError(); }
ZFieldOwner *ZField::AsDataRecord() { throw EAbstractError(); }
ZFileData ZField::AsFileData() const { throw EAbstractError(); }
double ZField::AsFloat() const { throw EAbstractError(); }
int32_t ZField::AsInteger() const { throw EAbstractError(); }
int64_t ZField::AsInt64() const { throw EAbstractError(); }
QStringList &ZField::AsStrings() { throw EAbstractError(); }
ZRect ZField::AsRect() const { throw EAbstractError(); }
QString ZField::AsString() const { throw EAbstractError(); }
QTime ZField::AsTime() const { throw EAbstractError(); }
QVariant ZField::AsVariant() const { throw EAbstractError(); }

void ZField::SetAsBoolean(bool) { throw EAbstractError(); }
void ZField::SetAsDate(const QDate &) { throw EAbstractError(); }
void ZField::SetAsDateTime(const QDateTime &) { throw EAbstractError(); }
void ZField::SetAsDataRecord(const ZFieldOwner *) { throw EAbstractError(); }
void ZField::SetAsFileData(const ZFileData &) { throw EAbstractError(); }
void ZField::SetAsFloat(double) { throw EAbstractError(); }
void ZField::SetAsInteger(int32_t) { throw EAbstractError(); }
void ZField::SetAsInt64(int64_t) { throw EAbstractError(); }
void ZField::SetAsStrings(const QStringList &) { throw EAbstractError(); }
void ZField::SetAsRect(const ZRect &) { throw EAbstractError(); }
void ZField::SetAsString(const QString &) { throw EAbstractError(); }
void ZField::SetAsTime(const QTime &) { throw EAbstractError(); }
void ZField::SetAsVariant(const QVariant &) { throw EAbstractError(); }
void ZField::AddFieldDef(ZFieldDefs &) const { throw EAbstractError(); }
void ZField::LoadStorageText(const QString &) { throw EAbstractError(); }
QString ZField::GetColumnDdl(uint8_t) const { throw EAbstractError(); }

void ZField::LoadStorageNumber(int64_t digits, int decimals)
{
    LoadStorageText(FieldSupport::FormatScaled(digits, decimals, QLatin1Char('.')));
}

void ZField::LoadStorageUtf8(const char *data, qsizetype size)
{
    LoadStorageText(QString::fromUtf8(data, size));
}

QString ZField::AsHtml() const
{
    return HtmlEncode(AsString());
}

QString ZField::AsMySqlLiteral() const
{
    return AsLiteral(sqlMySql);
}

QString ZField::AsSqlLiteral() const
{
    return AsLiteral(sqlMsSql);
}

QString ZField::AsDisplayText() const
{
    return AsString();
}

QString ZField::AsOracleLiteral() const
{
    return AsLiteral(sqlOracle);
}

QString ZField::AsStorageText() const
{
    return AsString();
}

QString ZField::AsCopyText() const
{
    return AsStorageText();
}

void ZField::Clear()
{
    SetAsVariant(QVariant());
}

void ZField::WriteXml(ZXmlNode parent, bool /*expandReferences*/)
{
    const QByteArray name = FColumnName->toUtf8();
    if (FIsNull)
        AddChildElement(parent, name);
    else
        AddTextElement(parent, name, FieldSupport::XmlEscapeText(AsDisplayText()));
}

QVariant ZField::AsBindValue() const
{
    return QVariant(AsStorageText());
}

void ZField::SetModified()
{
    if (FOwner)
        FOwner->SetModified(true);
}

QString ZField::AsLiteral(uint8_t dialect) const
{
    switch (dialect) {
    case sqlFirebird:
    case sqlMySql:
    case sqlMsSql:
    case sqlOracle: break;
    default: ShowInternalError("D46A1AA446374D8AA744AB91ACB63B2C");
    }
    QString literal;
    AppendLiteral(dialect, literal);
    return literal;
}

void ZField::AppendLiteral(uint8_t dialect, QString &out) const
{
    AppendQuoted(dialect, AsStorageText(), out);
}

QString ZField::QuotedColumnName(uint8_t dialect) const
{
    const QString name = FOwner ? FOwner->TranslateColumnName(dialect, *FColumnName) : *FColumnName;
    return QuoteIdentifier(dialect, name);
}

int32_t ZField::TakeListInteger(QString &text)
{
    qsizetype pos = text.indexOf(QLatin1Char(','));
    if (pos < 0)
        pos = 999; // the old reader looked no further than position 1000
    const int32_t value = FieldSupport::TextToInt(text.left(pos));
    text.remove(0, pos + 1);
    return value;
}

// Both quotings write every row of a dump script: a text with nothing to escape, the usual
// case, is copied in one piece, and one that has something gets its escapes as it is copied.
namespace {

// The literal behind what the text holds already, grown at most once. The quote, the escape
// and the characters escaped are fixed per dialect, so the scan for them is a plain loop the
// compiler can widen.
template <char16_t Quote, char16_t Escape, char16_t... Escaped>
void AppendQuotedText(QStringView text, QString &out)
{
    const auto isEscaped = [](char16_t ch) { return ((ch == Escaped) || ...); };
    const char16_t *from = text.utf16();
    const qsizetype size = text.size();
    qsizetype escapes = 0;
    for (qsizetype i = 0; i < size; ++i)
        escapes += isEscaped(from[i]) ? 1 : 0;
    const qsizetype start = out.size();
    out.resize(start + size + escapes + 2);
    char16_t *to = reinterpret_cast<char16_t *>(out.data()) + start;
    *to++ = Quote;
    if (escapes == 0) {
        std::copy(from, from + size, to);
        to += size;
    } else {
        for (qsizetype i = 0; i < size; ++i) {
            if (isEscaped(from[i]))
                *to++ = Escape;
            *to++ = from[i];
        }
    }
    *to = Quote;
}

void AppendStandardQuoted(QStringView text, QString &out)
{
    AppendQuotedText<u'\'', u'\'', u'\''>(text, out);
}

// The escape letter of each character a MySQL literal must not carry as it is: the quote and the
// backslash, and the control characters a client reading a script line by line would bend (the
// CR of a CRLF, a NUL, the Ctrl-Z that ends a file on Windows); 0 for the others.
constexpr std::array<char16_t, 128> kMySqlEscapes = [] {
    std::array<char16_t, 128> escapes{};
    escapes[u'"'] = u'"';
    escapes[u'\\'] = u'\\';
    escapes[0] = u'0';
    escapes[u'\b'] = u'b';
    escapes[u'\n'] = u'n';
    escapes[u'\r'] = u'r';
    escapes[u'\t'] = u't';
    escapes[0x1A] = u'Z';
    return escapes;
}();

void AppendMySqlQuoted(QStringView text, QString &out)
{
    const auto escapeOf = [](char16_t ch) { return ch < 128 ? kMySqlEscapes[ch] : char16_t(0); };
    const char16_t *from = text.utf16();
    const qsizetype size = text.size();
    qsizetype escapes = 0;
    for (qsizetype i = 0; i < size; ++i)
        escapes += escapeOf(from[i]) != 0 ? 1 : 0;
    const qsizetype start = out.size();
    out.resize(start + size + escapes + 2);
    char16_t *to = reinterpret_cast<char16_t *>(out.data()) + start;
    *to++ = u'"';
    if (escapes == 0) {
        std::copy(from, from + size, to);
        to += size;
    } else {
        for (qsizetype i = 0; i < size; ++i) {
            if (const char16_t escape = escapeOf(from[i])) {
                *to++ = u'\\';
                *to++ = escape;
            } else {
                *to++ = from[i];
            }
        }
    }
    *to = u'"';
}

// Firebird's literals know no escapes, and its script client drops the CR of a CRLF inside one:
// a text with a control character goes as the hexadecimal of its UTF-8, marked as UTF-8 text.
bool HasControlCharacter(QStringView text)
{
    const char16_t *from = text.utf16();
    bool control = false;
    for (qsizetype i = 0; i < text.size(); ++i)
        control |= from[i] < 0x20;
    return control;
}

void AppendFirebirdHex(QStringView text, QString &out)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    out += QLatin1String("_UTF8 x'");
    const qsizetype start = out.size();
    out.resize(start + 2 * bytes.size());
    char16_t *to = reinterpret_cast<char16_t *>(out.data()) + start;
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        *to++ = char16_t(kDigits[value >> 4]);
        *to++ = char16_t(kDigits[value & 15]);
    }
    out += QLatin1Char('\'');
}

} // namespace

QString ZField::QuoteSqlText(const QString &text)
{
    QString out;
    AppendStandardQuoted(text, out);
    return out;
}

QString ZField::QuoteMySqlText(const QString &text)
{
    QString out;
    AppendMySqlQuoted(text, out);
    return out;
}

void ZField::AppendQuoted(uint8_t dialect, QStringView text, QString &out)
{
    if (dialect == sqlMySql)
        AppendMySqlQuoted(text, out);
    else if (dialect == sqlFirebird && HasControlCharacter(text))
        AppendFirebirdHex(text, out);
    else
        AppendStandardQuoted(text, out);
}

QString ZField::QuoteIdentifier(uint8_t dialect, const QString &name)
{
    // MariaDB reserves words that are column names here (maxvalue), so MySQL and MS SQL Server
    // statements quote every identifier.
    switch (dialect) {
    case sqlMySql: {
        QString inner = name;
        inner.replace(QLatin1Char('`'), QLatin1String("``"));
        return QLatin1Char('`') + inner + QLatin1Char('`');
    }
    case sqlMsSql: {
        QString inner = name;
        inner.replace(QLatin1Char(']'), QLatin1String("]]"));
        return QLatin1Char('[') + inner + QLatin1Char(']');
    }
    default: return name;
    }
}

ZField::ZHooks &ZField::Hooks()
{
    if (!FHooks)
        FHooks = std::make_unique<ZHooks>();
    return *FHooks;
}

void ZField::BeginChange()
{
    Changing();
    if (FHooks && FHooks->BeforeChange)
        FHooks->BeforeChange(this);
}

void ZField::EndChange()
{
    SetModified();
    if (FHooks && FHooks->AfterChange)
        FHooks->AfterChange(this);
}

void ZField::Loaded()
{
    if (FHooks && FHooks->AfterLoad)
        FHooks->AfterLoad(this);
}

QString ZField::ColumnDdl(uint8_t dialect, const QString &type, const QString &rest) const
{
    QString ddl = QuotedColumnName(dialect) + QLatin1Char(' ') + type;
    if (!rest.isEmpty())
        ddl += QLatin1Char(' ') + rest;
    return ddl;
}

QString ZField::VarcharType(uint8_t dialect, int32_t length)
{
    if (dialect == sqlOracle)
        return QStringLiteral("varchar2(%1)").arg(length);
    if (dialect == sqlMySql)
        return QStringLiteral("varchar(%1) character set utf8mb4").arg(length);
    return QStringLiteral("varchar(%1)").arg(length);
}

void ZField::SetFromVariant(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool: SetAsBoolean(value.toBool()); break;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::UShort: SetAsInteger(value.toInt()); break;
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong: SetAsInt64(value.toLongLong()); break;
    case QMetaType::Float:
    case QMetaType::Double: SetAsFloat(value.toDouble()); break;
    case QMetaType::QDate: SetAsDate(value.toDate()); break;
    case QMetaType::QDateTime: SetAsDateTime(value.toDateTime()); break;
    case QMetaType::QTime: SetAsTime(value.toTime()); break;
    case QMetaType::QStringList: SetAsStrings(value.toStringList()); break;
    default:
        if (!value.canConvert<QString>())
            throw EConvertError(QStringLiteral("Invalid variant type conversion"));
        SetAsString(value.toString());
    }
}

// ---- ZFieldList ----

namespace Fields {
// The first block of a list: room for a dozen fields, so a record that adds a few takes one
// block, not one per field.
constexpr size_t kMinimumBlock = 1024;
// Beyond this many fields built one by one, the list builds the rest at once: a record used
// this much is edited or written, not only listed.
constexpr size_t kMostBuiltOneByOne = 24;

// The noted values: an offset per layout position (kNoValue for none), then the entries, each a
// tag and its value, unaligned.
using Offset = uint16_t;
constexpr Offset kNoValue = 0xFFFF;
constexpr size_t kMostNotedBytes = 0xFFFE;
enum NoteTag : uint8_t { NoteNullText, NoteText, NoteUtf8, NoteNumber };

template <class T> T ReadNoted(const std::byte *at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

size_t NotedSize(const std::byte *entry)
{
    switch (static_cast<NoteTag>(entry[0])) {
    case NoteNullText: return 1;
    case NoteText: return 1 + sizeof(uint16_t) + 2 * size_t(ReadNoted<uint16_t>(entry + 1));
    case NoteUtf8: return 1 + sizeof(uint16_t) + size_t(ReadNoted<uint16_t>(entry + 1));
    case NoteNumber: return 1 + sizeof(int64_t) + 1;
    }
    ShowInternalError("5B0E8C2A9D7F4E1A8C3B6D2F0A9E7C14");
}

void ReplayNoted(const std::byte *entry, ZLoadTarget &target)
{
    switch (static_cast<NoteTag>(entry[0])) {
    case NoteNullText: target.LoadStorageText(QString()); return;
    case NoteText: {
        const uint16_t length = ReadNoted<uint16_t>(entry + 1);
        if (length == 0) {
            target.LoadStorageText(QStringLiteral("")); // empty, not null: a memo tells them apart
            return;
        }
        QString text(length, Qt::Uninitialized);
        std::memcpy(text.data(), entry + 3, 2 * size_t(length));
        target.LoadStorageText(text);
        return;
    }
    case NoteUtf8:
        target.LoadStorageUtf8(reinterpret_cast<const char *>(entry + 3), ReadNoted<uint16_t>(entry + 1));
        return;
    case NoteNumber:
        target.LoadStorageNumber(ReadNoted<int64_t>(entry + 1), static_cast<int8_t>(entry[9]));
        return;
    }
    ShowInternalError("0D6A4F2E8B1C4A7E9F3D5B8C2E6A1F07");
}

// The position of the id in the entries, or where it belongs.
size_t PlaceOf(const std::vector<ZFieldLayoutEntry> &entries, uint32_t id)
{
    return static_cast<size_t>(std::lower_bound(entries.begin(), entries.end(), id,
                                                [](const ZFieldLayoutEntry &e, uint32_t key) { return e.Id < key; })
                               - entries.begin());
}

Offset OffsetAt(const std::byte *block, size_t position)
{
    return ReadNoted<Offset>(block + position * sizeof(Offset));
}

void SetOffset(std::byte *block, size_t position, size_t offset)
{
    const auto value = static_cast<Offset>(offset);
    std::memcpy(block + position * sizeof(Offset), &value, sizeof(Offset));
}
} // namespace Fields

ZField *ZFieldOwner::MakeLayoutField(ZFieldList &list, const ZFieldLayoutEntry &entry)
{
    (void)list;
    (void)entry;
    ShowInternalError("7C2E9A4B1F6D4B0E8A5C3D9F2B7E1A64");
}

ZFieldList::~ZFieldList()
{
    Clear();
}

void *ZFieldList::Allocate(size_t size, size_t align)
{
    void *place = FFree;
    if (!FFree || !std::align(align, size, place, FLeft)) {
        // Each block twice the one before, up to 16 times the first: a record of a hundred
        // fields built together takes a few blocks.
        const size_t blockSize = std::max(size + align, Fields::kMinimumBlock << std::min<size_t>(FBlocks.size(), 4));
        FBlocks.push_back(std::make_unique_for_overwrite<std::byte[]>(blockSize));
        place = FBlocks.back().get();
        FLeft = blockSize;
        if (!std::align(align, size, place, FLeft))
            ShowInternalError("3E8D5B0A71C94F26A4D2B96E0C15F7A8");
    }
    FFree = static_cast<std::byte *>(place) + size;
    FLeft -= size;
    return place;
}

void ZFieldList::Release(const Mark &mark)
{
    if (mark.Blocks != FBlocks.size())
        return;
    FFree = mark.Free;
    FLeft = mark.Left;
}

int ZFieldList::Count() const
{
    return static_cast<int>(FLayout ? FLayout->Entries.size() : FItems.size());
}

int ZFieldList::BuiltCount() const
{
    return static_cast<int>(FLayout ? FBuilt.size() : FItems.size());
}

ZField *ZFieldList::GetField(int index) const
{
    if (!FLayout)
        return FItems[static_cast<size_t>(index)].FField;
    if (index < 0 || static_cast<size_t>(index) >= FLayout->Entries.size())
        ShowInternalError("2F8B6D0A4C1E4F7A9B3E5D8C0A2F6B19");
    return LayoutField(static_cast<size_t>(index));
}

const QString &ZFieldList::ColumnNameAt(int index) const
{
    if (FLayout)
        return FLayout->Entries[static_cast<size_t>(index)].Name.Text();
    return FItems[static_cast<size_t>(index)].FField->ColumnName();
}

ZField *ZFieldList::FieldByID(uint32_t id) const
{
    int index = 0;
    return FindInsertPos(id, index);
}

size_t ZFieldList::LayoutPosition(uint32_t id) const
{
    return Fields::PlaceOf(FLayout->Entries, id);
}

std::vector<ZFieldList::ZBuilt>::iterator ZFieldList::BuiltAt(size_t position) const
{
    return std::lower_bound(FBuilt.begin(), FBuilt.end(), position,
                            [](const ZBuilt &b, size_t key) { return b.Position < key; });
}

ZField *ZFieldList::FindInsertPos(uint32_t id, int &index) const
{
    if (FLayout) {
        const size_t position = LayoutPosition(id);
        index = static_cast<int>(position);
        return position < FLayout->Entries.size() && FLayout->Entries[position].Id == id ? LayoutField(position)
                                                                                         : nullptr;
    }
    // Records add their fields in the order of their ids, so a new one mostly goes last.
    if (FItems.empty() || FItems.back()->Id() < id) {
        index = static_cast<int>(FItems.size());
        return nullptr;
    }
    const auto it = std::lower_bound(FItems.begin(), FItems.end(), id,
                                     [](const ZFieldSlot &f, uint32_t key) { return f->Id() < key; });
    index = static_cast<int>(it - FItems.begin());
    return (it != FItems.end() && (*it)->Id() == id) ? it->get() : nullptr;
}

ZField *ZFieldList::FieldByName(const QString &columnName) const
{
    for (int i = 0; i < Count(); ++i)
        if (ColumnNameAt(i) == columnName)
            return GetField(i);
    return nullptr;
}

void ZFieldList::InsertSlot(int index, ZFieldSlot slot)
{
    // Most records have dozens of fields: grown from one by doubling, the list would be copied
    // into a new block several times for each record of a listing.
    if (FItems.size() == FItems.capacity())
        FItems.reserve(std::max<size_t>(FItems.size() * 2, 16));
    FItems.insert(FItems.begin() + index, slot);
}

ZField *ZFieldList::Insert(int index, std::unique_ptr<ZField> field)
{
    BuildAll();
    ZField *raw = field.get();
    InsertSlot(index, ZFieldSlot(raw, true));
    field.release();
    return raw;
}

ZField *ZFieldList::AddSorted(std::unique_ptr<ZField> field)
{
    BuildAll();
    int index = 0;
    if (FindInsertPos(field->Id(), index))
        return nullptr;
    return Insert(index, std::move(field));
}

void ZFieldList::FreeField(ZField *field, bool ownBlock) const
{
    if (ownBlock)
        delete field;
    else
        field->~ZField();
}

void ZFieldList::Clear()
{
    for (const ZFieldSlot &slot : FItems)
        FreeField(slot.FField, slot.FOwnBlock);
    for (const ZBuilt &built : FBuilt)
        FreeField(built.Field, built.OwnBlock);
    FItems.clear();
    FBuilt.clear();
    FLayout.reset();
    FNoted.reset();
    FMaker = nullptr;
    FBlocks.clear();
    FFree = nullptr;
    FLeft = 0;
}

void ZFieldList::UseLayout(std::shared_ptr<const ZFieldLayout> layout, ZFieldOwner *owner)
{
    BuildAll();
    const auto &entries = layout->Entries;
    std::vector<ZBuilt> built;
    built.reserve(FItems.size());
    for (const ZFieldSlot &slot : FItems) {
        const size_t position = Fields::PlaceOf(entries, slot->Id());
        if (position == entries.size() || entries[position].Id != slot->Id()) {
            // No place for this field: the layout's others are built at once beside it.
            FLayout = layout;
            FMaker = owner;
            for (const ZFieldLayoutEntry &entry : entries) {
                int index = 0;
                if (!FindInsertPos(entry.Id, index))
                    InsertSlot(index, MakeFromLayout(entry, nullptr));
            }
            FLayout.reset();
            FMaker = nullptr;
            return;
        }
        built.push_back({slot.FField, static_cast<uint32_t>(position), slot.FOwnBlock});
    }
    FItems.clear();
    FItems.shrink_to_fit();
    FBuilt = std::move(built);
    FLayout = std::move(layout);
    FMaker = owner;
    FNoted.reset();
}

ZFieldSlot ZFieldList::MakeFromLayout(const ZFieldLayoutEntry &entry, const std::byte *noted) const
{
    auto &self = const_cast<ZFieldList &>(*this);
    const bool ownBlock = BuildsOwnBlocks();
    ZField *field = FMaker->MakeLayoutField(self, entry);
    // The noted value belongs to the load that is over: the owner hears of no change.
    if (noted) {
        try {
            Fields::ReplayNoted(noted, *field);
        } catch (...) {
            FreeField(field, ownBlock);
            throw;
        }
    }
    field->FOwner = FMaker;
    return ZFieldSlot(field, ownBlock);
}

const std::byte *ZFieldList::NotedValue(size_t position) const
{
    if (!FNoted)
        return nullptr;
    const Fields::Offset offset = Fields::OffsetAt(FNoted.get(), position);
    return offset == Fields::kNoValue ? nullptr : FNoted.get() + offset;
}

ZField *ZFieldList::LayoutField(size_t position) const
{
    if (const auto it = BuiltAt(position); it != FBuilt.end() && it->Position == position)
        return it->Field;
    if (FBuilt.size() >= Fields::kMostBuiltOneByOne) {
        BuildAll();
        return FItems[position].FField;
    }
    const ZFieldSlot made = MakeFromLayout(FLayout->Entries[position], NotedValue(position));
    // Looked up again: a hook given while the field was made may have built another.
    FBuilt.insert(BuiltAt(position), ZBuilt{made.FField, static_cast<uint32_t>(position), made.FOwnBlock});
    return made.FField;
}

void ZFieldList::BuildAll() const
{
    if (!FLayout)
        return;
    const size_t count = FLayout->Entries.size();
    std::vector<ZFieldSlot> items;
    items.reserve(count);
    auto next = FBuilt.begin();
    FBuildingAll = true;
    const struct ZEnd
    {
        bool &Flag;
        ~ZEnd() { Flag = false; }
    } end{FBuildingAll};
    try {
        for (size_t position = 0; position < count; ++position) {
            if (next != FBuilt.end() && next->Position == position) {
                items.push_back(ZFieldSlot(next->Field, next->OwnBlock));
                ++next;
            } else {
                items.push_back(MakeFromLayout(FLayout->Entries[position], NotedValue(position)));
            }
        }
    } catch (...) {
        // The list stays as it was: what was built here goes, the fields built before stay.
        for (const ZFieldSlot &slot : items)
            if (std::none_of(FBuilt.begin(), FBuilt.end(), [&slot](const ZBuilt &b) { return b.Field == slot.FField; }))
                FreeField(slot.FField, slot.FOwnBlock);
        throw;
    }
    FItems = std::move(items);
    FBuilt.clear();
    FBuilt.shrink_to_fit();
    FLayout.reset();
    FNoted.reset();
    // FMaker stays: a field noted by a load under way is still built by it.
}

// ---- ZFieldList::ZRowLoad ----

namespace Fields {
// The scratch of the loads of one thread: a listing loads thousands of rows, one after another.
struct LoadScratch
{
    std::vector<std::byte> Bytes;
    bool Busy = false;
};
thread_local LoadScratch tScratch;
} // namespace Fields

ZFieldList::ZRowLoad::ZRowLoad(ZFieldList &fields) : FFields(fields)
{
    FNote.Load = this;
    if (!fields.FLayout)
        return;
    if (Fields::tScratch.Busy) {
        FScratch = &FOwnScratch;
    } else {
        Fields::tScratch.Busy = true;
        FScratch = &Fields::tScratch.Bytes;
    }
    const size_t offsets = fields.FLayout->Entries.size() * sizeof(Fields::Offset);
    std::memset(Room(offsets), 0xFF, offsets);
}

std::byte *ZFieldList::ZRowLoad::Room(size_t bytes)
{
    std::vector<std::byte> &scratch = *FScratch;
    const size_t offset = FUsed;
    if (offset + bytes > scratch.size())
        scratch.resize(std::max(offset + bytes, 2 * scratch.size()));
    FUsed = offset + bytes;
    return scratch.data() + offset;
}

ZLoadTarget &ZFieldList::ZRowLoad::Target(int index)
{
    const auto position = static_cast<size_t>(index);
    if (!FFields.FLayout)
        return *FFields.FItems[position].FField;
    if (const auto it = FFields.BuiltAt(position); it != FFields.FBuilt.end() && it->Position == position)
        return *it->Field;
    FNote.Index = index;
    return FNote;
}

std::byte *ZFieldList::ZRowLoad::Entry(size_t bytes)
{
    const size_t offset = FUsed;
    if (!FFields.FLayout)
        return nullptr;
    if (offset + bytes > Fields::kMostNotedBytes) {
        LeaveLayout();
        return nullptr;
    }
    std::byte *entry = Room(bytes);
    Fields::SetOffset(FScratch->data(), static_cast<size_t>(FNote.Index), offset);
    return entry;
}

void ZFieldList::ZRowLoad::LeaveLayout()
{
    FFields.BuildAll();
    std::vector<std::byte> &scratch = *FScratch;
    const size_t count = std::min(FFields.FItems.size(), FUsed / sizeof(Fields::Offset));
    for (size_t position = 0; position < count; ++position)
        if (const Fields::Offset offset = Fields::OffsetAt(scratch.data(), position); offset != Fields::kNoValue)
            Fields::ReplayNoted(scratch.data() + offset, *FFields.FItems[position].FField);
    FUsed = 0;
}

bool ZFieldList::ZRowLoad::KeepUnreached()
{
    std::vector<std::byte> &scratch = *FScratch;
    const size_t count = FFields.FLayout->Entries.size();
    auto built = FFields.FBuilt.cbegin();
    for (size_t position = 0; position < count; ++position) {
        while (built != FFields.FBuilt.cend() && built->Position < position)
            ++built;
        if ((built != FFields.FBuilt.cend() && built->Position == position)
            || Fields::OffsetAt(scratch.data(), position) != Fields::kNoValue)
            continue;
        const std::byte *old = FFields.NotedValue(position);
        if (!old)
            continue;
        const size_t size = Fields::NotedSize(old);
        const size_t offset = FUsed;
        if (offset + size > Fields::kMostNotedBytes)
            return false;
        std::memcpy(Room(size), old, size);
        Fields::SetOffset(scratch.data(), position, offset);
    }
    return true;
}

ZFieldList::ZRowLoad::~ZRowLoad()
{
    if (!FScratch)
        return;
    std::vector<std::byte> &scratch = *FScratch;
    // A position the load did not reach keeps what was noted for it before.
    if (FFields.FLayout && !KeepUnreached())
        LeaveLayout();
    if (FFields.FLayout) {
        auto block = std::make_unique_for_overwrite<std::byte[]>(FUsed);
        std::memcpy(block.get(), scratch.data(), FUsed);
        FFields.FNoted = std::move(block);
    } else {
        // The list left its layout during the load: the fields take what was noted for them.
        LeaveLayout();
    }
    if (FScratch == &Fields::tScratch.Bytes)
        Fields::tScratch.Busy = false;
}

void ZFieldList::ZRowLoad::ZNote::LoadStorageText(const QString &text)
{
    if (text.isNull()) {
        if (std::byte *entry = Load->Entry(1)) {
            entry[0] = std::byte{Fields::NoteNullText};
            return;
        }
    } else if (text.size() <= 0xFFFF) {
        const auto length = static_cast<uint16_t>(text.size());
        if (std::byte *entry = Load->Entry(3 + 2 * size_t(length))) {
            entry[0] = std::byte{Fields::NoteText};
            std::memcpy(entry + 1, &length, sizeof length);
            std::memcpy(entry + 3, text.constData(), 2 * size_t(length));
            return;
        }
    }
    Load->FFields.GetField(Index)->LoadStorageText(text);
}

void ZFieldList::ZRowLoad::ZNote::LoadStorageNumber(int64_t digits, int decimals)
{
    if (std::byte *entry = Load->Entry(10)) {
        entry[0] = std::byte{Fields::NoteNumber};
        std::memcpy(entry + 1, &digits, sizeof digits);
        entry[9] = static_cast<std::byte>(static_cast<int8_t>(decimals));
        return;
    }
    Load->FFields.GetField(Index)->LoadStorageNumber(digits, decimals);
}

void ZFieldList::ZRowLoad::ZNote::LoadStorageUtf8(const char *data, qsizetype size)
{
    if (size >= 0 && size <= 0xFFFF) {
        const auto length = static_cast<uint16_t>(size);
        if (std::byte *entry = Load->Entry(3 + size_t(length))) {
            entry[0] = std::byte{Fields::NoteUtf8};
            std::memcpy(entry + 1, &length, sizeof length);
            std::memcpy(entry + 3, data, size_t(length));
            return;
        }
    }
    Load->FFields.GetField(Index)->LoadStorageUtf8(data, size);
}

