#include "imaging/JpegTransform.h"

#include <turbojpeg.h>

#include <memory>

namespace {

struct ZTjHandleDeleter
{
    void operator()(void *handle) const { tjDestroy(handle); }
};

struct ZTjBufferDeleter
{
    void operator()(unsigned char *buffer) const { tjFree(buffer); }
};

int LibraryOperation(ZJpegTransform transform)
{
    switch (transform) {
    case ZJpegTransform::Rotate90: return TJXOP_ROT90;
    case ZJpegTransform::Rotate180: return TJXOP_ROT180;
    case ZJpegTransform::Rotate270: return TJXOP_ROT270;
    case ZJpegTransform::FlipHorizontal: return TJXOP_HFLIP;
    case ZJpegTransform::FlipVertical: return TJXOP_VFLIP;
    }
    return TJXOP_NONE;
}

} // namespace

QByteArray TransformJpegLossless(const QByteArray &jpeg, ZJpegTransform transform, const QString &fileName)
{
    const int operation = LibraryOperation(transform);
    if (operation == TJXOP_NONE)
        throw EImageError(ZImageErrorKind::Unsupported, fileName, QStringLiteral("unknown lossless transform"));
    if (jpeg.isEmpty())
        throw EImageError(ZImageErrorKind::Corrupt, fileName, QStringLiteral("the file is empty"));
    const std::unique_ptr<void, ZTjHandleDeleter> handle(tjInitTransform());
    if (!handle)
        throw EImageError(ZImageErrorKind::Write, fileName, QString::fromLocal8Bit(tjGetErrorStr2(nullptr)));

    // Without TJXOPT_COPYNONE the library copies every marker of the source (JCOPYOPT_ALL);
    // without TJXOPT_TRIM or TJXOPT_PERFECT partial edge blocks are kept as they are.
    tjtransform options{};
    options.op = operation;
    options.options = 0;
    unsigned char *output = nullptr;
    unsigned long outputSize = 0;
    const int status = tjTransform(handle.get(), reinterpret_cast<const unsigned char *>(jpeg.constData()),
                                   static_cast<unsigned long>(jpeg.size()), 1, &output, &outputSize, &options,
                                   TJFLAG_STOPONWARNING);
    const std::unique_ptr<unsigned char, ZTjBufferDeleter> owned(output);
    // A warning stops the transform too: a file cut short would come out "complete" with
    // its missing part grey, and would then replace the user's file.
    if (status != 0 || !output || outputSize == 0)
        throw EImageError(ZImageErrorKind::Corrupt, fileName, QString::fromLocal8Bit(tjGetErrorStr2(handle.get())));
    return QByteArray(reinterpret_cast<const char *>(output), qsizetype(outputSize));
}
