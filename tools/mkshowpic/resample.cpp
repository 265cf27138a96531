// Resampling an image to its place on a target's screen: shrunk first by whole boxes in linear
// light on integer data, the rest by libvips' Lanczos 3 (the one part of fitting that needs
// the library). Only the shrunk image, a few times the screen's size, is ever held as floats.
#include "tools/mkshowpic/fit.h"

#include "tools/mkshowpic/colour_space.h"

#include <vips/vips.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

namespace mkshowpic {

namespace {

struct Unref {
    void operator()(VipsImage* image) const { g_object_unref(image); }
};
using ImagePtr = std::unique_ptr<VipsImage, Unref>;

// Replaces `image` by what `step` made of it; false when the step failed.
template <class Step> bool apply(ImagePtr& image, Step step) {
    VipsImage* out = nullptr;
    if (step(image.get(), &out) != 0) return false;
    image.reset(out);
    return true;
}

// The 8-bit sRGB levels in linear light, 0 to 65535.
const std::array<uint32_t, 256>& linearLevels() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (std::size_t i = 0; i < 256; ++i)
            t[i] = uint32_t(std::lround(65535.0 * linearTable()[i]));
        return t;
    }();
    return table;
}

// The box that leaves Lanczos at least a halving to do (as libvips' own shrink does): the
// pixels of a box add up in linear light, and more of them would blur what the kernel keeps.
int boxFor(int from, int to) {
    return std::max(1, from / (2 * std::max(1, to)));
}

struct Shrunk {
    int width = 0, height = 0;
    std::vector<float> rgb; // linear light, 0 to 1
};

// The area averaged over boxes of `bx` x `by` pixels in linear light; the few pixels at the
// edges that fill no whole box are left out, as many on each side.
Shrunk shrinkByBoxes(const RgbaImage& image, const ImageArea& area, int bx, int by) {
    Shrunk out{area.width / bx, area.height / by, {}};
    out.rgb.resize(std::size_t(out.width) * std::size_t(out.height) * 3);
    const int x0 = area.x + (area.width - out.width * bx) / 2;
    const int y0 = area.y + (area.height - out.height * by) / 2;
    const auto& level = linearLevels();
    const float scale = 1.f / (65535.f * float(bx) * float(by));
    std::vector<uint64_t> sums(std::size_t(out.width) * 3);
    for (int y = 0; y < out.height; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int line = 0; line < by; ++line) {
            const uint8_t* p =
                &image.rgba[(std::size_t(y0 + y * by + line) * std::size_t(image.width) +
                             std::size_t(x0)) *
                            4];
            for (std::size_t x = 0; x < std::size_t(out.width); ++x) {
                uint32_t r = 0, g = 0, b = 0;
                for (int i = 0; i < bx; ++i, p += 4) {
                    r += level[p[0]];
                    g += level[p[1]];
                    b += level[p[2]];
                }
                sums[x * 3] += r;
                sums[x * 3 + 1] += g;
                sums[x * 3 + 2] += b;
            }
        }
        float* row = &out.rgb[std::size_t(y) * std::size_t(out.width) * 3];
        for (std::size_t i = 0; i < sums.size(); ++i)
            row[i] = float(sums[i]) * scale;
    }
    return out;
}

} // namespace

std::optional<RgbaImage> resampleForScreen(const RgbaImage& image, const Placement& placement,
                                           std::string& error) {
    error = "the image cannot be resampled to the screen";
    if (!startImageLibraryToResample()) return std::nullopt;
    const ImageArea area = shownArea(image.width, image.height, placement);
    // A row of a box adds up within 32 bits: at most 65535 pixels' worth of 65535.
    const int bx = std::min(boxFor(area.width, placement.width), 65535);
    const int by = boxFor(area.height, placement.height);
    // The shown area in linear light: shrunk by the boxes, or (no box to shrink by: the image
    // no larger than twice the screen) handed to libvips whole, which converts it as it goes.
    Shrunk shrunk;
    std::vector<uint8_t> rgb;
    ImagePtr vi;
    int w = area.width, h = area.height;
    bool started = false;
    if (bx > 1 || by > 1) {
        shrunk = shrinkByBoxes(image, area, bx, by);
        w = shrunk.width;
        h = shrunk.height;
        vi.reset(vips_image_new_from_memory(shrunk.rgb.data(), shrunk.rgb.size() * sizeof(float), w,
                                            h, 3, VIPS_FORMAT_FLOAT));
        started =
            vi && apply(vi, [](VipsImage* in, VipsImage** out) {
                return vips_copy(in, out, "interpretation", VIPS_INTERPRETATION_scRGB, nullptr);
            });
    } else {
        std::size_t count = std::size_t(image.width) * std::size_t(image.height);
        rgb.resize(count * 3);
        for (std::size_t i = 0; i < count; ++i)
            std::memcpy(&rgb[i * 3], &image.rgba[i * 4], 3);
        vi.reset(vips_image_new_from_memory(rgb.data(), rgb.size(), image.width, image.height, 3,
                                            VIPS_FORMAT_UCHAR));
        started = vi &&
                  apply(vi,
                        [](VipsImage* in, VipsImage** out) {
                            return vips_copy(in, out, "interpretation", VIPS_INTERPRETATION_sRGB,
                                             nullptr);
                        }) &&
                  apply(vi,
                        [&](VipsImage* in, VipsImage** out) {
                            return vips_extract_area(in, out, area.x, area.y, w, h, nullptr);
                        }) &&
                  apply(vi, [](VipsImage* in, VipsImage** out) {
                      return vips_colourspace(in, out, VIPS_INTERPRETATION_scRGB, nullptr);
                  });
    }
    bool done =
        started &&
        apply(vi,
              [&](VipsImage* in, VipsImage** out) {
                  return vips_resize(in, out, double(placement.width) / w, "vscale",
                                     double(placement.height) / h, "kernel", VIPS_KERNEL_LANCZOS3,
                                     nullptr);
              }) &&
        // vips rounds the scaled size its own way: a line or column more or less is cut or
        // repeated at the edges.
        apply(vi,
              [&](VipsImage* in, VipsImage** out) {
                  return vips_gravity(in, out, VIPS_COMPASS_DIRECTION_CENTRE, placement.width,
                                      placement.height, "extend", VIPS_EXTEND_COPY, nullptr);
              }) &&
        apply(vi,
              [](VipsImage* in, VipsImage** out) {
                  return vips_colourspace(in, out, VIPS_INTERPRETATION_sRGB, nullptr);
              }) &&
        apply(vi, [](VipsImage* in, VipsImage** out) { return vips_cast_uchar(in, out, nullptr); });
    if (!done) {
        vips_error_clear();
        return std::nullopt;
    }
    std::size_t size = 0;
    std::unique_ptr<uint8_t, void (*)(void*)> pixels(
        static_cast<uint8_t*>(vips_image_write_to_memory(vi.get(), &size)), g_free);
    std::size_t shown = std::size_t(placement.width) * std::size_t(placement.height);
    if (!pixels || size != shown * 3) {
        vips_error_clear();
        return std::nullopt;
    }
    RgbaImage out{placement.width, placement.height, std::vector<uint8_t>(shown * 4, 255)};
    for (std::size_t i = 0; i < shown; ++i)
        std::memcpy(&out.rgba[i * 4], pixels.get() + i * 3, 3);
    error.clear();
    return out;
}

} // namespace mkshowpic
