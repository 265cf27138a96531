// The images mkshowpic's benchmarks convert: smooth gradients under a fine texture, as a
// photograph has, and the same saved in a format by libvips.
#pragma once

#include "tools/mkshowpic/mkshowpic.h"

#include <vips/vips.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace mkshowpic::bench {

inline RgbaImage texturedGradients(int width, int height) {
    RgbaImage p{width, height, {}};
    p.rgba.reserve(std::size_t(p.width) * std::size_t(p.height) * 4);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            float u = float(x) / float(p.width), v = float(y) / float(p.height);
            float texture = 12 * std::sin(float(x) * 0.7f) * std::cos(float(y) * 0.45f);
            auto level = [&](float base) {
                return uint8_t(std::fmin(255.f, std::fmax(0.f, base + texture)));
            };
            p.rgba.insert(p.rgba.end(), {level(40 + 190 * u * v), level(60 + 150 * v),
                                         level(220 - 180 * u), 255});
        }
    return p;
}

// The gradients' RGB as a file of the format `suffix` names with libvips' save options
// (".jpg[Q=90]"); empty if libvips could not make it.
inline std::vector<uint8_t> savedGradients(int width, int height, const char* suffix) {
    std::vector<uint8_t> out;
    RgbaImage image = texturedGradients(width, height);
    if (VIPS_INIT("mkshowpic_bench") != 0) return out;
    VipsImage* vi = vips_image_new_from_memory(image.rgba.data(), image.rgba.size(), image.width,
                                               image.height, 4, VIPS_FORMAT_UCHAR);
    VipsImage* rgb = nullptr;
    void* buffer = nullptr;
    std::size_t size = 0;
    if (vi && vips_extract_band(vi, &rgb, 0, "n", 3, nullptr) == 0 &&
        vips_image_write_to_buffer(rgb, suffix, &buffer, &size, nullptr) == 0) {
        out.assign(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
        g_free(buffer);
    }
    vips_error_clear();
    if (rgb) g_object_unref(rgb);
    if (vi) g_object_unref(vi);
    return out;
}

// 4000 x 3000, a JPEG of quality 90.
inline const std::vector<uint8_t>& largeJpeg() {
    static const std::vector<uint8_t> bytes = savedGradients(4000, 3000, ".jpg[Q=90]");
    return bytes;
}

} // namespace mkshowpic::bench
