// The picture store's loaders (original, picture with its corrections, preview, thumbnail), the
// fitting of bitmaps into boxes and the placeholders of missing files.
#include "database/DataBase.h"

#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "ObjectTypes.h"
#include "PrgConfig.h"
#include "database/Customising.h"
#include "entities/Bild.h"
#include "entities/Film.h"
#include "entities/Volume.h"
#include "imaging/FormatRegistry.h"
#include "imaging/Resample.h"
#include "imaging/RowFeed.h"
#include "store/PictureStore.h"
#include "store/StoreFitting.h"
#include "store/StoreSettings.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace storesettings;

namespace {

constexpr int kMissingPictureText = 1;
constexpr int kShowNoClippingsFlag = 12;

constexpr int kPlaceholderWidth = 600;
constexpr int kPlaceholderHeight = 400;

ZResampleFilter FilterOf(int filter)
{
    switch (filter) {
    case static_cast<int>(ZResampleFilter::None): return ZResampleFilter::None;
    case static_cast<int>(ZResampleFilter::Lanczos3): return ZResampleFilter::Lanczos3;
    default: return ZResampleFilter::Linear;
    }
}

// The stored copy's name: film folder of the copies + the picture's key.
QString StoredCopyName(const ZBild &picture)
{
    const ZFilm *film = picture.GetFilm();
    const QString folder = film ? film->GetPictureFolder() : QString();
    if (folder.isEmpty() || !IsRecordKey(picture.Ukey()))
        return QString();
    return folder + picture.Ukey().toLower() + QStringLiteral(".pix.jpg");
}

bool TryLoad(const QString &fileName, ZBitmap &bitmap, const ZImageLoadOptions &decode = {})
{
    if (fileName.isEmpty())
        return false;
    try {
        LoadImageFile(fileName, bitmap, decode);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool TryRead(const QString &fileName, QByteArray &bytes)
{
    QFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

bool HasArea(const ZRect &clip)
{
    return clip.Right - clip.Left + 1 >= 1 && clip.Bottom - clip.Top + 1 >= 1;
}

// The clipping's rectangle cut out of the source; 1-based and inclusive. A rectangle without
// area stands for no clipping.
bool CopyClipping(const ZRect &clip, const ZBitmap &source, ZBitmap &target)
{
    if (!HasArea(clip))
        return false;
    target = source.Copy(clip.Left - 1, clip.Top - 1, clip.Right - clip.Left + 1, clip.Bottom - clip.Top + 1);
    return true;
}

bool CopyClipping(const ZBild &picture, const ZBitmap &source, ZBitmap &target)
{
    return CopyClipping(picture.FieldByID(ZBild::FieldClipping)->AsRect(), source, target);
}

void TurnByRotation(int rotation, ZBitmap &bitmap)
{
    switch (rotation) {
    case 1: TurnBitmap(bitmap, -90); break;
    case 2: TurnBitmap(bitmap, 180); break;
    case 3: TurnBitmap(bitmap, 90); break;
    default: break;
    }
}

void TurnByRotation(const ZBild &picture, ZBitmap &bitmap)
{
    TurnByRotation(picture.FieldByID(ZBild::FieldRotation)->AsInteger(), bitmap);
}

int ValueOf(const ZBild &picture, uint32_t id)
{
    return picture.FieldByID(id)->AsInteger();
}

void ApplyCorrections(const ZBild &picture, ZBitmap &bitmap, int options)
{
    ZPictureCorrections *corrections = PictureCorrections();
    if ((options & loNoCorrections) || !corrections)
        return;
    if (picture.FieldByID(ZBild::FieldGrayscale)->AsBoolean() && !(options & loNoGrayscale))
        corrections->ConvertToGrayscale(bitmap);
    const bool noBrightness = options & (loNoBrightness | loNeutralExposure);
    const bool noContrast = options & (loNoContrast | loNeutralExposure);
    const bool noGamma = options & (loNoGamma | loNeutralExposure);
    corrections->ApplyExposureCorrection(bitmap, noBrightness ? 0 : ValueOf(picture, ZBild::FieldBrightness),
                                         noBrightness ? 0 : ValueOf(picture, ZBild::FieldBrightnessRed),
                                         noBrightness ? 0 : ValueOf(picture, ZBild::FieldBrightnessGreen),
                                         noBrightness ? 0 : ValueOf(picture, ZBild::FieldBrightnessBlue),
                                         noContrast ? 0 : ValueOf(picture, ZBild::FieldContrast),
                                         noGamma ? 100 : ValueOf(picture, ZBild::FieldGamma));
}

} // namespace

// ---- originals ----

bool ZDataBase::LoadOriginal(ZBild &picture, ZBitmap &bitmap, bool &aborted)
{
    return LoadOriginalIO(picture, bitmap, aborted);
}

QString OriginalFileName(ZDataBase &database, ZBild &picture, bool askForMedium, bool &aborted)
{
    database.FinishStoreWrites();
    aborted = false;
    if (picture.FieldByID(ZBild::FieldFileName)->IsNull())
        return StoredCopyName(picture);
    const QString fileName = picture.GetFullFileName();
    if (QFileInfo::exists(fileName))
        return fileName;
    if (!askForMedium)
        return QString();
    const std::unique_ptr<ZVolume> volume = picture.GetVolume();
    return volume && volume->AskForMedium(fileName, aborted) ? fileName : QString();
}

bool ZDataBase::LoadOriginalIO(ZBild &picture, ZBitmap &bitmap, bool &aborted, const ZImageLoadOptions &decode)
{
    if (TryLoad(OriginalFileName(*this, picture, true, aborted), bitmap, decode))
        return true;
    DrawMissingPicture(picture, bitmap);
    return false;
}

bool ZDataBase::LoadOriginalStream(ZBild &picture, QByteArray &stream, bool &aborted)
{
    FinishStoreWrites();
    aborted = false;
    stream.clear();
    bool found = false;
    if (picture.FieldByID(ZBild::FieldFileName)->IsNull()) {
        found = TryRead(StoredCopyName(picture), stream);
    } else {
        const QString fileName = picture.GetFullFileName();
        if (QFileInfo::exists(fileName)) {
            found = TryRead(fileName, stream);
        } else if (const std::unique_ptr<ZVolume> volume = picture.GetVolume()) {
            found = volume->AskForMedium(fileName, aborted) && TryRead(fileName, stream);
        }
    }
    if (found)
        return true;
    stream.clear();
    ZBitmap missing;
    DrawMissingPicture(picture, missing);
    QBuffer buffer(&stream);
    buffer.open(QIODevice::WriteOnly);
    missing.ToQImage().save(&buffer, "BMP");
    return false;
}

bool ZDataBase::LoadPicture(ZBild &picture, ZBitmap &bitmap, int options, const ZImageLoadOptions &decode)
{
    bool aborted = false;
    if (!picture.FieldByID(ZBild::FieldClipping)->IsNull()) {
        ZBitmap original;
        LoadOriginal(picture, original, aborted);
        if (aborted)
            return false;
        if (!CopyClipping(picture, original, bitmap))
            bitmap = std::move(original);
    } else {
        LoadOriginalIO(picture, bitmap, aborted, decode);
        if (aborted)
            return false;
    }
    TurnByRotation(picture, bitmap);
    ApplyCorrections(picture, bitmap, options);
    return true;
}

void ZDataBase::LoadPreview(ZBild &picture, ZBitmap &bitmap, int options)
{
    FinishStoreWrites();
    // The preview was written clipped and turned: only the corrections remain.
    if (!TryLoad(picture.GetPreviewFileName(), bitmap)) {
        DrawMissingPicture(picture, bitmap, picture.GetPreviewFileName());
        return;
    }
    ApplyCorrections(picture, bitmap, options);
}

const ZBitmap &ZDataBase::LoadThumbnail(ZBild &picture)
{
    FinishStoreWrites();
    if (!FThumbnail)
        FThumbnail = std::make_shared<ZBitmap>();
    const QString fileName = picture.GetThumbnailFileName();
    if (fileName.isEmpty())
        throw EImageError(ZImageErrorKind::Open, fileName, QStringLiteral("the picture has no thumbnail folder"));
    LoadImageFile(fileName, *FThumbnail);
    if (ZPictureCorrections *corrections = PictureCorrections()) {
        if (!(Config && Config->GetNoExposure()))
            corrections->ApplyExposureCorrection(
                *FThumbnail, ValueOf(picture, ZBild::FieldBrightness), ValueOf(picture, ZBild::FieldBrightnessRed),
                ValueOf(picture, ZBild::FieldBrightnessGreen), ValueOf(picture, ZBild::FieldBrightnessBlue),
                ValueOf(picture, ZBild::FieldContrast), ValueOf(picture, ZBild::FieldGamma));
        if (!(Config && Config->GetNoGrayScale()) && picture.FieldByID(ZBild::FieldGrayscale)->AsBoolean())
            corrections->ConvertToGrayscale(*FThumbnail);
    }
    return *FThumbnail;
}

const ZBitmap &ZDataBase::LoadThumbnailOrPlaceholder(ZBild &picture)
{
    if (!FThumbnail)
        FThumbnail = std::make_shared<ZBitmap>();
    const ZCustomising &settings = StoreSettings();
    FThumbnail->Allocate(settings.GetInteger(kThumbnailWidth), settings.GetInteger(kThumbnailHeight));
    try {
        return LoadThumbnail(picture);
    } catch (const std::exception &) {
        DrawMissingThumbnail(*FThumbnail);
        return *FThumbnail;
    }
}

// ---- fitting ----

namespace {

// The size that fits width x height into the box, keeping the aspect by truncation; false when
// it fits already (nothing is ever enlarged) or the box is empty.
bool FittedSize(int width, int height, int maxWidth, int maxHeight, int &newWidth, int &newHeight)
{
    if (width <= 0 || height <= 0 || (width <= maxWidth && height <= maxHeight))
        return false;
    if (maxWidth < 1 || maxHeight < 1)
        return false;
    const double aspect = double(width) / double(height);
    if (aspect >= double(maxWidth) / double(maxHeight)) {
        newWidth = maxWidth;
        newHeight = static_cast<int>(std::trunc(maxWidth / aspect));
    } else {
        newHeight = maxHeight;
        newWidth = static_cast<int>(std::trunc(maxHeight * aspect));
    }
    // A strip of a picture keeps one pixel across instead of vanishing.
    newWidth = qMax(newWidth, 1);
    newHeight = qMax(newHeight, 1);
    return true;
}

// A smoothing filter shrinking a camera picture into a thumbnail box spends its taps on every
// source pixel, tens of them per pixel. Averaging blocks of the source first, so that at least
// twice the target's pixels are left each way, gives the filter the same picture for a small
// part of the work. Nearest neighbour is cheap as it is and would not pick what it picked.
int PreReduction(const ZBitmap &source, int width, int height, ZResampleFilter filter)
{
    if (filter == ZResampleFilter::None)
        return 1;
    return qMax(1, qMin(source.Width() / width, source.Height() / height) / 2);
}

// The rows of a band are first summed column by column, byte for byte, in vector adds; the
// blocks are summed across from those. Column sums of up to 257 rows fit 16 bits.
template<typename Sum>
void AddRow(Sum *__restrict sums, const uint8_t *__restrict row, qsizetype bytes)
{
    // Chunks of a fixed length: at -O2 the compiler vectorises only loops without a remainder.
    constexpr qsizetype kChunk = 64;
    qsizetype i = 0;
    for (; i + kChunk <= bytes; i += kChunk)
        for (qsizetype k = 0; k < kChunk; ++k)
            sums[i + k] = Sum(sums[i + k] + row[i + k]);
    for (; i < bytes; ++i)
        sums[i] = Sum(sums[i] + row[i]);
}

template<typename Sum>
ZBitmap BlockMeansOf(const ZBitmap &source, int factor, const ZRowFeed *feed)
{
    const int width = source.Width();
    const int height = source.Height();
    const int targetWidth = (width + factor - 1) / factor;
    const int targetHeight = (height + factor - 1) / factor;
    const qsizetype rowBytes = source.RowBytes();
    ZBitmap target(targetWidth, targetHeight);
    std::vector<Sum> columns(static_cast<size_t>(rowBytes));
    ZFeedCursor cursor(feed, height);
    for (int ty = 0; ty < targetHeight; ++ty) {
        std::fill(columns.begin(), columns.end(), Sum(0));
        const int top = ty * factor;
        const int bottom = qMin(height, top + factor);
        if (!cursor.Reach(bottom))
            throw EImageError(ZImageErrorKind::Corrupt, QString(), QStringLiteral("the picture was not completed"));
        for (int y = top; y < bottom; ++y) {
            AddRow(columns.data(), source.ScanLine(y), rowBytes);
        }
        uint8_t *to = target.ScanLine(ty);
        const uint32_t rows = uint32_t(bottom - top);
        const Sum *column = columns.data();
        for (int tx = 0; tx < targetWidth; ++tx) {
            const int run = qMin(factor, width - tx * factor);
            uint32_t b = 0, g = 0, r = 0;
            for (int k = 0; k < run; ++k, column += 3) {
                b += column[0];
                g += column[1];
                r += column[2];
            }
            const uint32_t count = rows * uint32_t(run);
            to[tx * 3] = uint8_t((b + count / 2) / count);
            to[tx * 3 + 1] = uint8_t((g + count / 2) / count);
            to[tx * 3 + 2] = uint8_t((r + count / 2) / count);
        }
    }
    return target;
}

// Each target pixel the rounded mean of its factor x factor block; the blocks at the right and
// bottom edges may be smaller. With a feed, each band of source rows is waited for before it
// is read.
ZBitmap BlockMeans(const ZBitmap &source, int factor, const ZRowFeed *feed)
{
    return factor <= 257 ? BlockMeansOf<uint16_t>(source, factor, feed) : BlockMeansOf<uint32_t>(source, factor, feed);
}

// The source shrunk to width x height with the filter, block means first where they pay.
ZBitmap Shrunk(const ZBitmap &source, int width, int height, ZResampleFilter filter)
{
    const int factor = PreReduction(source, width, height, filter);
    if (factor < 2)
        return ResampleBitmap(source, width, height, filter);
    return ResampleBitmap(BlockMeans(source, factor, nullptr), width, height, filter);
}

void WaitForAll(const ZBitmap &source, const ZRowFeed *feed)
{
    if (feed && !feed->WaitForRows(source.Height()))
        throw EImageError(ZImageErrorKind::Corrupt, QString(), QStringLiteral("the picture was not completed"));
}

} // namespace

ZFitPlan FitPlanOf(const ZBild &picture, bool applyClipping)
{
    ZFitPlan plan;
    plan.Rotation = picture.FieldByID(ZBild::FieldRotation)->AsInteger();
    const ZField *clipping = picture.FieldByID(ZBild::FieldClipping);
    if (applyClipping && !clipping->IsNull() && !StoreSettings().GetBool1Flag(kShowNoClippingsFlag)) {
        plan.Clipping = clipping->AsRect();
        plan.Clip = HasArea(plan.Clipping);
    }
    return plan;
}

void FitInto(const ZFitPlan &plan, const ZBitmap &source, const ZRowFeed *feed, ZBitmap &target, int filter,
             int maxHeight, int maxWidth)
{
    if (plan.Clip) {
        WaitForAll(source, feed);
        CopyClipping(plan.Clipping, source, target);
        TurnByRotation(plan.Rotation, target);
        ZDataBase::ShrinkBitmap(target, maxWidth, maxHeight, filter);
        return;
    }
    // Without a clipping the source is shrunk where it lies: a camera picture is neither copied
    // nor turned at its full size.
    const int rotation = plan.Rotation;
    const bool quarter = rotation == 1 || rotation == 3;
    const int turnedWidth = quarter ? source.Height() : source.Width();
    const int turnedHeight = quarter ? source.Width() : source.Height();
    int width = 0;
    int height = 0;
    if (source.IsEmpty() || !FittedSize(turnedWidth, turnedHeight, maxWidth, maxHeight, width, height)) {
        WaitForAll(source, feed);
        target = source;
        TurnByRotation(rotation, target);
        return;
    }
    const ZResampleFilter resample = FilterOf(filter);
    // The block means are taken before any turn, the filter runs after it as on a turned
    // picture. They are what can follow the decoder band by band.
    const int factor = PreReduction(source, quarter ? height : width, quarter ? width : height, resample);
    if (factor < 2) {
        WaitForAll(source, feed);
        if (!quarter && rotation != 2) {
            target = ResampleBitmap(source, width, height, resample);
            return;
        }
        target = source;
    } else {
        target = BlockMeans(source, factor, feed);
    }
    TurnByRotation(rotation, target);
    ResampleBitmapInPlace(target, width, height, resample);
}

void ZDataBase::FitBitmap(ZBild &picture, const ZBitmap &source, bool applyClipping, ZBitmap &target, int filter,
                          int maxHeight, int maxWidth)
{
    FitInto(FitPlanOf(picture, applyClipping), source, nullptr, target, filter, maxHeight, maxWidth);
}

void ZDataBase::ShrinkBitmap(ZBitmap &bitmap, int maxWidth, int maxHeight, int filter)
{
    int width = 0;
    int height = 0;
    if (bitmap.IsEmpty() || !FittedSize(bitmap.Width(), bitmap.Height(), maxWidth, maxHeight, width, height))
        return;
    bitmap = Shrunk(bitmap, width, height, FilterOf(filter));
}

// ---- placeholders ----

void ZDataBase::DrawMissingPicture(ZBild &picture, ZBitmap &bitmap, const QString &missingFile)
{
    QImage image(kPlaceholderWidth, kPlaceholderHeight, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 0));
    {
        QPainter painter(&image);
        painter.setPen(QPen(Qt::white, 5));
        painter.drawLine(0, 0, kPlaceholderWidth, kPlaceholderHeight);
        painter.drawLine(0, kPlaceholderHeight, kPlaceholderWidth, 0);
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            QFont font(QStringLiteral("Arial"));
            font.setPointSize(8);
            painter.setFont(font);
            // A stored copy has no file name of its own: the path looked for is what the user can check.
            QString fileName = missingFile;
            if (fileName.isEmpty())
                fileName = picture.FieldByID(ZBild::FieldFileName)->IsNull() ? StoredCopyName(picture)
                                                                              : picture.GetFullFileName();
            const QString text = FormatLangText(kMissingPictureText, {QDir::toNativeSeparators(fileName)});
            const QFontMetrics metrics(font);
            // The text's top at y = 10, as the canvas draws text.
            painter.drawText(kPlaceholderWidth / 2 - metrics.horizontalAdvance(text) / 2, 10 + metrics.ascent(), text);
        }
    }
    bitmap = ZBitmap::FromQImage(image);
}

void ZDataBase::DrawMissingThumbnail(ZBitmap &bitmap)
{
    const ZCustomising &settings = StoreSettings();
    bitmap.Allocate(settings.GetInteger(kThumbnailWidth), settings.GetInteger(kThumbnailHeight));
    bitmap.Fill(255, 0, 0);
}
