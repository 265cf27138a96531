// Recordings read back through FFmpeg's libraries, for the tests: every frame as RGB with
// its time, and what ffprobe reports of the file.
#pragma once

#include "platform/core/rgb_image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vpc::testing {

struct DecodedFrame {
    int64_t pts = 0;      // in the stream's time base
    int64_t duration = 0; // the same
    RgbImage image;
    std::vector<uint8_t> yuv; // Y, U and V planes as they are, for a YUV 4:2:0 stream
};

struct DecodedVideo {
    bool ok = false;
    std::string error;
    std::string codec;          // "ffv1", "gif", "h264", "vp9"
    int64_t tickNs = 0;         // the stream's time base, in ns (1 ms in Matroska)
    double durationSeconds = 0; // the container's, as ffprobe gives it
    int width = 0;
    int height = 0;
    std::vector<DecodedFrame> frames;
};

DecodedVideo decodeVideo(const std::string& path);

// For a time half a tick past a whole one: the first frame of a retrace at or after it, as
// the ticks are rounded (the frame of the shot's retrace when the picture changed there).
const DecodedFrame* frameFrom(const DecodedVideo& video, uint64_t atNs);

// An RGB picture in YUV 4:2:0 as the recording converts it (BT.601, video range), planes
// packed.
std::vector<uint8_t> yuv420Of(const RgbImage& image);

// Peak signal-to-noise ratio of two sample sets of one size, in dB (100 for equal ones).
double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

} // namespace vpc::testing
