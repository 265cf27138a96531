// sRGB components to linear light and back, and the distance between two colours as the
// eye weighs it (on sRGB-coded components, green counting most).
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

namespace mkshowpic {

using Rgbf = std::array<float, 3>;

inline float linearFromCoded(float coded) {
    return coded <= 0.04045f ? coded / 12.92f : std::pow((coded + 0.055f) / 1.055f, 2.4f);
}

inline float codedFromLinear(float linear) {
    if (linear <= 0) return 0;
    if (linear >= 1) return 1;
    return linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1 / 2.4f) - 0.055f;
}

// The 256 8-bit sRGB components in linear light.
inline const std::array<float, 256>& linearTable() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[std::size_t(i)] = linearFromCoded(float(i) / 255);
        return t;
    }();
    return table;
}

// Squared distance of two sRGB-coded colours (components 0 to 1).
inline float seenDistance(const Rgbf& a, const Rgbf& b) {
    float r = a[0] - b[0], g = a[1] - b[1], bl = a[2] - b[2];
    return 3 * r * r + 4 * g * g + 2 * bl * bl;
}

// Relative luminance of a linear colour.
inline float luminance(const Rgbf& linear) {
    return 0.2126f * linear[0] + 0.7152f * linear[1] + 0.0722f * linear[2];
}

} // namespace mkshowpic
