// Screenshots of every graphics mode on its machine, taken by --shot as a user would: each
// run sets the mode, draws a few pixels and ends; the PNG has the mode's native size and
// the colours the rules give: a DAC component c as (c << 2) | (c >> 4), an EGA colour as
// 55h x (2 x the two-thirds bit + the one-third bit) per component, a set CGA 06h or
// Hercules pixel white and a clear one black.
#include "platform/frontend/runner.h"
#include "platform/pc.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include <functional>
#include <vector>

namespace vpc {
namespace {

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << '(' << int(c.r) << ',' << int(c.g) << ',' << int(c.b) << ')';
}

struct Probe {
    int x, y;
    Rgb colour;
};

struct ShotCase {
    const char* name;
    const char* machine;
    void (*draw)();
    int width, height;
    std::vector<Probe> probes;
};

std::ostream& operator<<(std::ostream& out, const ShotCase& c) {
    return out << c.name;
}

void int10(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    pc::Registers r{};
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    pc::interrupt(0x10, r);
}

void setDac(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    pc::out8(0x3C8, index);
    pc::out8(0x3C9, red);
    pc::out8(0x3C9, green);
    pc::out8(0x3C9, blue);
}

void exitProgram() {
    pc::Registers r{};
    r.ax = 0x4C00;
    pc::interrupt(0x21, r);
}

// Pixel value 5 at (0, 0) and 15 at (639, last line): attribute register 5 picks DAC 20h.
void planar(uint8_t mode, uint16_t lastLine) {
    int10(mode);
    int10(0x1000, 0x2005);
    setDac(0x20, 63, 33, 1);
    pc::out8(0x3C4, 0x02);
    pc::out8(0x3C5, 0x05);
    pc::write8(0xA000, 0, 0x80);
    pc::out8(0x3C5, 0x0F);
    pc::write8(0xA000, uint16_t(lastLine * 80 + 79), 0x01);
    exitProgram();
}
void drawMode12h() {
    planar(0x12, 479);
}
void drawMode10h() {
    planar(0x10, 349);
}

void drawMode13h() {
    int10(0x13);
    setDac(7, 10, 20, 63);
    pc::write8(0xA000, 199 * 320 + 319, 7);
    exitProgram();
}

// Mode 101h or a chip set's mode: the last pixel lies in bank 4.
void bankedLastPixel(void (*select)(uint8_t bank)) {
    setDac(200, 33, 0, 62);
    select(4);
    pc::write8(0xA000, uint16_t(479 * 640 + 639 - 4 * 0x10000), 200);
    select(0);
    pc::write8(0xA000, 0, 200);
    exitProgram();
}
void drawVesa() {
    int10(0x4F02, 0x0101);
    bankedLastPixel([](uint8_t bank) { int10(0x4F05, 0, 0, bank); });
}
void drawParadise() {
    int10(0x5F);
    bankedLastPixel([](uint8_t bank) {
        pc::out16(0x3CE, 0x050F);
        pc::out16(0x3CE, uint16_t(bank * 0x1000 + 0x09));
    });
}
void drawAti() {
    int10(0x62);
    bankedLastPixel([](uint8_t bank) {
        pc::out8(0x1CE, 0xB2);
        uint8_t v = pc::in8(0x1CF);
        pc::out16(0x1CE, uint16_t((((v & 0xE1) | bank * 2) << 8) + 0xB2));
    });
}
void drawTrident() {
    int10(0x5D);
    bankedLastPixel([](uint8_t bank) {
        pc::out8(0x3C4, 0x0B);
        pc::in8(0x3C5);
        pc::out16(0x3C4, uint16_t(((bank ^ 2) << 8) + 0x0E));
    });
}
void drawOak() {
    int10(0x53);
    bankedLastPixel([](uint8_t bank) { pc::out16(0x3DE, uint16_t((bank * 0x11) << 8 | 0x11)); });
}
void drawEt4000() {
    int10(0x2E);
    bankedLastPixel([](uint8_t bank) {
        pc::out8(0x3BF, 0x03);
        pc::out8(0x3D8, 0xA0);
        pc::out8(0x3CD, uint8_t(bank * 0x11));
    });
}

// The EGA: pixel value 6 shows palette register 6, set to 26h (red full, green 2/3).
void drawEga() {
    int10(0x10);
    int10(0x1000, 0x2606);
    pc::out8(0x3C4, 0x02);
    pc::out8(0x3C5, 0x06);
    pc::write8(0xA000, 349 * 80, 0x80);
    pc::out8(0x3C5, 0x0F);
    pc::write8(0xA000, 0, 0x80); // colour 15: register 15 is 3Fh
    exitProgram();
}

void drawCga() {
    int10(0x06);
    pc::write8(0xB800, 0x2000, 0x80); // line 1
    pc::write8(0xB800, 0x2000 + 99 * 80 + 79, 0x01);
    exitProgram();
}

void drawVgaMode06h() {
    int10(0x06);
    pc::write8(0xB800, 0x2000, 0x80);
    exitProgram();
}

void drawHercules() {
    static const uint8_t crtc[12] = {0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02,
                                     0x57, 0x57, 0x02, 0x03, 0x00, 0x00};
    pc::out8(0x3BF, 0x01);
    pc::out8(0x3B8, 0x02);
    for (uint8_t i = 0; i < 12; ++i) {
        pc::out8(0x3B4, i);
        pc::out8(0x3B5, crtc[i]);
    }
    for (uint16_t i = 0; i < 0x4000; ++i)
        pc::write16(0xB000, uint16_t(i * 2), 0);
    pc::out8(0x3B8, 0x0A);
    pc::write8(0xB000, 8282, 0x80);                      // line 5
    pc::write8(0xB000, 86 * 90 + 3 * 0x2000 + 89, 0x01); // line 347, last pixel
    exitProgram();
}

constexpr Rgb white{255, 255, 255}, black{0, 0, 0};
constexpr Rgb dac200{134, 0, 251}; // (33, 0, 62)

const ShotCase shotCases[] = {
    {"vga_12h",
     "vga",
     drawMode12h,
     640,
     480,
     {{0, 0, {255, 134, 4}}, {1, 0, black}, {639, 479, white}}},
    {"vga_10h", "vga", drawMode10h, 640, 350, {{0, 0, {255, 134, 4}}, {639, 349, white}}},
    {"vga_13h", "vga", drawMode13h, 320, 200, {{319, 199, {40, 81, 255}}, {0, 0, black}}},
    {"vga_06h", "vga", drawVgaMode06h, 640, 200, {{0, 1, white}, {0, 0, black}}},
    {"vesa_101h", "vesa", drawVesa, 640, 480, {{0, 0, dac200}, {639, 479, dac200}, {1, 0, black}}},
    {"paradise_5Fh", "paradise", drawParadise, 640, 480, {{0, 0, dac200}, {639, 479, dac200}}},
    {"ati_62h", "ati", drawAti, 640, 480, {{0, 0, dac200}, {639, 479, dac200}}},
    {"trident_5Dh", "trident", drawTrident, 640, 480, {{0, 0, dac200}, {639, 479, dac200}}},
    {"oak_53h", "oak", drawOak, 640, 480, {{0, 0, dac200}, {639, 479, dac200}}},
    {"et4000_2Eh", "et4000", drawEt4000, 640, 480, {{0, 0, dac200}, {639, 479, dac200}}},
    {"ega_10h", "ega", drawEga, 640, 350, {{0, 349, {255, 170, 0}}, {0, 0, white}, {1, 0, black}}},
    {"cga_06h",
     "cga",
     drawCga,
     640,
     200,
     {{0, 1, white}, {0, 0, black}, {639, 199, white}, {638, 199, black}}},
    {"hercules_graphics",
     "hercules",
     drawHercules,
     720,
     348,
     {{0, 5, white}, {0, 4, black}, {719, 347, white}, {718, 347, black}}},
};

class Screenshot : public ::testing::TestWithParam<ShotCase> {};

TEST_P(Screenshot, HasTheNativeSizeAndTheColoursTheRulesGive) {
    const ShotCase& c = GetParam();
    testing::TempDir dir;
    std::string file = dir.file("shot.png");
    HostedProgram program;
    program.name = "shot";
    program.entry = c.draw;
    std::string machine = std::string("--machine=") + c.machine;
    std::string shot = "--shot=exit:" + file;
    const char* argv[] = {"shot", "--headless", machine.c_str(), shot.c_str()};
    ASSERT_EQ(runHostedProgram(program, 4, argv), 0);

    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load(file.c_str(), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    if (width == c.width && height == c.height)
        for (const Probe& p : c.probes) {
            const stbi_uc* at = pixels + (std::size_t(p.y) * width + p.x) * 3;
            EXPECT_EQ((Rgb{at[0], at[1], at[2]}), p.colour) << "at " << p.x << ", " << p.y;
        }
    stbi_image_free(pixels);
}

INSTANTIATE_TEST_SUITE_P(Modes, Screenshot, ::testing::ValuesIn(shotCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vpc
