// How close a screen comes to the picture it should show: PSNR of both blurred in linear
// light (a Gaussian of sigma 1.5, about what the eye merges of a dither at a normal
// distance), the blurred light compared as sRGB codes it (so that the shadows count as they
// are seen) and as it is, SSIM of their luma, and how much brighter or darker the screen is
// on average.
#pragma once

#include "platform/core/rgb_image.h"

namespace quality {

struct Scores {
    double blurredPsnr = 0; // dB, the blurred light coded as sRGB, all three components
    double linearPsnr = 0;  // dB, the blurred light itself
    double ssim = 0;        // mean SSIM of the sRGB-coded luma, 0 to 1
    double brightness = 0;  // mean linear luminance of the screen over that of the reference, - 1
};

// An image of four bytes a pixel (R, G, B and one left out) as three.
vpc::RgbImage rgbFromRgba(int width, int height, const std::vector<uint8_t>& rgba);

// The two compared over the area they share from their top-left corners.
Scores compare(const vpc::RgbImage& reference, const vpc::RgbImage& screen);

} // namespace quality
