#pragma once
// A bitmap that one thread fills from top to bottom while other threads read the rows that are
// already done: the decoder announces the bitmap and each finished band, readers wait for the
// rows they need. A feed is for one picture.
#include "imaging/Bitmap.h"

#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>

class ZRowFeed
{
public:
    // Producer side. Started is told the bitmap once its size is final and before any row is
    // written; OnStarted, when set, runs then on the producer's thread.
    void Started(const ZBitmap &bitmap);
    // Rows 0 .. rows - 1 are final.
    void RowsDone(int rows);
    // A bitmap complete at once: Started unless it has been, then all rows done.
    void Publish(const ZBitmap &bitmap);
    // The picture will not be completed; waiting readers give up.
    void Abandon();

    std::function<void(const ZBitmap &)> OnStarted;

    // Reader side, for threads started after Started. True once rows 0 .. rows - 1 are done,
    // false when the feed was abandoned before.
    bool WaitForRows(int rows) const;
    // As WaitForRows, then the rows done by now (at least rows); -1 when abandoned. Readers
    // that ask for a large band at a time let the producer wake them rarely, which matters:
    // waking a thread on another processor costs a virtual machine dearly.
    int WaitForBand(int rows) const;
    // Null before Started.
    const ZBitmap *Bitmap() const;
    bool IsStarted() const;

private:
    mutable std::mutex FLock;
    mutable std::condition_variable FChanged;
    const ZBitmap *FBitmap = nullptr;
    int FDone = 0;
    bool FAbandoned = false;
    // The fewest rows a waiting reader needs; the producer wakes readers only once that many
    // are done.
    mutable int FWanted = std::numeric_limits<int>::max();
};

// One reader's progress through a feed: it waits for bands of kBandRows rows at a time, or up
// to the bitmap's last row, rather than for each row it needs.
class ZFeedCursor
{
public:
    static constexpr int kBandRows = 256;

    // Without a feed every row counts as done.
    ZFeedCursor(const ZRowFeed *feed, int height) : FFeed(feed), FHeight(height) {}
    // True once rows 0 .. rows - 1 are done, false when the feed was abandoned.
    bool Reach(int rows);

private:
    const ZRowFeed *FFeed;
    int FHeight;
    int FAvailable = 0;
};
