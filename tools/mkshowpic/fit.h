// Fitting an image to a target's screen: its size there at the screen's 4:3 (each mode's
// pixel aspect corrected, unless the image is made for the target's pixels already), and
// the resampling, in linear light through libvips.
#pragma once

#include "tools/mkshowpic/mkshowpic.h"

namespace mkshowpic {

// Where an image lies on the screen: resampled to scaledWidth x scaledHeight, the part from
// (cropX, cropY) of the screen's size or less is shown at (x, y); the rest of the screen is
// border.
struct Placement {
    int scaledWidth = 0, scaledHeight = 0;
    int cropX = 0, cropY = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

Placement placeOnScreen(int imageWidth, int imageHeight, const TargetMode& mode, Fit fit,
                        bool squarePixels);

// The part of the image that the screen shows (cover cuts it), in the image's own pixels:
// cut out before resampling, so that a very long image is never scaled whole.
struct ImageArea {
    int x = 0, y = 0, width = 0, height = 0;
};
ImageArea shownArea(int imageWidth, int imageHeight, const Placement& placement);

// The shown part of the image, `placement.width` x `placement.height`, resampled through
// libvips in linear light (Lanczos 3). nullopt with the reason when the library fails.
std::optional<RgbaImage> resampleForScreen(const RgbaImage& image, const Placement& placement,
                                           std::string& error);

// The same, by mkshowpic's own separable Lanczos 3 in linear light (lanczos.cpp): no
// library, and the same bytes on every host (only IEEE arithmetic, no libm), so that the
// web page's pictures can be held to a native run's. Within a few levels of libvips'.
RgbaImage resamplePortable(const RgbaImage& image, const Placement& placement);

// The whole screen the image is fitted to, borders black, every colour kept: what a picture
// for the target is judged against.
std::optional<RgbaImage> fittedScreen(const RgbaImage& image, const MakeOptions& options,
                                      std::string& error);

// Whether an image of this size may be fitted as the options say: fitted, 1 to 32767 pixels
// each way and at most `maxFittedPixels`; 1:1, what the format itself takes.
bool sourceFits(int width, int height, const MakeOptions& options, std::string& error);
inline constexpr uint64_t maxFittedPixels = 100'000'000;

// The most pixels an image is decoded to, so that decoding and what follows it stay within
// a few hundred megabytes: an image to be fitted that has more is made smaller by a whole
// factor as it is read (a box of k x k pixels each), one kept 1:1 is refused.
inline constexpr uint64_t maxDecodedPixels = uint64_t(1) << 24;

// For --fit=none on a target: what its screen will not show of a picture of this size
// ("the ega screen shows 640 x 350 of its 640 x 480 pixels: 130 lines are cut"); empty when
// it shows all.
std::string unshownPart(int width, int height, const TargetMode& mode);

} // namespace mkshowpic
