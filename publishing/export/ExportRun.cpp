/*
 * Carries an export from options and entries to finished pictures, HTML pages and index pages.
 * Validate checks the settings, Prepare loads templates and picture records and has CheckTargets
 * fix each picture's paths, and Execute walks the entries in order. Execute relies on a Prepare
 * that reported no problem, since it uses the records and paths stored there. For a picture the
 * main file comes first, then its page, then the preview and its index cell, because later steps
 * use names and sizes that earlier ones left behind. A false from any step ends the run; files
 * already written stay.
 */
#include "export/ExportRun.h"

#include "Language.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "Tools.h"
#include "database/DataBase.h"
#include "entities/Bild.h"
#include "entities/EntrySupport.h"
#include "entities/Film.h"
#include "entities/Volume.h"
#include "export/ExportRender.h"
#include "imaging/Codecs.h"
#include "imaging/ImageError.h"
#include "records/TableNumbers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <climits>

using columndata::tBilder;
using columndata::tVolumes;

namespace {

// Numbers of language texts. They travel to the caller in a ZExportProblem or, during Execute, go
// straight to ShowLangErrorFmt; 153 is used both ways.
constexpr int kNoEntriesText = 155;
constexpr int kFieldEmptyText = 156;
constexpr int kNoFolderText = 157;
constexpr int kFirstNotHeaderText = 159;
constexpr int kNoPreviewFolderText = 160;
constexpr int kSameFolderText = 162;
constexpr int kTemplateLoadText = 153;
constexpr int kMarkerMissingText = 154;

// Prepare demands this marker in the page template. WritePicturePage spells the same text out
// again, so the two must change together.
const QString kImageMarker = QStringLiteral("<!--$IMAGE-->");

// FieldByID resolves an id within one record's own fields, so these numbers mean something only
// together with the record type they are used on.
constexpr uint32_t kPersonRightsHolderText = 104;
constexpr uint32_t kHardwareMakerField = 104;
constexpr uint32_t kFilmTypeMakerField = 101;
constexpr uint32_t kFilmFilmTypeField = 102;

ZExportProblem Problem(int text, ZExportPage page, const QString &field, const QVariantList &args = {})
{
    ZExportProblem problem;
    problem.Text = text;
    problem.Page = page;
    problem.Field = field;
    problem.Args = args;
    return problem;
}

// Gives null when the record is null, the field is absent or its text is not a key, so lookups can
// be chained: WritePicturePage goes from film to film type to maker without checks in between.
ZFieldOwner *ReferencedRecord(const ZFieldOwner *record, uint32_t id)
{
    if (!record)
        return nullptr;
    ZField *field = record->GetFields().FieldByID(id);
    if (!field || !entrysupport::IsKey(field->AsString()))
        return nullptr;
    return field->AsDataRecord();
}

// A null record or one without field 1 gives an empty text, which lets the result of
// ReferencedRecord be passed in directly.
QString CaptionOfRecord(const ZFieldOwner *record)
{
    const ZField *caption = record ? record->GetFields().FieldByID(1) : nullptr;
    return caption ? caption->AsString() : QString();
}

// The rights holder in force as its text: the person's own rights text, else its caption.
QString RightsHolderText(const ZBild &picture)
{
    const ZField *holder = picture.GetEffectiveCopyright();
    if (!holder || !entrysupport::IsKey(holder->AsString()))
        return QString();
    const ZFieldOwner *person = const_cast<ZField *>(holder)->AsDataRecord();
    const ZField *own = person ? person->GetFields().FieldByID(kPersonRightsHolderText) : nullptr;
    // An empty rights text counts as none, so the caption steps in; if the person could not be
    // found either, CaptionOfRecord turns the null into an empty text.
    return own && !own->AsString().isEmpty() ? own->AsString() : CaptionOfRecord(person);
}

// The macro keys and the list columns their values come from.
int MacroColumn(const QString &key)
{
    // Static, so the table is built on the first call and shared by the later ones.
    static const QHash<QString, int> columns{
        {QStringLiteral("%abl%"), 17}, {QStringLiteral("%bld%"), 26}, {QStringLiteral("%brw%"), 27},
        {QStringLiteral("%cpt%"), 6},  {QStringLiteral("%cpr%"), 25}, {QStringLiteral("%dia%"), 4},
        {QStringLiteral("%dip%"), 5},  {QStringLiteral("%ecp%"), 16}, {QStringLiteral("%fin%"), 21},
        {QStringLiteral("%fil%"), 1},  {QStringLiteral("%ffp%"), 3},  {QStringLiteral("%fip%"), 2},
        {QStringLiteral("%fcy%"), 33}, {QStringLiteral("%fma%"), 34}, {QStringLiteral("%fye%"), 35},
        {QStringLiteral("%gra%"), 32}, {QStringLiteral("%gro%"), 9},  {QStringLiteral("%gru%"), 11},
        {QStringLiteral("%hei%"), 15}, {QStringLiteral("%imp%"), 20}, {QStringLiteral("%kam%"), 37},
        {QStringLiteral("%lbl%"), 30}, {QStringLiteral("%lze%"), 31}, {QStringLiteral("%lor%"), 18},
        {QStringLiteral("%lpl%"), 19}, {QStringLiteral("%lan%"), 22}, {QStringLiteral("%mak%"), 7},
        {QStringLiteral("%mat%"), 8},  {QStringLiteral("%obj%"), 38}, {QStringLiteral("%org%"), 13},
        {QStringLiteral("%ppr%"), 28}, {QStringLiteral("%pro%"), 46}, {QStringLiteral("%qua%"), 10},
        {QStringLiteral("%reg%"), 23}, {QStringLiteral("%siz%"), 39}, {QStringLiteral("%so1%"), 41},
        {QStringLiteral("%so2%"), 42}, {QStringLiteral("%so3%"), 43}, {QStringLiteral("%sta%"), 24},
        {QStringLiteral("%std%"), 12}, {QStringLiteral("%ver%"), 29}, {QStringLiteral("%vol%"), 40},
        {QStringLiteral("%wid%"), 14},
    };
    // 0 stands for an unknown key. No column in the table may therefore be 0; MacroValueOf turns
    // it into an empty text.
    return columns.value(key, 0);
}

// Two keys are answered here before the column table is asked: %exn% does not come from the
// picture at all, and %blz% is formatted from the stored number.
QString MacroValueOf(const ZBild &picture, const QString &key, const QString &definitionName)
{
    if (key == QLatin1String("%exn%"))
        return definitionName;
    if (key == QLatin1String("%blz%")) {
        const int code = picture.FieldByID(ZBild::FieldBelichtungszeit)->AsInteger();
        if (code > 0)
            return QString::number(code);
        // The sign carries the form: 2 gives "2", -125 gives "1/125" and 0 gives nothing. The
        // value is widened before negating because the smallest int has no positive counterpart.
        return code < 0 ? QStringLiteral("1/%1").arg(-qint64(code)) : QString();
    }
    const int column = MacroColumn(key);
    return column > 0 ? picture.GetColumnValue(ZBild::ColumnText, column) : QString();
}

// The folder "to" as seen from "from", with "/" separators and a trailing one; empty for the
// same folder.
QString RelativeFolder(const QString &from, const QString &to)
{
    // From "/out/web/small/" to "/out/web/" this gives "..", returned as "../", so a file name can
    // be appended directly to form a link.
    const QString relative = QDir(from).relativeFilePath(QDir(to).absolutePath());
    if (relative.isEmpty() || relative == QLatin1String("."))
        return QString();
    return QDir::fromNativeSeparators(relative) + QLatin1Char('/');
}

QString FolderWithSeparator(const QString &folder)
{
    // An empty folder stays empty. A lone "/" would name the root folder and get past the isEmpty
    // checks in Validate.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QDir::separator()))
        return folder;
    return folder + QLatin1Char('/');
}

// For comparison only, never for opening a file: the lower-casing makes "/out/A.jpg" and
// "/out/a.JPG" equal, so names that differ just in case count as the same target even where the
// file system would keep them apart.
QString ComparablePath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath()).toLower();
}

QString ExpandedWaterMark(const ZBild &picture, const QString &text)
{
    // Text of blanks alone counts as no watermark, and RenderExportBitmap draws none for an empty
    // text.
    if (text.trimmed().isEmpty())
        return QString();
    ZNameTemplateValues values;
    values.RightsHolderText = RightsHolderText(picture);
    values.ShootingDate = picture.FieldByID(ZBild::FieldMakeDate)->AsDate();
    return ExpandNameTemplate(values, text.trimmed());
}

// The system's words are English: they come after what the user can do about it.
void ShowWriteError(const QString &path, const QString &reason)
{
    ShowLangErrorFmt(kExportFileNotWrittenText,
                     {QDir::toNativeSeparators(path), QDir::toNativeSeparators(QFileInfo(path).absolutePath()), reason});
}

} // namespace

// Goes through the same load and render steps as ExportPicture for the main picture, but leaves
// the result in the caller's bitmap and writes no file. On false the load was aborted and the
// bitmap has not been rendered.
bool RenderWaterMarkPreview(ZDataBase &database, ZBild &picture, const ZExportOptions &options, ZBitmap &bitmap)
{
    // The changes go into a copy, so the caller's options keep their own watermark and
    // anti-aliasing settings.
    ZExportOptions preview = options;
    preview.Main.AntiAliasing = 1;
    preview.DoWaterMark = true;
    const ZExportCorrections corrections = ExportCorrectionsOf(picture);
    bool aborted = false;
    const ZField *clipping = picture.FieldByID(ZBild::FieldClipping);
    if (options.DoClipping && clipping->IsNotNull())
        static_cast<const ZRectField *>(clipping)->LoadClippedPicture(bitmap, aborted);
    else
        database.LoadOriginalIO(picture, bitmap, aborted, ExportDecodeOptions(preview.Main, corrections.Rotation));
    if (aborted)
        return false;
    RenderExportBitmap(bitmap, preview, false, corrections, ExpandedWaterMark(picture, options.WaterMarkText));
    return true;
}

// Takes over the items and cleans the texts once, so the other methods can use prefix, suffix and
// folders without trimming them. Pictures and paths in the entries stay unset until Prepare.
ZExportRun::ZExportRun(ZDataBase &database, const ZExportOptions &options, std::vector<ZExportItem> items)
    : FDataBase(database), FOptions(options), FPages(options)
{
    FEntries.reserve(items.size());
    for (ZExportItem &item : items) {
        Entry entry;
        entry.Item = std::move(item);
        FEntries.push_back(std::move(entry));
    }
    FOptions.Prefix = FOptions.Prefix.trimmed();
    FOptions.Suffix = FOptions.Suffix.trimmed();
    // With the separator in place, CheckTargets and Execute can build a path by simply appending a
    // file name.
    FOptions.Folder = FolderWithSeparator(FOptions.Folder.trimmed());
    FOptions.PreviewFolder = FolderWithSeparator(FOptions.PreviewFolder.trimmed());
}

ZExportRun::~ZExportRun() = default;

// Needs neither the database nor the disk's contents, so it can run before Prepare. The first
// problem found is returned, together with the page and control it belongs to; a default-made
// problem means none.
ZExportProblem ZExportRun::Validate() const
{
    const ZExportOptions &o = FOptions;
    if (FEntries.empty())
        return Problem(kNoEntriesText, ZExportPage::Pictures, QStringLiteral("Files"));
    if (o.HtmlEmbed && o.HtmlEmbedFile.trimmed().isEmpty())
        return Problem(kFieldEmptyText, ZExportPage::MainHtml, QStringLiteral("Edit_HTMLEmbedFile"));
    if (o.Folder.isEmpty())
        return Problem(kNoFolderText, ZExportPage::MainOutput, QStringLiteral("Btn_Ordner"));
    // Preview and index settings count only while previews are on: leftovers in switched-off
    // fields do not block a run, and an index is asked about only inside this block.
    if (o.DoPreview) {
        if (o.PreviewFolder.isEmpty())
            return Problem(kNoPreviewFolderText, ZExportPage::PreviewOutput, QStringLiteral("Btn_PrvOrdner"));
        if (o.HtmlIndex) {
            if (o.HtmlIndexFile.trimmed().isEmpty())
                return Problem(kFieldEmptyText, ZExportPage::PreviewHtml, QStringLiteral("Edit_HTMLIndexFile"));
            if (o.HtmlIndexOutFile.trimmed().isEmpty())
                return Problem(kFieldEmptyText, ZExportPage::PreviewHtml, QStringLiteral("Edit_HTMLIndexOutFile"));
            if (o.HtmlOverview) {
                if (o.HtmlOverviewFile.trimmed().isEmpty())
                    return Problem(kFieldEmptyText, ZExportPage::PreviewHtml, QStringLiteral("Edit_HTMLOverviewFile"));
                if (o.HtmlOverviewOutFile.trimmed().isEmpty())
                    return Problem(kFieldEmptyText, ZExportPage::PreviewHtml, QStringLiteral("Edit_HTMLOverviewOutFile"));
                // With an overview, CheckTargets takes the number of index pages from the headers.
                // A header in front makes that at least one and leaves no picture ahead of the
                // first header.
                if (FEntries.front().Item.Type != kExportHeaderEntry)
                    return Problem(kFirstNotHeaderText, ZExportPage::Pictures, QStringLiteral("Files"));
            }
        }
        // Main picture and preview share their base name, so in one common folder only a prefix or
        // suffix can keep them apart.
        if (o.Prefix.isEmpty() && o.Suffix.isEmpty() && ComparablePath(o.Folder) == ComparablePath(o.PreviewFolder))
            return Problem(kSameFolderText, ZExportPage::PreviewOutput, QStringLiteral("Edit_Prefix"));
    }
    return {};
}

// Position counts from 1, as NameSource passes index + 1. The result must not outlive the picture,
// because its macro callback keeps a pointer to it.
ZExportNameSource ExportNameSourceOf(const ZBild &picture, const ZExportOptions &options, int position, int count)
{
    ZExportNameSource source;
    source.EntryPosition = position;
    source.EntryCount = count;
    source.FilmPosText = picture.GetFilmPosText();
    source.OrgName = picture.FieldByID(ZBild::FieldOrgNam)->AsString();
    source.Key = picture.Ukey();
    const QString definition = options.DefinitionName;
    const ZBild *named = &picture;
    // The picture is captured by pointer, the definition name by value, so the callback does not
    // depend on the options object.
    source.MacroValue = [named, definition](const QString &key) { return MacroValueOf(*named, key, definition); };
    return source;
}

ZExportedFiles ExportedFilesOf(const ZBild &picture, const ZExportOptions &options, int position, int count)
{
    const ZExportNameSource source = ExportNameSourceOf(picture, options, position, count);
    const QString jpg = QStringLiteral(".jpg");
    // The values follow the member order of ZExportedFiles: main picture, page, preview. Both
    // pictures get .jpg here, whatever output format is set.
    return {BuildExportPath(options, source, false, jpg).Path,
            BuildExportPath(options, source, false, QStringLiteral(".html")).Path,
            BuildExportPath(options, source, true, jpg).Path};
}

// Returns an empty text when the folder can be written, otherwise the system's reason, which
// CheckTargets puts into its message.
QString FolderWriteError(const QString &folder)
{
    // Tried with a file of our own: neither the rights nor the mount tell alone whether a write
    // succeeds, and the run should refuse before its first picture, not after it.
    QFile probe(FolderWithSeparator(folder) + QStringLiteral(".orvena-write-") + NewRecordKey());
    // NewOnly makes the open fail if the name exists, so the probe can never truncate and then
    // remove a file that was already there.
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return probe.errorString();
    probe.close();
    probe.remove();
    return QString();
}

// Header and table entries have no record; they get only position and count. The count covers
// entries of each type, so a picture behind one header has position 2.
ZExportNameSource ZExportRun::NameSource(const Entry &entry, int index) const
{
    if (entry.Picture)
        return ExportNameSourceOf(*entry.Picture, FOptions, index + 1, int(FEntries.size()));
    ZExportNameSource source;
    source.EntryPosition = index + 1;
    source.EntryCount = int(FEntries.size());
    return source;
}

// Loads what Execute needs and stops at the first problem. Templates come before the records, so a
// wrong template file is reported without reading any picture from the database.
ZExportProblem ZExportRun::Prepare()
{
    const ZExportOptions &o = FOptions;
    QString missing;
    if (o.HtmlEmbed) {
        if (!LoadExportTemplate(o.HtmlEmbedFile.trimmed(), FEmbedTemplate))
            return Problem(kTemplateLoadText, ZExportPage::MainHtml, QStringLiteral("Edit_HTMLEmbedFile"),
                           {o.HtmlEmbedFile.trimmed()});
        // Without the marker WritePicturePage would find no place for the picture, and each page
        // would be written without it.
        if (!FEmbedTemplate.contains(kImageMarker))
            return Problem(kMarkerMissingText, ZExportPage::MainHtml, QStringLiteral("Edit_HTMLEmbedFile"), {kImageMarker});
    }
    if (o.DoPreview && o.HtmlIndex) {
        QStringList headers;
        for (const Entry &entry : FEntries)
            if (entry.Item.Type == kExportHeaderEntry)
                headers.append(entry.Item.Param1);
        if (ZExportProblem problem = FPages.Prepare(headers); !problem.Ok())
            return problem;
    }
    for (Entry &entry : FEntries) {
        if (entry.Item.Type != kExportPictureEntry)
            continue;
        std::unique_ptr<ZDataRecord> record = FDataBase.GetTable(tBilder)->FindByUkey(entry.Item.PictureKey);
        // The cast check covers both a record that was not found and one of another type. Only
        // after it is the static cast below valid, and ownership then moves from the record
        // pointer to the entry.
        if (!dynamic_cast<ZBild *>(record.get()))
            return Problem(kExportPictureMissingText, ZExportPage::Pictures, QStringLiteral("Files"),
                           {entry.Item.PictureKey});
        entry.Picture.reset(static_cast<ZBild *>(record.release()));
    }
    return CheckTargets();
}

// Settles every path before the first file is written. The folders are checked first, then the
// index pages claim their names, then each picture's files; the paths stay in the entries for
// Execute.
ZExportProblem ZExportRun::CheckTargets()
{
    const ZExportOptions &o = FOptions;
    // Originals are never replaced: no target folder lies in a volume or the picture store.
    QStringList protectedFolders{FDataBase.GetPicturesDir(), FDataBase.GetPreviewsDir(), FDataBase.GetThumbnailsDir()};
    // The condition holds for each row, so all volumes are visited; the cast gives access to the
    // resolved path.
    entrysupport::ForEachRow(&FDataBase, tVolumes, QStringLiteral("1 = 1"), {}, [&protectedFolders](ZDataRecord &row) {
        if (auto *volume = dynamic_cast<ZVolume *>(&row))
            protectedFolders.append(volume->ResolveVolumePath());
    });
    // The main folder goes first. If both folders are equal, a problem is reported on the main
    // output page, since the comparison with o.Folder then matches.
    QStringList targets{o.Folder};
    if (o.DoPreview)
        targets.append(o.PreviewFolder);
    for (const QString &target : targets)
        for (const QString &folder : protectedFolders)
            if (!folder.trimmed().isEmpty() && PathLiesBelow(target, folder))
                return Problem(kExportProtectedFolderText,
                               target == o.Folder ? ZExportPage::MainOutput : ZExportPage::PreviewOutput,
                               target == o.Folder ? QStringLiteral("Btn_Ordner") : QStringLiteral("Btn_PrvOrdner"),
                               {QDir::toNativeSeparators(target), QDir::toNativeSeparators(folder)});
    // Comes after the check for protected folders on purpose: FolderWriteError creates a file, and
    // that must not happen inside a volume or the picture store.
    for (const QString &target : targets)
        if (const QString error = FolderWriteError(target); !error.isEmpty())
            return Problem(kExportFolderNotWritableText,
                           target == o.Folder ? ZExportPage::MainOutput : ZExportPage::PreviewOutput,
                           target == o.Folder ? QStringLiteral("Btn_Ordner") : QStringLiteral("Btn_PrvOrdner"),
                           {QDir::toNativeSeparators(target), error});

    QHash<QString, int> claimed; // comparable path -> entry index, -1 for the index pages
    // Registers a target path or reports who holds it already. If entry 0 claimed "/out/a.jpg" and
    // entry 3 comes with "/out/A.jpg", the problem names the film positions of both; an index page
    // is labelled "HTML".
    auto claim = [&](const QString &path, int index) -> ZExportProblem {
        const QString key = ComparablePath(path);
        if (claimed.contains(key)) {
            const int other = claimed.value(key);
            auto label = [this](int i) {
                return i < 0 ? QStringLiteral("HTML") : FEntries[size_t(i)].Picture->GetFilmPosText();
            };
            return Problem(kExportDuplicateNameText, ZExportPage::Pictures, QStringLiteral("Files"),
                           {label(other), label(index), QDir::toNativeSeparators(path)});
        }
        claimed.insert(key, index);
        return {};
    };
    if (o.DoPreview && o.HtmlIndex) {
        int pages = 1;
        if (o.HtmlOverview) {
            // One page name is claimed per header, so three headers claim pages 1 to 3. Without an
            // overview a single page is claimed.
            pages = int(std::count_if(FEntries.begin(), FEntries.end(),
                                      [](const Entry &e) { return e.Item.Type == kExportHeaderEntry; }));
            if (ZExportProblem p = claim(o.PreviewFolder + FPages.OverviewName(), -1);
                !p.Ok())
                return p;
        }
        for (int page = 1; page <= pages; ++page)
            if (ZExportProblem p = claim(o.PreviewFolder + FPages.PageName(page), -1); !p.Ok())
                return p;
    }
    // Runs over all entries but works on pictures alone; i stays the entry index, since positions
    // in names and the claims refer to it.
    for (size_t i = 0; i < FEntries.size(); ++i) {
        Entry &entry = FEntries[i];
        if (!entry.Picture)
            continue;
        const ZExportNameSource source = NameSource(entry, int(i));
        QString ending = QString::fromLatin1(ExportFormatInfo(o.OutputFormat).Ending);
        if (o.CopyOrgs) {
            const QString orgName = entry.Picture->FieldByID(ZBild::FieldOrgNam)->AsString();
            const qsizetype dot = orgName.lastIndexOf(QLatin1Char('.'));
            // A copied original keeps the ending of its own name: "scan.01.tif" is cut at the last
            // dot. Without a stored file name, or without a dot in the name, it becomes .jpg.
            ending = entry.Picture->FieldByID(ZBild::FieldFileName)->IsNull() || dot < 0
                         ? QStringLiteral(".jpg")
                         : CleanPathSegment(orgName.mid(dot), 20).prepend(QLatin1Char('.'));
            // Only the dot is left when cleaning removed the whole ending.
            if (ending == QLatin1String("."))
                ending = QStringLiteral(".jpg");
        }
        auto refuse = [&]() {
            return Problem(kExportBadNameText, ZExportPage::Pictures, QStringLiteral("Files"),
                           {entry.Picture->GetFilmPosText()});
        };
        const ZExportPath main = BuildExportPath(o, source, false, ending);
        // An empty path means that no usable name came out of the settings; the run is refused
        // here rather than failing at this picture later.
        if (main.Path.isEmpty())
            return refuse();
        entry.MainPath = main.Path;
        entry.MainName = QFileInfo(main.Path).fileName();
        // The page path is built even when no pages are written; only with HtmlEmbed is it
        // compared and claimed below.
        const ZExportPath page = BuildExportPath(o, source, false, QStringLiteral(".html"));
        entry.PagePath = page.Path;
        entry.PageName = QFileInfo(page.Path).fileName();
        if (o.DoPreview) {
            // Previews are always rendered, so they take the ending of the output format even when
            // the main file is a copy with its original ending.
            const ZExportPath preview =
                BuildExportPath(o, source, true, QString::fromLatin1(ExportFormatInfo(o.OutputFormat).Ending));
            if (preview.Path.isEmpty())
                return refuse();
            entry.PreviewPath = preview.Path;
            entry.PreviewName = QFileInfo(preview.Path).fileName();
        }
        // The files this picture is read from. Writing over one of them would destroy the source,
        // possibly before the preview has been loaded from it.
        QStringList own;
        if (!entry.Picture->FieldByID(ZBild::FieldFileName)->IsNull())
            own.append(entry.Picture->GetFullFileName());
        own.append(entry.Picture->GetPixFileName());
        // Files that this run does not write are empty in the list and skipped, so they claim no
        // name.
        for (const QString &path : {entry.MainPath, entry.PreviewPath, o.HtmlEmbed ? entry.PagePath : QString()}) {
            if (path.isEmpty())
                continue;
            for (const QString &source : own)
                if (!source.isEmpty() && ComparablePath(source) == ComparablePath(path))
                    return Problem(kExportOwnSourceText, ZExportPage::Pictures, QStringLiteral("Files"),
                                   {QDir::toNativeSeparators(path)});
            if (ZExportProblem p = claim(path, int(i)); !p.Ok())
                return p;
        }
    }
    return {};
}

QString ZExportRun::WaterMarkText(const ZBild &picture) const
{
    return ExpandedWaterMark(picture, FOptions.WaterMarkText);
}

// For pictures only: with FHtmlOnly an existing file is kept without a question. WritePage does
// not come through here and asks in either case.
ZWriteDecision ZExportRun::WriteDecisionFor(const QString &path)
{
    return FHtmlOnly ? ZReplaceProtocol::WriteWhenMissing(path) : FReplace.MayWriteFile(path);
}

// Loads, renders and writes one pass of a picture. True also covers a file that was skipped; false
// means an aborted load, a refusal or a failed write, and Execute then stops.
bool ZExportRun::ExportPicture(int index, bool preview)
{
    Entry &entry = FEntries[size_t(index)];
    ZBild &picture = *entry.Picture;
    // Copying replaces the main pass only; the preview is still rendered from the picture.
    if (!preview && FOptions.CopyOrgs)
        return CopyOriginal(index);
    const ZExportPass &pass = preview ? FOptions.Preview : FOptions.Main;
    const ZExportCorrections corrections = ExportCorrectionsOf(picture);
    ZBitmap bitmap;
    bool aborted = false;
    const ZField *clipping = picture.FieldByID(ZBild::FieldClipping);
    // A stored clipping is loaded as its own cut-out, without decode options. Otherwise the whole
    // original is loaded, and the decoder may deliver it smaller if the pass limits the size.
    if (FOptions.DoClipping && clipping->IsNotNull())
        static_cast<const ZRectField *>(clipping)->LoadClippedPicture(bitmap, aborted);
    else
        FDataBase.LoadOriginalIO(picture, bitmap, aborted,
                                 ExportDecodeOptions(pass, FOptions.DoRotation ? corrections.Rotation : 0));
    if (aborted)
        return false;
    RenderExportBitmap(bitmap, FOptions, preview, corrections,
                       !preview && FOptions.DoWaterMark ? WaterMarkText(picture) : QString());
    // The size is stored before the write decision. Page and index tags need width and height even
    // when the file is skipped, which is also why the picture is rendered before the question is
    // asked.
    const QString path = preview ? entry.PreviewPath : entry.MainPath;
    (preview ? entry.PreviewSize : entry.MainSize) = QSize(bitmap.Width(), bitmap.Height());
    // Called before the decision, so files that end up skipped are announced too.
    if (OnFile)
        OnFile(path);
    const ZWriteDecision decision = WriteDecisionFor(path);
    if (decision == ZWriteDecision::EndRun)
        return false;
    if (decision == ZWriteDecision::Write) {
        try {
            SaveExportBitmap(bitmap, FOptions.OutputFormat, pass.Compression, path);
        } catch (const EImageError &error) {
            if (!FHtmlOnly)
                ShowWriteError(path, error.Reason());
            return false;
        }
        // Reached only after a successful save; skipped files do not enter the list.
        FWritten.append(path);
    }
    return true;
}

// Writes the original's bytes unchanged, so exposure, rotation, size limit, watermark and frame do
// not apply to the copy.
bool ZExportRun::CopyOriginal(int index)
{
    Entry &entry = FEntries[size_t(index)];
    ZBild &picture = *entry.Picture;
    QByteArray bytes;
    bool aborted = false;
    QString path = entry.MainPath;
    // False without an abort is not an error: there are still bytes to write, but they go out as
    // .bmp under a changed name.
    if (!FDataBase.LoadOriginalStream(picture, bytes, aborted)) {
        if (aborted)
            return false;
        // Named like the others, so the mark keeps within the length of a name as well.
        const QString ending = entry.MainPath.mid(entry.MainPath.lastIndexOf(QLatin1Char('.')));
        // The old ending stays in front of the new one: a target "x.tif" becomes "x.tif.bmp".
        // Building the path anew applies the length rules to the longer ending.
        path = BuildExportPath(FOptions, NameSource(entry, index), false, ending + QStringLiteral(".bmp")).Path;
        if (path.isEmpty())
            path = entry.MainPath + QStringLiteral(".bmp");
        // Page and index link to MainName after this call, so it has to follow the changed path.
        entry.MainName = QFileInfo(path).fileName();
    }
    // Nothing is decoded here, so the size comes from the record's stored width and height.
    entry.MainSize = QSize(picture.FieldByID(ZBild::FieldWidth)->AsInteger(), picture.FieldByID(ZBild::FieldHeight)->AsInteger());
    if (OnFile)
        OnFile(path);
    const ZWriteDecision decision = WriteDecisionFor(path);
    if (decision == ZWriteDecision::EndRun)
        return false;
    if (decision == ZWriteDecision::Skip)
        return true;
    QSaveFile file(path);
    // The chain stops at the first failure, so an incomplete write is never committed. Until
    // commit succeeds, an existing file at the path stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (!FHtmlOnly)
            ShowWriteError(path, file.errorString());
        return false;
    }
    FWritten.append(path);
    return true;
}

// Used for picture pages and index pages alike. A skipped page counts as success; false ends the
// run after the user's refusal or a write error.
bool ZExportRun::WritePage(const QString &path, const QString &page)
{
    if (OnFile)
        OnFile(path);
    const ZWriteDecision decision = FReplace.MayWriteFile(path);
    if (decision == ZWriteDecision::EndRun)
        return false;
    if (decision == ZWriteDecision::Skip)
        return true;
    QSaveFile file(path);
    const QByteArray bytes = ExportPageBytes(page);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        ShowWriteError(path, file.errorString());
        return false;
    }
    FWritten.append(path);
    return true;
}

// Searches from the entry in the direction of step, -1 or 1, for the nearest picture. The page
// names were fixed by CheckTargets, so a link to the next page works although that page is written
// later. At either end of the list the link is empty.
QString ZExportRun::PictureLink(int index, int step) const
{
    for (int i = index + step; i >= 0 && i < int(FEntries.size()); i += step) {
        const Entry &other = FEntries[size_t(i)];
        if (other.Item.Type == kExportHeaderEntry) {
            // With an index, a header is a border that links do not cross, so browsing stays
            // within one group. Without an index headers are passed over, as table entries are in
            // both cases.
            if (FOptions.DoPreview && FOptions.HtmlIndex)
                return QString();
            continue;
        }
        if (other.Item.Type == kExportPictureEntry)
            return ExportLinkTag(other.PageName, QString(),
                                 (step < 0 ? FOptions.LinkPrevPicture : FOptions.LinkNextPicture).trimmed());
    }
    return QString();
}

// Runs after ExportPicture for the main file, because MainSize is set there and MainName may have
// changed.
bool ZExportRun::WritePicturePage(int index)
{
    const Entry &entry = FEntries[size_t(index)];
    const ZBild &picture = *entry.Picture;
    const ZExportOptions &o = FOptions;
    // The replacements work on a copy; the loaded template must keep its markers for the next
    // picture.
    QString page = FEmbedTemplate;
    const QString caption = HtmlText(picture.GetExportCaption());
    auto put = [&page](const char *marker, const QString &value) {
        page.replace(QString::fromLatin1(marker), value);
    };
    put("<!--$IMAGE-->", ExportImgTag(entry.MainName, entry.MainSize.width(), entry.MainSize.height(), o.ImgSize,
                                      o.ImgOptions, o.ImgAlt, picture.GetExportCaption()));
    put("<!--$CAPTION-->", caption);
    put("<!--$XSIZE-->", QString::number(entry.MainSize.width()));
    put("<!--$YSIZE-->", QString::number(entry.MainSize.height()));
    const QDate made = picture.FieldByID(ZBild::FieldMakeDate)->AsDate();
    // Without a valid date both markers stay in the page. They have the form of HTML comments, so
    // a browser shows nothing for them.
    if (made.isValid()) {
        put("<!--$MAKEDATE-->", HtmlText(QLocale(QLocale::German).toString(made, QLocale::ShortFormat)));
        put("<!--$MAKEYEAR-->", QString::number(made.year()));
    }
    put("<!--$COPYRIGHT-->", HtmlText(RightsHolderText(picture)));
    put("<!--$CAMERAMAN-->", HtmlText(picture.GetCameraMakerName()));
    put("<!--$CAMERATYP-->", HtmlText(picture.GetCameraName()));
    const ZFieldOwner *filmType = ReferencedRecord(picture.SharedFilm(), kFilmFilmTypeField);
    put("<!--$FILMMAN-->", HtmlText(CaptionOfRecord(ReferencedRecord(filmType, kFilmTypeMakerField))));
    put("<!--$FILMTYP-->", HtmlText(CaptionOfRecord(filmType)));
    // At the first and last picture the link is empty and the marker is simply removed.
    put("<!--$PREV-->", PictureLink(index, -1));
    // The index lies in the preview folder: the link goes there from the main folder.
    put("<!--$INDEX-->", o.DoPreview && o.HtmlIndex
                             ? ExportLinkTag(RelativeFolder(o.Folder, o.PreviewFolder) + FPages.IndexFileName(), o.HtmlEmbedFrame,
                                             o.LinkIndex.trimmed())
                             : QString());
    put("<!--$NEXT-->", PictureLink(index, 1));
    return WritePage(entry.PagePath, page);
}

// Needs FMainPageLink and PreviewSize of the current picture, so it has to follow the preview's
// ExportPicture call.
void ZExportRun::AddIndexEntry(int index)
{
    const Entry &entry = FEntries[size_t(index)];
    const ZExportOptions &o = FOptions;
    const QString img = ExportImgTag(entry.PreviewName, entry.PreviewSize.width(), entry.PreviewSize.height(),
                                     o.PreviewImgSize, o.PreviewImgOptions, o.PreviewImgAlt,
                                     entry.Picture->GetExportCaption());
    FPages.AddPreview(ExportLinkTag(FMainPageLink, o.HtmlIndexFrame, img));
}

// Returns true only if the entry list was worked through and the remaining index pages were
// written. Cancelling, a refusal and a failure all give false.
bool ZExportRun::Execute()
{
    const ZExportOptions &o = FOptions;
    const bool index = o.DoPreview && o.HtmlIndex;
    // Answers "for all", written paths and index text from an earlier run must not carry over into
    // this one.
    FReplace.Reset();
    FWritten.clear();
    FPages.Reset();
    for (size_t i = 0; i < FEntries.size(); ++i) {
        // Asked once per entry, so a picture that has been started is finished together with its
        // page and preview.
        if (Cancelled && Cancelled())
            return false;
        if (OnEntry)
            OnEntry(int(i));
        Entry &entry = FEntries[i];
        const QString &type = entry.Item.Type;
        if (index) {
            FPages.BeginEntry();
            // A header or table entry ends the table that the preceding pictures were filling;
            // consecutive pictures go on in the same one.
            if (type != kExportPictureEntry)
                FPages.CloseTable();
            if (type == kExportHeaderEntry) {
                if (FPages.HeaderStartsPage()) {
                    // The finished page is taken and written before NextPage moves on, and only
                    // then does the new header go in. Changing this order would put the header on
                    // the wrong page.
                    const ZExportIndexPages::Page finished = FPages.CurrentPage();
                    if (!WritePage(o.PreviewFolder + finished.Name, finished.Text))
                        return false;
                    if (!FPages.NextPage()) {
                        ShowLangErrorFmt(kTemplateLoadText, {o.HtmlIndexFile.trimmed()});
                        return false;
                    }
                }
                if (!FPages.AddHeader(entry.Item.HeaderFile, entry.Item.Param1)) {
                    ShowLangErrorFmt(kTemplateLoadText, {entry.Item.HeaderFile});
                    return false;
                }
            } else if (type == kExportTableEntry) {
                // A parameter that is not a number arrives as 0, because toInt reports failure
                // that way.
                FPages.AddTable(entry.Item.Param1.trimmed().toInt());
            }
        }
        if (type != kExportPictureEntry)
            continue;
        if (!ExportPicture(int(i), false))
            return false;
        if (o.HtmlEmbed && !WritePicturePage(int(i)))
            return false;
        // Read only after ExportPicture, since copying an original can change MainName. Without
        // picture pages the preview links to the picture itself.
        const QString target = o.HtmlEmbed ? entry.PageName : entry.MainName;
        // The index lies in the preview folder, so the link starts there: with previews in a
        // subfolder of the main folder it becomes "../" plus the name.
        FMainPageLink = RelativeFolder(o.PreviewFolder, o.Folder) + target;
        if (!o.DoPreview)
            continue;
        // The cell is opened before the preview is made and closed after its entry; both sit under
        // the same condition so that they stay paired.
        if (index)
            FPages.OpenCell();
        if (!ExportPicture(int(i), true))
            return false;
        if (index) {
            AddIndexEntry(int(i));
            FPages.CloseCell();
        }
    }
    // These pages can be written only now, when the last entry has added its part.
    if (index)
        for (const ZExportIndexPages::Page &page : FPages.FinishedPages())
            if (!WritePage(o.PreviewFolder + page.Name, page.Text))
                return false;
    return true;
}
