// Lossless rotation of 30 generated 12-megapixel JPEG files in place through the program's
// routine, against the least a safe rotation does with the same library: TurboJPEG's transform,
// the result written to a new file in the same folder, that file and the folder flushed to disk,
// the new file renamed over the original. Each side has its own folder of the same files, put
// back before each round; in seven rounds the sides take turns file by file. After every round each
// file must be the transform's result (its bytes, the dimensions swapped) and one file per round
// is decoded against the original's pixels turned. Last line: ratio=<ours / floor>, the median of
// the rounds' own ratios.
#include "BenchPictures.h"
#include "BenchTiming.h"
#include "RotateJPGLossless.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <turbojpeg.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kFiles = 30;
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kRounds = 7;

struct ZTransformer
{
    tjhandle Handle = tjInitTransform();
    ~ZTransformer() { tjDestroy(Handle); }

    QByteArray Turn(const QByteArray &jpeg) const
    {
        tjtransform transform{};
        transform.op = TJXOP_ROT90;
        unsigned char *out = nullptr;
        unsigned long size = 0;
        if (tjTransform(Handle, reinterpret_cast<const unsigned char *>(jpeg.constData()), jpeg.size(), 1, &out, &size,
                        &transform, 0)
            != 0)
            throw std::runtime_error(std::string("transform failed: ") + tjGetErrorStr2(Handle));
        QByteArray turned(reinterpret_cast<const char *>(out), qsizetype(size));
        tjFree(out);
        return turned;
    }
};

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

void WriteAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0)
            throw std::runtime_error("write failed");
        data += written;
        left -= written;
    }
}

// The floor for one file: read, transform, new file beside it, flushed, renamed, folder flushed.
void SafeTurn(const ZTransformer &transformer, const QString &path, const QByteArray &folder)
{
    const QByteArray turned = transformer.Turn(ReadAll(path));
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = target + ".tmp";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot create " + temporary.toStdString());
    WriteAll(fd, turned);
    if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.constData(), target.constData()) != 0)
        throw std::runtime_error("cannot finish " + temporary.toStdString());
    const int directory = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0 || ::fsync(directory) != 0)
        throw std::runtime_error("cannot flush the folder");
    ::close(directory);
}

// One round of both sides, file by file in turn (the one that starts changing from file to
// file and round to round), so that both meet the disk's flushing as it is at that moment: a
// round of one side alone takes seconds, in which the flushing of other writers comes and goes.
void Round(int round, const QStringList &floorFiles, const QString &floorFolder, const QStringList &oursFiles,
           double &floorMs, double &oursMs)
{
    const ZTransformer transformer;
    const QByteArray native = QFile::encodeName(floorFolder);
    floorMs = 0;
    oursMs = 0;
    for (int i = 0; i < kFiles; ++i) {
        auto floorSide = [&] {
            QElapsedTimer timer;
            timer.start();
            SafeTurn(transformer, floorFiles[i], native);
            floorMs += Milliseconds(timer);
        };
        auto oursSide = [&] {
            QElapsedTimer timer;
            timer.start();
            QString error;
            if (!RotateJpegFileLossless(oursFiles[i], ZJpegTransform::Rotate90, &error))
                throw std::runtime_error("rotation failed: " + error.toStdString());
            oursMs += Milliseconds(timer);
        };
        InTurn(round + i, floorSide, oursSide);
    }
}

// The originals back in place, on the disk before the round is timed.
void PutBack(const QStringList &files, const std::vector<QByteArray> &originals)
{
    for (int i = 0; i < kFiles; ++i) {
        QFile file(files[i]);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(originals[size_t(i)]) != originals[size_t(i)].size()
            || !file.flush() || ::fsync(file.handle()) != 0)
            throw std::runtime_error("cannot put back " + files[i].toStdString());
    }
}

ZBitmap Decoded(const QByteArray &jpeg)
{
    ZBitmap bitmap;
    DecodeJpeg(jpeg, bitmap, {});
    return bitmap;
}

// Every file is the transform of its original, and one of them, decoded, shows the original's
// pixels turned clockwise, in the rows of whole blocks (the transform leaves a partial block row
// where it is), up to the rounding of decoding.
void CheckTurned(const char *side, const QStringList &files, const std::vector<QByteArray> &originals,
                 const std::vector<QByteArray> &expected, int sample)
{
    const tjhandle handle = tjInitDecompress();
    int wrong = 0;
    for (int i = 0; i < kFiles; ++i) {
        const QByteArray turned = ReadAll(files[i]);
        int width = 0, height = 0, subsampling = 0, colours = 0;
        if (tjDecompressHeader3(handle, reinterpret_cast<const unsigned char *>(turned.constData()), turned.size(),
                                &width, &height, &subsampling, &colours)
                != 0
            || width != kHeight || height != kWidth || turned != expected[size_t(i)])
            ++wrong;
    }
    tjDestroy(handle);
    if (wrong > 0)
        throw std::runtime_error(std::string(side) + ": " + std::to_string(wrong) + " files were not turned");
    const ZBitmap before = Decoded(originals[size_t(sample)]);
    const ZBitmap after = Decoded(ReadAll(files[sample]));
    // Turned clockwise, the original's row y becomes column wholeRows - 1 - y; its last
    // rows are a partial block row, which the transform leaves in place.
    const int wholeRows = kHeight / 16 * 16;
    const int shift = kHeight - wholeRows;
    double sum = 0;
    qint64 count = 0;
    for (int y = 0; y < wholeRows; ++y)
        for (int x = 0; x < kWidth; x += 7) {
            const uint8_t *a = before.ScanLine(y) + x * 3;
            const uint8_t *b = after.ScanLine(x) + (kHeight - 1 - y - shift) * 3;
            for (int c = 0; c < 3; ++c)
                sum += std::abs(int(a[c]) - int(b[c]));
            count += 3;
        }
    // The rounding differs in a few pixels by some steps (a mean of about 0.1); any other
    // orientation differs everywhere.
    const double mean = sum / double(count);
    if (mean > 0.5)
        throw std::runtime_error(std::string(side) + ": the pixels of " + files[sample].toStdString()
                                 + " are not the original's turned (mean difference " + std::to_string(mean) + ")");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        QTemporaryDir dir;
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        const QString generated = dir.filePath(QStringLiteral("originals"));
        const QString oursFolder = dir.filePath(QStringLiteral("ours"));
        const QString floorFolder = dir.filePath(QStringLiteral("floor"));
        for (const QString &folder : {generated, oursFolder, floorFolder})
            QDir().mkpath(folder);
        QStringList originalsFiles, oursFiles, floorFiles;
        for (int i = 0; i < kFiles; ++i) {
            const QString name = QStringLiteral("/p%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
            originalsFiles.append(generated + name);
            oursFiles.append(oursFolder + name);
            floorFiles.append(floorFolder + name);
        }
        GeneratePictures(originalsFiles, kWidth, kHeight);
        std::vector<QByteArray> originals, expected;
        qint64 bytes = 0;
        const ZTransformer transformer;
        for (const QString &file : originalsFiles) {
            originals.push_back(ReadAll(file));
            expected.push_back(transformer.Turn(originals.back()));
            bytes += originals.back().size();
        }
        std::printf("files=%d size=%dx%d total_mb=%.1f\n", kFiles, kWidth, kHeight, double(bytes) / 1048576.0);
        std::fflush(stdout);

        std::vector<double> floors, ours;
        for (int round = 0; round < kRounds; ++round) {
            PutBack(floorFiles, originals);
            PutBack(oursFiles, originals);
            double floorMs = 0, oursMs = 0;
            Round(round, floorFiles, floorFolder, oursFiles, floorMs, oursMs);
            floors.push_back(floorMs);
            ours.push_back(oursMs);
            CheckTurned("floor", floorFiles, originals, expected, round * 13 % kFiles);
            CheckTurned("ours", oursFiles, originals, expected, round * 13 % kFiles);
            std::printf("round %d: floor_ms=%.1f ours_ms=%.1f (load %s)\n", round + 1, floors.back(), ours.back(),
                        qPrintable(MachineLoad()));
            std::fflush(stdout);
        }
        const double floor = Median(floors);
        const double mine = Median(ours);
        std::printf("median: floor_ms_per_file=%.2f ours_ms_per_file=%.2f\n", floor / kFiles, mine / kFiles);
        std::printf("load: %s\n", qPrintable(MachineLoad()));
        std::printf("ratio of the medians %.3f\n", mine / floor);
        std::printf("ratio=%.3f\n", MedianOfRatios(ours, floors));
        return 0;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "rotate_bench: %s\n", error.what());
        return 1;
    }
}
