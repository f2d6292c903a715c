/*
 * Resizes, turns and greys bitmaps of three bytes per pixel. Smooth resizing is split into a
 * horizontal and a vertical pass; each first asks Contributions for the source range and
 * fixed-point weights of every target index, then sums the weighted samples and brings them back
 * to bytes with Clamp8. Nearest-neighbour resizing skips the weights and picks source pixels by
 * integer arithmetic. The functions that work in place build a new bitmap and then replace the old
 * one, except for the grey conversion, which overwrites the pixels directly.
 */
#include "imaging/Resample.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace {

// Weights are fixed-point with this many fraction bits; each output sample's weights are made
// to sum to exactly one, so a constant area stays exactly constant.
constexpr int kWeightBits = 14;
constexpr int kWeightOne = 1 << kWeightBits;

// Recipe for one target index: source index First + k is multiplied by Weights[k]. The weights add
// up to kWeightOne and the range lies inside the source, so the passes need no bounds tests.
struct ZContribution
{
    int First = 0; // first source index
    std::vector<int> Weights;
};

double Sinc(double x)
{
    // The formula would divide zero by zero here; 1 is its limit.
    if (x == 0.0)
        return 1.0;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

// Filter value at distance x, measured before any stretching; it is zero from Support(filter)
// onwards. Lanczos3 is negative between 1 and 2, so a weighted sum can fall below 0 or rise above
// 255.
double Kernel(ZResampleFilter filter, double x)
{
    x = std::fabs(x);
    if (filter == ZResampleFilter::Linear)
        return x < 1.0 ? 1.0 - x : 0.0;
    return x < 3.0 ? Sinc(x) * Sinc(x / 3.0) : 0.0;
}

double Support(ZResampleFilter filter)
{
    return filter == ZResampleFilter::Linear ? 1.0 : 3.0;
}

// For each target index the source indexes and weights along one axis. Source samples beyond
// the edge repeat the edge pixel, folded into the weight of the edge index.
std::vector<ZContribution> Contributions(int sourceSize, int targetSize, ZResampleFilter filter)
{
    std::vector<ZContribution> result(static_cast<size_t>(targetSize));
    const double scale = double(sourceSize) / double(targetSize);
    // Shrinking widens the kernel over the source pixels that fall into one target pixel.
    const double stretch = std::max(1.0, scale);
    const double support = Support(filter) * stretch;
    std::vector<double> raw;
    for (int i = 0; i < targetSize; ++i) {
        // Shrinking 4 pixels to 2 with Linear gives scale 2 and support 2. For i = 0 the centre is
        // 1.0 and the kernel yields 0.25, 0.75, 0.75, 0.25 for j = -1 to 2. Index -1 folds into 0,
        // so the sums are 1.0, 0.75, 0.25, and after division by 2 the weights are 8192, 6144,
        // 2048.
        const double centre = (i + 0.5) * scale; // in source coordinates, pixel centres at j + 0.5
        const int from = std::max(0, int(std::floor(centre - support)));
        const int to = std::min(sourceSize - 1, int(std::ceil(centre + support)));
        // Unlike from and to, these bounds may lie outside the source, so the kernel keeps its
        // full shape at the borders.
        const int lowest = int(std::floor(centre - support));
        const int highest = int(std::ceil(centre + support));
        raw.assign(size_t(to - from + 1), 0.0);
        double sum = 0.0;
        for (int j = lowest; j <= highest; ++j) {
            const double w = Kernel(filter, (j + 0.5 - centre) / stretch);
            if (w == 0.0)
                continue;
            const int clamped = std::clamp(j, from, to);
            raw[size_t(clamped - from)] += w;
            sum += w;
        }
        ZContribution &c = result[size_t(i)];
        c.First = from;
        c.Weights.resize(raw.size());
        if (sum == 0.0) { // cannot happen for these kernels; nearest pixel as a fallback
            std::fill(c.Weights.begin(), c.Weights.end(), 0);
            c.Weights[size_t(std::clamp(int(centre), from, to) - from)] = kWeightOne;
            continue;
        }
        int total = 0;
        size_t biggest = 0;
        for (size_t k = 0; k < raw.size(); ++k) {
            c.Weights[k] = int(std::lround(raw[k] / sum * kWeightOne));
            total += c.Weights[k];
            if (c.Weights[k] > c.Weights[biggest])
                biggest = k;
        }
        // Rounding can miss the exact total: three equal weights round to 5461 each, 16383
        // together. The largest weight takes the difference, where it matters least.
        c.Weights[biggest] += kWeightOne - total;
        // Trim zero weights at both ends so the inner loop stays short.
        size_t head = 0;
        // Both loops stop while one weight is left, so the list never becomes empty.
        while (head + 1 < c.Weights.size() && c.Weights[head] == 0)
            ++head;
        size_t tail = c.Weights.size();
        while (tail > head + 1 && c.Weights[tail - 1] == 0)
            --tail;
        c.Weights = std::vector<int>(c.Weights.begin() + qsizetype(head), c.Weights.begin() + qsizetype(tail));
        c.First += int(head);
    }
    return result;
}

// Adding half a unit before the shift rounds to nearest. A sum of -9000 becomes -808, shifts to -1
// and is clamped to 0; 255 * 16384 gives exactly 255.
uint8_t Clamp8(int fixedValue)
{
    const int v = (fixedValue + kWeightOne / 2) >> kWeightBits; // arithmetic shift rounds down
    return uint8_t(std::clamp(v, 0, 255));
}

ZBitmap ResampleHorizontally(const ZBitmap &source, int width, ZResampleFilter filter)
{
    const std::vector<ZContribution> contributions = Contributions(source.Width(), width, filter);
    ZBitmap target(width, source.Height());
    for (int y = 0; y < source.Height(); ++y) {
        const uint8_t *from = source.ScanLine(y);
        uint8_t *to = target.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const ZContribution &c = contributions[size_t(x)];
            int b = 0, g = 0, r = 0;
            const uint8_t *p = from + qsizetype(c.First) * 3;
            for (const int w : c.Weights) {
                b += p[0] * w;
                g += p[1] * w;
                r += p[2] * w;
                p += 3;
            }
            to[x * 3] = Clamp8(b);
            to[x * 3 + 1] = Clamp8(g);
            to[x * 3 + 2] = Clamp8(r);
        }
    }
    return target;
}

ZBitmap ResampleVertically(const ZBitmap &source, int height, ZResampleFilter filter)
{
    const std::vector<ZContribution> contributions = Contributions(source.Height(), height, filter);
    ZBitmap target(source.Width(), height);
    const qsizetype rowBytes = source.RowBytes();
    // One running sum per byte of a row. Whole source rows are added in turn, so memory is read in
    // row order and the three channels need no separate handling.
    std::vector<int> sums(static_cast<size_t>(rowBytes));
    for (int y = 0; y < height; ++y) {
        const ZContribution &c = contributions[size_t(y)];
        std::fill(sums.begin(), sums.end(), 0);
        for (size_t k = 0; k < c.Weights.size(); ++k) {
            const uint8_t *row = source.ScanLine(c.First + int(k));
            const int w = c.Weights[k];
            for (qsizetype i = 0; i < rowBytes; ++i)
                sums[size_t(i)] += row[i] * w;
        }
        uint8_t *to = target.ScanLine(y);
        for (qsizetype i = 0; i < rowBytes; ++i)
            to[i] = Clamp8(sums[size_t(i)]);
    }
    return target;
}

ZBitmap ResampleNearest(const ZBitmap &source, int width, int height)
{
    ZBitmap target(width, height);
    std::vector<int> columns(static_cast<size_t>(width));
    // Source column under the centre of each target pixel, (x + 0.5) * source / target, kept in
    // integers by doubling both sides. From 5 columns to 2 this picks 1 * 5 / 4 = 1 and 3 * 5 / 4
    // = 3. The 64-bit product avoids overflow.
    for (int x = 0; x < width; ++x)
        columns[size_t(x)] = std::min(source.Width() - 1, int((qint64(x) * 2 + 1) * source.Width() / (qint64(width) * 2)));
    for (int y = 0; y < height; ++y) {
        const int sy = std::min(source.Height() - 1, int((qint64(y) * 2 + 1) * source.Height() / (qint64(height) * 2)));
        const uint8_t *from = source.ScanLine(sy);
        uint8_t *to = target.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const uint8_t *p = from + qsizetype(columns[size_t(x)]) * 3;
            to[x * 3] = p[0];
            to[x * 3 + 1] = p[1];
            to[x * 3 + 2] = p[2];
        }
    }
    return target;
}

} // namespace

ZBitmap ResampleBitmap(const ZBitmap &source, int width, int height, ZResampleFilter filter)
{
    if (width < 1 || height < 1 || source.IsEmpty())
        return ZBitmap();
    if (width == source.Width() && height == source.Height())
        return source;
    CheckImageSize(width, height, QString());
    if (filter == ZResampleFilter::None)
        return ResampleNearest(source, width, height);
    // The pass that shrinks more goes first, which keeps the intermediate bitmap small.
    const double horizontalShare = double(width) / source.Width();
    const double verticalShare = double(height) / source.Height();
    // Going from 4000 x 3000 to 400 x 1500, the shares are 0.1 and 0.5, so the width goes first
    // and the intermediate is 400 x 3000 instead of 4000 x 1500. An axis that keeps its size is
    // not filtered at all.
    if (horizontalShare <= verticalShare) {
        const ZBitmap between = width == source.Width() ? source : ResampleHorizontally(source, width, filter);
        return height == source.Height() ? between : ResampleVertically(between, height, filter);
    }
    const ZBitmap between = height == source.Height() ? source : ResampleVertically(source, height, filter);
    return width == source.Width() ? between : ResampleHorizontally(between, width, filter);
}

// The result is complete before it is assigned, so reading from the same bitmap is fine. A target
// size below 1 leaves the bitmap empty.
void ResampleBitmapInPlace(ZBitmap &bitmap, int width, int height, ZResampleFilter filter)
{
    bitmap = ResampleBitmap(bitmap, width, height, filter);
}

void TurnBitmap(ZBitmap &bitmap, int angle)
{
    if (angle % 90 != 0)
        throw std::invalid_argument("TurnBitmap: the angle must be a multiple of 90 degrees");
    // The remainder of a negative number is negative in C++, hence the added 4: -90 gives -1, then
    // 3, while 450 gives 5, then 1.
    const int quarters = ((angle / 90) % 4 + 4) % 4; // anticlockwise quarter turns
    if (quarters == 0 || bitmap.IsEmpty())
        return;
    const int w = bitmap.Width();
    const int h = bitmap.Height();
    // A half turn keeps the size: rows go in from the bottom up and each row is written from its
    // last pixel backwards.
    if (quarters == 2) {
        ZBitmap turned(w, h);
        for (int y = 0; y < h; ++y) {
            const uint8_t *from = bitmap.ScanLine(y);
            uint8_t *to = turned.ScanLine(h - 1 - y) + qsizetype(w - 1) * 3;
            for (int x = 0; x < w; ++x, to -= 3) {
                to[0] = from[x * 3];
                to[1] = from[x * 3 + 1];
                to[2] = from[x * 3 + 2];
            }
        }
        bitmap = std::move(turned);
        return;
    }
    ZBitmap turned(h, w);
    for (int y = 0; y < h; ++y) {
        const uint8_t *from = bitmap.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            // Anticlockwise the source's right column becomes the top row; clockwise its bottom
            // row becomes the left column.
            const int tx = quarters == 1 ? y : h - 1 - y;
            // In a source 3 wide and 2 high, the top right pixel (2, 0) goes to (0, 0)
            // anticlockwise, and the top left pixel (0, 0) goes to (1, 0) clockwise.
            const int ty = quarters == 1 ? w - 1 - x : x;
            uint8_t *to = turned.ScanLine(ty) + qsizetype(tx) * 3;
            to[0] = from[x * 3];
            to[1] = from[x * 3 + 1];
            to[2] = from[x * 3 + 2];
        }
    }
    bitmap = std::move(turned);
}

void ConvertBitmapToGrey(ZBitmap &bitmap, int redWeight, int greenWeight, int blueWeight, int divisor)
{
    if (divisor <= 0)
        throw std::invalid_argument("ConvertBitmapToGrey: the divisor must be positive");
    for (int y = 0; y < bitmap.Height(); ++y) {
        uint8_t *p = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x, p += 3) {
            // Bytes are stored blue, green, red, so p[2] is red. Weights 30, 59, 11 with divisor
            // 100 turn red 200, green 100, blue 50 into 12450 / 100 = 124; the fraction is
            // dropped.
            const int grey = (redWeight * p[2] + greenWeight * p[1] + blueWeight * p[0]) / divisor;
            p[0] = p[1] = p[2] = uint8_t(std::clamp(grey, 0, 255));
        }
    }
}
