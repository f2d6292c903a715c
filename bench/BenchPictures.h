#pragma once
// What the import benchmarks share: camera-like JPEG files made on all cores, and the plain
// libjpeg-turbo decode of files that is their floor.
#include "imaging/Bitmap.h"
#include "imaging/Codecs.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <vector>

#include <jpeglib.h>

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
    const unsigned count = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    for (unsigned t = 0; t < count; ++t)
        threads.emplace_back(work);
    for (std::thread &thread : threads)
        thread.join();
    if (failed)
        throw std::runtime_error("the pictures could not be written");
}

// Plain libjpeg-turbo: file to B,G,R rows at 1/denominator, into one buffer reused for all files.
// Seconds for all files.
inline double DecodeFloor(const QStringList &files, unsigned denominator)
{
    std::vector<uint8_t> buffer;
    QElapsedTimer clock;
    clock.start();
    for (const QString &name : files) {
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
        const size_t stride = size_t(info.output_width) * 3;
        buffer.resize(stride * info.output_height);
        while (info.output_scanline < info.output_height) {
            JSAMPROW rows[16];
            const unsigned n = std::min(16u, info.output_height - info.output_scanline);
            for (unsigned k = 0; k < n; ++k)
                rows[k] = buffer.data() + (info.output_scanline + k) * stride;
            jpeg_read_scanlines(&info, rows, n);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        std::fclose(file);
    }
    return double(clock.nsecsElapsed()) / 1e9;
}
