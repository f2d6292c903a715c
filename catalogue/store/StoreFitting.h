#pragma once
// The fitting of ZDataBase::FitBitmap split into what it reads from the picture and the
// settings (on the thread that owns them) and the pixel work, which the import runs on worker
// threads, on rows still being decoded where it can.
#include "fields/Fields.h"
#include "imaging/Bitmap.h"

class ZBild;
class ZRowFeed;

struct ZFitPlan
{
    bool Clip = false; // the clipping applies and has an area
    ZRect Clipping;    // 1-based, inclusive
    int Rotation = 0;  // the picture's rotation field
    bool operator==(const ZFitPlan &) const = default;
};

ZFitPlan FitPlanOf(const ZBild &picture, bool applyClipping);

// What ZDataBase::FitBitmap makes of source. With a feed, source is the feed's bitmap and its
// rows are waited for as they are needed; EImageError (Corrupt) when the feed is abandoned.
void FitInto(const ZFitPlan &plan, const ZBitmap &source, const ZRowFeed *feed, ZBitmap &target, int filter,
             int maxHeight, int maxWidth);
