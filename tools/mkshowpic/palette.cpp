#include "tools/mkshowpic/palette.h"

#include "tools/mkshowpic/colour_space.h"

#include "tools/mkshowpic/liq_ptr.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace mkshowpic {

namespace {

// Black to entry 0, within `colours` entries (the last gives way if black was not chosen).
void putBlackFirst(std::vector<Colour>& palette, std::size_t colours) {
    auto black = std::find_if(palette.begin(), palette.end(),
                              [](const Colour& c) { return c.r == 0 && c.g == 0 && c.b == 0; });
    if (black != palette.end()) return std::iter_swap(palette.begin(), black);
    palette.insert(palette.begin(), Colour{});
    if (palette.size() > colours) palette.pop_back();
}

// libimagequant's choice for output of six bits a component (posterised by two bits).
std::optional<std::vector<Colour>> dacPalette(const RgbaImage& image, int colours, bool blackFirst,
                                              std::string& error) {
    error = "the palette reduction failed";
    quantizeOnOneThread();
    LiqPtr<liq_attr> attr(liq_attr_create());
    liq_set_max_colors(attr.get(), colours);
    liq_set_min_posterization(attr.get(), 2);
    LiqPtr<liq_image> liqImage(
        liq_image_create_rgba(attr.get(), image.rgba.data(), image.width, image.height, 0));
    if (!liqImage) return std::nullopt;
    if (blackFirst) liq_image_add_fixed_color(liqImage.get(), liq_color{0, 0, 0, 255});
    liq_result* raw = nullptr;
    if (liq_image_quantize(liqImage.get(), attr.get(), &raw) != LIQ_OK) return std::nullopt;
    LiqPtr<liq_result> result(raw);
    const liq_palette* chosen = liq_get_palette(result.get());
    std::vector<Colour> palette;
    for (unsigned i = 0; i < chosen->count && i < unsigned(colours); ++i) {
        const liq_color& c = chosen->entries[i];
        palette.push_back({dacLevel(c.r), dacLevel(c.g), dacLevel(c.b)});
    }
    if (palette.empty()) return std::nullopt;
    if (blackFirst) putBlackFirst(palette, std::size_t(colours));
    error.clear();
    return palette;
}

// The image's colours in 32 levels a component: each bin's mean colour (sRGB-coded) and
// its number of pixels.
struct Bin {
    Rgbf coded;
    float weight;
};

std::vector<Bin> histogram(const RgbaImage& image) {
    std::vector<std::array<uint32_t, 4>> sums(32 * 32 * 32);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        const uint8_t* p = &image.rgba[i];
        auto& s = sums[std::size_t(p[0] >> 3) << 10 | std::size_t(p[1] >> 3) << 5 |
                       std::size_t(p[2] >> 3)];
        s[0] += p[0];
        s[1] += p[1];
        s[2] += p[2];
        ++s[3];
    }
    std::vector<Bin> bins;
    for (const auto& s : sums)
        if (s[3])
            bins.push_back({{float(s[0]) / float(s[3]) / 255, float(s[1]) / float(s[3]) / 255,
                             float(s[2]) / float(s[3]) / 255},
                            float(s[3])});
    return bins;
}

float luminanceOf(const Rgbf& coded) {
    return luminance(
        {linearFromCoded(coded[0]), linearFromCoded(coded[1]), linearFromCoded(coded[2])});
}

// The mean colour of the lightest (or darkest) `share` of the image. Bins of one luminance keep
// their order, so that every host's sort takes the same ones (and the order is a strict one:
// "not lighter" is no ordering, and a sort may run off the end with it).
Rgbf extremeOf(std::vector<Bin> bins, bool light, double share) {
    std::stable_sort(bins.begin(), bins.end(), [light](const Bin& a, const Bin& b) {
        float la = luminanceOf(a.coded), lb = luminanceOf(b.coded);
        return light ? la > lb : la < lb;
    });
    double total = 0;
    for (const Bin& b : bins)
        total += b.weight;
    Rgbf sum{};
    double counted = 0;
    for (const Bin& b : bins) {
        for (int c = 0; c < 3; ++c)
            sum[c] += b.coded[c] * b.weight;
        counted += b.weight;
        if (counted >= total * share) break;
    }
    for (float& c : sum)
        c = float(c / counted);
    return sum;
}

// The EGA colour nearest to `coded` among those at least as light (or as dark).
unsigned egaBeyond(const Rgbf& coded, bool light) {
    float level = luminanceOf(coded), best = std::numeric_limits<float>::max();
    unsigned found = light ? 63 : 0;
    for (unsigned e = 0; e < 64; ++e) {
        Colour c = egaColour(e);
        Rgbf ec{c.r / 255.f, c.g / 255.f, c.b / 255.f};
        if ((luminanceOf(ec) >= level) != light) continue;
        float d = seenDistance(coded, ec);
        if (d < best) {
            best = d;
            found = e;
        }
    }
    return found;
}

// `colours` of the EGA's 64 that map the image's colours nearest: picked one at a time,
// each the one that helps most, then each exchanged for a better one while any is.
std::vector<Colour> egaPalette(const RgbaImage& image, int colours, bool blackFirst) {
    std::vector<Bin> bins = histogram(image);
    std::vector<float> distance(bins.size() * 64); // bin by EGA colour
    for (std::size_t b = 0; b < bins.size(); ++b) {
        for (unsigned e = 0; e < 64; ++e) {
            Colour c = egaColour(e);
            distance[b * 64 + e] =
                bins[b].weight *
                seenDistance(bins[b].coded, {c.r / 255.f, c.g / 255.f, c.b / 255.f});
        }
    }
    // Dithering reaches only the colours between the palette's: the image's lightest and
    // darkest tones are kept within reach by the EGA colours just beyond them.
    std::vector<unsigned> chosen;
    if (blackFirst) chosen.push_back(0);
    for (bool light : {true, false}) {
        unsigned e = egaBeyond(extremeOf(bins, light, 0.02), light);
        if (chosen.size() < std::size_t(colours) &&
            std::find(chosen.begin(), chosen.end(), e) == chosen.end())
            chosen.push_back(e);
    }
    const std::size_t fixed = chosen.size();
    // The total of each bin's distance to the nearest of `set` and `extra`.
    std::vector<float> nearest(bins.size(), std::numeric_limits<float>::max());
    auto totalWith = [&](const std::vector<float>& base, unsigned extra) {
        double total = 0;
        for (std::size_t b = 0; b < bins.size(); ++b)
            total += std::min(base[b], distance[b * 64 + extra]);
        return total;
    };
    auto nearestOf = [&](const std::vector<unsigned>& set, std::size_t leaveOut) {
        std::vector<float> n(bins.size(), std::numeric_limits<float>::max());
        for (std::size_t i = 0; i < set.size(); ++i)
            if (i != leaveOut)
                for (std::size_t b = 0; b < bins.size(); ++b)
                    n[b] = std::min(n[b], distance[b * 64 + set[i]]);
        return n;
    };
    auto taken = [&](unsigned e) {
        return std::find(chosen.begin(), chosen.end(), e) != chosen.end();
    };
    nearest = nearestOf(chosen, chosen.size());
    while (chosen.size() < std::size_t(colours)) {
        unsigned best = 0;
        double bestTotal = std::numeric_limits<double>::max();
        for (unsigned e = 0; e < 64; ++e) {
            if (taken(e)) continue;
            double total = totalWith(nearest, e);
            if (total < bestTotal) {
                bestTotal = total;
                best = e;
            }
        }
        chosen.push_back(best);
        nearest = nearestOf(chosen, chosen.size());
    }
    for (int pass = 0; pass < 4; ++pass) {
        bool better = false;
        for (std::size_t slot = fixed; slot < chosen.size(); ++slot) {
            std::vector<float> without = nearestOf(chosen, slot);
            double current = totalWith(without, chosen[slot]);
            for (unsigned e = 0; e < 64; ++e) {
                if (taken(e)) continue;
                double total = totalWith(without, e);
                if (total < current * 0.9999) {
                    current = total;
                    chosen[slot] = e;
                    better = true;
                }
            }
        }
        if (!better) break;
    }
    std::vector<Colour> palette;
    for (unsigned e : chosen)
        palette.push_back(egaColour(e));
    return palette;
}

Rgbf linearOf(const Rgbf& coded) {
    return {linearFromCoded(coded[0]), linearFromCoded(coded[1]), linearFromCoded(coded[2])};
}

// The DAC's level (a six-bit value, expanded) nearest to an sRGB-coded component.
uint8_t nearestDacLevel(float coded) {
    uint8_t best = 0;
    for (unsigned six = 0; six < 64; ++six) {
        uint8_t level = uint8_t(six << 2 | six >> 4);
        if (std::abs(float(level) - coded * 255) < std::abs(float(best) - coded * 255))
            best = level;
    }
    return best;
}

// Lloyd's rounds from libimagequant's choice: by bench/compare-converters three gain most of
// what more would, and keep the palette near the one chosen.
constexpr int refiningRounds = 3;
// The lightest and darkest tones kept within reach: the mean of this share of the image.
constexpr double extremeShare = 0.005;

// Each entry (but a fixed black) the mean of the bins nearest to it, in linear light.
void moveToMeans(const std::vector<Bin>& bins, const std::vector<Rgbf>& linear,
                 std::vector<Rgbf>& entries, std::size_t first) {
    std::vector<std::array<double, 4>> sums(entries.size());
    for (std::size_t b = 0; b < bins.size(); ++b) {
        std::size_t nearest = 0;
        float best = std::numeric_limits<float>::max();
        for (std::size_t e = 0; e < entries.size(); ++e) {
            float d = 0;
            for (int c = 0; c < 3; ++c)
                d += (linear[b][c] - entries[e][c]) * (linear[b][c] - entries[e][c]);
            if (d < best) {
                best = d;
                nearest = e;
            }
        }
        for (int c = 0; c < 3; ++c)
            sums[nearest][c] += double(linear[b][c]) * bins[b].weight;
        sums[nearest][3] += bins[b].weight;
    }
    for (std::size_t e = first; e < entries.size(); ++e)
        if (sums[e][3] > 0)
            for (int c = 0; c < 3; ++c)
                entries[e][c] = float(sums[e][c] / sums[e][3]);
}

// The palette's lightest (darkest) entry moved to the image's lightest (darkest) tones
// where it falls short of them.
void keepInReach(std::vector<Rgbf>& entries, std::size_t first, const Rgbf& extreme, bool light) {
    std::size_t chosen = first;
    for (std::size_t e = first; e < entries.size(); ++e)
        if ((luminance(entries[e]) > luminance(entries[chosen])) == light) chosen = e;
    if ((luminance(entries[chosen]) < luminance(extreme)) == light) entries[chosen] = extreme;
}

} // namespace

std::vector<Colour> refineForDithering(const RgbaImage& image, std::vector<Colour> palette,
                                       bool blackFirst) {
    std::vector<Bin> bins = histogram(image);
    if (bins.empty() || palette.size() < 2) return palette;
    std::vector<Rgbf> linear;
    for (const Bin& b : bins)
        linear.push_back(linearOf(b.coded));
    const auto& lin = linearTable();
    std::vector<Rgbf> entries;
    for (const Colour& c : palette)
        entries.push_back({lin[c.r], lin[c.g], lin[c.b]});
    const std::size_t first = blackFirst ? 1 : 0;
    const Rgbf lightest = linearOf(extremeOf(bins, true, extremeShare));
    const Rgbf darkest = linearOf(extremeOf(bins, false, extremeShare));
    for (int round = 0; round < refiningRounds; ++round) {
        moveToMeans(bins, linear, entries, first);
        keepInReach(entries, first, lightest, true);
        if (!blackFirst) keepInReach(entries, first, darkest, false);
    }
    for (std::size_t e = first; e < entries.size(); ++e)
        palette[e] = {nearestDacLevel(codedFromLinear(entries[e][0])),
                      nearestDacLevel(codedFromLinear(entries[e][1])),
                      nearestDacLevel(codedFromLinear(entries[e][2]))};
    return palette;
}

Colour egaColour(unsigned code) {
    auto level = [code](unsigned twoThirds, unsigned oneThird) {
        return uint8_t(0x55 * (2 * (code >> twoThirds & 1) + (code >> oneThird & 1)));
    };
    return {level(2, 5), level(1, 4), level(0, 3)};
}

std::optional<std::vector<Colour>> choosePalette(const RgbaImage& image, ColourSet set,
                                                 int bitsPerPixel, bool blackFirst,
                                                 std::string& error) {
    int colours = 1 << std::min(bitsPerPixel, 8);
    if (set == ColourSet::oneBit || bitsPerPixel == 1) // the BIOS colours
        return std::vector<Colour>{{0, 0, 0}, {255, 255, 255}};
    if (set == ColourSet::ega64) return egaPalette(image, colours, blackFirst);
    return dacPalette(image, colours, blackFirst, error);
}

} // namespace mkshowpic
