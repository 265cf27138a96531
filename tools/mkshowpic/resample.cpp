// Resampling an image to its place on a target's screen, through libvips (the one part of
// fitting that needs it).
#include "tools/mkshowpic/fit.h"

#include <vips/vips.h>

#include <algorithm>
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

} // namespace

std::optional<RgbaImage> resampleForScreen(const RgbaImage& image, const Placement& placement,
                                           std::string& error) {
    error = "the image cannot be resampled to the screen";
    if (!startImageLibrary()) return std::nullopt;
    std::size_t count = std::size_t(image.width) * std::size_t(image.height);
    std::vector<uint8_t> rgb(count * 3);
    for (std::size_t i = 0; i < count; ++i)
        std::memcpy(&rgb[i * 3], &image.rgba[i * 4], 3);
    ImagePtr vi(vips_image_new_from_memory(rgb.data(), rgb.size(), image.width, image.height, 3,
                                           VIPS_FORMAT_UCHAR));
    if (!vi) return std::nullopt;
    const ImageArea area = shownArea(image.width, image.height, placement);
    const int x = area.x, y = area.y, w = area.width, h = area.height;
    bool done =
        apply(vi,
              [](VipsImage* in, VipsImage** out) {
                  return vips_copy(in, out, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr);
              }) &&
        apply(vi,
              [&](VipsImage* in, VipsImage** out) {
                  return vips_extract_area(in, out, x, y, w, h, nullptr);
              }) &&
        apply(vi,
              [](VipsImage* in, VipsImage** out) {
                  return vips_colourspace(in, out, VIPS_INTERPRETATION_scRGB, nullptr);
              }) &&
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
