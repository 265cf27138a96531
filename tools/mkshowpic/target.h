// The screens mkshowpic makes pictures for: each target's mode, size, bits per pixel and the
// colours it can show, how an image is fitted to it and how it is dithered.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mkshowpic {

enum class Target { none, vesa, vga, vga16, ega, cga, hercules };
enum class Fit { contain, cover, none };
enum class Dither { none, fs, ordered, atkinson };

// What a target's screen can show of its palette entries.
enum class ColourSet {
    dac18,  // any of the 262 144 colours of an 18-bit DAC (6 bits a component)
    ega64,  // 16 of the EGA's 64 colours, by the viewer's thresholds
    oneBit, // lit (white) or dark
};

struct TargetMode {
    Target target;
    std::string_view name;
    std::string_view machine; // the virtual PC's --machine that shows it
    int screenWidth, screenHeight;
    int bitsPerPixel;
    ColourSet colours;
    Dither bestDither;    // the dither that scores best on this screen
    float midtoneDamping; // how much of a mid-tone's carried error it leaves out (0 to 1)
    float errorLimit;     // the carried error's most, in steps of the palette there (0: none)
};

// The mode of a target other than `none`.
const TargetMode& modeOf(Target target);

// The bits per pixel a picture for this target may have (those the viewer shows in its mode).
bool bitsSuitTarget(Target target, int bitsPerPixel);

// Option values by name, in any case: nullopt for an unknown one.
std::optional<Target> targetNamed(std::string_view name);
std::optional<Fit> fitNamed(std::string_view name);
std::optional<Dither> ditherNamed(std::string_view name);
std::string_view nameOf(Dither dither);
// "0" to "1" as a decimal number.
std::optional<float> strengthFrom(const std::string& text);

// The names a user may give, in the usage's order.
std::span<const std::string_view> targetNameList();
std::span<const std::string_view> fitNameList();
std::span<const std::string_view> ditherNameList();

} // namespace mkshowpic
