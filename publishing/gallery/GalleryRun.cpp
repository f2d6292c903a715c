// The gallery run: folders, style sheet, resources, the shared picture store and every object of
// the tree.
#include "gallery/OrvenaGallery.h"

#include "Language.h"
#include "MessageBoxes.h"
#include "database/DataBase.h"
#include "entities/EntrySupport.h"
#include "imaging/Bitmap.h"
#include "imaging/Codecs.h"
#include "imaging/ImageError.h"
#include "records/TableNumbers.h"
#include "records/Tables.h"
#include "store/PictureStore.h"
#include "WorkerPriority.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

using namespace columndata;
using namespace entrysupport;


namespace {

// Builds a complete web gallery below the output folder given in its database row. Run loads the
// object tree, checks the names, prepares the folders, copies the style sheet and resources and
// then walks the tree from its roots. BuildObject hands each object to the method for its kind;
// gallery pages and folders return to it through BuildChildren with their own subfolder. Pictures
// either live in the shared store FEntries, which must be filled before the walk, or are rendered
// beside each gallery page when FImagesInFolders is set. Errors and cancelling travel as
// EGalleryError, but CopyInto logs a failed copy and goes on.
constexpr int kCancelledText = 8903;
constexpr int kNoOutputFolderText = 8901;
constexpr int kUnknownGalleryText = 8902;

// Pads the number with zeros to at least four digits, so that files sort by position: stem
// "thumb", number 7 and "jpg" give "thumb0007.jpg". The width is a minimum, so 12345 keeps all
// five digits.
QString GalleryNumberedName(const char *stem, int number, const QString &ext)
{
    return QStringLiteral("%1%2.%3").arg(QLatin1String(stem)).arg(number, 4, 10, QLatin1Char('0')).arg(ext);
}

// Looks the column up by name at run time; a column the record does not have counts as 0 instead
// of raising an error. The two helpers below do the same with false and an empty text.
int GalleryIntColumn(ZDataRecord &record, const char *column)
{
    const ZField *field = record.Fields().FieldByName(QString::fromLatin1(column));
    return field ? field->AsInteger() : 0;
}

bool GalleryBoolColumn(ZDataRecord &record, const char *column)
{
    const ZField *field = record.Fields().FieldByName(QString::fromLatin1(column));
    return field && field->AsBoolean();
}

QString GalleryTextColumn(ZDataRecord &record, const char *column)
{
    const ZField *field = record.Fields().FieldByName(QString::fromLatin1(column));
    return field ? field->AsString() : QString();
}

// Forces the stored value into the range from 1 to 100: 85 stays 85, 150 becomes 100, and 0, which
// is also what a missing column reads as, becomes 1.
int GalleryQualityOf(int value)
{
    return std::clamp(value, 1, 100);
}

} // namespace

ZOrvenaGallery::ZOrvenaGallery(ZDataBase &database, const QString &galleryKey) : FDataBase(database)
{
    std::unique_ptr<ZDataRecord> row = database.GetTable(tGalleries)->FindByUkey(galleryKey);
    // Ownership moves only after the cast has succeeded: release gives up the generic pointer and
    // reset takes the typed one, so the row is freed once. With no row, or one of another type,
    // FGallery stays null and the check below ends construction.
    if (auto *gallery = dynamic_cast<ZGallery *>(row.get())) {
        row.release();
        FGallery.reset(gallery);
    }
    if (!FGallery)
        throw EGalleryError(FormatLangText(kUnknownGalleryText, {galleryKey}));
    FOutputFolder = FGallery->GetOutputFolder();
    // Without an absolute output folder the run would write wherever the program was started.
    if (FOutputFolder.isEmpty() || QDir::isRelativePath(FOutputFolder))
        throw EGalleryError(FormatLangText(kNoOutputFolderText, {CaptionOf(FGallery.get())}));
    // Paths are joined by plain concatenation here and in the rest of the class, so every folder
    // string must end with "/". An output folder "D:/web/" gives "D:/web/res/" and
    // "D:/web/res/images/".
    FResFolder = FOutputFolder + QStringLiteral("res/");
    FImagesFolder = FResFolder + QStringLiteral("images/");
    FThumbsFolder = FResFolder + QStringLiteral("thumbs/");
    // The target has a fixed name whatever the source file is called, and it stays empty when the
    // gallery has no style sheet.
    if (!FGallery->GetCssFileName().isEmpty())
        FStyleSheetTarget = FOutputFolder + QStringLiteral("styles.css");
    FImagesInFolders = GalleryBoolColumn(*FGallery, "imagesinfolders");
}

ZOrvenaGallery::~ZOrvenaGallery() = default;

// FProgress is set only by Run, so methods called outside a run, such as LoadTree, log nothing.
void ZOrvenaGallery::Log(const QString &text)
{
    if (FProgress)
        FProgress->AddLog(text);
}

void ZOrvenaGallery::Log(int number, const QVariantList &args)
{
    Log(args.isEmpty() ? GetLangText(number) : FormatLangText(number, args));
}

// Cancelling uses the same exception as an error, so it leaves every nested build step at once. It
// takes effect only where this is called, so long loops need their own call.
void ZOrvenaGallery::CheckCancel()
{
    if (FProgress && FProgress->Cancelled())
        throw EGalleryError(GetLangText(kCancelledText));
}

void ZOrvenaGallery::LoadTree()
{
    // FObjects holds pointers that it does not own, taken from the result set in FObjectRows. The
    // maps are therefore emptied before that result set is replaced, and it must stay alive as
    // long as the tree is in use.
    FObjects.clear();
    FChildren.clear();
    FMenus.clear();
    FExtensions.clear();
    const QString position = FDataBase.SpezialFields().PositionColumnName();
    // A column name cannot be bound as a parameter, so it is put into the text, while the gallery
    // key is bound. The sort order matters: children are appended as the rows arrive, and that
    // becomes the order in which they are built.
    FObjectRows = FDataBase.GetTable(tGalleryobjects)
                      ->SelectWhere(QStringLiteral("gallery = ? order by %1").arg(position), true, {FGallery->Ukey()});
    while (FObjectRows->Next())
        if (auto *object = dynamic_cast<ZGalleryObject *>(FObjectRows->Current())) {
            FObjects[object->Ukey()] = object;
            FExtensions[object->Ukey()] = object->GetFileExtension();
            const QString parent = ReferenceKey(*object, ZGalleryObject::FieldBaseObject);
            // Objects without a parent are gathered under "-", so the top level can be looked up
            // like any other list of children.
            FChildren[parent.isEmpty() ? QStringLiteral("-") : parent].append(object->Ukey());
        }
}

QString ZOrvenaGallery::ExtensionOf(const ZGalleryObject &object) const
{
    const auto found = FExtensions.find(object.Ukey());
    // The segment check runs on each call, for cached and uncached extensions alike. An object
    // that is not in the loaded tree falls back to its own field.
    return GalleryPathSegment(found == FExtensions.end() ? object.GetFileExtension() : found->second);
}

const ZGalleryObject *ZOrvenaGallery::ObjectByKey(const QString &key) const
{
    const auto found = FObjects.find(key);
    return found == FObjects.end() ? nullptr : found->second;
}

QString ZOrvenaGallery::OutputFolderOf(const ZGalleryObject &object) const
{
    QStringList parts;
    // Remembers the objects already visited, so that a chain of parents that leads back to itself
    // ends the walk instead of looping forever.
    QSet<QString> seen;
    for (const ZGalleryObject *step = &object; step && !seen.contains(step->Ukey()); step = ParentOf(*step)) {
        seen.insert(step->Ukey());
        const int kind = step->ObjectType();
        const QString directory = step->FieldByID(ZGalleryObject::FieldDirectory)->AsString();
        const bool base = step->FieldByID(ZGalleryObject::FieldIsBaseObject)->AsBoolean();
        // Only gallery pages and folders add a directory; other kinds lie in the folder of their
        // parent. A base object without a directory adds nothing, which matches the folder
        // BuildGalleryPage chooses for it.
        if ((kind == ZGalleryObject::KindXslFolder || kind == ZGalleryObject::KindFolder) && !(base && directory.isEmpty()))
            parts.prepend(GalleryPathSegment(directory));
        // The base object is the root of the output, so parents above it do not count. As parts
        // are prepended on the way up, a folder "b" in a gallery page "a" ends as "a/b/" below the
        // output folder.
        if (base)
            break;
    }
    QString folder = FOutputFolder;
    for (const QString &part : parts)
        folder += part + QLatin1Char('/');
    return folder;
}

double ZOrvenaGallery::Run(ZGalleryProgress &progress)
{
    FProgress = &progress;
    FRendered = 0;
    // The run only reads: in one transaction its statements need not each start their own.
    ZWriteLevel reading(FDataBase);
    // Pictures share their films, places and people: each referenced row is read once.
    ZReadCache rows(FDataBase);
    // These stores last for one run. Emptying them here makes a second run on the same object read
    // pictures and stylesheets afresh; the menus and extensions belong to the tree and are emptied
    // by LoadTree.
    FEntries.clear();
    FStylesheets.clear();
    FPictureData.clear();
    QElapsedTimer timer;
    timer.start();
    Log(732);
    LoadTree();
    // Needs the loaded tree and must come before PrepareFolders, the first step that writes to
    // disk.
    CheckNames();
    progress.SetCounter(ZGalleryProgress::Objects, 0, int(FObjects.size()));
    PrepareFolders();
    const QString css = FGallery->GetCssFileName();
    if (!css.isEmpty()) {
        Log(733);
        CopyInto(css, FStyleSheetTarget);
    }
    if (!CopyResources) {
        Log(735);
    } else if (!GalleryTextColumn(*FGallery, "resfolder").isEmpty()) {
        Log(734);
        const QDir resources(FGallery->GetResourceFolder());
        // Takes only the files directly in the resource folder; subfolders are not entered. A file
        // that cannot be copied is logged by CopyInto and the rest still follow.
        for (const QFileInfo &file : resources.entryInfoList(QDir::Files))
            CopyInto(file.filePath(), FResFolder + file.fileName());
    }
    CheckCancel();
    // The store must be complete before the walk, because BuildGalleryPage looks its pictures up
    // there and treats a missing one as an internal error. With pictures in folders, each gallery
    // page renders its own and the store stays empty.
    if (!FImagesInFolders) {
        CollectPictures();
        progress.SetCounter(ZGalleryProgress::Images, 0, int(FEntries.size()));
    }
    for (const QString &key : RootKeys())
        if (const ZGalleryObject *object = ObjectByKey(key))
            BuildObject(*object, FOutputFolder);
    reading.Commit();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    Log(736, {seconds});
    return seconds;
}

// The text number does double duty: it is the message of the error when the folder cannot be made,
// and the value 730 also turns on the log lines for a folder found (728) or created (729). An
// existing folder is left as it is, with its contents.
void ZOrvenaGallery::MakeFolder(const QString &folder, int textNumber)
{
    if (QFileInfo(folder).isDir()) {
        if (textNumber == 730)
            Log(728, {QDir::toNativeSeparators(folder)});
        return;
    }
    if (!QDir().mkpath(folder))
        throw EGalleryError(FormatLangText(textNumber, {QDir::toNativeSeparators(folder)}));
    if (textNumber == 730)
        Log(729, {QDir::toNativeSeparators(folder)});
}

void ZOrvenaGallery::PrepareFolders()
{
    Log(727);
    for (const QString &folder : {FOutputFolder, FResFolder, FImagesFolder, FThumbsFolder})
        MakeFolder(folder, 730);
    Log(731);
}

// Goes through the gallery's picture sources in order and renders every picture once into the
// shared thumbnail and image folders, under its key in lower case. The entries stay in FEntries
// for the pages built later.
void ZOrvenaGallery::CollectPictures()
{
    Log(737);
    const QString position = FDataBase.SpezialFields().PositionColumnName();
    const std::unique_ptr<ZResultSet> sources = FDataBase.GetTable(tGalleryimages)
        ->SelectWhere(QStringLiteral("gallery = ? order by %1").arg(position), true, {FGallery->Ukey()});
    FProgress->SetCounter(ZGalleryProgress::Sources, 0, sources->Count());
    while (sources->Next()) {
        FProgress->StepCounter(ZGalleryProgress::Sources);
        const ZDataRecord &source = *sources->Current();
        const QString select = ZGalleryObject::PicturesOfSource(source.FieldByID(ZGalleryImage::FieldSourceType)->AsString());
        // A source type without a query adds no pictures, but it has already been counted in the
        // progress.
        if (select.isEmpty())
            continue;
        // The whole list is read before rendering starts, because the look-ahead below needs to
        // index the pictures that follow. Records that are not pictures are dropped.
        std::vector<std::unique_ptr<ZBild>> found;
        FDataBase.QueryPicturesEach(select, {source.FieldByID(ZGalleryImage::FieldSource)->AsString()},
                                    [&found](std::unique_ptr<ZDataRecord> record) {
                                        if (auto *picture = dynamic_cast<ZBild *>(record.get())) {
                                            record.release();
                                            found.emplace_back(picture);
                                        }
                                        return true;
                                    });
        FProgress->SetCounter(ZGalleryProgress::Images, 0, int(found.size()));
        // A picture already in the store is not rendered again.
        std::vector<PictureEntry *> fresh(found.size(), nullptr);
        for (size_t i = 0; i < found.size(); ++i) {
            const QString key = found[i]->Ukey();
            if (FEntries.find(key) != FEntries.end())
                continue;
            // The entry is created at once, so a picture listed twice in the same source is also
            // caught by the check above. Pointers into a std::map stay valid while others are
            // inserted, so the addresses kept in fresh hold while the store grows.
            fresh[i] = &FEntries[key];
            fresh[i]->Picture = std::move(found[i]);
        }
        // Each picture is finished in turn while the pixel work of the next ones runs ahead, one
        // worker for each processor the process may use (more only wait for each other).
        const size_t ahead = size_t(RenderWorkers());
        std::vector<RenderJobPtr> jobs(found.size());
        size_t begun = 0;
        for (size_t i = 0; i < found.size(); ++i) {
            // Keeps a sliding window of started jobs: with four workers, i = 0 starts jobs 0 to 3,
            // and i = 1 adds only job 4. Pictures already in the store have a null entry, so they
            // get no job but still use up a place in the window.
            for (; begun < found.size() && begun < i + ahead; ++begun)
                if (PictureEntry *entry = fresh[begun]) {
                    const QString name = entry->Picture->Ukey().toLower() + QStringLiteral(".jpg");
                    jobs[begun] = BeginRender(*entry, FThumbsFolder + name, FImagesFolder + name, true);
                }
            FProgress->StepCounter(ZGalleryProgress::Images);
            if (jobs[i]) {
                FinishRender(*jobs[i]);
                // Frees the finished job now instead of at the end of the source, so the memory in
                // use follows the window and not the length of the list.
                jobs[i].reset();
            }
            CheckCancel();
        }
        CheckCancel();
    }
}

int ZOrvenaGallery::RenderWorkers()
{
    // Each worker holds a decoded original: eight bound the memory on a large machine.
    return std::clamp(UsableCpuCount(), 1, 8);
}

// The central switch of the walk. Only gallery pages and folders go on to their children; the
// other kinds are leaves here. The folder passed in must exist already, since each parent creates
// its own before descending.
void ZOrvenaGallery::BuildObject(const ZGalleryObject &object, const QString &folder)
{
    FProgress->StepCounter(ZGalleryProgress::Objects);
    switch (object.ObjectType()) {
    case ZGalleryObject::KindXslFolder: BuildGalleryPage(object, folder); break;
    case ZGalleryObject::KindPicture: CopyPicture(object, folder); break;
    case ZGalleryObject::KindResource: CopyResource(object, folder); break;
    case ZGalleryObject::KindHtmlPage: CopyHtmlPage(object, folder); break;
    case ZGalleryObject::KindXslPage: BuildXslPage(object, folder); break;
    case ZGalleryObject::KindFolder: BuildFolder(object, folder); break;
    default: ShowInternalError("3C8A1E5F0B7D4926A4E1C7B0D3F6A913");
    }
}

// Builds the children in the order LoadTree stored them. An object without children gives an empty
// list, so nothing happens.
void ZOrvenaGallery::BuildChildren(const ZGalleryObject &object, const QString &folder)
{
    for (const QString &key : FChildren.value(object.Ukey()))
        if (const ZGalleryObject *child = ObjectByKey(key))
            BuildObject(*child, folder);
}

void ZOrvenaGallery::BuildGalleryPage(const ZGalleryObject &object, const QString &folder)
{
    const QString directory = object.FieldByID(ZGalleryObject::FieldDirectory)->AsString();
    Log(739, {CaptionOf(&object), directory});
    const bool base = object.FieldByID(ZGalleryObject::FieldIsBaseObject)->AsBoolean();
    // A base object without a directory writes straight into the folder it was given; any other
    // gallery page gets a subfolder of its own.
    const QString pageFolder = base && directory.isEmpty() ? folder : folder + GalleryPathSegment(directory) + QLatin1Char('/');
    MakeFolder(pageFolder, 730);
    Log(740);
    int sourceCount = 0;
    std::vector<std::unique_ptr<ZBild>> list = object.GetPictureList(sourceCount);
    const int count = int(list.size());
    Log(741, {count});
    QStringList keys;
    for (const auto &picture : list)
        keys.append(picture->Ukey());
    ZBild::PrefetchXmlRows(FDataBase, keys);
    if (FImagesInFolders) {
        FProgress->SetCounter(ZGalleryProgress::Sources, sourceCount, sourceCount);
        FProgress->SetCounter(ZGalleryProgress::Images, 0, count);
    }
    // The page count is rounded up: 25 pictures at 12 per page give (25 + 11) / 12 = 3 pages, 24
    // give 35 / 12 = 2, and no pictures give 0. The divisor must therefore be at least 1.
    const int perPage = object.ImagesPerPage();
    const int perLine = std::max(1, object.FieldByID(ZGalleryObject::FieldImagesPerLine)->AsInteger());
    const int pageCount = (count + perPage - 1) / perPage;
    const QString ext = ExtensionOf(object);
    const QString indexXsl = object.FieldByID(ZGalleryObject::FieldXslIndexFile)->AsString();
    const QString imageXsl = object.FieldByID(ZGalleryObject::FieldXslImageFile)->AsString();
    const bool saveXml = object.FieldByID(ZGalleryObject::FieldSaveXmlFiles)->AsBoolean();

    // The page loop below would not run at all without pictures, so an empty gallery gets its
    // single index page here, with a menu but no images element.
    if (pageCount == 0) {
        if (indexXsl.isEmpty())
            return;
        ZXmlDocumentPtr document = NewPageDocument(pageFolder);
        AddMenu(object, AddChildElement(GetRootElement(document.get()), "menu"));
        BuildChildren(object, pageFolder);
        TransformAndSave(object, document.get(), indexXsl, pageFolder + IndexPageName(1, ext),
                         pageFolder + QStringLiteral("index.xml"), saveXml);
        return;
    }

    // Sized once and never grown, because shown keeps pointers to its elements. It is used only
    // with pictures in folders; otherwise shown points into the shared store, and the pictures in
    // list serve just for their keys.
    std::vector<PictureEntry> own(list.size());
    std::vector<PictureEntry *> shown;
    for (size_t i = 0; i < list.size(); ++i) {
        if (FImagesInFolders) {
            own[i].Picture = std::move(list[i]);
            shown.push_back(&own[i]);
            continue;
        }
        const auto found = FEntries.find(list[i]->Ukey());
        if (found == FEntries.end())
            ShowInternalError("9D2B6F0A4E8C47B1A5D9E3C7F1B0A624");
        shown.push_back(&found->second);
    }

    // Runs on across the pages, while slot and column start again on each one. File names and
    // positions are therefore unique within the whole gallery page: with 12 per page, the second
    // index page begins at position 13.
    int index = 0;
    for (int page = 1; page <= pageCount; ++page) {
        CheckCancel();
        Log(742, {page, pageCount});
        ZXmlDocumentPtr document = NewPageDocument(pageFolder);
        AddPageNavigation(document.get(), object, page, pageCount);
        AddMenu(object, AddChildElement(GetRootElement(document.get()), "menu"));
        // The children are built once, with the first index page, and not again for each further
        // page.
        if (page == 1)
            BuildChildren(object, pageFolder);
        ZXmlNode images = AddIndexImages(document.get(), count);
        // Marks where this page begins, so that its index items can be added after the inner loop,
        // once the image pages are done.
        const int firstIndex = index;
        int fillers = 0;
        int column = 1;
        int slot = 1;
        while (index < count) {
            FProgress->StepCounter(ZGalleryProgress::Images);
            CheckCancel();
            const int position = index + 1;
            PictureEntry &entry = *shown[size_t(index)];
            if (FImagesInFolders)
                RenderPicture(entry, pageFolder + GalleryNumberedName("thumb", position, QStringLiteral("jpg")),
                              pageFolder + GalleryNumberedName("image", position, QStringLiteral("jpg")));
            // The index items follow the image pages, which borrow the same data first; the
            // data is written here all the same, so a database error stops where it always did.
            PictureDataOf(*entry.Picture);
            if (!imageXsl.isEmpty()) {
                ZXmlDocumentPtr imagePage;
                // Ends before the document is freed.
                std::optional<PictureDataLoan> loan;
                if (LeavesItsInputAsItIs(object, imageXsl))
                    loan.emplace(*this);
                imagePage = NewImagePageDocument(object, pageFolder, shown, position, pageCount);
                TransformAndSave(object, imagePage.get(), imageXsl, pageFolder + ImagePageName(position, ext),
                                 pageFolder + GalleryNumberedName("image", position, QStringLiteral("xml")), saveXml);
            }
            ++index;
            ++slot;
            ++column;
            // The page ends at the last picture or when its slots are used up. By then column is
            // one past the last picture in its row: 6 pictures with 4 per line leave it at 3,
            // giving 4 - 3 + 1 = 2 fillers. A full row leaves it at 5, giving none.
            if (index == count || slot > perPage) {
                if (column <= perLine)
                    fillers = perLine - column + 1;
                break;
            }
            if (column > perLine)
                column = 1;
        }
        // Declared after document, so it is destroyed first and the lent nodes go back before the
        // document is freed. The loans of the image pages have already ended with their own block,
        // so two loans are not open at once.
        std::optional<PictureDataLoan> loan;
        if (LeavesItsInputAsItIs(object, indexXsl))
            loan.emplace(*this);
        for (int at = firstIndex; at < index; ++at)
            AddIndexItem(images, object, pageFolder, at + 1, *shown[size_t(at)]);
        AddFillers(images, fillers);
        // Without an index stylesheet no index page is written, though the image pages above may
        // have been. The XML files are numbered one behind the pages: page 1 is "index.xml", page
        // 2 "index1.xml", page 3 "index2.xml".
        if (!indexXsl.isEmpty())
            TransformAndSave(object, document.get(), indexXsl, pageFolder + IndexPageName(page, ext),
                             pageFolder + (page == 1 ? QStringLiteral("index.xml") : QStringLiteral("index%1.xml").arg(page - 1)),
                             saveXml);
    }
}

// With "resoutside" set, the stored name is the whole path of the file. Otherwise it must be a
// single path segment, which is looked up in the gallery's source folder.
QString ZOrvenaGallery::SourceOf(const ZGalleryObject &object) const
{
    const QString name = object.FieldByID(ZGalleryObject::FieldResName)->AsString();
    if (GalleryBoolColumn(*FGallery, "resoutside"))
        return name;
    return FGallery->GetSourceFolder() + GalleryPathSegment(name);
}

void ZOrvenaGallery::CopyInto(const QString &source, const QString &target)
{
    try {
        // The copy goes to the temporary name, since QFile::copy refuses to overwrite an existing
        // file; WriteGalleryFile then moves it into place.
        WriteGalleryFile(target, [&](const QString &partial) { return QFile::copy(source, partial); });
    } catch (const EGalleryError &) {
        // A failed copy costs only this one file: the error becomes a log line and the run goes
        // on. Other kinds of exception still pass through.
        Log(746, {QDir::toNativeSeparators(source)});
    }
}

// Writes one picture as a JPEG at the size of its original, named after its film position and
// outside the shared store. If the reference leads to no picture, or loading is aborted, no file
// is written and the picture is not counted as rendered.
void ZOrvenaGallery::CopyPicture(const ZGalleryObject &object, const QString &folder)
{
    std::unique_ptr<ZDataRecord> row =
        FDataBase.GetTable(tBilder)->FindByUkey(ReferenceKey(object, ZGalleryObject::FieldPicture));
    // row keeps the ownership here; picture is only a typed view of it and must not outlive it.
    auto *picture = dynamic_cast<ZBild *>(row.get());
    if (!picture)
        return;
    Log(743, {picture->GetFilmPosCaption()});
    ZBitmap bitmap;
    bool aborted = false;
    FDataBase.LoadOriginal(*picture, bitmap, aborted);
    if (aborted)
        return;
    ++FRendered;
    SaveJpegFile(bitmap, folder + GalleryPathSegment(picture->GetFilmPosText() + QStringLiteral(".jpg")),
                 GalleryQualityOf(GalleryIntColumn(*FGallery, "imagecomp")));
}

void ZOrvenaGallery::CopyResource(const ZGalleryObject &object, const QString &folder)
{
    const QString source = SourceOf(object);
    if (!QFileInfo(source).isFile()) {
        Log(744, {QDir::toNativeSeparators(source)});
        return;
    }
    // Only the last part of the source path is kept, so "a/b/logo.png" arrives as "logo.png" in
    // the object's folder.
    const QString name = GalleryPathSegment(QFileInfo(source).fileName());
    Log(745, {name});
    CopyInto(source, folder + name);
}

void ZOrvenaGallery::CopyHtmlPage(const ZGalleryObject &object, const QString &folder)
{
    const QString source = SourceOf(object);
    Log(747, {CaptionOf(&object), QDir::toNativeSeparators(source)});
    if (!QFileInfo(source).isFile()) {
        Log(748, {QDir::toNativeSeparators(source)});
        return;
    }
    // The target takes its name and extension from the object and not from the source file, so
    // that it is named like the pages made from stylesheets.
    const QString name = FileNameOf(object) + QLatin1Char('.') + ExtensionOf(object);
    Log(749, {name});
    CopyInto(source, folder + name);
}

// Makes a single page that holds only the page data and the menu, without pictures. Page and XML
// file share one base name in the same folder and differ only in their extension.
void ZOrvenaGallery::BuildXslPage(const ZGalleryObject &object, const QString &folder)
{
    const QString xsl = object.FieldByID(ZGalleryObject::FieldXslIndexFile)->AsString();
    Log(750, {CaptionOf(&object), xsl});
    const QString name = FileNameOf(object);
    ZXmlDocumentPtr document = NewPageDocument(folder);
    AddMenu(object, AddChildElement(GetRootElement(document.get()), "menu"));
    TransformAndSave(object, document.get(), xsl, folder + name + QLatin1Char('.') + ExtensionOf(object),
                     folder + name + QStringLiteral(".xml"), object.FieldByID(ZGalleryObject::FieldSaveXmlFiles)->AsBoolean());
}

void ZOrvenaGallery::BuildFolder(const ZGalleryObject &object, const QString &folder)
{
    const QString directory = object.FieldByID(ZGalleryObject::FieldDirectory)->AsString();
    Log(739, {CaptionOf(&object), directory});
    const QString sub = folder + GalleryPathSegment(directory) + QLatin1Char('/');
    // An existing folder is accepted without a log line. If it cannot be made, the whole run ends,
    // since the children would have nowhere to go.
    if (!QFileInfo(sub).isDir() && !QDir().mkpath(sub))
        throw EGalleryError(QStringLiteral("Fehler: ") + QDir::toNativeSeparators(sub));
    BuildChildren(object, sub);
}
