// The explorer's picture searches: full text, radius, import date, the fixed conditions, all
// pictures with and without the filter panel, and the searches of the "images" functions that
// list a user query's, a hardware's or a gallery object's pictures for their node.
#include "explorer/Explorer.h"

#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "PrgConfig.h"
#include "explorer/SearchDialogs.h"
#include "search/SqlParameters.h"
#include "Tools.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "entities/Galerie.h"
#include "entities/Stammdaten.h"
#include "fields/Fields.h"
#include "records/ColumnTableData.h"
#include "records/TableNumbers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

ZSearchDialogs *InstalledDialogs = nullptr;

using columndata::tBilder;
using columndata::tHardware;
using columndata::tHardwaretypen;
using columndata::tStaedte;
using columndata::tUserqueries;
using columndata::tGeoobjekte;

constexpr int kPictureWithoutPositionText = 639;
constexpr int kPlaceWithoutPositionText = 640;

constexpr double kMetresPerDegree = 111120.0;
// Beyond this a longitude's degree is too short for a box to mean anything: the box then takes
// every longitude.
constexpr double kMaxBoxLatitude = 89.0;

// Ends a listing also when a statement fails halfway.
class ZListing
{
public:
    explicit ZListing(TDlgExplorer &explorer) : FExplorer(explorer) { FExplorer.BeginPictureListing(); }
    ~ZListing() { FExplorer.EndPictureListing(); }
    ZListing(const ZListing &) = delete;
    ZListing &operator=(const ZListing &) = delete;

private:
    TDlgExplorer &FExplorer;
};

bool HasPosition(const ZField *field)
{
    return field && !field->IsNull() && field->AsStorageText() != ZCoordField::EmptyText;
}

const ZCoordField *Coord(const ZDataRecord &record, const char *column)
{
    return dynamic_cast<const ZCoordField *>(record.GetFields().FieldByName(QString::fromLatin1(column)));
}

QString PicturesSelect()
{
    return DataBase->GetTable(tBilder)->SelectAllText(DataBase->SqlDialect());
}

// LIKE reads "_" as any character; the index words may hold it as a letter of their own.
QString LikeWord(const QString &word)
{
    QString escaped = word;
    escaped.replace(QLatin1Char('_'), QLatin1String("!_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

} // namespace

void SetSearchDialogs(ZSearchDialogs *dialogs)
{
    InstalledDialogs = dialogs;
}

ZSearchDialogs *SearchDialogs()
{
    return InstalledDialogs;
}

// ---- running a select into the listing ----

void TDlgExplorer::ListPictures(const QString &select, const QVariantList &values,
                                const std::function<bool(const ZDataRow &)> &acceptRow)
{
    FLastSelect = {select, values};
    FLastRowLimit = DataBase->RowLimit();
    DataBase->QueryPicturesEach(
        select, values,
        [&](std::unique_ptr<ZDataRecord> record) {
            std::unique_ptr<ZBild> picture(dynamic_cast<ZBild *>(record.get()));
            if (!picture)
                return true;
            record.release();
            return AddFilteredPictureToBrowser(std::move(picture));
        },
        acceptRow);
}

void TDlgExplorer::ListPicturesWhere(const QString &condition, const QVariantList &values)
{
    QString select = PicturesSelect();
    if (!condition.isEmpty())
        select += QStringLiteral(" where ") + condition;
    ListPictures(select, values);
}

// ---- full text ----

ZStatement TDlgExplorer::FullTextStatement(const QString &term, bool wholeWords, bool allWords)
{
    QStringList words;
    NormalizeKeyword(term, words);
    words.sort();
    words.removeDuplicates();
    ZStatement statement;
    if (words.isEmpty())
        return statement;
    const QString test = wholeWords ? QStringLiteral("(bw.normiert = ?)") : QStringLiteral("(bw.normiert like ? escape '!')");
    // The pictures of a word: its index rows read once, each picture once. Tested per picture
    // instead (exists ... where bw.bild = b.ukey and ...), the engine meets a word's index rows
    // again for every picture of the catalogue.
    auto wordTable = [](const QString &condition, int number) {
        const QString name = QStringLiteral("w%1").arg(number);
        return QStringLiteral(" join (select distinct bw.bild from bildwoerter bw where ") + condition + QStringLiteral(") ")
               + name + QStringLiteral(" on (") + name + QStringLiteral(".bild = b.ukey)");
    };
    QStringList conditions;
    for (const QString &word : words) {
        conditions.append(test);
        statement.Values.append(wholeWords ? word : LikeWord(word));
    }
    statement.Text = QStringLiteral("select b.* from bilder b");
    // Every word needs an index row of its own: one word table each. Counting the rows that match
    // any word would let one word matched twice ("urlaub" in "URLAUB" and "URLAUBER") stand in
    // for a word not there at all.
    if (allWords) {
        for (int i = 0; i < conditions.size(); ++i)
            statement.Text += wordTable(conditions[i], i + 1);
    } else {
        statement.Text += wordTable(QLatin1Char('(') + conditions.join(QStringLiteral(" or ")) + QLatin1Char(')'), 1);
    }
    return statement;
}

void TDlgExplorer::SearchFullTextExecute()
{
    if (!DataBase || !DataBase->Backend() || !InstalledDialogs)
        return;
    QString term = FullTextTerm;
    bool wholeWords = FullTextWholeWords;
    bool allWords = FullTextAllWords;
    if (!InstalledDialogs->AskFullTextSearch(term, wholeWords, allWords))
        return;
    FullTextTerm = term;
    FullTextWholeWords = wholeWords;
    FullTextAllWords = allWords;
    ZListing listing(*this);
    const ZStatement statement = FullTextStatement(term, wholeWords, allWords);
    if (!statement.Text.isEmpty())
        ListPictures(statement.Text, statement.Values);
}

// ---- radius ----

TDlgExplorer::ZSearchBox TDlgExplorer::RadiusBox(double latitude, double longitude, int radius)
{
    // Shifted degrees: latitude 0 at the south pole to 180 at the north pole, longitude 0 at 180
    // west to 360 at 180 east, so that the stored texts compare as the positions do.
    ZSearchBox box;
    const double span = radius / kMetresPerDegree;
    box.LatitudeFrom = std::max(0.0, latitude - span);
    box.LatitudeTo = std::min(180.0, latitude + span);
    // The box is widest in longitude at its edge nearer the pole: the centre's latitude would
    // cut off pictures in the poleward corners that lie inside the radius.
    const double poleward = std::max(std::fabs(box.LatitudeFrom - 90.0), std::fabs(box.LatitudeTo - 90.0));
    if (poleward >= kMaxBoxLatitude)
        return box;
    const double lonSpan = radius / (kMetresPerDegree * std::cos(poleward * std::numbers::pi / 180.0));
    if (lonSpan >= 180.0)
        return box;
    box.AllLongitudes = false;
    box.LongitudeFrom = longitude - lonSpan;
    box.LongitudeTo = longitude + lonSpan;
    // Across the 180th meridian the box comes back on the other side.
    if (box.LongitudeFrom < 0.0) {
        box.Wraps = true;
        box.LongitudeFrom += 360.0;
    } else if (box.LongitudeTo > 360.0) {
        box.Wraps = true;
        box.LongitudeTo -= 360.0;
    }
    return box;
}

void TDlgExplorer::ListPicturesInRadius(const ZCoordField &latitude, const ZCoordField &longitude, int radius)
{
    const ZSearchBox box = RadiusBox(latitude.GetShiftedDegrees(), longitude.GetShiftedDegrees(), radius);
    ZCoordField bound(nullptr, QStringLiteral("bound"), 0);
    auto latitudeText = [&bound](double shifted) {
        bound.SetShiftedLatitude(shifted);
        return bound.AsStorageText();
    };
    auto longitudeText = [&bound](double shifted) {
        bound.SetShiftedLongitude(shifted);
        return bound.AsStorageText();
    };
    const QString empty = ZCoordField::EmptyText;
    QString condition = QStringLiteral("(latitude <> ?) and (latitude >= ?) and (latitude <= ?) and (longitude <> ?)");
    QVariantList values{empty, latitudeText(box.LatitudeFrom), latitudeText(box.LatitudeTo), empty};
    if (!box.AllLongitudes) {
        condition += box.Wraps ? QStringLiteral(" and ((longitude >= ?) or (longitude <= ?))")
                               : QStringLiteral(" and (longitude >= ?) and (longitude <= ?)");
        values << longitudeText(box.LongitudeFrom) << longitudeText(box.LongitudeTo);
    }
    const QString centreLatitude = latitude.AsStorageText();
    const QString centreLongitude = longitude.AsStorageText();
    // Measured on the row's own texts, before a record is made: a row of the box's corners
    // costs no record, and a kept one builds no position fields. An empty column reads as the
    // field's empty text, as the field would hold it.
    const auto position = [](const ZDataRow &row, const QString &column) -> std::optional<QString> {
        std::optional<QString> text = row.ColumnText(column);
        if (text && text->isEmpty())
            text = ZCoordField::EmptyText;
        return text;
    };
    const QString latitudeColumn = QStringLiteral("latitude");
    const QString longitudeColumn = QStringLiteral("longitude");
    ListPictures(PicturesSelect() + QStringLiteral(" where ") + condition, values, [&](const ZDataRow &row) {
        const std::optional<QString> lat = position(row, latitudeColumn);
        const std::optional<QString> lon = position(row, longitudeColumn);
        if (!lat || !lon)
            return false;
        return CalcDistance(centreLatitude, centreLongitude, *lat, *lon) <= radius;
    });
}

void TDlgExplorer::SearchPerimeterExecute()
{
    ZExplorerNode *node = NodeOf(PopupNode);
    if (!node || !DataBase || !DataBase->Backend())
        return;
    const ExplorerNodeData data = node->Data;
    ZListing listing(*this);
    int table = 0;
    if (data.TypeCode == QLatin1String("0802"))
        table = tStaedte;
    else if (data.TypeCode == QLatin1String("0037"))
        table = tGeoobjekte;
    else
        return;
    std::unique_ptr<ZDataRecord> place = DataBase->GetTable(table)->FindByUkey(data.Key);
    if (!place)
        return;
    const ZCoordField *latitude = Coord(*place, "latitude");
    const ZCoordField *longitude = Coord(*place, "longitude");
    if (!HasPosition(latitude) || !HasPosition(longitude)) {
        ShowWarningCancel(GetLangText(kPlaceWithoutPositionText));
        return;
    }
    int radius = 0;
    if (!InstalledDialogs || !InstalledDialogs->AskSearchRadius(radius, *latitude, *longitude) || radius <= 0)
        return;
    ListPicturesInRadius(*latitude, *longitude, radius);
}

void TDlgExplorer::SearchPerimeterImageExecute()
{
    if (!FSink || !DataBase || !DataBase->Backend())
        return;
    const std::shared_ptr<ZBild> selected = FSink->SelectedPicture();
    if (!selected)
        return;
    const ZCoordField *latitude = Coord(*selected, "latitude");
    const ZCoordField *longitude = Coord(*selected, "longitude");
    if (!HasPosition(latitude) || !HasPosition(longitude)) {
        ShowWarningCancel(GetLangText(kPictureWithoutPositionText));
        return;
    }
    int radius = 0;
    if (!InstalledDialogs || !InstalledDialogs->AskSearchRadius(radius, *latitude, *longitude) || radius <= 0)
        return;
    // The listing empties the browser, which may hold the last reference to the picture.
    ZCoordField centreLatitude(nullptr, QStringLiteral("latitude"), 0);
    ZCoordField centreLongitude(nullptr, QStringLiteral("longitude"), 0);
    centreLatitude.SetCoordText(latitude->AsStorageText());
    centreLongitude.SetCoordText(longitude->AsStorageText());
    ZListing listing(*this);
    ListPicturesInRadius(centreLatitude, centreLongitude, radius);
}

// ---- import date and fixed conditions ----

void TDlgExplorer::SearchImportDateExecute()
{
    if (!DataBase || !DataBase->Backend() || !InstalledDialogs)
        return;
    QDate from = ImportDateFrom.date();
    QDate to = ImportDateTo.date();
    if (!InstalledDialogs->AskImportDateRange(from, to))
        return;
    ImportDateFrom = QDateTime(from, QTime());
    ImportDateTo = QDateTime(to, QTime());
    ZListing listing(*this);
    ListPicturesWhere(QStringLiteral("(imported >= ?) and (imported <= ?)"), {DateStamp(from), DateStamp(to)});
}

void TDlgExplorer::SearchWhere(const QString &condition, const QVariantList &values)
{
    if (!DataBase || !DataBase->Backend())
        return;
    ZListing listing(*this);
    ListPicturesWhere(condition, values);
}

void TDlgExplorer::SearchWithDetailsExecute()
{
    SearchWhere(QStringLiteral("clipping <> ?"), {QStringLiteral("0,0,0,0")});
}

void TDlgExplorer::SearchWithoutQualityExecute()
{
    SearchWhere(QStringLiteral("qualitaet = ?"), {QStringLiteral("-")});
}

void TDlgExplorer::SearchWithoutCaptionExecute()
{
    SearchWhere(QStringLiteral("caption = ? or caption is null"), {QString(QLatin1String(""))});
}

void TDlgExplorer::SearchWithoutMakedateExecute()
{
    SearchWhere(QStringLiteral("makedate = ?"), {QStringLiteral("00000000")});
}

void TDlgExplorer::SearchWithoutTopicExecute()
{
    SearchWhere(QStringLiteral("themen = 0"), {});
}

// ---- all pictures ----

void TDlgExplorer::SearchAllWithFilterExecute()
{
    if (!DataBase || !DataBase->Backend())
        return;
    QString condition;
    QVariantList values;
    bool none = false;
    if (FFilters && FFilters->DateFilterActive()) {
        condition = QStringLiteral("((makedate >= ?) and (makedate <= ?))");
        values << DateStamp(FFilters->DateFrom()) << DateStamp(FFilters->DateTo());
    }
    if (FFilters && FFilters->QualityFilterActive()) {
        const QStringList keys = FFilters->CheckedQualityKeys();
        if (keys.isEmpty()) {
            none = true;
        } else {
            if (!condition.isEmpty())
                condition += QStringLiteral(" and ");
            QStringList marks;
            for (const QString &key : keys) {
                marks.append(QStringLiteral("?"));
                values.append(key);
            }
            condition += QStringLiteral("(qualitaet in (") + marks.join(QStringLiteral(" , ")) + QStringLiteral("))");
        }
    }
    ZListing listing(*this);
    if (none)
        return;
    DataBase->SetRowLimit(0);
    ListPicturesWhere(condition, values);
}

void TDlgExplorer::SearchAllWithoutFilterExecute()
{
    if (!DataBase || !DataBase->Backend())
        return;
    ZListing listing(*this);
    if (!FSink)
        return;
    DataBase->SetRowLimit(Config ? Config->GetMaxPictures() : 0);
    FLastSelect = {PicturesSelect(), {}};
    FLastRowLimit = DataBase->RowLimit();
    DataBase->QueryPicturesEach(PicturesSelect(), {}, [&](std::unique_ptr<ZDataRecord> record) {
        std::unique_ptr<ZBild> picture(dynamic_cast<ZBild *>(record.get()));
        if (!picture)
            return true;
        record.release();
        NoteListedFilm(*picture);
        FSink->AppendPicture(std::move(picture));
        ++FListed;
        return FListLimit <= 0 || FListed < FListLimit;
    });
}

// ---- the searches of a node ----

void TDlgExplorer::RunNodeSearch(const QString &func, const ExplorerNodeData &node)
{
    if (func == QLatin1String("UserQuery"))
        SearchUserquery(node);
    else if (func == QLatin1String("Hardware"))
        SearchHardware(node);
    else if (func == QLatin1String("GalleryObject"))
        SearchGalleryFolder(node);
}

void TDlgExplorer::SearchUserquery(const ExplorerNodeData &node)
{
    if (!DataBase || !DataBase->Backend())
        return;
    try {
        std::unique_ptr<ZDataRecord> query = DataBase->GetTable(tUserqueries)->FindByUkey(node.Key);
        if (!query)
            return;
        ZField *sql = query->Fields().FieldByName(QStringLiteral("sqlquery"));
        if (!sql)
            return;
        QStringList lines = sql->AsStrings();
        bool run = false;
        if (InstalledDialogs)
            run = InstalledDialogs->AskSQLParameters(lines, query->FieldByID(FieldIdCaption)->AsString());
        else
            // Nothing to ask: the statement runs as it stands.
            run = !lines.join(QLatin1Char('\n')).contains(SqlParameterPattern());
        if (!run)
            return;
        // The user's statement is read whole up to the browser's maximum, not cut by the row limit.
        DataBase->SetRowLimit(0);
        FLastSelect = {lines.join(QLatin1Char('\n')), {}};
        FLastRowLimit = 0;
        DataBase->QueryUserPicturesEach(lines.join(QLatin1Char('\n')), [this](std::unique_ptr<ZDataRecord> record) {
            std::unique_ptr<ZBild> picture(dynamic_cast<ZBild *>(record.get()));
            if (!picture)
                return true;
            record.release();
            return AddFilteredPictureToBrowser(std::move(picture));
        });
    } catch (const std::exception &error) {
        ShowErrorMessage(QString::fromUtf8(error.what()));
    }
}

void TDlgExplorer::SearchHardware(const ExplorerNodeData &node)
{
    if (!DataBase || !DataBase->Backend())
        return;
    std::unique_ptr<ZDataRecord> hardware = DataBase->GetTable(tHardware)->FindByUkey(node.Key);
    if (!hardware)
        return;
    const QString typeKey = hardware->FieldByID(ZHardware::FieldHardwareTyp)->AsString();
    std::unique_ptr<ZDataRecord> typeRecord = DataBase->GetTable(tHardwaretypen)->FindByUkey(typeKey);
    const auto *type = dynamic_cast<const ZHardwareTyp *>(typeRecord.get());
    QString select;
    if (type && type->IsCamera())
        select = QStringLiteral("select * from bilder where kamera = ?");
    else if (type && type->IsLens())
        select = QStringLiteral("select * from bilder where objektiv = ?");
    else
        select = QStringLiteral("select b.* from bilder b, bildhardware bh where (b.ukey = bh.bild) and (bh.hardware = ?)");
    ListPictures(select, {node.Key});
}

void TDlgExplorer::SearchGalleryFolder(const ExplorerNodeData &node)
{
    if (!DataBase || !DataBase->Backend())
        return;
    // The object's pictures in the order of its sources.
    std::vector<std::unique_ptr<ZBild>> pictures;
    std::unique_ptr<ZDataRecord> record = DataBase->GetTable(columndata::tGalleryobjects)->FindByUkey(node.Key);
    if (auto *object = dynamic_cast<ZGalleryObject *>(record.get())) {
        int sources = 0;
        pictures = object->GetPictureList(sources);
    }
    for (std::unique_ptr<ZBild> &picture : pictures)
        if (!AddFilteredPictureToBrowser(std::move(picture)))
            break;
}
