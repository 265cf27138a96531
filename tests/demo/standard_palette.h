// The standard VGA 256-colour palette as written down for the Screen, entry by entry: the 16
// EGA colours, 16 greys, nine rings of 24 hues and 8 blacks. Tests hold the DAC to this
// rather than to the program's own table.
#pragma once

#include <array>
#include <tuple>

namespace demo_test {

using Rgb = std::tuple<int, int, int>;

inline std::array<Rgb, 256> StandardPalette() {
    std::array<Rgb, 256> palette{};
    const Rgb ega[16] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                         {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                         {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                         {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    const int greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    // A ring's hues in terms of its five levels a, b, c, d and M, red green blue each.
    const char* ring = "aaM baM caM daM MaM Mad Mac Mab Maa Mba Mca Mda "
                       "MMa dMa cMa bMa aMa aMb aMc aMd aMM adM acM abM";
    const int levels[9][5] = {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
                              {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
                              {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
    for (int i = 0; i < 16; ++i) {
        palette[i] = ega[i];
        palette[16 + i] = {greys[i], greys[i], greys[i]};
    }
    for (int r = 0; r < 9; ++r)
        for (int hue = 0; hue < 24; ++hue) {
            auto level = [&](char name) {
                return name == 'M' ? levels[r][4] : levels[r][name - 'a'];
            };
            const char* rgb = ring + hue * 4;
            palette[32 + r * 24 + hue] = {level(rgb[0]), level(rgb[1]), level(rgb[2])};
        }
    return palette; // 248..255 black
}

} // namespace demo_test
