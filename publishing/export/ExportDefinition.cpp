/*
 * Moves export options between the columns of a ZExportDef record and a ZExportOptions value, and
 * reads and replaces the entry rows that belong to the definition. Columns that are copied as they
 * are run through tables of column id and member pointer, which loading and storing both walk, so
 * the two directions use the same ids. Colours, folders, the name case and the watermark font need
 * a conversion and are written out by hand in each direction. Saving stores the options into the
 * record first, then updates it and rebuilds its entries inside one write level.
 */
#include "export/ExportDefinition.h"

#include "MessageBoxes.h"
#include "Tools.h"
#include "database/DataBase.h"
#include "entities/EntrySupport.h"
#include "entities/ExportDef.h"
#include "records/TableNumbers.h"

#include <QDir>
#include <QFileInfo>

using columndata::tExportdefentries;

namespace {

// Pairs a column with the option it fills. The value type decides which table an option belongs
// to, and each table is read and written with the accessor of its type.
template <class T>
struct ZColumnOf
{
    uint32_t Id;
    T ZExportOptions::*Member;
};

// A text option added here is both loaded and stored. Storing trims the values.
const ZColumnOf<QString> kTextColumns[] = {
    {107, &ZExportOptions::HtmlEmbedFile},      {112, &ZExportOptions::Prefix},
    {113, &ZExportOptions::Suffix},             {114, &ZExportOptions::HtmlIndexFile},
    {115, &ZExportOptions::HtmlIndexOutFile},   {118, &ZExportOptions::HtmlIndexFrame},
    {119, &ZExportOptions::HtmlOverviewFrame},  {120, &ZExportOptions::HtmlEmbedFrame},
    {124, &ZExportOptions::PreviewImgOptions},  {125, &ZExportOptions::PreviewTableOptions},
    {126, &ZExportOptions::ImgOptions},         {127, &ZExportOptions::PreviewTableRowOptions},
    {128, &ZExportOptions::PreviewTableColOptions}, {129, &ZExportOptions::HtmlOverviewFile},
    {130, &ZExportOptions::HtmlOverviewOutFile}, {131, &ZExportOptions::LinkPrevPicture},
    {132, &ZExportOptions::LinkIndex},          {133, &ZExportOptions::LinkNextPicture},
    {134, &ZExportOptions::WaterMarkText},      {169, &ZExportOptions::FileNameMacro},
};

const ZColumnOf<bool> kBoolColumns[] = {
    {139, &ZExportOptions::DoClipping},   {140, &ZExportOptions::DoExposure},   {142, &ZExportOptions::DoGrayScale},
    {143, &ZExportOptions::HtmlEmbed},    {144, &ZExportOptions::HtmlIndex},    {146, &ZExportOptions::DoPreview},
    {147, &ZExportOptions::ImgAlt},       {148, &ZExportOptions::ImgSize},      {149, &ZExportOptions::HtmlOverview},
    {150, &ZExportOptions::PreviewImgAlt}, {151, &ZExportOptions::PreviewImgSize}, {153, &ZExportOptions::DoRotation},
    {154, &ZExportOptions::DoWaterMark},  {155, &ZExportOptions::WaterMarkFitIn}, {156, &ZExportOptions::CopyOrgs},
};

// These reach the database as bare numbers, so renumbering a mode would change what definitions
// already stored mean.
const ZColumnOf<int> kIntColumns[] = {
    {102, &ZExportOptions::NameMode},
    {135, &ZExportOptions::WaterMarkPositions},
    {137, &ZExportOptions::WaterMarkStrength},
    {138, &ZExportOptions::OutputFormat},
};

// The main picture and the preview have the same nine settings in different columns. The rows
// below are filled by position, so the ids must follow the order of these members: for the main
// picture 103 is MaxHeight, 141 is Frame and 166 is Resizing.
struct ZPassColumns
{
    ZExportPass ZExportOptions::*Pass;
    uint32_t MaxHeight, MaxWidth, FrameSize, Compression, Frame, FrameColor, SizeLimit, AntiAliasing, Resizing;
};
const ZPassColumns kPassColumns[] = {
    {&ZExportOptions::Main, 103, 104, 105, 106, 141, 160, 162, 163, 166},
    {&ZExportOptions::Preview, 108, 109, 110, 111, 159, 161, 164, 165, 167},
};

// Columns whose values are converted or checked on the way, so they stay out of the tables.
constexpr uint32_t kDestination = 116;
constexpr uint32_t kPreviewDestination = 117;
constexpr uint32_t kWaterMarkFont = 136;
// Two flags hold the three name cases; neither set means unchanged.
constexpr uint32_t kLowerCase = 145;
constexpr uint32_t kUpperCase = 168;

// Gives an empty string for a blank path or one that is no directory at the moment, else the path
// with a separator at its end: "/srv/out" becomes "/srv/out/", while "/srv/out/" stays as it is.
QString ExistingFolder(const QString &stored)
{
    const QString folder = stored.trimmed();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return QString();
    return folder.endsWith(QLatin1Char('/')) || folder.endsWith(QDir::separator()) ? folder : folder + QLatin1Char('/');
}

} // namespace

// Red sits in the lowest byte and blue in the third: 0xFF8000 gives red 0, green 128, blue 255.
// Bits above the third byte are ignored.
QColor ColorFromStored(int value)
{
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

// The inverse of ColorFromStored: red 0, green 128, blue 255 gives 0xFF8000. Alpha is not kept.
int ColorToStored(const QColor &color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

ZExportOptions LoadExportOptions(const ZExportDef &definition)
{
    ZExportOptions o;
    auto field = [&definition](uint32_t id) { return definition.FieldByID(id); };
    for (const auto &c : kTextColumns)
        o.*c.Member = field(c.Id)->AsString();
    // A macro of nothing but spaces counts as empty from here on.
    o.FileNameMacro = o.FileNameMacro.trimmed();
    for (const auto &c : kBoolColumns)
        o.*c.Member = field(c.Id)->AsBoolean();
    for (const auto &c : kIntColumns)
        o.*c.Member = field(c.Id)->AsInteger();
    for (const auto &c : kPassColumns) {
        ZExportPass &pass = o.*c.Pass;
        pass.MaxHeight = field(c.MaxHeight)->AsInteger();
        pass.MaxWidth = field(c.MaxWidth)->AsInteger();
        pass.FrameSize = field(c.FrameSize)->AsInteger();
        pass.Compression = field(c.Compression)->AsInteger();
        pass.Frame = field(c.Frame)->AsBoolean();
        pass.FrameColor = ColorFromStored(field(c.FrameColor)->AsInteger());
        pass.AntiAliasing = field(c.AntiAliasing)->AsInteger();
        pass.Resizing = field(c.Resizing)->AsInteger();
        // The flag counts only while the mode is erNone; a stored mode wins over it.
        if (pass.Resizing == erNone && field(c.SizeLimit)->AsBoolean())
            pass.Resizing = erMaximum;
    }
    // Lower case wins if both flags should be set.
    o.NameCase = field(kLowerCase)->AsBoolean() ? ecLower : field(kUpperCase)->AsBoolean() ? ecUpper : ecUnchanged;
    o.Folder = ExistingFolder(field(kDestination)->AsString());
    o.PreviewFolder = ExistingFolder(field(kPreviewDestination)->AsString());
    const QString font = field(kWaterMarkFont)->AsString();
    // A blank column leaves the font and colour that a new ZExportOptions starts with.
    if (!font.trimmed().isEmpty()) {
        // The colour is passed in as a starting value and read back after the call, because font
        // and colour share one text.
        int32_t color = ColorToStored(o.WaterMarkColor);
        FontFromText(font, o.WaterMarkFont, color);
        o.WaterMarkColor = ColorFromStored(color);
    }
    // Read only: StoreExportOptions does not write the name back.
    o.DefinitionName = definition.FieldByID(1)->AsString();
    return o;
}

// Changes only the fields of the record in memory; SaveExportDefinition does the update.
void StoreExportOptions(const ZExportOptions &o, ZExportDef &definition)
{
    auto field = [&definition](uint32_t id) { return definition.FieldByID(id); };
    for (const auto &c : kTextColumns)
        field(c.Id)->SetAsString((o.*c.Member).trimmed());
    for (const auto &c : kBoolColumns)
        field(c.Id)->SetAsBoolean(o.*c.Member);
    for (const auto &c : kIntColumns)
        field(c.Id)->SetAsInteger(o.*c.Member);
    for (const auto &c : kPassColumns) {
        const ZExportPass &pass = o.*c.Pass;
        field(c.MaxHeight)->SetAsInteger(pass.MaxHeight);
        field(c.MaxWidth)->SetAsInteger(pass.MaxWidth);
        field(c.FrameSize)->SetAsInteger(pass.FrameSize);
        field(c.Compression)->SetAsInteger(pass.Compression);
        field(c.Frame)->SetAsBoolean(pass.Frame);
        field(c.FrameColor)->SetAsInteger(ColorToStored(pass.FrameColor));
        field(c.AntiAliasing)->SetAsInteger(pass.AntiAliasing);
        field(c.Resizing)->SetAsInteger(pass.Resizing);
        // Must be cleared together with storing the mode: with a flag left set, a stored erNone
        // would load as erMaximum the next time.
        field(c.SizeLimit)->SetAsBoolean(false);
    }
    // Each known case writes both flags, so none survives from an earlier choice. A leftover
    // lower-case flag would beat a newly chosen upper case on loading.
    switch (o.NameCase) {
    case ecUnchanged:
        field(kLowerCase)->SetAsBoolean(false);
        field(kUpperCase)->SetAsBoolean(false);
        break;
    case ecLower:
        field(kLowerCase)->SetAsBoolean(true);
        field(kUpperCase)->SetAsBoolean(false);
        break;
    case ecUpper:
        field(kLowerCase)->SetAsBoolean(false);
        field(kUpperCase)->SetAsBoolean(true);
        break;
    default: ShowInternalError("76902E6C8E7942B3A20E855F12288151");
    }
    field(kDestination)->SetAsString(o.Folder.trimmed());
    field(kPreviewDestination)->SetAsString(o.PreviewFolder.trimmed());
    field(kWaterMarkFont)->SetAsString(FontToText(o.WaterMarkFont, ColorToStored(o.WaterMarkColor)));
}

std::vector<std::unique_ptr<ZExportDefEntry>> LoadExportEntries(ZDataBase &database, const QString &definitionKey)
{
    std::vector<std::unique_ptr<ZExportDefEntry>> entries;
    const QString column = database.SpezialFields().PositionColumnName();
    // The position column's name is put into the text because SQL cannot bind an identifier; the
    // definition's key is bound to the question mark.
    entrysupport::ForEachRow(&database, tExportdefentries, QStringLiteral("(exportdef = ?) order by %1").arg(column),
                             {definitionKey}, [&](ZDataRecord &row) {
                                 entries.push_back(ZExportDefEntry::CreateFrom(&database, row));
                             });
    return entries;
}

void SaveExportDefinition(ZExportDef &definition, const ZExportOptions &options,
                          const std::vector<ZExportDefEntry *> &entries)
{
    ZDataBase &database = entrysupport::DataBaseOf(definition, "5B1E93A4C7D2480F9E6A2B8C4D0F7E13");
    // Opened before the first write and committed as the last step, so an exception in between
    // never reaches Commit.
    entrysupport::ZWriteLevel level(database);
    StoreExportOptions(options, definition);
    definition.SetSaveAnyway(true);
    definition.UpdateRecord();
    // The old rows go before the new ones are inserted, otherwise the definition would end up with
    // both lists.
    definition.DeleteEntries();
    for (ZExportDefEntry *entry : entries) {
        // This changes the caller's entry: it now points to this definition, whichever one it was
        // made for. The row inserted is a copy made afterwards, so it carries the new key.
        entry->FieldByID(ZExportDefEntry::FieldExportDef)->LoadStorageText(definition.Ukey());
        std::unique_ptr<ZExportDefEntry> copy = ZExportDefEntry::CreateFrom(&database, *entry);
        copy->InsertRecord();
    }
    level.Commit();
}
