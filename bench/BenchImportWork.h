#pragma once
// The import benchmarks' floor work as a catalogue's settings give it: what both import
// benchmarks read alike of the store's settings.
#include "BenchPictures.h"
#include "database/Customising.h"
#include "store/PictureStore.h"
#include "store/StoreSettings.h"

// The head's CRC when duplicates are recognised by it, the preview and thumbnail boxes, and a
// worker for each CPU the process may use; out: the floor's output folder.
inline ZFloorWork ImportFloorWork(const ZCustomising &settings, const QString &out)
{
    using namespace storesettings;
    ZFloorWork work;
    work.CrcKib = settings.GetBool1Flag(kCrcFlag) ? std::max(settings.GetInteger(kCrcKib), 1) : 0;
    work.Preview = {settings.GetInteger(kPreviewWidth), settings.GetInteger(kPreviewHeight),
                    AntiAliasingToFilter(settings.GetInteger(kPreviewFilter)), settings.GetInteger(kPreviewQuality)};
    work.Thumbnail = {settings.GetInteger(kThumbnailWidth), settings.GetInteger(kThumbnailHeight),
                      AntiAliasingToFilter(settings.GetInteger(kThumbnailFilter)),
                      settings.GetInteger(kThumbnailQuality)};
    work.Out = out;
    work.Threads = UsableCpuCount();
    return work;
}
