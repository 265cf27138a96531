// What the viewer shows on every machine: the adapter found, the mode set, every picture kind
// drawn into display memory (plain, planar, interleaved and banked), the line tables, the bank
// switch, the EGA colours and the fades.
#include "platform/vga/vga_adapter.h"
#include "showpic/adapters.h"
#include "showpic/fades.h"
#include "showpic/modes.h"
#include "showpic/render.h"
#include "viewer_fixture.h"

#include <gtest/gtest.h>

namespace showpic::testing {
namespace {

using Bytes = std::vector<uint8_t>;

// Reads what a run left in display memory, line by line, as the mode lays it out: the
// planes and the banked modes' whole memory straight from the adapter's store, so that
// neither a register of the adapter nor the viewer's own bank switch is involved.
class ScreenReader {
  public:
    explicit ScreenReader(ViewerMachine& pc) : pc_(pc) {}

    // Byte `x` of screen line `y` of plane `plane` (planar modes).
    uint8_t at(uint32_t y, uint32_t x, unsigned plane = 0) {
        auto& m = pc_.machine();
        switch (AdapterCode) {
        case adapter::cga:
            return m.memory.read8(0xB8000 + (y / 2) * 80 + (y % 2) * 0x2000 + x);
        case adapter::hercules:
            return m.memory.read8(0xB0000 + (y / 4) * 90 + (y % 4) * 0x2000 + x);
        case adapter::ega:
        case adapter::vga:
            if (displayGeometry.screenPitch == 320) return m.memory.read8(0xA0000 + y * 320 + x);
            return displayMemory().plane(plane, y * 80 + x);
        default:
            // Chain-4 puts byte n of the 640-byte lines at byte n of the store.
            return displayMemory().store()[y * 640 + x];
        }
    }

  private:
    vpc::VgaMemory& displayMemory() {
        return dynamic_cast<vpc::VgaAdapter&>(pc_.machine().display()).memory();
    }

    ViewerMachine& pc_;
};

// The byte a picture puts at byte column `x` of line `y` (plane `plane`), 0 outside it.
uint8_t expectedByte(const picture::Pixels& p, int bitsPerPixel, uint32_t y, uint32_t x,
                     unsigned plane) {
    if (y >= uint32_t(p.height)) return 0;
    auto pixel = [&](uint32_t px) { return p.colours[y * uint32_t(p.width) + px]; };
    if (bitsPerPixel > 4) return x < uint32_t(p.width) ? pixel(x) : 0;
    uint8_t byte = 0;
    for (uint32_t bit = 0; bit < 8; ++bit) {
        uint32_t px = x * 8 + bit;
        if (px < uint32_t(p.width) && ((pixel(px) >> plane) & 1)) byte |= uint8_t(0x80 >> bit);
    }
    return byte;
}

struct ShowCase {
    const char* machine;
    TestPicture picture;
    int16_t adapter;
    uint8_t biosMode; // the data area's mode after the run (/DIS keeps it)
    uint16_t width, height;
    uint32_t granularityKb = 64;
    bool windowFunction = true; // else the VESA BIOS names none: banks through INT 10h 4F05h
};

std::ostream& operator<<(std::ostream& out, const ShowCase& c) {
    return out << c.machine << " " << c.picture.width << "x" << c.picture.height << "x"
               << c.picture.bitsPerPixel << (c.picture.runLength ? " rle" : " raw")
               << (c.windowFunction ? "" : " int 10h");
}

vpc::PcConfig machineFor(const ShowCase& c) {
    vpc::PcConfig config = onMachine(c.machine, c.granularityKb);
    config.display.vesaWindowFunction = c.windowFunction;
    return config;
}

constexpr TestPicture large{.width = 640, .height = 480, .bitsPerPixel = 8};
constexpr TestPicture largeRle{.width = 640, .height = 480, .bitsPerPixel = 8, .runLength = true};

const ShowCase showCases[] = {
    {"vesa", large, adapter::vesa, 0x70, 640, 480},
    {"vesa", largeRle, adapter::vesa, 0x70, 640, 480},
    {"vesa", largeRle, adapter::vesa, 0x70, 640, 480, 4},
    {"vesa",
     {.width = 700, .height = 500, .bitsPerPixel = 8, .runLength = true},
     adapter::vesa,
     0x70,
     640,
     480},
    {"vesa", {.width = 100, .height = 250, .bitsPerPixel = 8}, adapter::vesa, 0x70, 640, 480},
    {"paradise", large, adapter::paradise, 0x5F, 640, 480},
    {"ati", large, adapter::ati, 0x62, 640, 480},
    {"trident", largeRle, adapter::trident, 0x5D, 640, 480},
    {"oak", large, adapter::oak, 0x53, 640, 480},
    {"et4000", largeRle, adapter::tseng, 0x2E, 640, 480},
    {"vga", large, adapter::vga, 0x13, 320, 200},
    {"vga", {.width = 100, .height = 50, .bitsPerPixel = 4}, adapter::vga, 0x12, 640, 480},
    {"vga",
     {.width = 90, .height = 30, .bitsPerPixel = 3, .runLength = true},
     adapter::vga,
     0x12,
     640,
     480},
    {"vga", {.width = 50, .height = 20, .bitsPerPixel = 2}, adapter::vga, 0x12, 640, 480},
    {"vga",
     {.width = 700, .height = 500, .bitsPerPixel = 1, .runLength = true},
     adapter::vga,
     0x12,
     640,
     480},
    {"ega",
     {.width = 100, .height = 400, .bitsPerPixel = 4, .runLength = true},
     adapter::ega,
     0x10,
     640,
     350},
    {"cga", {.width = 700, .height = 210, .bitsPerPixel = 1}, adapter::cga, 0x06, 640, 200},
    {"hercules",
     {.width = 300, .height = 400, .bitsPerPixel = 1, .runLength = true},
     adapter::hercules,
     0x07,
     720,
     348},
    {"vesa", large, adapter::vesa, 0x70, 640, 480, 64, false},
    {"vesa", largeRle, adapter::vesa, 0x70, 640, 480, 16, false},
};

class EveryMachineShows : public ::testing::TestWithParam<ShowCase> {};

TEST_P(EveryMachineShows, ThePictureInItsMode) {
    const ShowCase& c = GetParam();
    ViewerMachine pc(testPictureFile(c.picture), " /DIS /W00", {}, machineFor(c));
    ASSERT_EQ(pc.runViewer().code, 0);
    EXPECT_EQ(AdapterCode, c.adapter);
    EXPECT_EQ(bankedMode != 0, IsSuperVgaCode(c.adapter));
    EXPECT_EQ(pc.videoMode(), c.biosMode);
    EXPECT_EQ(displayGeometry.screenWidth, c.width);
    EXPECT_EQ(displayGeometry.screenHeight, c.height);
    if (!c.windowFunction) { // no window function named: every bank went through INT 10h
        EXPECT_EQ(vesaModeBuffer[0x0C] | vesaModeBuffer[0x0D] << 8 | vesaModeBuffer[0x0E] << 16 |
                      vesaModeBuffer[0x0F] << 24,
                  0);
    }
    picture::Pixels pixels =
        patternPixels(c.picture.width, c.picture.height, c.picture.bitsPerPixel);
    int bits = c.picture.bitsPerPixel;
    unsigned planes = bits >= 2 && bits <= 4 ? 4 : 1;
    uint32_t columns = displayGeometry.screenPitch;
    ScreenReader screen(pc);
    // Every line of the banked modes (the four that cross a bank among them), every third
    // otherwise.
    uint32_t lineStep = bankedMode ? 1 : 3;
    for (uint32_t y = 0; y < c.height; y += lineStep)
        for (uint32_t x = 0; x < columns; x += (bankedMode && y % 51 ? 37 : 1))
            for (unsigned p = 0; p < planes; ++p) {
                uint8_t expected = int(p) < bits || bits > 4 || bits == 1
                                       ? expectedByte(pixels, bits, y, x, bits == 1 ? 0 : p)
                                       : 0;
                ASSERT_EQ(screen.at(y, x, p), expected)
                    << "line " << y << " byte " << x << " plane " << p;
            }
}

INSTANTIATE_TEST_SUITE_P(Machines, EveryMachineShows, ::testing::ValuesIn(showCases),
                         [](const auto& info) {
                             std::ostringstream name;
                             name << info.param;
                             return nameFrom(name.str()) + std::to_string(info.index);
                         });

// The banked cases whose picture is 640 pixels wide: each line fills a screen line, so four
// of them cross a 64 KB boundary.
std::vector<ShowCase> bankedFullWidthCases() {
    std::vector<ShowCase> cases;
    for (const ShowCase& c : showCases)
        if (IsSuperVgaCode(c.adapter) && c.picture.width == 640) cases.push_back(c);
    return cases;
}

class BankedMachineShows : public ::testing::TestWithParam<ShowCase> {};

// The lines that cross a 64 KB boundary, byte by byte across it.
TEST_P(BankedMachineShows, TheCrossingLinesWhole) {
    const ShowCase& c = GetParam();
    ViewerMachine pc(testPictureFile(c.picture), " /DIS /W00", {}, machineFor(c));
    ASSERT_EQ(pc.runViewer().code, 0);
    picture::Pixels pixels = patternPixels(640, 480, 8);
    ScreenReader screen(pc);
    for (uint32_t y : {102u, 204u, 307u, 409u})
        for (uint32_t x = 0; x < 640; ++x)
            ASSERT_EQ(screen.at(y, x), pixels.colours[y * 640 + x]) << y << "," << x;
}

INSTANTIATE_TEST_SUITE_P(Machines, BankedMachineShows, ::testing::ValuesIn(bankedFullWidthCases()),
                         [](const auto& info) {
                             std::ostringstream name;
                             name << info.param;
                             return nameFrom(name.str()) + std::to_string(info.index);
                         });

// Sets a mode on a machine for `code` and a picture of `bits` bits per pixel.
struct ModeMachine {
    ModeMachine(const char* machine, int16_t code, int bits, uint32_t granularityKb = 64)
        : pc(testPictureFile({.width = 64, .height = 8, .bitsPerPixel = bits}), " /W00", {},
             onMachine(machine, granularityKb)) {
        pc.run([&] {
            ResetSettings();
            FixPixelDataOffset();
            AdapterCode = code;
            bankedMode = IsSuperVgaCode(code) ? 0xFF : 0;
            set = SetDisplayMode();
        });
    }
    ViewerMachine pc;
    bool set = false;
};

TEST(LineTables, InterleavedAndPlain) {
    ModeMachine cga("cga", adapter::cga, 1);
    ASSERT_TRUE(cga.set);
    EXPECT_EQ(LineOffset(1), 0x2000);
    EXPECT_EQ(LineOffset(2), 80);
    ModeMachine hercules("hercules", adapter::hercules, 1);
    ASSERT_TRUE(hercules.set);
    EXPECT_EQ(LineOffset(5), 8282);
    EXPECT_EQ(displayGeometry.videoSegment, 0xB000);
    ModeMachine vga("vga", adapter::vga, 4);
    ASSERT_TRUE(vga.set);
    EXPECT_EQ(LineOffset(479), 479 * 80);
}

TEST(LineTables, ChipSetLinesFlagOnlyTheCrossings) {
    ModeMachine m("paradise", adapter::paradise, 8);
    ASSERT_TRUE(m.set);
    EXPECT_EQ(BankedLineOffset(101), 0xFC80);
    EXPECT_EQ(BankedLineCrossing(101), 0);
    EXPECT_EQ(BankedLineOffset(102), 0xFF00);
    EXPECT_EQ(BankedLineBank(102), 0);
    EXPECT_NE(BankedLineCrossing(102), 0);
    int crossings = 0;
    for (uint16_t y = 0; y < 480; ++y)
        crossings += BankedLineCrossing(y) != 0;
    EXPECT_EQ(crossings, 4);
    EXPECT_EQ(BankedLineBank(409), 3);
    EXPECT_EQ(BankedLineOffset(409), 0xFE80);
}

TEST(LineTables, VesaWindowShiftFromTheGranularity) {
    ModeMachine m("vesa", adapter::vesa, 8, 4);
    ASSERT_TRUE(m.set);
    EXPECT_EQ(windowShift, 4);
    EXPECT_EQ(currentBank, noBank);
    EXPECT_NE(BankedLineCrossing(102), 0);
    EXPECT_EQ(BankedLineBank(307), 2);
    m.pc.run([] { SelectBank(3); });
    pc::Registers r{};
    r.ax = 0x4F05;
    r.bx = 0x0100;
    m.pc.machine().interrupt(0x10, r);
    EXPECT_EQ(r.dx, 48);
    ModeMachine whole("vesa", adapter::vesa, 8, 64);
    EXPECT_EQ(windowShift, 0);
}

TEST(LineTables, AVesaGranularityOfZeroIsRefusedUntouched) {
    ModeMachine m("vesa", adapter::vesa, 8, 0);
    EXPECT_FALSE(m.set);
    EXPECT_EQ(m.pc.videoMode(), 3);
}

TEST(LineTables, VesaIsRefusedWithoutAVesaBios) {
    ModeMachine m("vga", adapter::vesa, 8);
    EXPECT_FALSE(m.set);
    EXPECT_EQ(m.pc.videoMode(), 3);
}

// The second call for the same bank leaves a register changed behind its back alone.
TEST(Banks, TheSameBankTwiceTouchesTheHardwareOnce) {
    ModeMachine m("et4000", adapter::tseng, 8);
    ASSERT_TRUE(m.set);
    auto& io = m.pc.machine().io;
    m.pc.run([] { SelectBank(2); });
    EXPECT_EQ(io.in8(0x3CD), 0x22);
    io.out8(0x3CD, 0x55);
    m.pc.run([] { SelectBank(2); });
    EXPECT_EQ(io.in8(0x3CD), 0x55);
    m.pc.run([] { SelectBank(0x103); }); // only the low 8 bits count
    EXPECT_EQ(io.in8(0x3CD), 0x33);
    EXPECT_EQ(currentBank, 3);
}

TEST(Refusals, OldCardsShowOnlyWhatTheyCan) {
    EXPECT_FALSE(ModeMachine("cga", adapter::cga, 4).set);
    EXPECT_FALSE(ModeMachine("hercules", adapter::hercules, 8).set);
    EXPECT_FALSE(ModeMachine("ega", adapter::ega, 8).set);
    EXPECT_FALSE(ModeMachine("vga", 5, 8).set);
}

struct ExitRun {
    const char* machine;
    const char* tail;
    TestPicture picture;
    int code;
};

std::ostream& operator<<(std::ostream& out, const ExitRun& r) {
    return out << r.machine << r.tail;
}

class Ends : public ::testing::TestWithParam<ExitRun> {};

TEST_P(Ends, WithTheirCode) {
    const ExitRun& r = GetParam();
    ViewerMachine pc(testPictureFile(r.picture), r.tail, {}, onMachine(r.machine));
    uint32_t modeSets = pc.machine().display().modeSetCount();
    ::testing::internal::CaptureStdout();
    Ending ending = pc.runViewer();
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ending.exited);
    EXPECT_EQ(ending.code, r.code);
    if (r.code == 1) {
        EXPECT_EQ(out, std::string("No graphics card available\r\n") +
                           std::string(UsageText, sizeof UsageText - 2));
    }
    if (r.code == 2) {
        EXPECT_EQ(out, "Inappropriate video card.\r\n");
        EXPECT_EQ(pc.machine().display().modeSetCount(), modeSets);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Ends,
    ::testing::Values(ExitRun{"mda", " /W00", large, 1}, ExitRun{"cga", " /W00", large, 2},
                      ExitRun{"ega", " /W00", large, 2}, ExitRun{"hercules", " /W00", large, 2},
                      ExitRun{"vga", " /VSA /W00", large, 2}, ExitRun{"vga", " /W00", large, 0}),
    [](const auto& info) { return nameFrom(info.param.machine) + std::to_string(info.index); });

// A damaged run-length stream draws what it holds and reads no byte past the data: here
// the loaded pixel lines are cut to six bytes whose last run lacks its value.
TEST(DamagedData, DrawingStopsWhereThePixelDataEnds) {
    ViewerMachine pc(testPictureFile({.width = 64, .height = 8, .runLength = true}), " /W00", {},
                     onMachine("vga"));
    const Bytes damaged = {0xC5, 0x11, 0xC0, 0x99, 0x22, 0xC3};
    pc.run([&] {
        ResetSettings();
        FixPixelDataOffset();
        uint16_t start = uint16_t(HeaderField(field::pixelDataOffset));
        for (uint16_t i = 0; i < damaged.size(); ++i)
            pc::write8(ImageSegment(), uint16_t(start + i), damaged[i]);
        pc::write8(ImageSegment(), uint16_t(start + damaged.size()), 0x33); // not to be read
        loadImageSize = uint32_t(start + damaged.size());
        AdapterCode = adapter::vga;
        ASSERT_TRUE(SetDisplayMode());
        DrawPicture();
    });
    Bytes expected = {0x11, 0x11, 0x11, 0x11, 0x11, 0x22, 0};
    for (uint32_t x = 0; x < expected.size(); ++x)
        EXPECT_EQ(pc.screenByte(x), expected[x]) << x;
    EXPECT_EQ(pc.screenByte(320), 0);
    EXPECT_EQ(sourceLeft, 0u);
    EXPECT_EQ(lineIndex, 0);
}

// Runs cut at the end of the line: the next line starts with a fresh byte.
TEST(RunLines, ARunPastTheLineEndIsCut) {
    picture::PictureFile made = makeTestPicture({.width = 4, .height = 2});
    made.header.lineEncoding = 2;
    made.header.bytesPerLine = 4;
    made.pixelLines.assign({0x01, 0xFF, 0x07, 0x02, 0xC0, 0x05, 0x03, 0x04, 0x06});
    ViewerMachine pc(fileBytes(made), " /DIS /W00", {}, onMachine("vga"));
    ASSERT_EQ(pc.runViewer().code, 0);
    Bytes line0 = {0x01, 0x07, 0x07, 0x07, 0}, line1 = {0x02, 0x03, 0x04, 0x06, 0};
    for (uint32_t x = 0; x < 5; ++x) {
        EXPECT_EQ(pc.screenByte(x), line0[x]) << x;
        EXPECT_EQ(pc.screenByte(320 + x), line1[x]) << x;
    }
}

// The viewer's decoder against the picture tools' one, on lines that reach past its blocks:
// the stored bytes are read 512 at a time and the decoded ones written a screen line at a
// time, so codes at those edges, lines wider than the screen and data ending there.
struct ViewerDecodeCase {
    const char* what;
    Bytes stored;
    int16_t lineLength;
    int16_t visibleBytes;
};

std::ostream& operator<<(std::ostream& out, const ViewerDecodeCase& c) {
    return out << c.what;
}

// `count` literals counting up from 1, all below C0h.
Bytes literals(std::size_t count) {
    Bytes b(count);
    for (std::size_t i = 0; i < count; ++i)
        b[i] = uint8_t(1 + i % 0xBE);
    return b;
}

Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& part : parts)
        b.insert(b.end(), part.begin(), part.end());
    return b;
}

// Runs of every count and literal stretches of many lengths, from a fixed seed.
Bytes mixedCodes(std::size_t size) {
    Bytes b;
    uint32_t state = 12345;
    auto next = [&] { return state = state * 1103515245u + 12345u, (state >> 16) & 0x7FFF; };
    while (b.size() < size) {
        if (next() % 2) {
            b.push_back(uint8_t(0xC0 | next() % 64));
            b.push_back(uint8_t(next()));
        } else {
            Bytes stretch = literals(1 + next() % 40);
            b.insert(b.end(), stretch.begin(), stretch.end());
        }
    }
    return b;
}

const ViewerDecodeCase viewerDecodeCases[] = {
    {"a run code as the last byte of a block", joined({literals(511), {0xC5, 0x77}, literals(84)}),
     600, 600},
    {"a stretch of literals across the block end", literals(700), 700, 640},
    {"a run cut by the visible limit", joined({literals(630), {0xFF, 0x55}, literals(20)}), 713,
     640},
    {"a run one byte past the visible limit", joined({literals(630), {0xCB, 0x55}, literals(5)}),
     646, 640},
    {"a run ending at the visible limit", joined({literals(630), {0xCA, 0x55}, literals(5)}), 645,
     640},
    {"literals cut by the visible limit", joined({{0xC8, 0x21}, literals(700)}), 708, 640},
    {"a line wider than the line buffer",
     joined({literals(630), {0xD4, 0x66}, literals(700), {0xFF, 0x99}, literals(100)}), 1513, 1513},
    {"a run of zero between literals", joined({literals(3), {0xC0, 0x44}, literals(3)}), 6, 6},
    {"a run past the line end, then more codes", joined({literals(10), {0xFF, 0x12}}), 20, 15},
    {"a visible limit beyond the line end", joined({literals(8), {0xC4, 0x31}, literals(30)}), 20,
     30},
    {"the data ending in a stretch of literals", literals(300), 400, 400},
    {"the data ending with a run code at a block end", joined({literals(511), {0xC3}}), 600, 600},
    {"the data ending with a run code inside a block", joined({literals(20), {0xC3}}), 600, 600},
    {"a long stream of mixed codes", mixedCodes(3000), 3000, 1333},
    {"a long stream of mixed codes, all shown", mixedCodes(2000), 1900, 1900},
};

class ViewerRunLines : public ::testing::TestWithParam<ViewerDecodeCase> {};

TEST_P(ViewerRunLines, DrawWhatTheToolsDecode) {
    const ViewerDecodeCase& c = GetParam();
    std::size_t at = 0;
    Bytes decoded;
    bool complete = picture::decodeRunLine(c.stored, at, std::size_t(c.lineLength), decoded);
    std::size_t shown = std::min(decoded.size(), std::size_t(c.visibleBytes));
    constexpr uint8_t untouched = 0xEE;
    constexpr uint16_t screenBytes = 4000;

    ViewerMachine pc(testPictureFile({.width = 64, .height = 64}), " /W00", {}, onMachine("vga"));
    bool whole = false;
    pc::FarPointer source{};
    uint16_t start = 0;
    pc.run([&] {
        ResetSettings();
        FixPixelDataOffset();
        AdapterCode = adapter::vga;
        ASSERT_TRUE(SetDisplayMode());
        start = uint16_t(HeaderField(field::pixelDataOffset));
        for (uint16_t i = 0; i < c.stored.size(); ++i)
            pc::write8(ImageSegment(), uint16_t(start + i), c.stored[i]);
        pc::fill8(displayGeometry.videoSegment, 0, untouched, screenBytes);
        source = {ImageSegment(), start};
        sourceLeft = uint32_t(c.stored.size());
        sourceAdvance = 0;
        lineLength = c.lineLength;
        visibleBytes = c.visibleBytes;
        whole = DecodeRunLine(source, 0, false);
    });
    EXPECT_EQ(whole, complete);
    EXPECT_EQ(sourceAdvance, at);
    EXPECT_EQ(sourceLeft, c.stored.size() - at);
    EXPECT_EQ(source.offset, start + at);
    for (uint32_t x = 0; x < screenBytes; ++x)
        ASSERT_EQ(pc.screenByte(x), x < shown ? decoded[x] : untouched) << "byte " << x;
}

INSTANTIATE_TEST_SUITE_P(Cases, ViewerRunLines, ::testing::ValuesIn(viewerDecodeCases),
                         [](const auto& info) { return nameFrom(info.param.what); });

// The map masks the program wrote: the data written to 3C5h while the sequencer index is 2.
std::vector<uint8_t> mapMasks(const std::vector<PortTap::Write>& writes) {
    std::vector<uint8_t> masks;
    uint8_t index = 0xFF;
    for (const PortTap::Write& w : writes) {
        if (w.port == 0x3C4) index = w.value;
        if (w.port == 0x3C5 && index == 2) masks.push_back(w.value);
    }
    return masks;
}

struct PlaneCase {
    const char* machine;
    TestPicture picture;
    unsigned lines;             // drawn: the picture's, at most the screen's
    std::vector<uint8_t> masks; // for each of them, in order
};

std::ostream& operator<<(std::ostream& out, const PlaneCase& c) {
    return out << c.machine << " " << c.picture.bitsPerPixel << " planes";
}

class Planes : public ::testing::TestWithParam<PlaneCase> {};

// Every line sets the map mask to each of its planes in turn, then back to all planes; a
// 2-plane picture writes planes 0 and 1 only.
TEST_P(Planes, MasksInOrderAndAllPlanesAfter) {
    const PlaneCase& c = GetParam();
    ViewerMachine pc(testPictureFile(c.picture), " /DIS /W00", {}, onMachine(c.machine));
    PortTap tap(pc.machine(), {0x3C4, 0x3C5});
    ASSERT_EQ(pc.runViewer().code, 0);
    std::vector<uint8_t> expected;
    for (unsigned y = 0; y < c.lines; ++y)
        expected.insert(expected.end(), c.masks.begin(), c.masks.end());
    EXPECT_EQ(mapMasks(tap.writes), expected);
    pc.machine().io.out8(0x3C4, 2);
    EXPECT_EQ(pc.machine().io.in8(0x3C5) & 0x0F, 0x0F);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, Planes,
    ::testing::Values(
        PlaneCase{"vga", {.width = 16, .height = 2, .bitsPerPixel = 2}, 2, {1, 2, 0x0F}},
        PlaneCase{"vga",
                  {.width = 50, .height = 7, .bitsPerPixel = 3, .runLength = true},
                  7,
                  {1, 2, 4, 0x0F}},
        PlaneCase{"vga", {.width = 33, .height = 5, .bitsPerPixel = 4}, 5, {1, 2, 4, 8, 0x0F}},
        PlaneCase{"ega",
                  {.width = 20, .height = 360, .bitsPerPixel = 4, .runLength = true},
                  350,
                  {1, 2, 4, 8, 0x0F}}),
    [](const auto& info) {
        std::ostringstream name;
        name << info.param;
        return nameFrom(name.str());
    });

struct EgaCase {
    uint8_t red, green, blue, colour;
};

TEST(EgaColours, FourLevelsPerComponent) {
    const EgaCase cases[] = {
        {255, 128, 0, 0x26},   {51, 51, 51, 0x00}, {52, 52, 52, 0x38},    {119, 0, 0, 0x20},
        {120, 120, 120, 0x07}, {187, 0, 0, 0x04},  {188, 188, 188, 0x3F}, {0, 0, 255, 0x09},
    };
    for (const EgaCase& c : cases)
        EXPECT_EQ(EgaColour(c.red, c.green, c.blue), c.colour)
            << int(c.red) << "," << int(c.green) << "," << int(c.blue);
}

// The DAC loads of a fade as the program wrote them: a load begins with FFh to the pixel
// mask; each entry is its index to 3C8h and three components to 3C9h.
struct DacEntryWrite {
    uint8_t index;
    std::vector<uint8_t> components;
};
using DacLoad = std::vector<DacEntryWrite>;

std::vector<DacLoad> dacLoads(const std::vector<PortTap::Write>& writes) {
    std::vector<DacLoad> loads;
    for (const PortTap::Write& w : writes) {
        if (w.port == 0x3C6 && w.value == 0xFF) loads.emplace_back();
        if (loads.empty()) continue;
        if (w.port == 0x3C8) loads.back().push_back({w.value, {}});
        if (w.port == 0x3C9 && !loads.back().empty())
            loads.back().back().components.push_back(w.value);
    }
    return loads;
}

struct FadeCase {
    int bitsPerPixel;
    unsigned entries; // the DAC entries each step writes
};

std::ostream& operator<<(std::ostream& out, const FadeCase& c) {
    return out << c.bitsPerPixel << " bits";
}

class FadeSteps : public ::testing::TestWithParam<FadeCase> {};

// 256 steps, each writing entries 0 to n - 1 and nothing else: step s of the fade-in shows
// every component c as max(0, c - (256 - s)) after a first step of black, step s of the
// fade-out as max(0, c - (s - 1)), each as its top 6 bits.
TEST_P(FadeSteps, OneByOneOnlyTheEntriesUsed) {
    const FadeCase& c = GetParam();
    picture::PictureFile made = makeTestPicture(
        {.width = 16, .height = 2, .bitsPerPixel = c.bitsPerPixel <= 4 ? c.bitsPerPixel : 8});
    made.header.bitsPerPixel = int16_t(c.bitsPerPixel); // lines of one byte per pixel above 4
    const uint8_t ends[] = {0, 255, 128, 1, 254, 3};    // components at both ends of the range
    std::copy(std::begin(ends), std::end(ends), made.palette.begin());
    const picture::Palette& palette = made.palette;

    ViewerMachine pc(fileBytes(made), " /FAD /W00", {}, onMachine("vga"));
    ASSERT_FALSE(pc.run([] {
                       ResetSettings();
                       FixPixelDataOffset();
                       for (uint8_t& b : fadePalette) // as at program start
                           b = 0;
                       fadeRequested = flagSet;
                       AdapterCode = adapter::vga;
                       ASSERT_TRUE(SetDisplayMode());
                   }).exited);
    std::array<uint8_t, 3> above = pc.dacEntry(uint8_t(c.entries)); // wraps to 0 for 256
    for (unsigned i = 0; i < c.entries; ++i)
        ASSERT_EQ(pc.dacEntry(uint8_t(i)), (std::array<uint8_t, 3>{0, 0, 0})) << "entry " << i;

    struct Direction {
        const char* name;
        void (*fade)();
        std::function<int(int, int)> shown; // component c at step s, 8 bits
    };
    const Direction directions[] = {
        {"in", FadeIn, [](int component, int s) { return s == 1 ? 0 : component - (256 - s); }},
        {"out", FadeOut, [](int component, int s) { return component - (s - 1); }},
    };
    for (const Direction& d : directions) {
        PortTap tap(pc.machine(), {0x3C6, 0x3C7, 0x3C8, 0x3C9});
        pc.run(d.fade);
        std::vector<DacLoad> loads = dacLoads(tap.writes);
        ASSERT_EQ(loads.size(), 256u) << d.name;
        for (unsigned step = 1; step <= 256; ++step) {
            const DacLoad& load = loads[step - 1];
            ASSERT_EQ(load.size(), c.entries) << d.name << " step " << step;
            for (unsigned i = 0; i < c.entries; ++i) {
                ASSERT_EQ(load[i].index, i) << d.name << " step " << step;
                std::vector<uint8_t> expected;
                for (unsigned k = i * 3; k < i * 3 + 3; ++k)
                    expected.push_back(uint8_t(std::max(0, d.shown(palette[k], int(step))) >> 2));
                ASSERT_EQ(load[i].components, expected)
                    << d.name << " step " << step << " entry " << i;
            }
        }
        if (c.entries < 256) {
            EXPECT_EQ(pc.dacEntry(uint8_t(c.entries)), above) << d.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PictureKinds, FadeSteps,
                         ::testing::Values(FadeCase{2, 4}, FadeCase{3, 8}, FadeCase{4, 16},
                                           FadeCase{5, 32}, FadeCase{6, 64}, FadeCase{7, 128},
                                           FadeCase{8, 256}, FadeCase{9, 256}, FadeCase{16, 256}),
                         [](const auto& info) {
                             return std::to_string(info.param.bitsPerPixel) + "Bits";
                         });

TEST(Fades, ARunWithFadesEndsBlackWhenKept) {
    ViewerMachine pc(vpc::embeddedPictureFile(), " /FAD /DIS /W00");
    ASSERT_EQ(pc.runViewer().code, 0);
    EXPECT_EQ(AdapterCode, adapter::vesa);
    for (uint8_t entry : {0, 1, 128, 255})
        EXPECT_EQ(pc.dacEntry(entry), (std::array<uint8_t, 3>{0, 0, 0})) << int(entry);
}

} // namespace
} // namespace showpic::testing
