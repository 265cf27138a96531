// The portable resampling of an image to its place on a target's screen: separable Lanczos 3
// in linear light, rows first, the image's edges repeated. Only IEEE arithmetic in a fixed
// order (no libm, whose last bits differ between hosts), so that every host makes the same
// bytes of the same pixels.
#include "tools/mkshowpic/fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace mkshowpic {

namespace {

constexpr double pi = 3.14159265358979323846;

// sin(pi t): t brought to the nearest whole number's side (|u| <= 1/2), then the sine's
// series, which has converged to the last bit by its 12th term there.
double sinPi(double t) {
    double whole = std::floor(t + 0.5);
    double x = pi * (t - whole);
    double x2 = x * x, term = x, sum = x;
    for (int k = 1; k <= 12; ++k) {
        term *= -x2 / double((2 * k) * (2 * k + 1));
        sum += term;
    }
    return int64_t(whole) % 2 == 0 ? sum : -sum;
}

double lanczos3(double x) {
    if (x == 0) return 1;
    if (x <= -3 || x >= 3) return 0;
    return 3 * sinPi(x) * sinPi(x / 3) / (pi * pi * x * x);
}

// a^(1/5) for 0 < a <= 1, by Newton's steps from 1 (falling to the root, then settled).
double fifthRoot(double a) {
    double y = 1;
    for (int i = 0; i < 60; ++i) {
        double y4 = (y * y) * (y * y);
        y = (4 * y + a / y4) / 5;
    }
    return y;
}

// An sRGB component (0 to 1) in linear light.
double linearOf(double v) {
    if (v <= 0.04045) return v / 12.92;
    double x = (v + 0.055) / 1.055;
    return (x * x) * fifthRoot(x * x); // x^2.4
}

struct Curve {
    std::array<float, 256> linear{};   // each 8-bit level in linear light
    std::array<double, 255> between{}; // linear light half way (in sRGB) between two levels
};

const Curve& curve() {
    static const Curve made = [] {
        Curve c;
        for (int i = 0; i < 256; ++i)
            c.linear[std::size_t(i)] = float(linearOf(i / 255.0));
        for (int i = 0; i < 255; ++i)
            c.between[std::size_t(i)] = linearOf((i + 0.5) / 255.0);
        return c;
    }();
    return made;
}

// Linear light back to the nearest 8-bit sRGB level (out of range: the end's).
uint8_t levelOf(double linear) {
    const auto& between = curve().between;
    return uint8_t(std::upper_bound(between.begin(), between.end(), linear) - between.begin());
}

// The weights of one output pixel: on input pixels first, first + 1, ...
struct Taps {
    int first = 0;
    std::vector<double> weights;
};

// Output pixel o's centre lies at (o + 1/2) / scale - 1/2 of the input; shrinking, the
// kernel is widened by the factor so that every input pixel counts.
std::vector<Taps> tapsFor(int inputSize, int outputSize) {
    double scale = double(outputSize) / inputSize;
    double step = std::min(scale, 1.0);
    double support = 3 / step;
    std::vector<Taps> all(static_cast<std::size_t>(outputSize));
    for (int o = 0; o < outputSize; ++o) {
        double centre = (o + 0.5) / scale - 0.5;
        Taps& taps = all[std::size_t(o)];
        taps.first = int(std::floor(centre - support)) + 1;
        int last = int(std::floor(centre + support));
        double sum = 0;
        for (int i = taps.first; i <= last; ++i) {
            double w = lanczos3((i - centre) * step);
            taps.weights.push_back(w);
            sum += w;
        }
        for (double& w : taps.weights)
            w /= sum;
    }
    return all;
}

} // namespace

RgbaImage resamplePortable(const RgbaImage& image, const Placement& placement) {
    const ImageArea area = shownArea(image.width, image.height, placement);
    const int outWidth = placement.width, outHeight = placement.height;
    const std::vector<Taps> across = tapsFor(area.width, outWidth);
    const std::vector<Taps> down = tapsFor(area.height, outHeight);
    const auto& linear = curve().linear;
    auto clamped = [](int i, int size) { return std::clamp(i, 0, size - 1); };

    // Rows first: the area's rows at the output's width, in linear light.
    std::vector<float> rows(std::size_t(outWidth) * std::size_t(area.height) * 3);
    for (int y = 0; y < area.height; ++y) {
        const uint8_t* line =
            &image.rgba[(std::size_t(area.y + y) * std::size_t(image.width) + std::size_t(area.x)) *
                        4];
        for (int x = 0; x < outWidth; ++x) {
            const Taps& taps = across[std::size_t(x)];
            double sum[3] = {0, 0, 0};
            for (std::size_t t = 0; t < taps.weights.size(); ++t) {
                const uint8_t* pixel =
                    line + std::size_t(clamped(taps.first + int(t), area.width)) * 4;
                for (int c = 0; c < 3; ++c)
                    sum[c] += taps.weights[t] * linear[pixel[c]];
            }
            float* out = &rows[(std::size_t(y) * std::size_t(outWidth) + std::size_t(x)) * 3];
            for (int c = 0; c < 3; ++c)
                out[c] = float(sum[c]);
        }
    }

    RgbaImage out{outWidth, outHeight,
                  std::vector<uint8_t>(std::size_t(outWidth) * std::size_t(outHeight) * 4, 255)};
    for (int y = 0; y < outHeight; ++y) {
        const Taps& taps = down[std::size_t(y)];
        for (int x = 0; x < outWidth; ++x) {
            double sum[3] = {0, 0, 0};
            for (std::size_t t = 0; t < taps.weights.size(); ++t) {
                const float* in = &rows[(std::size_t(clamped(taps.first + int(t), area.height)) *
                                             std::size_t(outWidth) +
                                         std::size_t(x)) *
                                        3];
                for (int c = 0; c < 3; ++c)
                    sum[c] += taps.weights[t] * in[c];
            }
            uint8_t* pixel =
                &out.rgba[(std::size_t(y) * std::size_t(outWidth) + std::size_t(x)) * 4];
            for (int c = 0; c < 3; ++c)
                pixel[c] = levelOf(sum[c]);
        }
    }
    return out;
}

} // namespace mkshowpic
