// What a recording needs of a video encoder, and the rules of its pictures that do not
// depend on the encoder: which container the file name asks for, the video's size, the
// nearest-neighbour scaling into it and the screen's own palette for a GIF. The encoder
// itself (FFmpeg's libraries) is a library of its own (platform/recording/), linked only
// into the programs that record.
#pragma once

#include "platform/core/rgb_image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vpc {

enum class VideoFormat {
    ffv1Matroska, // .mkv: FFV1, lossless, at the screen's own size
    gif,          // .gif: the screen's own palette, at its own size
    h264Mp4,      // .mp4: H.264 (yuv420p), scaled with the 4:3 correction
    vp9Webm,      // .webm: VP9 (yuv420p), scaled likewise
};

struct VideoFormatInfo {
    VideoFormat format;
    std::string_view extension; // ".mkv"
    bool ownSize;               // at the screen's size unless a scale is asked for
    int64_t ticksPerSecond;     // the time base the frames are timed in
    int64_t minFrameTicks;      // frames closer than this are left out
};

// The format a recording's file name asks for (by its extension, in any case), if any.
std::optional<VideoFormatInfo> videoFormatFor(std::string_view path);
std::string videoExtensions(); // ".mkv, .gif, .mp4 or .webm", for messages

// The size of the video of pictures `width` x `height`: the picture's own for an own-size
// format at scale 0; otherwise `scale` (0: the smallest whole scale that gives 720 lines or
// more) times the width, and the height that makes it 4:3, both rounded up to even numbers.
struct VideoSize {
    int width = 0;
    int height = 0;
    bool operator==(const VideoSize&) const = default;
};
VideoSize videoSizeFor(const VideoFormatInfo& format, int scale, int width, int height);

// `image` scaled to `size` by nearest neighbour: output pixel (x, y) is source pixel
// (x * w / W, y * h / H), so pixels stay sharp.
void scaleNearest(const RgbImage& image, VideoSize size, RgbImage& out);

// A picture as palette indices: the colours in the order they first appear; false when it
// has more than 256.
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indices;
    std::vector<uint32_t> palette; // 0xRRGGBB
};
bool indexColours(const RgbImage& image, IndexedImage& out);

// Where a recording goes.
struct VideoTarget {
    std::string path;
    VideoFormatInfo format;
    int scale = 0;          // see videoSizeFor
    bool exclusive = false; // only under a free name (the window's numbered recordings)
};

// One video file, written as it is made. The first frame sets the size (videoSizeFor); a
// frame of another size is scaled into it.
class VideoEncoder {
  public:
    virtual ~VideoEncoder() = default;
    // A frame at `ticks` (the format's time base) shown for `durationTicks`. False with the
    // reason in `error`.
    virtual bool addFrame(const RgbImage& frame, int64_t ticks, int64_t durationTicks,
                          std::string& error) = 0;
    // Ends the video (the encoder's last frames, the container's index) and gives the file
    // its name; false with the reason, the file then not made.
    virtual bool finish(std::string& error) = 0;
};

// Opens the file for a recording (so that a path that cannot be written is known before
// the run); nothing, with the reason in `error`, if it cannot be.
using VideoEncoderFactory =
    std::function<std::unique_ptr<VideoEncoder>(const VideoTarget& target, std::string& error)>;

} // namespace vpc
