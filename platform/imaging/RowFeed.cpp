/*
 * Passes finished rows from one filling thread to waiting readers under a single mutex. A reader
 * that has to wait lowers FWanted to its row count, and RowsDone notifies only once FDone reaches
 * that number. ZFeedCursor remembers what its reader already knows to be done, so asking for those
 * rows again takes no lock.
 */
#include "imaging/RowFeed.h"

#include <algorithm>

void ZRowFeed::Started(const ZBitmap &bitmap)
{
    {
        const std::lock_guard<std::mutex> hold(FLock);
        FBitmap = &bitmap;
        FDone = 0;
    }
    if (OnStarted)
        OnStarted(bitmap);
}

void ZRowFeed::RowsDone(int rows)
{
    {
        const std::lock_guard<std::mutex> hold(FLock);
        if (rows <= FDone)
            return;
        FDone = rows;
        if (FDone < FWanted)
            return;
        // Whoever is still short after waking asks again.
        FWanted = std::numeric_limits<int>::max();
    }
    FChanged.notify_all();
}

void ZRowFeed::Publish(const ZBitmap &bitmap)
{
    if (!IsStarted())
        Started(bitmap);
    RowsDone(bitmap.Height());
}

void ZRowFeed::Abandon()
{
    {
        const std::lock_guard<std::mutex> hold(FLock);
        FAbandoned = true;
    }
    FChanged.notify_all();
}

bool ZRowFeed::WaitForRows(int rows) const
{
    return WaitForBand(rows) >= 0;
}

int ZRowFeed::WaitForBand(int rows) const
{
    std::unique_lock<std::mutex> hold(FLock);
    FChanged.wait(hold, [this, rows] {
        if (FDone >= rows || FAbandoned)
            return true;
        FWanted = std::min(FWanted, rows);
        return false;
    });
    // Rows finished before Abandon still count; -1 means the requested ones are missing.
    return FDone >= rows ? FDone : -1;
}

const ZBitmap *ZRowFeed::Bitmap() const
{
    const std::lock_guard<std::mutex> hold(FLock);
    return FBitmap;
}

bool ZRowFeed::IsStarted() const
{
    return Bitmap() != nullptr;
}

bool ZFeedCursor::Reach(int rows)
{
    if (!FFeed || rows <= FAvailable)
        return true;
    // Near the last row a reader takes small bands, so that little is left for it to do once
    // the producer is finished.
    const int band = FHeight - FAvailable > 2 * kBandRows ? kBandRows : kBandRows / 8;
    // With height 1000 and nothing read, Reach(1) waits for 256 rows. With 500 available, the 500
    // left are not above 512, so it waits for 532.
    const int done = FFeed->WaitForBand(std::min(FHeight, std::max(rows, FAvailable + band)));
    if (done < 0)
        return false;
    FAvailable = done;
    return true;
}
