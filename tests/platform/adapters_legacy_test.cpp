// The EGA, the CGA, the MDA and the Hercules card: their modes and sizes, where each mode
// keeps its lines, the status bits that follow the beam, the ports and memory each lacks,
// and the colours each shows.
#include "tests/platform/adapters_fixture.h"

#include "platform/cga/cga_adapter.h"
#include "platform/hercules/mda_adapter.h"
#include "platform/vga/vga_adapter.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace vpc::adapters_test {
namespace {

constexpr uint32_t a000 = 0xA0000, b000 = 0xB0000, b800 = 0xB8000;

// The viewer's Hercules set-up: configuration switch, mode control with the screen off, the
// twelve CRTC values, the first page cleared, the screen on.
void programHercules(AdapterMachine& pc, uint8_t modeControl, const std::array<uint8_t, 12>& crtc,
                     uint16_t fill, uint16_t words) {
    pc.out(0x3B8, modeControl);
    for (uint8_t i = 0; i < 12; ++i) {
        pc.out(0x3B4, i);
        pc.out(0x3B5, crtc[i]);
    }
    for (uint32_t i = 0; i < words; ++i)
        pc.poke16(b000 + i * 2, fill);
    pc.out(0x3B8, uint8_t(modeControl + 0x08));
}

constexpr std::array<uint8_t, 12> herculesGraphicsCrtc = {0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02,
                                                          0x57, 0x57, 0x02, 0x03, 0x00, 0x00};
constexpr std::array<uint8_t, 12> herculesTextCrtc = {0x61, 0x50, 0x52, 0x0F, 0x19, 0x06,
                                                      0x19, 0x19, 0x02, 0x0D, 0x0B, 0x0C};

void herculesGraphics(AdapterMachine& pc) {
    pc.out(0x3BF, 0x01);
    programHercules(pc, 0x02, herculesGraphicsCrtc, 0x0000, 0x4000);
}

struct SizeCase {
    const char* machine;
    uint8_t mode;
    int width, height;
    const char* description;
};

std::ostream& operator<<(std::ostream& out, const SizeCase& c) {
    return out << c.machine << ", " << c.description;
}

const SizeCase sizeCases[] = {
    {"ega", 0x03, 640, 350, "mode 03h, 80 x 25 text"},
    {"ega", 0x10, 640, 350, "mode 10h, 640 x 350, 16 colours"},
    {"cga", 0x03, 640, 200, "mode 03h, 80 x 25 text"},
    {"cga", 0x06, 640, 200, "mode 06h, 640 x 200, 2 colours"},
    {"mda", 0x07, 720, 350, "mode 07h, 80 x 25 text"},
    {"hercules", 0x07, 720, 350, "mode 07h, 80 x 25 text"},
};

class Sizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(Sizes, EachModeShowsItsNativeSize) {
    const SizeCase& c = GetParam();
    AdapterMachine pc(c.machine);
    pc.setMode(c.mode);
    EXPECT_EQ(pc.int10(0x0F00).al(), c.mode);
    RgbImage image = pc.rendered();
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(pc.machine.display().describeMode(), c.description);
}

// A test's name for a machine and a mode: ega_mode10h.
std::string modeTestName(const char* machine, unsigned mode) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%Xh", mode);
    return std::string(machine) + "_mode" + hex;
}

INSTANTIATE_TEST_SUITE_P(Legacy, Sizes, ::testing::ValuesIn(sizeCases), [](const auto& info) {
    return modeTestName(info.param.machine, info.param.mode);
});

TEST(Hercules, GraphicsByPortsShows720x348WithLine5At8282) {
    AdapterMachine pc("hercules");
    herculesGraphics(pc);
    EXPECT_EQ(pc.machine.display().describeMode(), "graphics page 0, 720 x 348, 2 colours");
    // Line y starts at (y / 4) x 90 + (y mod 4) x 2000h.
    pc.poke(b000 + 8282, 0x80);
    pc.poke(b000 + 347 / 4 * 90 + 3 * 0x2000 + 89, 0x01);
    RgbImage image = pc.rendered();
    ASSERT_EQ(image.width, 720);
    ASSERT_EQ(image.height, 348);
    EXPECT_EQ(pixelAt(image, 0, 5), (Rgb{255, 255, 255}));
    EXPECT_EQ(pixelAt(image, 1, 5), (Rgb{0, 0, 0}));
    EXPECT_EQ(pixelAt(image, 0, 4), (Rgb{0, 0, 0}));
    EXPECT_EQ(pixelAt(image, 719, 347), (Rgb{255, 255, 255}));

    pc.out(0x3BF, 0x00); // graphics no longer allowed
    programHercules(pc, 0x20, herculesTextCrtc, 0x0720, 0x2000);
    pc.setMode(0x07);
    EXPECT_EQ(pc.rendered().width, 720);
    EXPECT_EQ(pc.rendered().height, 350);
}

TEST(Hercules, GraphicsNeedTheSwitchAndTheSecondPageItsBit) {
    AdapterMachine pc("hercules");
    pc.out(0x3BF, 0x00);
    programHercules(pc, 0x02, herculesGraphicsCrtc, 0x0000, 0x4000);
    EXPECT_EQ(pc.machine.display().describeMode().rfind("mode 07h", 0), 0u)
        << "without the switch mode control bit 1 does nothing";
    EXPECT_EQ(pc.peek(b800), 0xFF) << "no second page at B800h";
    pc.out(0x3BF, 0x03);
    pc.poke(b800 + 5, 0x42);
    EXPECT_EQ(pc.peek(b800 + 5), 0x42);
    pc.out(0x3B8, 0x8A);
    EXPECT_EQ(pc.machine.display().describeMode(), "graphics page 1, 720 x 348, 2 colours");
}

// Bit 7 of 3BAh follows vertical sync on the Hercules card and never comes on the MDA. The
// raster by hand from the 6845's registers and the 16.257 MHz dot clock: text (R0 61h, 9
// dots a character) has lines of 98 x 9 dots, 54 254 ns; graphics (R0 35h, 16 dots) 54 x 16
// dots, 53 146 ns. Both frames are (R4 + 1) x (R9 + 1) + R5 = 370 lines, and sync starts at
// row R7 and lasts 16 lines: text 19h x 14 = line 350, graphics 57h x 4 = line 348.
TEST(Hercules, StatusBit7FollowsVerticalSyncAndTheMdaNeverSetsIt) {
    const struct {
        const char* machine;
        bool graphics;
        uint64_t lineNs;
        uint64_t syncStart; // none on the MDA
    } cases[] = {
        {"hercules", false, 54254, 350},
        {"hercules", true, 53146, 348},
        {"mda", false, 54254, 0},
    };
    constexpr uint64_t frameLines = 370, syncLines = 16;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.machine) + (c.graphics ? " graphics" : " text"));
        AdapterMachine pc(c.machine);
        if (c.graphics) herculesGraphics(pc);
        const uint64_t frameNs = frameLines * c.lineNs;
        EXPECT_EQ(pc.machine.display().timing().frameNs, frameNs);
        uint64_t origin = pc.machine.display().frameOriginNs();
        uint64_t start = std::max(pc.machine.clock.nowNs(), origin) + 2 * frameNs;
        std::vector<bool> syncSeen(frameLines), clearSeen(frameLines);
        for (uint64_t at = start; at < start + frameNs; at += c.lineNs / 3) {
            if (at > pc.machine.clock.nowNs()) pc.machine.clock.advanceTo(at);
            uint8_t status = pc.in(0x3BA); // the card sees the moment after the bus cycle
            uint64_t line = (pc.machine.clock.nowNs() - origin) % frameNs / c.lineNs;
            (status & 0x80 ? syncSeen : clearSeen)[line] = true;
        }
        std::vector<uint64_t> inSync, expected, mixed;
        for (uint64_t line = 0; line < frameLines; ++line) {
            if (syncSeen[line]) inSync.push_back(line);
            if (syncSeen[line] && clearSeen[line]) mixed.push_back(line);
            if (c.syncStart && line >= c.syncStart && line < c.syncStart + syncLines)
                expected.push_back(line);
        }
        EXPECT_EQ(inSync, expected) << "the lines bit 7 was seen set in";
        EXPECT_EQ(mixed, std::vector<uint64_t>{}) << "lines it changed within";
    }
}

TEST(Cga, Mode06hKeepsOddLines2000hUpAndShowsWhiteOnBlack) {
    AdapterMachine pc("cga");
    pc.setMode(0x06);
    pc.poke(b800 + 0x2000, 0x80); // line 1
    pc.poke(b800 + 80, 0x40);     // line 2, pixel 1
    pc.poke(b800 + 0x2000 + 99 * 80 + 79, 0x01);
    RgbImage image = pc.rendered();
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 200);
    EXPECT_EQ(pixelAt(image, 0, 1), (Rgb{255, 255, 255}));
    EXPECT_EQ(pixelAt(image, 0, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(pixelAt(image, 1, 2), (Rgb{255, 255, 255}));
    EXPECT_EQ(pixelAt(image, 639, 199), (Rgb{255, 255, 255}));
    EXPECT_EQ(pixelAt(image, 638, 199), (Rgb{0, 0, 0}));
}

// 320 x 200 (mode control 0Ah, as mode 04h sets it): pixel 0 in the colour select's low
// four bits, 1-3 from green/red/brown or, with bit 5, cyan/magenta/grey; bit 4 brightens them.
// With the colour burst off (mode control 0Eh, as mode 05h sets it) cyan/red/grey, whatever
// bit 5 says.
TEST(Cga, FourColourGraphicsTakeThePaletteTheColourSelectNames) {
    const struct {
        uint8_t modeControl, colourSelect;
        std::array<Rgb, 4> pixels;
    } cases[] = {
        {0x0A, 0x00, {{{0, 0, 0}, {0, 170, 0}, {170, 0, 0}, {170, 85, 0}}}},
        {0x0A, 0x10, {{{0, 0, 0}, {85, 255, 85}, {255, 85, 85}, {255, 255, 85}}}},
        {0x0A, 0x20, {{{0, 0, 0}, {0, 170, 170}, {170, 0, 170}, {170, 170, 170}}}},
        {0x0A, 0x31, {{{0, 0, 170}, {85, 255, 255}, {255, 85, 255}, {255, 255, 255}}}},
        {0x0E, 0x00, {{{0, 0, 0}, {0, 170, 170}, {170, 0, 0}, {170, 170, 170}}}},
        {0x0E, 0x31, {{{0, 0, 170}, {85, 255, 255}, {255, 85, 85}, {255, 255, 255}}}},
    };
    AdapterMachine pc("cga");
    pc.setMode(0x06);
    pc.poke(b800 + 0x2000 + 99 * 80 + 79, 0x1B); // the last four pixels: 0, 1, 2, 3
    for (const auto& c : cases) {
        pc.out(0x3D8, c.modeControl);
        pc.out(0x3D9, c.colourSelect);
        RgbImage image = pc.rendered();
        ASSERT_EQ(image.width, 320);
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(pixelAt(image, 316 + p, 199), c.pixels[p])
                << "mode control " << int(c.modeControl) << ", colour select "
                << int(c.colourSelect) << ", pixel " << p;
    }
}

TEST(Cga, TheBiosWritesTextAndGraphicsCharacters) {
    AdapterMachine pc("cga");
    pc.int10(0x0200, 0, 0, 0x0102);
    pc.int10(0x0E41, 0x0007);
    EXPECT_EQ(pc.peek(b800 + (80 + 2) * 2), 'A');
    EXPECT_EQ(pc.int10(0x0300).dx, 0x0103);
    pc.setMode(0x06);
    pc.int10(0x0200, 0, 0, 0x0100);
    pc.int10(0x0943, 0x0001, 1);
    const auto& glyphs = installedFonts().glyphs8x8;
    for (unsigned row = 0; row < 8; ++row) {
        unsigned y = 8 + row;
        EXPECT_EQ(pc.peek(b800 + (y / 2) * 80 + (y % 2) * 0x2000), glyphs['C' * 8 + row]);
    }
    EXPECT_EQ(pc.int10(0x0800).al(), 'C');
    pc.int10(0x0C01, 0, 5, 3); // pixel (5, 3)
    EXPECT_EQ(pc.int10(0x0D00, 0, 5, 3).al(), 1);
    EXPECT_EQ(pc.peek(b800 + 0x2000 + 80) & 0x04, 0x04);
}

TEST(Cga, TextShowsTheRgbiColours) {
    AdapterMachine pc("cga");
    pc.poke(b800, 0xDB);     // a full block
    pc.poke(b800 + 1, 0x1E); // yellow on blue
    pc.poke(b800 + 2, 0xDB);
    pc.poke(b800 + 3, 0x06); // brown
    RgbImage image = pc.rendered();
    EXPECT_EQ(pixelAt(image, 0, 0), (Rgb{255, 255, 85}));
    EXPECT_EQ(pixelAt(image, 8, 0), (Rgb{170, 85, 0}));
    pc.poke(b800 + 0, ' ');
    EXPECT_EQ(pixelAt(pc.rendered(), 0, 0), (Rgb{0, 0, 170}));
}

TEST(Mda, TextShowsTheMonochromeAttributes) {
    AdapterMachine pc("mda");
    constexpr Rgb black{0, 0, 0}, normal{170, 170, 170}, bright{255, 255, 255};
    const struct {
        uint8_t attribute;
        Rgb ink, paper, underline; // the underline: a space's scan line 12
    } cases[] = {
        {0x07, normal, black, black},  {0x0F, bright, black, black}, {0x70, black, normal, normal},
        {0x00, black, black, black},   {0x08, black, black, black},  {0x01, normal, black, normal},
        {0x09, bright, black, bright},
    };
    for (const auto& c : cases) {
        pc.poke(b000 + 160, 0xDB);
        pc.poke(b000 + 161, c.attribute);
        pc.poke(b000 + 162, ' ');
        pc.poke(b000 + 163, c.attribute);
        RgbImage image = pc.rendered();
        EXPECT_EQ(pixelAt(image, 3, 14 + 5), c.ink) << int(c.attribute);
        EXPECT_EQ(pixelAt(image, 9 + 3, 14 + 5), c.paper) << int(c.attribute);
        EXPECT_EQ(pixelAt(image, 9 + 3, 14 + 12), c.underline) << int(c.attribute);
    }
}

TEST(Ega, Mode10hIsPlanarWithTheMapMaskAndShowsTheAttributeColoursDirectly) {
    AdapterMachine pc("ega");
    pc.setMode(0x10);
    auto& ega = static_cast<VgaAdapter&>(pc.machine.display());
    pc.outIndexed(0x3C4, 0x02, 0x06); // planes 1 and 2
    pc.poke(a000 + 349 * 80, 0x80);
    pc.outIndexed(0x3C4, 0x02, 0x0F);
    EXPECT_EQ(ega.memory().plane(0, 349 * 80), 0x00);
    EXPECT_EQ(ega.memory().plane(1, 349 * 80), 0x80);
    EXPECT_EQ(ega.memory().plane(2, 349 * 80), 0x80);
    pc.int10(0x1000, 0x2606); // palette register 6 = 26h: red 2/3 + 1/3, green 2/3
    RgbImage image = pc.rendered();
    ASSERT_EQ(image.height, 350);
    EXPECT_EQ(pixelAt(image, 0, 349), (Rgb{255, 170, 0}));
    pc.int10(0x1000, 0x0906); // blue 2/3, blue 1/3
    EXPECT_EQ(pixelAt(pc.rendered(), 0, 349), (Rgb{0, 0, 255}));
    pc.int10(0x1000, 0x3806); // all three at 1/3
    EXPECT_EQ(pixelAt(pc.rendered(), 0, 349), (Rgb{85, 85, 85}));
}

TEST(Ega, DisplayMemoryAnswersAtA000hInTextModeToo) {
    AdapterMachine pc("ega");
    EXPECT_EQ(pc.int10(0x0F00).al(), 0x03);
    pc.poke16(a000 + 40, 0xFF00);
    EXPECT_EQ(pc.peek16(a000 + 40), 0xFF00);
    pc.poke16(a000 + 42, 0x00FF);
    EXPECT_EQ(pc.peek16(a000 + 42), 0x00FF);
}

// Ports and memory a card does not have: FFh, and BIOS functions it lacks leave AL alone.
struct LackCase {
    const char* machine;
    std::vector<uint16_t> ports;
    std::vector<uint32_t> memory;
};

std::ostream& operator<<(std::ostream& out, const LackCase& c) {
    return out << c.machine;
}

const LackCase lackCases[] = {
    {"ega", {0x3C5, 0x3CF, 0x3C1, 0x3C6, 0x3C7, 0x3C8, 0x3C9, 0x3CC, 0x3CA, 0x3C3}, {}},
    {"cga", {0x3D4, 0x3D8, 0x3D9, 0x3DE, 0x3BA, 0x3C5, 0x3C9, 0x3CC}, {a000, b000, 0xC0000}},
    {"mda", {0x3B4, 0x3B8, 0x3BF, 0x3DA, 0x3C5, 0x3CC}, {a000, b800, 0xC0000, 0xC0031}},
    {"hercules", {0x3B4, 0x3B8, 0x3BF, 0x3DA, 0x3D4, 0x3CC}, {a000, b800, 0xC007D}},
};

class Lacks : public ::testing::TestWithParam<LackCase> {};

TEST_P(Lacks, WhatTheCardDoesNotHaveReadsFFh) {
    AdapterMachine pc(GetParam().machine);
    for (uint16_t port : GetParam().ports)
        EXPECT_EQ(pc.in(port), 0xFF) << std::hex << port;
    for (uint32_t at : GetParam().memory) {
        pc.poke(at, 0x12);
        EXPECT_EQ(pc.peek(at), 0xFF) << std::hex << at;
    }
    for (uint16_t ax : {0x1B00, 0x1A00, 0x4F00, 0x1010, 0x1200})
        EXPECT_EQ(pc.int10(ax, 0x0010, 0, 0, bufferSegment, 0).ax & 0xFF, ax & 0xFF) << ax;
}

INSTANTIATE_TEST_SUITE_P(Legacy, Lacks, ::testing::ValuesIn(lackCases),
                         [](const auto& info) { return std::string(info.param.machine); });

// The raster each mode runs: the lines shown and the frame rate its registers and dot clock
// give, which the status bits and the retrace events follow.
struct TimingCase {
    const char* machine;
    int mode; // -1: Hercules graphics by ports; 101h through the VESA BIOS
    unsigned activeLines;
    double frameHz;
};

std::ostream& operator<<(std::ostream& out, const TimingCase& c) {
    if (c.mode < 0) return out << c.machine << " graphics by ports";
    return out << c.machine << " mode " << std::hex << std::uppercase << c.mode << "h" << std::dec;
}

const TimingCase timingCases[] = {
    {"vga", 0x12, 480, 59.94},    {"vga", 0x10, 350, 70.09}, {"vesa", 0x101, 480, 59.94},
    {"et4000", 0x2E, 480, 59.94}, {"ega", 0x10, 350, 59.86}, {"ega", 0x03, 350, 59.86},
    {"cga", 0x03, 200, 59.92},    {"cga", 0x06, 200, 59.92}, {"mda", 0x07, 350, 49.82},
    {"hercules", -1, 348, 50.85},
};

class Timing : public ::testing::TestWithParam<TimingCase> {};

TEST_P(Timing, EachModeRunsItsOwnRaster) {
    const TimingCase& c = GetParam();
    AdapterMachine pc(c.machine);
    if (c.mode < 0)
        herculesGraphics(pc);
    else if (c.mode == 0x101)
        pc.int10(0x4F02, 0x0101);
    else
        pc.setMode(uint8_t(c.mode));
    const DisplayTiming& t = pc.machine.display().timing();
    EXPECT_EQ(t.activeLines, c.activeLines);
    EXPECT_NEAR(1e9 / double(t.frameNs), c.frameHz, 0.05);
    EXPECT_GT(t.retraceStartLine, t.activeLines - 1);
}

INSTANTIATE_TEST_SUITE_P(Adapters, Timing, ::testing::ValuesIn(timingCases), [](const auto& info) {
    if (info.param.mode < 0) return std::string(info.param.machine) + "_ports";
    return modeTestName(info.param.machine, unsigned(info.param.mode));
});

TEST(Legacy, The6845ReadsBackOnlyTheCursorAndLightPen) {
    AdapterMachine pc("cga");
    pc.outIndexed(0x3D4, 0x01, 0x50);
    EXPECT_EQ(pc.inIndexed(0x3D4, 0x01), 0x00);
    pc.outIndexed(0x3D4, 0x0E, 0x03);
    EXPECT_EQ(pc.inIndexed(0x3D4, 0x0E), 0x03);
    EXPECT_EQ(pc.inIndexed(0x3D0, 0x0E), 0x03) << "the registers repeat at 3D0h-3D7h";
}

} // namespace
} // namespace vpc::adapters_test
