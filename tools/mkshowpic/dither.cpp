#include "tools/mkshowpic/dither.h"

#include "tools/mkshowpic/colour_space.h"

#include <algorithm>
#include <limits>

namespace mkshowpic {

namespace {

// The 8 x 8 Bayer matrix: thresholds 0 to 63.
constexpr uint8_t bayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                 {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                 {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                 {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

// A threshold in (-1/2, 1/2) for the pixel at (x, y).
float orderedOffset(int x, int y) {
    return (float(bayer[y & 7][x & 7]) + 0.5f) / 64 - 0.5f;
}

// Where a pixel's error goes: to (dx, dy) in the direction of the scan, weight / divisor.
struct Share {
    int dx, dy;
    float weight;
};
constexpr Share floydSteinberg[] = {
    {1, 0, 7.f / 16}, {-1, 1, 3.f / 16}, {0, 1, 5.f / 16}, {1, 1, 1.f / 16}};
constexpr Share atkinson[] = {{1, 0, 1.f / 8}, {2, 0, 1.f / 8}, {-1, 1, 1.f / 8},
                              {0, 1, 1.f / 8}, {1, 1, 1.f / 8}, {0, 2, 1.f / 8}};

struct Entry {
    Rgbf coded, linear;
};

float squaredApart(const Rgbf& a, const Rgbf& b) {
    float d = 0;
    for (int c = 0; c < 3; ++c)
        d += (a[c] - b[c]) * (a[c] - b[c]);
    return d;
}

// The carried error cut to at most `limit` in length (linear light), its direction kept.
void limitError(std::array<float, 3>& error, float limit) {
    float length = std::sqrt(error[0] * error[0] + error[1] * error[1] + error[2] * error[2]);
    if (length > limit && length > 0)
        for (float& c : error)
            c *= limit / length;
}

class Nearest {
  public:
    explicit Nearest(std::span<const Colour> palette) {
        const auto& lin = linearTable();
        for (const Colour& c : palette)
            entries_.push_back(
                {{c.r / 255.f, c.g / 255.f, c.b / 255.f}, {lin[c.r], lin[c.g], lin[c.b]}});
    }
    // The entry nearest to a linear colour, measured in linear light (the light the error
    // carries is what the choice leaves over).
    uint8_t find(const Rgbf& linear) const {
        float best = std::numeric_limits<float>::max();
        uint8_t index = 0;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            float d = seenDistance(linear, entries_[i].linear);
            if (d < best) {
                best = d;
                index = uint8_t(i);
            }
        }
        return index;
    }
    const Entry& operator[](std::size_t i) const { return entries_[i]; }
    // How far (in linear light) a colour lies from the second nearest entry: the step that
    // the dither has to bridge there.
    float stepAt(const Rgbf& linear) const {
        float first = std::numeric_limits<float>::max(), second = first;
        for (const Entry& e : entries_) {
            float d = squaredApart(linear, e.linear);
            if (d < first) {
                second = first;
                first = d;
            } else if (d < second) {
                second = d;
            }
        }
        return entries_.size() > 1 ? std::sqrt(second) : 0;
    }
    // How far apart the colours lie: the median of each one's distance to its nearest.
    float spacing() const {
        std::vector<float> nearest;
        for (const Entry& a : entries_) {
            float best = 1;
            for (const Entry& b : entries_) {
                if (&a == &b) continue;
                float d = 0;
                for (int c = 0; c < 3; ++c)
                    d += (a.coded[c] - b.coded[c]) * (a.coded[c] - b.coded[c]);
                best = std::min(best, std::sqrt(d));
            }
            nearest.push_back(best);
        }
        std::nth_element(nearest.begin(), nearest.begin() + long(nearest.size() / 2),
                         nearest.end());
        return nearest[nearest.size() / 2];
    }

  private:
    std::vector<Entry> entries_;
};

bool blackAndWhite(std::span<const Colour> palette) {
    auto grey = [](const Colour& c, uint8_t v) { return c.r == v && c.g == v && c.b == v; };
    return palette.size() == 2 && grey(palette[0], 0) && grey(palette[1], 255);
}

// The carried error of the pixels ahead: three rows (Atkinson reaches two down), with two
// pixels' margin at each side.
template <int Channels> class ErrorRows {
  public:
    explicit ErrorRows(int width) : width_(width), rows_(3 * std::size_t(width + 4)) {}
    std::array<float, Channels>& at(int x, int dy) {
        return rows_[std::size_t((row_ + dy) % 3) * std::size_t(width_ + 4) + std::size_t(x + 2)];
    }
    void nextRow() {
        for (int x = -2; x < width_ + 2; ++x)
            at(x, 0) = {};
        row_ = (row_ + 1) % 3;
    }

  private:
    int width_;
    int row_ = 0;
    std::vector<std::array<float, Channels>> rows_;
};

std::span<const Share> sharesOf(Dither dither) {
    if (dither == Dither::fs) return floydSteinberg;
    if (dither == Dither::atkinson) return atkinson;
    return {};
}

// In one bit under error diffusion the threshold follows the light a little: raised where the
// image is light and lowered where it is dark, so that a dark area's first lit pixels (a light
// area's first dark ones) come before its error has run up, spread evenly instead of in
// late rows and worms. By bench/compare-converters: 1.9 dB more blurred PSNR and a tenth
// less butteraugli distance than a fixed threshold moved by the Bayer matrix.
constexpr float thresholdFollowing = 0.4f;

// How far a dithered picture's mean brightness may lie from the image's before it is mended.
constexpr double brightnessTolerance = 0.002;

// The share of a pixel's error carried on: `strength`, less `damping` of it in the mid-tones.
// A dark area's carried error runs high before a pixel is lit (a light area's low before one
// is darkened); left out there, it would drain away and the area go black (or white), so the
// damping fades out toward black and white.
float carriedShare(float strength, float damping, float luminance) {
    float midtone = 4 * luminance * (1 - luminance);
    return strength * (1 - damping * midtone * midtone);
}

// The image's linear light at `at`, scaled by `gain` and kept to the screen's range.
Rgbf lightAt(const RgbaImage& image, std::size_t at, float gain) {
    const auto& lin = linearTable();
    const uint8_t* p = &image.rgba[at * 4];
    return {std::min(1.f, gain * lin[p[0]]), std::min(1.f, gain * lin[p[1]]),
            std::min(1.f, gain * lin[p[2]])};
}

// One bit: the luminance, lit where it (with its carried error or threshold) passes half.
std::vector<uint8_t> remapOneBit(const RgbaImage& image, Dither dither, float strength,
                                 float damping, float gain) {
    std::vector<uint8_t> out(std::size_t(image.width) * std::size_t(image.height));
    ErrorRows<1> errors(image.width);
    std::span<const Share> shares = sharesOf(dither);
    for (int y = 0; y < image.height; ++y) {
        bool leftward = y % 2 == 1 && !shares.empty(); // serpentine
        for (int i = 0; i < image.width; ++i) {
            int x = leftward ? image.width - 1 - i : i;
            std::size_t at = std::size_t(y) * std::size_t(image.width) + std::size_t(x);
            float light = luminance(lightAt(image, at, gain));
            float wanted = std::clamp(light + errors.at(x, 0)[0], 0.f, 1.f);
            float threshold = 0.5f;
            if (dither == Dither::ordered) threshold += strength * orderedOffset(x, y);
            if (!shares.empty()) threshold += thresholdFollowing * (light - 0.5f);
            bool lit = wanted > threshold;
            out[at] = lit ? 1 : 0;
            float error = (wanted - (lit ? 1.f : 0.f)) * carriedShare(strength, damping, light);
            for (const Share& s : shares) {
                int tx = leftward ? x - s.dx : x + s.dx;
                if (tx >= 0 && tx < image.width) errors.at(tx, s.dy)[0] += error * s.weight;
            }
        }
        errors.nextRow();
    }
    return out;
}

std::vector<uint8_t> remapColours(const RgbaImage& image, std::span<const Colour> palette,
                                  Dither dither, float strength, float damping, float errorLimit,
                                  float gain) {
    Nearest nearest(palette);
    float spread = dither == Dither::ordered ? nearest.spacing() * strength : 0;
    std::vector<uint8_t> out(std::size_t(image.width) * std::size_t(image.height));
    ErrorRows<3> errors(image.width);
    std::span<const Share> shares = sharesOf(dither);
    for (int y = 0; y < image.height; ++y) {
        bool leftward = y % 2 == 1 && !shares.empty();
        for (int i = 0; i < image.width; ++i) {
            int x = leftward ? image.width - 1 - i : i;
            std::size_t at = std::size_t(y) * std::size_t(image.width) + std::size_t(x);
            Rgbf light = lightAt(image, at, gain);
            // What the pixel should show with the error carried to it, a little beyond the
            // screen's range so that a light or dark area's error is not lost at once.
            Rgbf wanted;
            std::array<float, 3>& carried = errors.at(x, 0);
            if (errorLimit > 0 && !shares.empty())
                limitError(carried, errorLimit * nearest.stepAt(light));
            for (int c = 0; c < 3; ++c)
                wanted[c] = std::clamp(light[c] + carried[c], -0.1f, 1.1f);
            Rgbf sought = wanted;
            if (spread > 0) {
                float offset = spread * orderedOffset(x, y);
                for (float& c : sought)
                    c = linearFromCoded(std::clamp(codedFromLinear(c) + offset, 0.f, 1.f));
            }
            uint8_t index = nearest.find(sought);
            out[at] = index;
            if (shares.empty()) continue;
            float share = carriedShare(strength, damping, luminance(light));
            for (const Share& s : shares) {
                int tx = leftward ? x - s.dx : x + s.dx;
                if (tx < 0 || tx >= image.width) continue;
                std::array<float, 3>& e = errors.at(tx, s.dy);
                for (int c = 0; c < 3; ++c)
                    e[c] += (wanted[c] - nearest[index].linear[c]) * share * s.weight;
            }
        }
        errors.nextRow();
    }
    return out;
}

double meanLuminance(const RgbaImage& image) {
    double sum = 0;
    for (std::size_t at = 0; at < image.rgba.size() / 4; ++at)
        sum += luminance(lightAt(image, at, 1));
    return sum / double(image.rgba.size() / 4);
}

double meanLuminance(const std::vector<uint8_t>& indices, std::span<const Colour> palette) {
    const auto& lin = linearTable();
    std::vector<float> of;
    for (const Colour& c : palette)
        of.push_back(luminance({lin[c.r], lin[c.g], lin[c.b]}));
    double sum = 0;
    for (uint8_t i : indices)
        sum += of[i];
    return sum / double(indices.size());
}

// The light of a plane blurred by a Gaussian of sigma 1.5, rows then columns, the edges
// weighed by what of the kernel lies inside. The kernel, exp(-i^2 / 4.5), is written out so
// that every host's picture is the same whatever its exp.
std::vector<float> blurred(const std::vector<float>& plane, int width, int height) {
    constexpr int radius = 5;
    constexpr std::array<float, 2 * radius + 1> kernel{
        0.0038659f, 0.0285655f, 0.1353353f, 0.4111123f, 0.8007374f, 1.0000000f,
        0.8007374f, 0.4111123f, 0.1353353f, 0.0285655f, 0.0038659f};
    auto pass = [&](const std::vector<float>& in, int along, int across, std::size_t step,
                    std::size_t stride) {
        std::vector<float> out(in.size());
        for (int a = 0; a < across; ++a)
            for (int i = 0; i < along; ++i) {
                float sum = 0, weight = 0;
                for (int k = std::max(-radius, -i); k <= std::min(radius, along - 1 - i); ++k) {
                    float w = kernel[std::size_t(k + radius)];
                    sum += w * in[std::size_t(a) * stride + std::size_t(i + k) * step];
                    weight += w;
                }
                out[std::size_t(a) * stride + std::size_t(i) * step] = sum / weight;
            }
        return out;
    };
    std::vector<float> rows = pass(plane, width, height, 1, std::size_t(width));
    return pass(rows, height, width, std::size_t(width), 1);
}

// sRGB coding of linear light 0 to 1 by a table (the blur's output, millions of values).
float codedByTable(float linear) {
    constexpr int steps = 4096;
    static const std::array<float, steps + 1> table = [] {
        std::array<float, steps + 1> t{};
        for (int i = 0; i <= steps; ++i)
            t[std::size_t(i)] = codedFromLinear(float(i) / steps);
        return t;
    }();
    float at = std::clamp(linear, 0.f, 1.f) * steps;
    int i = std::min(int(at), steps - 1);
    return table[std::size_t(i)] +
           (at - float(i)) * (table[std::size_t(i) + 1] - table[std::size_t(i)]);
}

} // namespace

double blurredMiss(const RgbaImage& image, const std::vector<uint8_t>& indices,
                   std::span<const Colour> palette) {
    const auto& lin = linearTable();
    const std::size_t pixels = std::size_t(image.width) * std::size_t(image.height);
    double total = 0;
    for (std::size_t c = 0; c < 3; ++c) {
        std::vector<float> wanted(pixels), shown(pixels);
        for (std::size_t at = 0; at < pixels; ++at) {
            wanted[at] = lin[image.rgba[at * 4 + c]];
            const Colour& p = palette[indices[at]];
            shown[at] = lin[c == 0 ? p.r : c == 1 ? p.g : p.b];
        }
        std::vector<float> a = blurred(wanted, image.width, image.height),
                           b = blurred(shown, image.width, image.height);
        for (std::size_t at = 0; at < pixels; ++at) {
            float d = codedByTable(a[at]) - codedByTable(b[at]);
            total += double(d * d);
        }
    }
    return pixels ? total / double(3 * pixels) : 0;
}

std::vector<uint8_t> remapToPalette(const RgbaImage& image, std::span<const Colour> palette,
                                    Dither dither, float strength, float midtoneDamping,
                                    float errorLimit) {
    auto remap = [&](float gain) {
        return blackAndWhite(palette) ? remapOneBit(image, dither, strength, midtoneDamping, gain)
                                      : remapColours(image, palette, dither, strength,
                                                     midtoneDamping, errorLimit, gain);
    };
    std::vector<uint8_t> out = remap(1);
    const double wanted = meanLuminance(image);
    if (dither == Dither::none || out.empty() || wanted <= 0) return out;
    // The picture's mean brightness held to the image's: where light is carried out of the
    // palette's reach and lost (or the dither's start and edges lose some), the image's light
    // is scaled by what the picture missed and mapped again, the scale then found between the
    // last two tries; the closest of them is kept.
    double got = meanLuminance(out, palette), bestMiss = std::abs(got / wanted - 1);
    float gain = 1, lastGain = 0;
    double lastGot = 0;
    for (int run = 0; run < 3 && bestMiss > brightnessTolerance && got > 0; ++run) {
        float next = gain * float(wanted / got);
        if (run > 0 && got != lastGot)
            next = float(gain + (wanted - got) * (gain - lastGain) / (got - lastGot));
        lastGain = gain;
        lastGot = got;
        gain = std::clamp(next, 0.5f, 2.f);
        std::vector<uint8_t> tried = remap(gain);
        got = meanLuminance(tried, palette);
        if (std::abs(got / wanted - 1) < bestMiss) {
            bestMiss = std::abs(got / wanted - 1);
            out = std::move(tried);
        }
    }
    return out;
}

} // namespace mkshowpic
