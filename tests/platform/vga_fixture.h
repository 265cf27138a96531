// A machine with only the VGA plugged in (no system BIOS, no DOS), with the installed
// console fonts, for the display adapter's and the video BIOS's tests.
#pragma once

#include "platform/core/machine.h"
#include "platform/core/timing.h"
#include "platform/fonts/font_sets.h"
#include "platform/vga/vga_adapter.h"
#include "tests/platform/machine_access.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace vpc {
inline void PrintTo(const DacColour& c, std::ostream* os) {
    *os << '(' << int(c.red) << ',' << int(c.green) << ',' << int(c.blue) << ')';
}
} // namespace vpc

namespace vpc::vga_test {

inline const FontSets& installedFonts() {
    static const FontSets fonts = [] {
        FontSets f{};
        std::string error;
        if (!loadFontSets(f, error)) ADD_FAILURE() << error;
        return f;
    }();
    return fonts;
}

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << '(' << int(c.r) << ',' << int(c.g) << ',' << int(c.b) << ')';
}

// How the monitor shows a DAC colour of 6-bit components.
inline Rgb shown(uint8_t r, uint8_t g, uint8_t b) {
    return {Dac::expand(r), Dac::expand(g), Dac::expand(b)};
}

inline Rgb pixelAt(const RgbImage& image, int x, int y) {
    const uint8_t* p = &image.rgb[(std::size_t(y) * image.width + x) * 3];
    return {p[0], p[1], p[2]};
}

class VgaMachine : public ::testing::Test, public MachineAccess {
  protected:
    VgaMachine() { machine.setDisplayAdapter(makeVgaAdapter(installedFonts())); }

    VgaAdapter& vga() { return static_cast<VgaAdapter&>(machine.display()); }
    const VgaRegisters& regs() { return vga().registers(); }

    void setCursor(uint8_t row, uint8_t column) {
        int10(0x0200, 0, 0, uint16_t(row << 8 | column));
    }

    void setDac(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
        out(0x3C8, index);
        out(0x3C9, r);
        out(0x3C9, g);
        out(0x3C9, b);
    }

    uint8_t plane(unsigned p, uint32_t offset) { return vga().memory().plane(p, offset); }
};

} // namespace vpc::vga_test
