#include "tools/mkshowpic/target.h"

#include "tools/mkshowpic/option_words.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace mkshowpic {

namespace {

// In the order of the usage text; `bestDither`, `midtoneDamping` and `errorLimit` as the
// comparison in bench/ measured them: on the EGA and in one bit a little of the mid-tones'
// error left out makes less speckle for almost the same blurred likeness; on 16 colours of
// the DAC Atkinson's dropped quarter of the error leaves contour bands in skies and ramps, and
// Floyd-Steinberg with its error held to one and a half of the palette's steps there is
// smooth, without stray dots, and closer by butteraugli.
constexpr TargetMode modes[] = {
    {Target::vesa, "vesa", "vesa", 640, 480, 8, ColourSet::dac18, Dither::atkinson, 0, 0},
    {Target::vga, "vga", "vga", 320, 200, 8, ColourSet::dac18, Dither::atkinson, 0, 0},
    {Target::vga16, "vga16", "vga", 640, 480, 4, ColourSet::dac18, Dither::fs, 0, 1.5f},
    {Target::ega, "ega", "ega", 640, 350, 4, ColourSet::ega64, Dither::fs, 0.2f, 0},
    {Target::cga, "cga", "cga", 640, 200, 1, ColourSet::oneBit, Dither::fs, 0.12f, 0},
    {Target::hercules, "hercules", "hercules", 720, 348, 1, ColourSet::oneBit, Dither::fs, 0.12f,
     0},
};

struct DitherName {
    std::string_view name;
    Dither dither;
};
constexpr DitherName ditherNames[] = {{"none", Dither::none},
                                      {"fs", Dither::fs},
                                      {"ordered", Dither::ordered},
                                      {"atkinson", Dither::atkinson}};

constexpr std::array<std::string_view, std::size(modes)> targetWords = [] {
    std::array<std::string_view, std::size(modes)> words{};
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = modes[i].name;
    return words;
}();
constexpr std::string_view fitWords[] = {"contain", "cover", "none"};
constexpr std::string_view ditherWords[] = {"none", "fs", "ordered", "atkinson"};

} // namespace

const TargetMode& modeOf(Target target) {
    for (const TargetMode& mode : modes)
        if (mode.target == target) return mode;
    return modes[0];
}

bool bitsSuitTarget(Target target, int bitsPerPixel) {
    const TargetMode& mode = modeOf(target);
    if (mode.bitsPerPixel == 4) return bitsPerPixel >= 1 && bitsPerPixel <= 4;
    return bitsPerPixel == mode.bitsPerPixel;
}

std::optional<Target> targetNamed(std::string_view name) {
    std::string lower = lowerCase(name);
    for (const TargetMode& mode : modes)
        if (mode.name == lower) return mode.target;
    return std::nullopt;
}

std::optional<Fit> fitNamed(std::string_view given) {
    std::string name = lowerCase(given);
    if (name == "contain") return Fit::contain;
    if (name == "cover") return Fit::cover;
    if (name == "none") return Fit::none;
    return std::nullopt;
}

std::optional<Dither> ditherNamed(std::string_view name) {
    std::string lower = lowerCase(name);
    for (const DitherName& d : ditherNames)
        if (d.name == lower) return d.dither;
    return std::nullopt;
}

std::string_view nameOf(Dither dither) {
    for (const DitherName& d : ditherNames)
        if (d.dither == dither) return d.name;
    return "none";
}

std::optional<float> strengthFrom(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(value) || value < 0 || value > 1)
        return std::nullopt;
    return float(value);
}

std::span<const std::string_view> targetNameList() {
    return targetWords;
}

std::span<const std::string_view> fitNameList() {
    return fitWords;
}

std::span<const std::string_view> ditherNameList() {
    return ditherWords;
}

} // namespace mkshowpic
