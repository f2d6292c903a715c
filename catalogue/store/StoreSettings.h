#pragma once
// The per-database settings the picture store reads: their numbered keys and the settings
// object of the open catalogue.
class ZCustomising;

namespace storesettings {

constexpr int kPreviewFilter = 10009;
constexpr int kThumbnailFilter = 10010;
constexpr int kCopyQuality = 10002;
constexpr int kPreviewQuality = 10003;
constexpr int kThumbnailQuality = 10004;
constexpr int kCopyWidth = 10005;
constexpr int kCopyHeight = 10006;
constexpr int kThumbnailHeight = 10007;
constexpr int kThumbnailWidth = 10008;
constexpr int kCrcKib = 10012;
constexpr int kPreviewWidth = 10013;
constexpr int kPreviewHeight = 10014;
constexpr int kJpegLoadScale = 10015;
constexpr int kRawLoadScale = 10016;
constexpr int kShrinkCopiesFlag = 1;
constexpr int kCrcFlag = 17;

// The open catalogue's settings; none is an internal error.
const ZCustomising &StoreSettings();

} // namespace storesettings
