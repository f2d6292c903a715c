// The 46 columns of the picture lists: title, display text, sort key and alignment.
#include "entities/Bild.h"

#include "ByteSize.h"
#include "Language.h"
#include "PrgConfig.h"
#include "SortKeys.h"
#include "entities/Film.h"
#include "entities/Volume.h"
#include "records/ColumnTable.h"
#include "entities/EntrySupport.h"

#include <QLocale>

#include <cmath>

using entrysupport::CaptionOf;
using entrysupport::IsKey;

namespace {

// Columns of the referenced rows.
constexpr uint32_t kTrayNumber = 101;
constexpr uint32_t kQualityLevel = 101;

// Keys for missing values in ascending order, chosen high so that they fall behind the values
// present. The numeric ones have the width of the keys they are compared with, since keys are
// compared as text. In descending order an empty text or "0" takes their place.
const QString kNoText = QStringLiteral("ZZZZZZZZZZ");
const QString kNoNumber = QStringLiteral("9999999999");
const QString kNoDate = QStringLiteral("99999999");
const QString kNoTime = QStringLiteral("999999");
const QString kNoCoordinate = QStringLiteral("999:99:9999:Z");

struct ZColumnInfo
{
    int Title;  // language text of the column's title
    bool Right; // right-aligned
};

// The entry at index n - 1 describes column n, so column 2 has title text 555 and is
// right-aligned. Entries must keep the order of the case labels in Text and Key; too few of them
// would compile and leave zeros at the end.
constexpr ZColumnInfo kColumns[ZBild::ColumnCount] = {
    {295, false}, {555, true},  {293, false}, {79, true},   {556, true},  {530, false}, {557, false}, {564, false},
    {558, true},  {72, false},  {534, false}, {535, false}, {559, false}, {560, true},  {561, true},  {562, false},
    {563, false}, {302, false}, {303, false}, {579, false}, {580, false}, {81, false},  {82, false},  {83, false},
    {578, false}, {577, true}, {576, true}, {575, false}, {574, true}, {573, true}, {572, true}, {571, true},
    {569, true},  {570, true},  {568, true},  {567, true},  {566, false}, {565, false}, {532, true},  {224, false},
    {581, true},  {582, true},  {583, true},  {584, false}, {585, false}, {610, false},
};


// Delphi's "%.Nd": at least N digits, the minus sign in front of them.
QString Digits(int64_t value, int digits)
{
    // The sign is taken off before padding, because the fill zeros could otherwise land in front
    // of it. Digits(-7, 3) gives -007, and Digits(12345, 3) gives 12345: a longer number is not
    // cut.
    const QString text = QStringLiteral("%1").arg(value < 0 ? -value : value, digits, 10, QLatin1Char('0'));
    return value < 0 ? QLatin1Char('-') + text : text;
}


QString ReferenceCaption(const ZBild &picture, uint32_t id)
{
    ZField *field = picture.FieldByID(id);
    // The key is tested first, so a reference to none gives an empty text and not the caption of a
    // placeholder record.
    return field && IsKey(field->AsString()) ? CaptionOf(field->AsDataRecord()) : QString();
}

// A missing field, record or column counts as 0, so callers that must tell none from 0 test the
// key beforehand.
int32_t IntegerOfReferenced(const ZBild &picture, uint32_t id, uint32_t column)
{
    ZField *field = picture.FieldByID(id);
    ZFieldOwner *record = field ? field->AsDataRecord() : nullptr;
    const ZField *value = record ? record->GetFields().FieldByID(column) : nullptr;
    return value ? value->AsInteger() : 0;
}

// The value x 1000 with its fraction cut off. The field holds a fixed number of decimals, so the
// product is whole; it is made from the decimal digits so that no binary rounding can cut it one
// short.
int64_t Thousandths(const ZField &field)
{
    const auto *number = dynamic_cast<const ZFloatField *>(&field);
    // Capped at 3 so that the exponent 3 - decimals below cannot turn negative. A field that is
    // not a float field counts as having no decimals and is rounded to a whole number.
    const int decimals = number ? qBound(0, number->Decimals(), 3) : 0;
    const double scale = std::pow(10.0, decimals);
    // For 2.8 with one decimal the scale is 10, this gives 28, and the factor 100 below makes it
    // 2800.
    const auto scaled = static_cast<int64_t>(std::llround(field.AsFloat() * scale));
    return scaled * static_cast<int64_t>(std::pow(10.0, 3 - decimals));
}

// Reads one picture for one request. It holds only a reference, so it must not outlive the
// picture. Text and Key are separate switches over the same column numbers, and DigitKey repeats
// two cases of Key; a change to a column usually touches more than one of them.
class ZColumnReader
{
public:
    ZColumnReader(const ZBild &picture, bool descending) : P(picture), FDescending(descending) {}

    QString Text(int column) const;
    QString Key(int column) const;
    bool DigitKey(int column, ZDigitSortKey &key) const;

private:
    // The pointer is used untested, so only ids of fields that a picture has may be passed.
    ZField &F(uint32_t id) const { return *P.FieldByID(id); }
    // By default the descending key is empty, which is smaller than any other text and so comes
    // last when the order is reversed.
    QString Missing(const QString &ascending, const QString &descending = QString()) const
    {
        return FDescending ? descending : ascending;
    }
    QString TextKey(const QString &text) const { return text.isEmpty() ? Missing(kNoText) : text; }
    int FilmNumber() const
    {
        // The shared film is used, so filling a list does not give each picture its own film copy.
        // No film counts as number 0.
        const ZFilm *film = P.SharedFilm();
        return film ? film->FieldByID(ZFilm::FieldNummer)->AsInteger() : 0;
    }
    QString VolumeCaption() const
    {
        const std::unique_ptr<ZVolume> volume = P.GetVolume();
        return volume ? CaptionOf(volume.get()) : QString();
    }
    QString FloatText(uint32_t id, double minimum) const
    {
        // Values below the minimum count as not entered and show as empty; FloatKey must be given
        // the same minimum so that text and key agree.
        return F(id).AsFloat() >= minimum ? F(id).AsDisplayText() : QString();
    }
    QString FloatKey(uint32_t id, double minimum) const
    {
        // 5.6 with one decimal becomes 0000005600. The descending key "0" is a prefix of such keys
        // and therefore smaller than them.
        return F(id).AsFloat() >= minimum ? Digits(Thousandths(F(id)), 10) : Missing(kNoNumber, QStringLiteral("0"));
    }
    QString FilterText(uint32_t id) const { return F(id).AsInteger() != 0 ? F(id).AsString() : QString(); }
    QString FilterKey(uint32_t id) const
    {
        // The factor 1000 gives the filter values the scale of FloatKey: 15 becomes 0000015000.
        // The value is widened first so that the product cannot overflow an int.
        return F(id).AsInteger() != 0 ? Digits(int64_t(F(id).AsInteger()) * 1000, 10) : Missing(kNoNumber, QStringLiteral("0"));
    }
    QString SortNumberText(uint32_t id) const { return F(id).AsInteger() >= 1 ? F(id).AsString() : QString(); }
    QString SortNumberKey(uint32_t id) const
    {
        // Eight digits, the width of 99999999: sort number 7 becomes 00000007. Numbers below 1
        // count as not set.
        return F(id).AsInteger() >= 1 ? Digits(F(id).AsInteger(), 8) : Missing(kNoDate, QStringLiteral("0"));
    }
    bool CoordinateMissing(uint32_t id) const
    {
        // A coordinate can be missing in two ways, as null or as the stored empty text, and both
        // must count as missing in Text and in Key.
        return F(id).IsNull() || F(id).AsStorageText() == ZCoordField::EmptyText;
    }
    // The stored text is compared, not the displayed one, so the key does not depend on how dates
    // are shown.
    QString DateKey(uint32_t id) const { return F(id).AsDate().isValid() ? F(id).AsStorageText() : Missing(kNoDate); }

    const ZBild &P;
    bool FDescending;
};

QString ZColumnReader::Text(int column) const
{
    switch (column) {
    case 1: return QString::number(FilmNumber());
    case 2: return F(ZBild::FieldFilmPos).AsString();
    case 3: return P.GetFilmPosText();
    case 4:
        // The tray is shown by its number, not its caption. The key test keeps a picture without a
        // tray from showing 0.
        return IsKey(F(ZBild::FieldDiaMagazin).AsString())
                   ? QString::number(IntegerOfReferenced(P, ZBild::FieldDiaMagazin, kTrayNumber))
                   : QString();
    case 5: return F(ZBild::FieldDiaMagazinPos).AsInteger() > 0 ? F(ZBild::FieldDiaMagazinPos).AsString() : QString();
    case 6: return P.GetDisplayCaption();
    case 7:
        if (F(ZBild::FieldMakeDate).AsDate().isValid())
            return F(ZBild::FieldMakeDate).AsDisplayText();
        // The import date stands in for an invalid shooting date only when the option is on;
        // without a configuration the text is empty.
        return Config && Config->GetUseImportDate() ? F(ZBild::FieldImported).AsDisplayText() : QString();
    case 8: return F(ZBild::FieldMakeTime).AsDisplayText();
    case 9: return P.GetSizeText();
    case 10: return ReferenceCaption(P, ZBild::FieldQualitaet);
    case 11: return F(ZBild::FieldGruppe).AsString();
    case 12: return F(ZBild::FieldStandpunkt).AsString();
    case 13: return F(ZBild::FieldOrgNam).AsString();
    case 14: return F(ZBild::FieldWidth).AsString();
    case 15: return F(ZBild::FieldHeight).AsString();
    case 16: return P.GetExportCaption();
    case 17: return F(ZBild::FieldAblage).AsString();
    case 18: return ReferenceCaption(P, ZBild::FieldLagerOrt);
    case 19: return ReferenceCaption(P, ZBild::FieldLagerPlatz);
    case 20: return F(ZBild::FieldImported).AsDisplayText();
    case 21: return P.GetFullFileName();
    case 22: return ReferenceCaption(P, ZBild::FieldLand);
    case 23: return ReferenceCaption(P, ZBild::FieldRegion);
    case 24: return ReferenceCaption(P, ZBild::FieldStadt);
    // Goes through GetFilm, so reading this column gives the picture its own copy of the film.
    // Column 28 does the same.
    case 25: return CaptionOf(P.GetEffectiveCopyright()->AsDataRecord());
    case 26: return FloatText(ZBild::FieldBlende, 1);
    case 27: return FloatText(ZBild::FieldBrennweite, 1);
    case 28: return CaptionOf(P.GetEffectivePositiveProcess()->AsDataRecord());
    case 29: return FloatText(ZBild::FieldVergroesserung, 0.1);
    case 30: return FloatText(ZBild::FieldLabBlende, 1);
    case 31: return FloatText(ZBild::FieldLabZeit, 0.1);
    case 32: return F(ZBild::FieldGradation).AsString();
    case 33: return FilterText(ZBild::FieldFilterCyan);
    case 34: return FilterText(ZBild::FieldFilterMagenta);
    case 35: return FilterText(ZBild::FieldFilterYellow);
    case 36: {
        const ZField &time = F(ZBild::FieldBelichtungszeit);
        const double value = time.AsFloat();
        if (time.IsNull() || value == 0)
            return QString();
        if (value > 0)
            return time.AsDisplayText();
        // A negative value holds the denominator of a fraction of a second: -250 shows as 1/250.
        // Positive values are whole or partial seconds and are shown as they are.
        return QStringLiteral("1/") + QString::number(static_cast<int64_t>(std::trunc(-value)));
    }
    case 37: return ReferenceCaption(P, ZBild::FieldKamera);
    case 38: return ReferenceCaption(P, ZBild::FieldObjektiv);
    case 39: {
        const int64_t size = F(ZBild::FieldSize).AsInt64();
        return size >= 1 ? FormatByteSize(size) : QString();
    }
    case 40: return VolumeCaption();
    case 41: return SortNumberText(ZBild::FieldSortOrder1);
    case 42: return SortNumberText(ZBild::FieldSortOrder2);
    case 43: return SortNumberText(ZBild::FieldSortOrder3);
    case 44: return CoordinateMissing(ZBild::FieldLatitude) ? QString() : F(ZBild::FieldLatitude).AsDisplayText();
    case 45: return CoordinateMissing(ZBild::FieldLongitude) ? QString() : F(ZBild::FieldLongitude).AsDisplayText();
    case 46: return ReferenceCaption(P, ZBild::FieldProjektion);
    default: return QString();
    }
}

QString ZColumnReader::Key(int column) const
{
    switch (column) {
    case 1: return Digits(FilmNumber(), 10);
    case 2: return P.GetPositionText();
    // Film 12, position 7 gives 0000000012-007. The film number is padded here, unlike in the
    // displayed 12-007, so that film 2 sorts before film 12.
    case 3: return Digits(FilmNumber(), 10) + QLatin1Char('-') + Digits(F(ZBild::FieldFilmPos).AsInteger(), 3);
    case 4:
        return IsKey(F(ZBild::FieldDiaMagazin).AsString())
                   ? Digits(IntegerOfReferenced(P, ZBild::FieldDiaMagazin, kTrayNumber), 10)
                   : Missing(kNoNumber);
    case 5: {
        const int position = F(ZBild::FieldDiaMagazinPos).AsInteger();
        // No position gives ten nines or ten zeros, the same width as a real position.
        return position > 0 ? Digits(position, 10) : Digits(FDescending ? 0 : 9999999999LL, 10);
    }
    case 6: return P.GetDisplayCaption();
    case 7: return DateKey(ZBild::FieldMakeDate);
    case 8: return F(ZBild::FieldMakeTime).IsNull() ? Missing(kNoTime) : F(ZBild::FieldMakeTime).AsStorageText();
    case 9: return Digits(P.GetPixelCount(), 10);
    case 10:
        // Sorted by the level number of the quality row, while Text shows its caption, so the
        // order follows the levels and not the alphabet.
        return IsKey(F(ZBild::FieldQualitaet).AsString())
                   ? Digits(IntegerOfReferenced(P, ZBild::FieldQualitaet, kQualityLevel), 10)
                   : Missing(kNoNumber);
    case 11: return TextKey(F(ZBild::FieldGruppe).AsString());
    case 12: return TextKey(F(ZBild::FieldStandpunkt).AsString());
    case 13: return TextKey(F(ZBild::FieldOrgNam).AsString());
    case 14: return Digits(F(ZBild::FieldWidth).AsInteger(), 10);
    case 15: return Digits(F(ZBild::FieldHeight).AsInteger(), 10);
    case 16: return P.GetExportCaption();
    case 17: return TextKey(F(ZBild::FieldAblage).AsString());
    case 20: return DateKey(ZBild::FieldImported);
    // The field itself is tested, because with a volume the full name contains the path even when
    // no file name is entered.
    case 21: return F(ZBild::FieldFileName).AsString().isEmpty() ? Missing(kNoDate) : P.GetFullFileName();
    case 18:
    case 19:
    case 22:
    case 23:
    case 24:
    case 25:
    case 28:
    case 37:
    case 38:
    case 40:
    // These columns sort by the text they show; an empty text gets the key for missing text.
    case 46: return TextKey(Text(column));
    case 26: return FloatKey(ZBild::FieldBlende, 1);
    case 27: return FloatKey(ZBild::FieldBrennweite, 1);
    case 29: return FloatKey(ZBild::FieldVergroesserung, 0.1);
    case 30: return FloatKey(ZBild::FieldLabBlende, 1);
    case 31: return FloatKey(ZBild::FieldLabZeit, 0.1);
    case 32: return TextKey(F(ZBild::FieldGradation).AsString());
    case 33: return FilterKey(ZBild::FieldFilterCyan);
    case 34: return FilterKey(ZBild::FieldFilterMagenta);
    case 35: return FilterKey(ZBild::FieldFilterYellow);
    case 36: {
        const ZField &time = F(ZBild::FieldBelichtungszeit);
        const double value = time.AsFloat();
        if (time.IsNull() || value == 0)
            return Missing(kNoText);
        // Fractions of a second come out as a minus sign and ten digits: they sort before the
        // whole seconds, and the shorter time first.
        if (value < 0)
            return Digits(static_cast<int64_t>(std::trunc(-value)) - 999999, 10);
        return Digits(static_cast<int64_t>(std::trunc(value)), 10);
    }
    case 39: {
        const int64_t size = F(ZBild::FieldSize).AsInt64();
        return size >= 1 ? Digits(size, 10) : Missing(kNoNumber, QStringLiteral("0"));
    }
    case 41: return SortNumberKey(ZBild::FieldSortOrder1);
    case 42: return SortNumberKey(ZBild::FieldSortOrder2);
    case 43: return SortNumberKey(ZBild::FieldSortOrder3);
    case 44:
        // The stored form is used because the displayed one is made for reading.
        return CoordinateMissing(ZBild::FieldLatitude) ? Missing(kNoCoordinate) : F(ZBild::FieldLatitude).AsStorageText();
    case 45:
        return CoordinateMissing(ZBild::FieldLongitude) ? Missing(kNoCoordinate) : F(ZBild::FieldLongitude).AsStorageText();
    default: return QString();
    }
}

// What Key writes for these columns, digit by digit.
bool ZColumnReader::DigitKey(int column, ZDigitSortKey &key) const
{
    switch (column) {
    // The widths must stay equal to those in Key, or the two ways of sorting a column would
    // differ.
    case 1: return key.AppendNumber(FilmNumber(), 10);
    case 3:
        // The chain stops at the first part that does not fit, which may leave the key half
        // filled; it is usable only when the result is true.
        return key.AppendNumber(FilmNumber(), 10) && key.Append(QLatin1Char('-'))
               && key.AppendNumber(F(ZBild::FieldFilmPos).AsInteger(), 3);
    default: return false;
    }
}

} // namespace

QString ZBild::GetColumnValue(int request, int column, bool descending) const
{
    // Checked before the table is indexed. This holds for every request, so even an alignment
    // request gets this text for a bad column.
    if (column < 1 || column > ColumnCount)
        return QStringLiteral("<unknown column>");
    const ZColumnInfo &info = kColumns[column - 1];
    const ZColumnReader reader(*this, descending);
    switch (request) {
    case ColumnSortKey: return reader.Key(column);
    case ColumnTitle: return GetLangText(info.Title);
    case ColumnText: return reader.Text(column);
    case ColumnAlignment: return info.Right ? QStringLiteral("1") : QStringLiteral("0");
    default: return QString();
    }
}

bool ZBild::GetColumnSortDigits(int column, ZDigitSortKey &key) const
{
    // The direction can be fixed because columns 1 and 3 have no key for a missing value: no film
    // simply counts as 0.
    return ZColumnReader(*this, false).DigitKey(column, key);
}
