// The pictures and thumbnails of a gallery: existing files reused unless forced, the original
// decoded no larger than the bigger box needs, the pixel work of pictures begun ahead on worker
// threads, every file written in the order of the pictures.
#include "gallery/OrvenaGallery.h"

#include "database/DataBase.h"
#include "entities/EntrySupport.h"
#include "imaging/Bitmap.h"
#include "imaging/Codecs.h"
#include "imaging/FormatRegistry.h"
#include "imaging/ImageError.h"
#include "store/PictureStore.h"
#include "store/StoreFitting.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <thread>
#include <tuple>

using namespace entrysupport;

namespace {

int GalleryRenderColumn(ZDataRecord &record, const char *column)
{
    const ZField *field = record.Fields().FieldByName(QString::fromLatin1(column));
    return field ? field->AsInteger() : 0;
}

// The header's size of an existing JPEG file; false when there is none to take.
bool GalleryJpegSize(const QString &file, int &width, int &height)
{
    if (!QFileInfo::exists(file))
        return false;
    try {
        const ZImageInfo info = ReadJpegInfo(file);
        width = info.Width;
        height = info.Height;
        return width > 0 && height > 0;
    } catch (const EImageError &) {
        return false;
    }
}

} // namespace

// One JPEG to make: the box, filter and quality read from the gallery, then the result.
struct ZGalleryFitted
{
    bool Wanted = false;
    QString File;
    int Filter = 0;
    int MaxWidth = 0;
    int MaxHeight = 0;
    int Quality = 0;
    QByteArray Jpeg;
    int Width = 0;
    int Height = 0;

    void Make(const ZFitPlan &plan, const ZBitmap &source)
    {
        if (!Wanted)
            return;
        ZBitmap fitted;
        FitInto(plan, source, nullptr, fitted, Filter, MaxHeight, MaxWidth);
        Jpeg = EncodeJpeg(fitted, Quality);
        Width = fitted.Width();
        Height = fitted.Height();
    }
};

struct ZOrvenaGallery::RenderJob
{
    PictureEntry *Entry = nullptr;
    bool Nothing = false; // both files are there
    ZFitPlan Plan;
    ZImageLoadOptions Decode;
    ZGalleryFitted Thumb;
    ZGalleryFitted Image;
    // Set when the work was started ahead; the worker reads only the values above and the file.
    QString File;
    bool Started = false;
    std::thread Worker;
    bool DecodeFailed = false;
    std::exception_ptr Error;

    ~RenderJob() { Join(); }
    void Join()
    {
        if (Worker.joinable())
            Worker.join();
    }
    void Make(const ZBitmap &source)
    {
        Thumb.Make(Plan, source);
        Image.Make(Plan, source);
    }
    // The UI thread only waits for its workers, so they keep the normal priority.
    void Start()
    {
        Started = true;
        Worker = std::thread([this] {
            ZBitmap original;
            try {
                LoadImageFile(File, original, Decode);
            } catch (const std::exception &) {
                DecodeFailed = true;
                return;
            }
            try {
                Make(original);
            } catch (...) {
                Error = std::current_exception();
            }
        });
    }
};

void ZOrvenaGallery::RenderJobFree::operator()(RenderJob *job) const
{
    delete job;
}

ZOrvenaGallery::RenderJobPtr ZOrvenaGallery::BeginRender(PictureEntry &entry, const QString &thumbFile,
                                                         const QString &imageFile, bool ahead)
{
    RenderJobPtr job(new RenderJob);
    job->Entry = &entry;
    const bool thumbDone = !ForceThumbnails && GalleryJpegSize(thumbFile, entry.ThumbWidth, entry.ThumbHeight);
    const bool imageDone = !ForcePictures && GalleryJpegSize(imageFile, entry.ImageWidth, entry.ImageHeight);
    if (thumbDone && imageDone) {
        job->Nothing = true;
        return job;
    }
    const auto plan = [this](ZGalleryFitted &fitted, bool wanted, const QString &file, const char *width,
                             const char *height, const char *filter, const char *quality) {
        fitted.Wanted = wanted;
        fitted.File = file;
        fitted.Filter = int(AntiAliasingToFilter(std::clamp(GalleryRenderColumn(*FGallery, filter), 0, 2)));
        fitted.MaxWidth = std::max(1, GalleryRenderColumn(*FGallery, width));
        fitted.MaxHeight = std::max(1, GalleryRenderColumn(*FGallery, height));
        fitted.Quality = std::clamp(GalleryRenderColumn(*FGallery, quality), 1, 100);
    };
    plan(job->Thumb, !thumbDone, thumbFile, "thumbwidth", "thumbheight", "thumbfilter", "thumbcomp");
    plan(job->Image, !imageDone, imageFile, "imagewidth", "imageheight", "imagefilter", "imagecomp");
    ZBild &picture = *entry.Picture;
    job->Plan = FitPlanOf(picture, true);
    // A clipping is cut from the full size; else a JPEG decodes at the smallest scale that still
    // covers the bigger of the boxes wanted, in the picture's unturned orientation.
    if (!job->Plan.Clip) {
        int width = 0;
        int height = 0;
        for (const ZGalleryFitted *fitted : {&job->Thumb, &job->Image})
            if (fitted->Wanted) {
                width = std::max(width, fitted->MaxWidth);
                height = std::max(height, fitted->MaxHeight);
            }
        const bool quarter = job->Plan.Rotation == 1 || job->Plan.Rotation == 3;
        job->Decode.MinWidth = quarter ? height : width;
        job->Decode.MinHeight = quarter ? width : height;
    }
    if (ahead) {
        bool aborted = false;
        job->File = OriginalFileName(FDataBase, picture, false, aborted);
        if (!job->File.isEmpty())
            job->Start();
    }
    return job;
}

void ZOrvenaGallery::FinishRender(RenderJob &job)
{
    ZBild &picture = *job.Entry->Picture;
    Log(738, {picture.GetFilmPosText(), CaptionOf(&picture)});
    if (job.Nothing)
        return;
    if (!job.Started) {
        ZBitmap original;
        bool aborted = false;
        FDataBase.LoadOriginalIO(picture, original, aborted, job.Decode);
        if (aborted)
            return;
        job.Make(original);
    } else {
        job.Join();
        if (job.Error)
            std::rethrow_exception(job.Error);
        if (job.DecodeFailed) {
            ZBitmap missing;
            FDataBase.DrawMissingPicture(picture, missing);
            job.Make(missing);
        }
    }
    ++FRendered;
    for (const auto &[fitted, width, height] : {std::tuple{&job.Thumb, &job.Entry->ThumbWidth, &job.Entry->ThumbHeight},
                                                std::tuple{&job.Image, &job.Entry->ImageWidth, &job.Entry->ImageHeight}}) {
        if (!fitted->Wanted)
            continue;
        WriteGalleryFile(fitted->File, [&](const QString &partial) {
            QFile file(partial);
            return file.open(QIODevice::WriteOnly) && file.write(fitted->Jpeg) == fitted->Jpeg.size() && file.flush();
        });
        *width = fitted->Width;
        *height = fitted->Height;
    }
}

void ZOrvenaGallery::RenderPicture(PictureEntry &entry, const QString &thumbFile, const QString &imageFile)
{
    FinishRender(*BeginRender(entry, thumbFile, imageFile, false));
}
