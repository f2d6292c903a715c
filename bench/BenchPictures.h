#pragma once
// What the import benchmarks share: camera-like JPEG files made on the usable CPUs, and their
// floor: the import's pixel and file work done by bare library calls on as many worker threads
// as the import keeps busy.
#include "BenchTiming.h"
#include "imaging/Bitmap.h"
#include "imaging/Codecs.h"
#include "imaging/FormatRegistry.h"
#include "imaging/Resample.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <functional>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <jpeglib.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

// A photograph's statistics roughly: broad gradients, a few soft shapes, fine detail and sensor
// noise, so the files are of camera size and their entropy decoding costs what a camera's does.
inline ZBitmap TexturedPhoto(int width, int height, uint32_t seed)
{
    uint32_t state = seed * 2654435761u + 1u;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    const int base[3] = {int(next() % 160) + 40, int(next() % 160) + 40, int(next() % 160) + 40};
    const double fx = 0.002 + (next() % 100) * 0.00005, fy = 0.003 + (next() % 100) * 0.00004;
    const double detail = 0.05 + (next() % 100) * 0.002;
    ZBitmap bitmap(width, height);
    std::vector<int> column(size_t(width) * 3);
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c)
            column[size_t(x) * 3 + c] = int(40.0 * std::sin(x * fx * (c + 1)) + 12.0 * std::sin(x * detail));
    for (int y = 0; y < height; ++y) {
        uint8_t *row = bitmap.ScanLine(y);
        int rowTerm[3];
        for (int c = 0; c < 3; ++c)
            rowTerm[c] = base[c] + int(50.0 * std::cos(y * fy * (3 - c)) + 12.0 * std::cos(y * detail));
        for (int x = 0; x < width; ++x) {
            const uint32_t noise = next();
            for (int c = 0; c < 3; ++c) {
                const int value = rowTerm[c] + column[size_t(x) * 3 + c] + int((noise >> (c * 8)) & 15) - 8;
                row[x * 3 + c] = uint8_t(std::clamp(value, 0, 255));
            }
        }
    }
    return bitmap;
}

inline void GeneratePictures(const QStringList &files, int width, int height)
{
    std::atomic<int> nextIndex{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        for (int i = nextIndex++; i < files.size() && !failed; i = nextIndex++) {
            try {
                SaveJpegFile(TexturedPhoto(width, height, uint32_t(i + 1)), files[i], 92);
            } catch (const std::exception &error) {
                std::fprintf(stderr, "%s\n", error.what());
                failed = true;
            }
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < UsableCpuCount(); ++t)
        threads.emplace_back(work);
    for (std::thread &thread : threads)
        thread.join();
    if (failed)
        throw std::runtime_error("the pictures could not be written");
}

// The kernel's share of it (system time), in seconds.
inline double ProcessSystemSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6;
}

// Plain libjpeg-turbo: the file to B,G,R rows at 1/denominator, into the bitmap's memory where
// it is large enough.
inline void FloorDecode(const QString &name, unsigned denominator, ZBitmap &bitmap)
{
    FILE *file = std::fopen(QFile::encodeName(name).constData(), "rb");
    if (!file)
        throw std::runtime_error("cannot open " + name.toStdString());
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.scale_num = 1;
    info.scale_denom = denominator;
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    bitmap.AllocateForOverwrite(int(info.output_width), int(info.output_height));
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[16];
        const unsigned n = std::min(16u, info.output_height - info.output_scanline);
        for (unsigned k = 0; k < n; ++k)
            rows[k] = bitmap.ScanLine(int(info.output_scanline + k));
        jpeg_read_scanlines(&info, rows, n);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
}

// Written and flushed to the disk, as a store file is.
inline void FloorWriteFlushed(const QString &name, const char *bytes, qsizetype size)
{
    const int out = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0)
        throw std::runtime_error("cannot write " + name.toStdString());
    for (qsizetype done = 0; done < size;) {
        const ssize_t n = ::write(out, bytes + done, size_t(size - done));
        if (n <= 0) {
            ::close(out);
            throw std::runtime_error("cannot write " + name.toStdString());
        }
        done += n;
    }
    if (::fsync(out) != 0 || ::close(out) != 0)
        throw std::runtime_error("cannot flush " + name.toStdString());
}

// A box of the store (preview or thumbnail) as the settings give it.
struct ZFloorBox
{
    int Width = 0, Height = 0;
    ZResampleFilter Filter = ZResampleFilter::Lanczos3;
    int Quality = 0;
};

// The box's size for a picture: the aspect kept, the longer side cut to the box; false when it
// fits already.
inline bool FloorFittedSize(int width, int height, const ZFloorBox &box, int &newWidth, int &newHeight)
{
    if (width <= box.Width && height <= box.Height)
        return false;
    const double aspect = double(width) / double(height);
    if (aspect >= double(box.Width) / double(box.Height)) {
        newWidth = box.Width;
        newHeight = std::max(1, int(std::trunc(box.Width / aspect)));
    } else {
        newHeight = box.Height;
        newWidth = std::max(1, int(std::trunc(box.Height * aspect)));
    }
    return true;
}

// Shrunk into the box the plain way: means of factor x blocks, where the picture is more than
// twice the box's size, then the filter.
inline ZBitmap FloorFitted(const ZBitmap &source, const ZFloorBox &box)
{
    int width = 0, height = 0;
    if (!FloorFittedSize(source.Width(), source.Height(), box, width, height))
        return source;
    const int factor = box.Filter == ZResampleFilter::None
                           ? 1
                           : std::max(1, std::min(source.Width() / width, source.Height() / height) / 2);
    if (factor < 2)
        return ResampleBitmap(source, width, height, box.Filter);
    const int reducedWidth = source.Width() / factor, reducedHeight = source.Height() / factor;
    ZBitmap reduced(reducedWidth, reducedHeight);
    const size_t bytes = size_t(reducedWidth) * factor * 3;
    std::vector<uint32_t> sums(bytes);
    const uint32_t area = uint32_t(factor * factor);
    for (int y = 0; y < reducedHeight; ++y) {
        std::fill(sums.begin(), sums.end(), 0u);
        for (int r = 0; r < factor; ++r) {
            const uint8_t *row = source.ScanLine(y * factor + r);
            for (size_t i = 0; i < bytes; ++i)
                sums[i] += row[i];
        }
        uint8_t *out = reduced.ScanLine(y);
        for (int x = 0; x < reducedWidth; ++x)
            for (int c = 0; c < 3; ++c) {
                uint32_t sum = 0;
                for (int k = 0; k < factor; ++k)
                    sum += sums[(size_t(x) * factor + k) * 3 + c];
                out[x * 3 + c] = uint8_t((sum + area / 2) / area);
            }
    }
    return ResampleBitmap(reduced, width, height, box.Filter);
}

// What the floor does to each file: the work the import does to it.
struct ZFloorWork
{
    unsigned Denominator = 1; // the decode's scale, as the import decodes
    int CrcKib = 0;           // the file's head checksummed (duplicate detection); 0: not
    bool CopyFile = false;    // the file copied into the output folder and flushed (a volume's copy)
    int StoredCopyQuality = 0; // above 0: the decoded picture encoded and written (the store's copy)
    ZFloorBox Preview, Thumbnail;
    // The file's metadata read with its library; true when it held what the import keeps of it.
    std::function<bool(const QString &file)> ReadMetadata;
    QString Out;       // the output folder: name.jpg, name.pix.jpg, name.prv.jpg, name.thb.jpg
    int Threads = 1;
};

struct ZFloorRun
{
    double Seconds = 0;
    double CpuSeconds = 0;
    double SystemSeconds = 0; // of CpuSeconds
    int Files = 0;     // every step done
    int WithMetadata = 0; // files whose metadata held what the import keeps
};

inline QString FloorOutput(const ZFloorWork &work, const QString &file, const char *ending)
{
    return work.Out + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QLatin1String(ending);
}

// One file, every step of it; chunk and picture are the worker's, kept from file to file.
inline bool FloorFile(const ZFloorWork &work, const QString &name, std::vector<char> &chunk, ZBitmap &picture)
{
    const QByteArray path = QFile::encodeName(name);
    if (work.CrcKib > 0) {
        FILE *file = std::fopen(path.constData(), "rb");
        if (!file)
            return false;
        const size_t got = std::fread(chunk.data(), 1, std::min(chunk.size(), size_t(work.CrcKib) * 1024), file);
        std::fclose(file);
        if (got == 0)
            return false;
        crc32(0, reinterpret_cast<const Bytef *>(chunk.data()), uInt(got));
    }
    if (work.CopyFile) {
        const int in = ::open(path.constData(), O_RDONLY);
        const QString target = work.Out + QLatin1Char('/') + QFileInfo(name).fileName();
        const int out = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        bool copied = in >= 0 && out >= 0;
        while (copied) {
            const ssize_t got = ::read(in, chunk.data(), chunk.size());
            if (got <= 0) {
                copied = got == 0;
                break;
            }
            copied = ::write(out, chunk.data(), size_t(got)) == got;
        }
        copied = copied && ::fsync(out) == 0;
        if (in >= 0)
            ::close(in);
        if (out >= 0)
            copied = ::close(out) == 0 && copied;
        if (!copied)
            return false;
    }
    FloorDecode(name, work.Denominator, picture);
    if (work.StoredCopyQuality > 0) {
        const QByteArray copy = EncodeJpeg(picture, work.StoredCopyQuality);
        FloorWriteFlushed(FloorOutput(work, name, ".pix.jpg"), copy.constData(), copy.size());
    }
    const QByteArray preview = EncodeJpeg(FloorFitted(picture, work.Preview), work.Preview.Quality);
    FloorWriteFlushed(FloorOutput(work, name, ".prv.jpg"), preview.constData(), preview.size());
    const QByteArray thumbnail = EncodeJpeg(FloorFitted(picture, work.Thumbnail), work.Thumbnail.Quality);
    FloorWriteFlushed(FloorOutput(work, name, ".thb.jpg"), thumbnail.constData(), thumbnail.size());
    return true;
}

// Every file through every step on work.Threads worker threads, each taking the next file.
inline ZFloorRun ImportFloor(const QStringList &files, const ZFloorWork &work)
{
    if (!QDir().mkpath(work.Out))
        throw std::runtime_error("cannot make " + work.Out.toStdString());
    std::atomic<int> nextIndex{0}, done{0}, dated{0};
    std::atomic<bool> failed{false};
    auto worker = [&] {
        std::vector<char> chunk(size_t(1) << 20);
        ZBitmap picture;
        for (int i = nextIndex++; i < files.size() && !failed; i = nextIndex++) {
            try {
                if (!FloorFile(work, files[i], chunk, picture)) {
                    failed = true;
                    break;
                }
                if (work.ReadMetadata && work.ReadMetadata(files[i]))
                    ++dated;
                ++done;
            } catch (const std::exception &error) {
                std::fprintf(stderr, "floor: %s\n", error.what());
                failed = true;
            }
        }
    };
    ZFloorRun run;
    QElapsedTimer clock;
    const double cpu = ProcessCpuSeconds();
    const double system = ProcessSystemSeconds();
    clock.start();
    std::vector<std::thread> threads;
    for (int t = 0; t < std::max(1, work.Threads); ++t)
        threads.emplace_back(worker);
    for (std::thread &thread : threads)
        thread.join();
    run.Seconds = double(clock.nsecsElapsed()) / 1e9;
    run.CpuSeconds = ProcessCpuSeconds() - cpu;
    run.SystemSeconds = ProcessSystemSeconds() - system;
    run.Files = done;
    run.WithMetadata = dated;
    if (failed)
        throw std::runtime_error("the floor could not do its work");
    return run;
}

// The files whose pixels are checked: the first, the middle and the last of count.
inline std::vector<qsizetype> SampleIndexes(qsizetype count)
{
    return {0, count / 2, count - 1};
}

// The mean difference per channel of two bitmaps of one size, over cells of about a twelfth of
// the shorter side: the encodes' noise and a shift of a fraction of a pixel average out, another
// picture or a damaged band do not. A large figure where the sizes differ.
inline double MeanDifference(const ZBitmap &a, const ZBitmap &b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.IsEmpty())
        return 1e9;
    const int cell = std::max(1, std::min(a.Width(), a.Height()) / 12);
    const int columns = (a.Width() + cell - 1) / cell, rows = (a.Height() + cell - 1) / cell;
    std::vector<double> sums(size_t(columns) * rows * 3, 0.0), counts(size_t(columns) * rows, 0.0);
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const size_t at = size_t(y / cell) * columns + size_t(x / cell);
            counts[at] += 1;
            for (int c = 0; c < 3; ++c)
                sums[at * 3 + c] += int(a.ScanLine(y)[x * 3 + c]) - int(b.ScanLine(y)[x * 3 + c]);
        }
    double total = 0;
    for (size_t at = 0; at < counts.size(); ++at)
        for (int c = 0; c < 3; ++c)
            total += std::abs(sums[at * 3 + c]) / counts[at];
    return total / double(counts.size() * 3);
}

// A store file shows its source's picture: decoded, it is within a few levels of the source
// decoded afresh at the scale and fitted into the box the plain way (a box of 0 x 0: not
// fitted). Throws, naming what, where it does not.
inline void CheckShowsPicture(const QString &stored, const QString &source, unsigned denominator,
                              const ZFloorBox &box, const char *what)
{
    ZBitmap decoded;
    try {
        LoadImageFile(stored, decoded);
    } catch (const std::exception &) {
        throw std::runtime_error(std::string(what) + " " + stored.toStdString() + " cannot be read");
    }
    ZBitmap reference;
    FloorDecode(source, denominator, reference);
    if (box.Width > 0)
        reference = FloorFitted(reference, box);
    const double difference = MeanDifference(decoded, reference);
    if (difference > 4.0)
        throw std::runtime_error(std::string(what) + " " + stored.toStdString() + " does not show "
                                 + source.toStdString() + " (mean difference " + std::to_string(difference) + ")");
}
