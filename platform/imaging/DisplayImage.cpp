#include "imaging/DisplayImage.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace {

// Blocks come in whole huge pages: the system backs an aligned one with them or not at all.
constexpr size_t kHugePage = size_t(2) << 20;
// Smaller pictures take ordinary memory: a block would waste most of its page.
constexpr size_t kSmallestBlockBytes = kHugePage;
// Unused blocks are kept up to this much, as the heap keeps freed memory (MemoryReuse.h).
// Paging needs only a few; but where copies of many shown pictures were held, their blocks
// come back together, and the pictures after them take these instead of fresh memory.
constexpr size_t kKeptBytes = size_t(256) << 20;

struct ZBlock
{
    void *Base = nullptr;
    size_t Bytes = 0;
};

ZBlock MapBlock(size_t bytes)
{
    // Mapped a huge page larger, then cut to the aligned part inside.
    const size_t mapped = bytes + kHugePage;
    void *raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    const size_t tail = mapped - (aligned - start) - bytes;
    if (tail > 0)
        munmap(reinterpret_cast<void *>(aligned + bytes), tail);
    auto *base = reinterpret_cast<void *>(aligned);
#ifdef MADV_HUGEPAGE
    // Only advice: where the system has no huge pages to spare the block takes small ones.
    madvise(base, bytes, MADV_HUGEPAGE);
#endif
    return {base, bytes};
}

// Any thread frees an image: the worker whose picture was dropped, the interface thread that
// shows the next one.
class ZBlockPool
{
public:
    ZBlock Take(size_t bytes)
    {
        {
            const std::lock_guard<std::mutex> lock(FLock);
            // The smallest that holds it, but none of more than twice its size: a small picture
            // must not keep a large block from the large one after it.
            auto best = FKept.end();
            for (auto it = FKept.begin(); it != FKept.end(); ++it)
                if (it->Bytes >= bytes && it->Bytes <= 2 * bytes && (best == FKept.end() || it->Bytes < best->Bytes))
                    best = it;
            if (best != FKept.end()) {
                const ZBlock block = *best;
                FKeptBytes -= block.Bytes;
                FKept.erase(best);
                return block;
            }
        }
        return MapBlock(bytes);
    }

    void Give(const ZBlock &block)
    {
        std::vector<ZBlock> surplus;
        {
            const std::lock_guard<std::mutex> lock(FLock);
            FKept.push_back(block);
            FKeptBytes += block.Bytes;
            // The oldest go first: the latest block is the one still in the caches.
            while (FKeptBytes > kKeptBytes) {
                surplus.push_back(FKept.front());
                FKeptBytes -= FKept.front().Bytes;
                FKept.erase(FKept.begin());
            }
        }
        for (const ZBlock &old : surplus)
            munmap(old.Base, old.Bytes);
    }

    void ReleaseKept()
    {
        std::vector<ZBlock> kept;
        {
            const std::lock_guard<std::mutex> lock(FLock);
            kept.swap(FKept);
            FKeptBytes = 0;
        }
        for (const ZBlock &old : kept)
            munmap(old.Base, old.Bytes);
    }

    int KeptCount()
    {
        const std::lock_guard<std::mutex> lock(FLock);
        return int(FKept.size());
    }

private:
    std::mutex FLock;
    std::vector<ZBlock> FKept;
    size_t FKeptBytes = 0;
};

// Never destroyed: an image may outlive every static object of the program.
ZBlockPool &Pool()
{
    static auto *pool = new ZBlockPool;
    return *pool;
}

void GiveBack(void *info)
{
    auto *block = static_cast<ZBlock *>(info);
    Pool().Give(*block);
    delete block;
}

} // namespace

QImage AllocateDisplayImage(int width, int height)
{
    if (width == 0 || height == 0)
        return QImage();
    CheckImageSize(width, height, QString());
    const qsizetype bytesPerLine = qsizetype(width) * 4;
    const size_t bytes = size_t(bytesPerLine) * size_t(height);
    if (bytes < kSmallestBlockBytes) {
        QImage image(width, height, QImage::Format_RGB32);
        if (image.isNull())
            throw std::bad_alloc();
        return image;
    }
    auto *block = new ZBlock(Pool().Take((bytes + kHugePage - 1) & ~(kHugePage - 1)));
    QImage image(static_cast<uchar *>(block->Base), width, height, bytesPerLine, QImage::Format_RGB32, GiveBack, block);
    if (image.isNull()) {
        // Qt refused the block without taking it: it calls no clean-up then.
        GiveBack(block);
        throw std::bad_alloc();
    }
    return image;
}

QImage ToDisplayImage(const ZBitmap &bitmap)
{
    const int width = bitmap.Width();
    QImage image = AllocateDisplayImage(width, bitmap.Height());
    for (int y = 0; y < image.height(); ++y) {
        const uint8_t *from = bitmap.ScanLine(y);
        auto *to = reinterpret_cast<QRgb *>(image.scanLine(y));
        int x = 0;
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
            // B, G, R in memory is the low three bytes of a 32-bit pixel: one load a pixel, the
            // next pixel's first byte masked off. The row's last pixel is read byte by byte, so
            // no load passes the end of the row.
            for (; x + 1 < width; ++x) {
                uint32_t pixel;
                std::memcpy(&pixel, from + 3 * x, sizeof pixel);
                to[x] = 0xFF000000u | (pixel & 0x00FFFFFFu);
            }
        }
        for (; x < width; ++x)
            to[x] = qRgb(from[3 * x + 2], from[3 * x + 1], from[3 * x]);
    }
    return image;
}

void ReleaseKeptDisplayBlocks()
{
    Pool().ReleaseKept();
}

int KeptDisplayBlocks()
{
    return Pool().KeptCount();
}
