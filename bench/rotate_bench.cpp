// Lossless rotation of 100 generated 12-megapixel JPEG files through the program's routine (read,
// transform, exclusive new file, flush, rename over the original) against TurboJPEG's transform
// of the same files into memory in the same run. Last line: ratio=<ours / floor>.
#include "RotateJPGLossless.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <turbojpeg.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kFiles = 100;
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kRounds = 2;

QByteArray Encode(const std::vector<unsigned char> &rgb, tjhandle handle)
{
    unsigned char *out = nullptr;
    unsigned long size = 0;
    if (tjCompress2(handle, rgb.data(), kWidth, 0, kHeight, TJPF_RGB, &out, &size, TJSAMP_420, 90, 0) != 0) {
        std::fprintf(stderr, "encode failed: %s\n", tjGetErrorStr2(handle));
        std::exit(1);
    }
    QByteArray jpeg(reinterpret_cast<const char *>(out), qsizetype(size));
    tjFree(out);
    return jpeg;
}

double FloorRound(const QStringList &files)
{
    tjhandle handle = tjInitTransform();
    QElapsedTimer timer;
    timer.start();
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            std::exit(1);
        const QByteArray jpeg = file.readAll();
        tjtransform transform{};
        transform.op = TJXOP_ROT90;
        unsigned char *out = nullptr;
        unsigned long size = 0;
        if (tjTransform(handle, reinterpret_cast<const unsigned char *>(jpeg.constData()), jpeg.size(), 1, &out, &size,
                        &transform, 0) != 0)
            std::exit(1);
        tjFree(out);
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    tjDestroy(handle);
    return ms;
}

double OursRound(const QStringList &files)
{
    QElapsedTimer timer;
    timer.start();
    for (const QString &path : files) {
        QString error;
        if (!RotateJpegFileLossless(path, ZJpegTransform::Rotate90, &error)) {
            std::fprintf(stderr, "rotation failed: %s\n", qPrintable(error));
            std::exit(1);
        }
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    std::vector<unsigned char> rgb(size_t(kWidth) * kHeight * 3);
    tjhandle encoder = tjInitCompress();
    QStringList files;
    qint64 bytes = 0;
    for (int i = 0; i < kFiles; ++i) {
        // Gradients with a pattern that moves from file to file, so no two files are alike.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                unsigned char *p = &rgb[(size_t(y) * kWidth + x) * 3];
                p[0] = uchar((x + i * 13) * 255 / (kWidth + kFiles * 13));
                p[1] = uchar((y * 255) / kHeight);
                p[2] = uchar((((x + i) / 16 + y / 16) % 2) ? 180 : 60);
            }
        const QByteArray jpeg = Encode(rgb, encoder);
        bytes += jpeg.size();
        const QString path = dir.filePath(QStringLiteral("p%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size())
            return 1;
        files.append(path);
    }
    tjDestroy(encoder);
    std::printf("files=%d size=%dx%d total_mb=%.1f folder=%s\n", kFiles, kWidth, kHeight, double(bytes) / 1048576.0,
                qPrintable(dir.path()));

    double floor = 1e300;
    double ours = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        const double f = FloorRound(files);
        const double o = OursRound(files);
        std::printf("round %d: floor_ms=%.1f ours_ms=%.1f\n", round + 1, f, o);
        floor = std::min(floor, f);
        ours = std::min(ours, o);
    }
    std::printf("floor_ms_per_file=%.2f ours_ms_per_file=%.2f\n", floor / kFiles, ours / kFiles);
    std::printf("ratio=%.3f\n", ours / floor);
    return 0;
}
