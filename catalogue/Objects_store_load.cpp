// The picture store's loaders (original, picture with its corrections, preview, thumbnail), the
// fitting of bitmaps into boxes and the placeholders of missing files.
#include "DataBase.h"

#include "Bild.h"
#include "Customising.h"
#include "Film.h"
#include "GloVar.h"
#include "Language.h"
#include "MessageBoxes.h"
#include "PictureStore.h"
#include "PrgConfig.h"
#include "Volume.h"
#include "imaging/FormatRegistry.h"
#include "imaging/Resample.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

// The text number goes to FormatLangText. The other three address the catalogue's settings:
// position 12 in the first flag string, and the integer keys of the thumbnail box.
constexpr int kMissingPictureText = 1;
constexpr int kShowNoClippingsFlag = 12;
constexpr int kThumbnailHeight = 10007;
constexpr int kThumbnailWidth = 10008;

constexpr int kPlaceholderWidth = 600;
constexpr int kPlaceholderHeight = 400;

// Access to the open catalogue's settings for the methods below. A catalogue without settings is
// an internal error, and the dereference counts on ShowInternalError not returning.
const ZCustomising &StoreSettings()
{
    if (!Customising)
        ShowInternalError("7B0E3D6A9C2F45B18E4A7D0C3F6B9E25");
    return *Customising;
}

// Turns a plain number into a filter by comparing it with the enum's own values. Any number other
// than None or Lanczos3 gives Linear, so an unexpected value still yields a usable filter and
// raises nothing.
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
    // A picture without a film, a film without a folder and a picture without a key all give an
    // empty name, which TryLoad and TryRead answer with false. The folder and the key are joined
    // as they are: no separator is added here.
    const ZFilm *film = picture.GetFilm();
    const QString folder = film ? film->GetPictureFolder() : QString();
    if (folder.isEmpty() || picture.Ukey().isEmpty())
        return QString();
    return folder + picture.Ukey().toLower() + QStringLiteral(".pix.jpg");
}

// Turns the exceptions of LoadImageFile into a result, so that the loaders can go on to a
// placeholder. After false the content of bitmap is not to be relied on; the callers draw over it.
bool TryLoad(const QString &fileName, ZBitmap &bitmap)
{
    if (fileName.isEmpty())
        return false;
    try {
        LoadImageFile(fileName, bitmap);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// Reads the file's bytes without decoding them. A read that breaks off also gives false, but bytes
// then already holds what was read up to there, so the caller has to clear it.
bool TryRead(const QString &fileName, QByteArray &bytes)
{
    QFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

// The clipping's rectangle cut out of the source; 1-based and inclusive. A rectangle without
// area stands for no clipping.
bool CopyClipping(const ZBild &picture, const ZBitmap &source, ZBitmap &target)
{
    const ZRect clip = picture.FieldByID(ZBild::FieldClipping)->AsRect();
    // Both edges belong to the clipping, hence the + 1, while Copy counts from 0, hence the - 1
    // below. Left 11 and Right 110 give a width of 100, copied from column 10 on.
    const int width = clip.Right - clip.Left + 1;
    const int height = clip.Bottom - clip.Top + 1;
    if (width < 1 || height < 1)
        return false;
    target = source.Copy(clip.Left - 1, clip.Top - 1, width, height);
    return true;
}

// Values other than 1, 2 and 3 leave the bitmap as it is. 1 and 3 are quarter turns in opposite
// directions, so they swap width and height; callers that fit into a box have to turn first.
void TurnByRotation(const ZBild &picture, ZBitmap &bitmap)
{
    switch (picture.FieldByID(ZBild::FieldRotation)->AsInteger()) {
    case 1: TurnBitmap(bitmap, -90); break;
    case 2: TurnBitmap(bitmap, 180); break;
    case 3: TurnBitmap(bitmap, 90); break;
    default: break;
    }
}

int ValueOf(const ZBild &picture, uint32_t id)
{
    return picture.FieldByID(id)->AsInteger();
}

void ApplyCorrections(const ZBild &picture, ZBitmap &bitmap, int options)
{
    // Corrections are optional: without a registered corrections object the picture stays as
    // loaded. loNoCorrections switches off the grayscale conversion too, which loNeutralExposure
    // does not.
    ZPictureCorrections *corrections = PictureCorrections();
    if ((options & loNoCorrections) || !corrections)
        return;
    if (picture.FieldByID(ZBild::FieldGrayscale)->AsBoolean() && !(options & loNoGrayscale))
        corrections->ConvertToGrayscale(bitmap);
    // loNeutralExposure stands for all three single switches. A switched-off value is replaced by
    // its neutral one, which is 0 for brightness and contrast but 100 for gamma; passing 0 for
    // gamma would not mean "unchanged".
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

void ZDataBase::LoadOriginal(ZBild &picture, ZBitmap &bitmap, bool &aborted)
{
    // The places are tried in a fixed order: the stored copy for a picture without a file name,
    // else the file itself, else its volume. Each path ends with an image or the red placeholder
    // in bitmap, so a placeholder can't be told from a picture by the result; only aborted is
    // reported.
    aborted = false;
    if (picture.FieldByID(ZBild::FieldFileName)->IsNull()) {
        if (!TryLoad(StoredCopyName(picture), bitmap))
            DrawMissingPicture(picture, bitmap);
        return;
    }
    const QString fileName = picture.GetFullFileName();
    // A file that exists but can't be decoded gets the placeholder at once; asking for the medium
    // would not help, as the file is already within reach.
    if (QFileInfo::exists(fileName)) {
        if (!TryLoad(fileName, bitmap))
            DrawMissingPicture(picture, bitmap);
        return;
    }
    if (const std::unique_ptr<ZVolume> volume = picture.GetVolume()) {
        // AskForMedium may set aborted. When it returns false the load is not tried, and bitmap
        // gets the placeholder even after an abort.
        if (!volume->AskForMedium(fileName, aborted) || !TryLoad(fileName, bitmap))
            DrawMissingPicture(picture, bitmap);
        return;
    }
    DrawMissingPicture(picture, bitmap);
}

void ZDataBase::LoadOriginalIO(ZBild &picture, ZBitmap &bitmap, bool &aborted)
{
    LoadOriginal(picture, bitmap, aborted);
}

bool ZDataBase::LoadOriginalStream(ZBild &picture, QByteArray &stream, bool &aborted)
{
    // Looks in the same places as LoadOriginal but hands out the file's bytes undecoded, so a
    // damaged image still counts as found. False means that stream holds the placeholder as a BMP.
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
    // Bytes of a read that broke off have to go first: opening a QBuffer for writing does not
    // truncate it, so a longer remainder would trail behind the BMP.
    stream.clear();
    ZBitmap missing;
    DrawMissingPicture(picture, missing);
    QBuffer buffer(&stream);
    buffer.open(QIODevice::WriteOnly);
    missing.ToQImage().save(&buffer, "BMP");
    return false;
}

bool ZDataBase::LoadPicture(ZBild &picture, ZBitmap &bitmap, int options)
{
    bool aborted = false;
    // A clipped picture is loaded into a bitmap of its own, because the clipping is copied from
    // there into the target. If the rectangle has no area, the whole original is moved over
    // instead.
    if (!picture.FieldByID(ZBild::FieldClipping)->IsNull()) {
        ZBitmap original;
        LoadOriginal(picture, original, aborted);
        if (aborted)
            return false;
        if (!CopyClipping(picture, original, bitmap))
            bitmap = std::move(original);
    } else {
        LoadOriginalIO(picture, bitmap, aborted);
        if (aborted)
            return false;
    }
    // The clipping's coordinates refer to the original as it lies in the file, so turning has to
    // come after cutting. The corrections come last and touch only the pixels that remain.
    TurnByRotation(picture, bitmap);
    ApplyCorrections(picture, bitmap, options);
    return true;
}

void ZDataBase::LoadPreview(ZBild &picture, ZBitmap &bitmap, int options)
{
    // The preview was written clipped and turned: only the corrections remain.
    if (!TryLoad(picture.GetPreviewFileName(), bitmap)) {
        // The placeholder is returned without corrections, so it keeps its plain red.
        DrawMissingPicture(picture, bitmap);
        return;
    }
    ApplyCorrections(picture, bitmap, options);
}

const ZBitmap &ZDataBase::LoadThumbnail(ZBild &picture)
{
    // One bitmap serves all thumbnails and is created on first use. The returned reference points
    // to it, so the next thumbnail load overwrites what the caller sees; whoever needs the picture
    // longer has to copy it.
    if (!FThumbnail)
        FThumbnail = std::make_shared<ZBitmap>();
    // Unlike the other loaders this one raises: an empty name gives EImageError, and the errors of
    // LoadImageFile pass through. LoadThumbnailOrPlaceholder is the variant that catches them.
    const QString fileName = picture.GetThumbnailFileName();
    if (fileName.isEmpty())
        throw EImageError(ZImageErrorKind::Open, fileName, QStringLiteral("the picture has no thumbnail folder"));
    LoadImageFile(fileName, *FThumbnail);
    // The program's configuration decides here instead of option bits. Without a Config both
    // corrections are applied.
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
    // Fetched outside the try block, so that missing settings are not covered up by a placeholder.
    const ZCustomising &settings = StoreSettings();
    FThumbnail->Allocate(settings.GetInteger(kThumbnailWidth), settings.GetInteger(kThumbnailHeight));
    try {
        return LoadThumbnail(picture);
    } catch (const std::exception &) {
        // The failed load may have left the bitmap in another state, so DrawMissingThumbnail
        // allocates it again at the configured size before filling it.
        DrawMissingThumbnail(*FThumbnail);
        return *FThumbnail;
    }
}

// ---- fitting ----

void ZDataBase::FitBitmap(ZBild &picture, const ZBitmap &source, bool applyClipping, ZBitmap &target, int filter,
                          int maxHeight, int maxWidth)
{
    // The settings are asked last, only when a clipping is wanted and the picture has one. The
    // flag at position 12 suppresses clippings for the whole catalogue.
    const bool clip = applyClipping && !picture.FieldByID(ZBild::FieldClipping)->IsNull()
                      && !StoreSettings().GetBool1Flag(kShowNoClippingsFlag);
    if (!clip || !CopyClipping(picture, source, target))
        target = source;
    // Turned before shrinking, so that the box limits the sides as they are shown: 4000 x 3000
    // turned by 90 degrees is 3000 x 4000 and fits a box of 300 x 200 as 150 x 200.
    TurnByRotation(picture, target);
    // ShrinkBitmap takes the width before the height, the reverse of this method's own parameters;
    // both are int, so a mix-up would compile.
    ShrinkBitmap(target, maxWidth, maxHeight, filter);
}

void ZDataBase::ShrinkBitmap(ZBitmap &bitmap, int maxWidth, int maxHeight, int filter)
{
    // Bitmaps that already fit are never enlarged. The empty ones leave here as well, which keeps
    // the division by the height below from meeting 0.
    if (bitmap.IsEmpty() || (bitmap.Width() <= maxWidth && bitmap.Height() <= maxHeight))
        return;
    if (maxWidth < 1 || maxHeight < 1)
        return;
    const double aspect = double(bitmap.Width()) / double(bitmap.Height());
    int width = 0;
    int height = 0;
    // The side that hits the box first takes its full length and the other follows from the
    // aspect, cut to whole pixels. 4000 x 3000 into 300 x 200: 1.33 is below 1.5, so the height
    // becomes 200 and the width 266.
    if (aspect >= double(maxWidth) / double(maxHeight)) {
        width = maxWidth;
        height = static_cast<int>(std::trunc(maxWidth / aspect));
    } else {
        height = maxHeight;
        width = static_cast<int>(std::trunc(maxHeight * aspect));
    }
    // A strip of a picture keeps one pixel across instead of vanishing.
    ResampleBitmapInPlace(bitmap, qMax(width, 1), qMax(height, 1), FilterOf(filter));
}

// ---- placeholders ----

void ZDataBase::DrawMissingPicture(ZBild &picture, ZBitmap &bitmap)
{
    // Drawn in memory without any file, so it works as the last resort of the loaders above. The
    // size is fixed and does not depend on the picture.
    QImage image(kPlaceholderWidth, kPlaceholderHeight, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 0));
    {
        QPainter painter(&image);
        painter.setPen(QPen(Qt::white, 5));
        painter.drawLine(0, 0, kPlaceholderWidth, kPlaceholderHeight);
        painter.drawLine(0, kPlaceholderHeight, kPlaceholderWidth, 0);
        // Fonts need a QGuiApplication. In a program with only a QCoreApplication, or none, the
        // placeholder keeps the cross and goes without text.
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            QFont font(QStringLiteral("Arial"));
            font.setPointSize(8);
            painter.setFont(font);
            const QString text = FormatLangText(kMissingPictureText, {picture.FieldByID(ZBild::FieldFileName)->AsString()});
            const QFontMetrics metrics(font);
            // The text's top at y = 10, as the canvas draws text.
            painter.drawText(kPlaceholderWidth / 2 - metrics.horizontalAdvance(text) / 2, 10 + metrics.ascent(), text);
        }
    }
    // The block above has ended the painter by now; the image must not be converted while it is
    // still being painted on.
    bitmap = ZBitmap::FromQImage(image);
}

void ZDataBase::DrawMissingThumbnail(ZBitmap &bitmap)
{
    const ZCustomising &settings = StoreSettings();
    bitmap.Allocate(settings.GetInteger(kThumbnailWidth), settings.GetInteger(kThumbnailHeight));
    bitmap.Fill(255, 0, 0);
}
