#include "tools/picture_quality/quality.h"

#include "tools/mkshowpic/colour_space.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quality {

namespace {

struct Plane {
    int width = 0, height = 0;
    std::vector<double> values;
    double& at(int x, int y) {
        return values[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
};

// A Gaussian of sigma 1.5 (radius 5), the edges repeated.
Plane blurred(const Plane& in) {
    constexpr int radius = 5;
    double weights[2 * radius + 1], total = 0;
    for (int i = -radius; i <= radius; ++i)
        total += weights[i + radius] = std::exp(-double(i * i) / (2 * 1.5 * 1.5));
    for (double& w : weights)
        w /= total;
    Plane across = in, out = in;
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            double sum = 0;
            for (int i = -radius; i <= radius; ++i)
                sum += weights[i + radius] *
                       in.values[std::size_t(y) * std::size_t(in.width) +
                                 std::size_t(std::clamp(x + i, 0, in.width - 1))];
            across.at(x, y) = sum;
        }
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            double sum = 0;
            for (int i = -radius; i <= radius; ++i)
                sum += weights[i + radius] * across.at(x, std::clamp(y + i, 0, in.height - 1));
            out.at(x, y) = sum;
        }
    return out;
}

// Component `c` (0 to 2) of the shared area in linear light, or (3) the coded luma 0 to 255.
Plane planeOf(const vpc::RgbImage& image, int width, int height, int c) {
    const auto& lin = mkshowpic::linearTable();
    Plane p{width, height, std::vector<double>(std::size_t(width) * std::size_t(height))};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* px =
                &image.rgb[(std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 3];
            p.at(x, y) = c < 3 ? lin[px[c]] : 0.299 * px[0] + 0.587 * px[1] + 0.114 * px[2];
        }
    return p;
}

double codedOf(double linear) {
    if (linear <= 0) return 0;
    if (linear >= 1) return 1;
    return linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

Plane product(const Plane& a, const Plane& b) {
    Plane p = a;
    for (std::size_t i = 0; i < p.values.size(); ++i)
        p.values[i] = a.values[i] * b.values[i];
    return p;
}

double ssimOf(const Plane& x, const Plane& y) {
    const double c1 = (0.01 * 255) * (0.01 * 255), c2 = (0.03 * 255) * (0.03 * 255);
    Plane mx = blurred(x), my = blurred(y);
    Plane xx = blurred(product(x, x)), yy = blurred(product(y, y)), xy = blurred(product(x, y));
    double total = 0;
    for (std::size_t i = 0; i < x.values.size(); ++i) {
        double ux = mx.values[i], uy = my.values[i];
        double vx = xx.values[i] - ux * ux, vy = yy.values[i] - uy * uy;
        double cxy = xy.values[i] - ux * uy;
        total += (2 * ux * uy + c1) * (2 * cxy + c2) / ((ux * ux + uy * uy + c1) * (vx + vy + c2));
    }
    return total / double(x.values.size());
}

} // namespace

vpc::RgbImage rgbFromRgba(int width, int height, const std::vector<uint8_t>& rgba) {
    vpc::RgbImage out{width, height, {}};
    out.rgb.reserve(rgba.size() / 4 * 3);
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        out.rgb.insert(out.rgb.end(), &rgba[i], &rgba[i] + 3);
    return out;
}

Scores compare(const vpc::RgbImage& reference, const vpc::RgbImage& screen) {
    int width = std::min(reference.width, screen.width);
    int height = std::min(reference.height, screen.height);
    Scores s;
    if (width <= 0 || height <= 0) return s;
    double squared = 0, codedSquared = 0, refLight = 0, screenLight = 0;
    const double weights[3] = {0.2126, 0.7152, 0.0722};
    for (int c = 0; c < 3; ++c) {
        Plane a = planeOf(reference, width, height, c), b = planeOf(screen, width, height, c);
        for (std::size_t i = 0; i < a.values.size(); ++i) {
            refLight += weights[c] * a.values[i];
            screenLight += weights[c] * b.values[i];
        }
        Plane ba = blurred(a), bb = blurred(b);
        for (std::size_t i = 0; i < a.values.size(); ++i) {
            double d = ba.values[i] - bb.values[i];
            squared += d * d;
            // The blurred light as the eye sees its steps: coded as sRGB, where a step in the
            // shadows counts as much as one in the highlights that looks as large.
            double e = codedOf(ba.values[i]) - codedOf(bb.values[i]);
            codedSquared += e * e;
        }
    }
    auto psnrOf = [&](double sum) {
        double mse = sum / (3.0 * width * height);
        return mse > 0 ? 10 * std::log10(1 / mse) : 99;
    };
    s.blurredPsnr = psnrOf(codedSquared);
    s.linearPsnr = psnrOf(squared);
    s.ssim = ssimOf(planeOf(reference, width, height, 3), planeOf(screen, width, height, 3));
    s.brightness = refLight > 0 ? screenLight / refLight - 1 : 0;
    return s;
}

} // namespace quality
