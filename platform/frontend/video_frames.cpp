#include "platform/frontend/video_encoder.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace vpc {

namespace {

constexpr VideoFormatInfo formats[] = {
    {VideoFormat::ffv1Matroska, ".mkv", true, 1'000'000, 0},
    // GIF delays are hundredths; browsers slow down delays under two of them.
    {VideoFormat::gif, ".gif", true, 100, 2},
    {VideoFormat::h264Mp4, ".mp4", false, 1'000'000, 0},
    {VideoFormat::vp9Webm, ".webm", false, 1'000'000, 0},
};

constexpr int minScaledLines = 720;

int roundUpToEven(int n) {
    return n + (n & 1);
}

} // namespace

std::optional<VideoFormatInfo> videoFormatFor(std::string_view path) {
    std::string lower(path);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); });
    for (const VideoFormatInfo& f : formats) {
        std::string_view name(lower);
        std::size_t slash = name.rfind('/');
        std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
        if (base.size() > f.extension.size() && base.ends_with(f.extension)) return f;
    }
    return std::nullopt;
}

std::string videoExtensions() {
    return ".mkv, .gif, .mp4 or .webm";
}

VideoSize videoSizeFor(const VideoFormatInfo& format, int scale, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    if (format.ownSize && scale == 0) return {width, height};
    if (scale == 0) {
        scale = 1;
        while ((width * scale * 3 / 4) < minScaledLines)
            ++scale;
    }
    int scaledWidth = roundUpToEven(width * scale);
    return {scaledWidth, roundUpToEven(scaledWidth * 3 / 4)};
}

void scaleNearest(const RgbImage& image, VideoSize size, RgbImage& out) {
    out.width = size.width;
    out.height = size.height;
    out.rgb.resize(std::size_t(size.width) * size.height * 3);
    if (image.width == size.width && image.height == size.height) {
        std::copy(image.rgb.begin(), image.rgb.end(), out.rgb.begin());
        return;
    }
    std::vector<int> column(std::size_t(size.width));
    for (int x = 0; x < size.width; ++x)
        column[std::size_t(x)] = int(int64_t(x) * image.width / size.width) * 3;
    const uint8_t* lastSource = nullptr;
    for (int y = 0; y < size.height; ++y) {
        int sourceY = int(int64_t(y) * image.height / size.height);
        const uint8_t* source = image.rgb.data() + std::size_t(sourceY) * image.width * 3;
        uint8_t* row = out.rgb.data() + std::size_t(y) * size.width * 3;
        if (source == lastSource) { // the line above, again
            std::copy(row - size.width * 3, row, row);
            continue;
        }
        for (int x = 0; x < size.width; ++x) {
            const uint8_t* p = source + column[std::size_t(x)];
            row[x * 3] = p[0];
            row[x * 3 + 1] = p[1];
            row[x * 3 + 2] = p[2];
        }
        lastSource = source;
    }
}

bool indexColours(const RgbImage& image, IndexedImage& out) {
    out.width = image.width;
    out.height = image.height;
    out.indices.resize(std::size_t(image.width) * image.height);
    out.palette.clear();
    std::unordered_map<uint32_t, uint8_t> known;
    uint32_t lastColour = 0xFFFFFFFF;
    uint8_t lastIndex = 0;
    for (std::size_t i = 0; i < out.indices.size(); ++i) {
        const uint8_t* p = image.rgb.data() + i * 3;
        uint32_t colour = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        if (colour != lastColour) { // runs of one colour are the common case
            auto [it, added] = known.try_emplace(colour, uint8_t(out.palette.size()));
            if (added) {
                if (out.palette.size() == 256) return false;
                out.palette.push_back(colour);
            }
            lastColour = colour;
            lastIndex = it->second;
        }
        out.indices[i] = lastIndex;
    }
    return true;
}

} // namespace vpc
