// Display memory as the CPU sees it: the chain-4 window mapped straight onto the planes,
// odd/even text, and the planar path with latches, write modes 0-3, logical functions,
// read modes, and the windows the memory map select opens.
#include "tests/platform/vga_fixture.h"

#include <array>
#include <vector>

namespace vpc::vga_test {
namespace {

constexpr uint32_t a000 = 0xA0000, b000 = 0xB0000, b800 = 0xB8000;

class VgaMemoryWindow : public VgaMachine {};

TEST_F(VgaMemoryWindow, ChainFourAddressesLandOnPlaneAAnd3AtOffsetAOver4) {
    setMode(0x13);
    EXPECT_TRUE(vga().memory().mappedDirectly());
    for (uint32_t a : {0u, 1u, 2u, 3u, 4u, 0x1234u, 0xFFFFu})
        poke(a000 + a, uint8_t(a * 7 + 1));
    for (uint32_t a : {0u, 1u, 2u, 3u, 4u, 0x1234u, 0xFFFFu}) {
        EXPECT_EQ(plane(a & 3, a >> 2), uint8_t(a * 7 + 1)) << "address " << a;
        EXPECT_EQ(peek(a000 + a), uint8_t(a * 7 + 1));
    }
}

// Chain-4 still writes only the planes the map mask enables; reads see every plane.
TEST_F(VgaMemoryWindow, ChainFourWritesOnlyThePlanesTheMapMaskEnables) {
    setMode(0x13);
    for (uint32_t a = 0; a < 8; ++a)
        poke(a000 + a, 0x11);
    outIndexed(0x3C4, 0x02, 0x05); // planes 0 and 2
    for (uint32_t a = 0; a < 8; ++a)
        poke(a000 + a, 0xEE);
    for (uint32_t a = 0; a < 8; ++a) {
        uint8_t want = (a & 1) ? 0x11 : 0xEE;
        EXPECT_EQ(plane(a & 3, a >> 2), want) << "address " << a;
        EXPECT_EQ(peek(a000 + a), want) << "address " << a;
    }
}

// 1.1 microseconds a byte on the ISA bus, mapped straight onto the planes or decoded.
TEST_F(VgaMemoryWindow, DisplayMemoryAccessesCostBusTime) {
    setMode(0x13);
    for (uint8_t mapMask : {0x0F, 0x01}) {
        outIndexed(0x3C4, 0x02, mapMask);
        uint64_t before = machine.clock.nowNs();
        poke(a000 + 10, 1);
        peek(a000 + 10);
        EXPECT_EQ(machine.clock.nowNs() - before, 2200u) << "map mask " << int(mapMask);
    }
}

// Any register that makes the graphics controller touch CPU data takes the window off the
// direct mapping, and the full decode gives the same bytes for the plain case.
TEST_F(VgaMemoryWindow, LeavesTheDirectMappingWhileARegisterAltersWrites) {
    struct Case {
        const char* what;
        uint16_t port;
        uint8_t index, value, plain;
    };
    const Case cases[] = {
        {"map mask", 0x3C4, 0x02, 0x01, 0x0F},     {"enable set/reset", 0x3CE, 0x01, 0x01, 0x00},
        {"rotate", 0x3CE, 0x03, 0x01, 0x00},       {"logical function", 0x3CE, 0x03, 0x18, 0x00},
        {"write mode 1", 0x3CE, 0x05, 0x41, 0x40}, {"read mode 1", 0x3CE, 0x05, 0x48, 0x40},
        {"bit mask", 0x3CE, 0x08, 0x0F, 0xFF},     {"chain-4 off", 0x3C4, 0x04, 0x06, 0x0E},
    };
    setMode(0x13);
    for (const Case& c : cases) {
        outIndexed(c.port, c.index, c.value);
        EXPECT_FALSE(vga().memory().mappedDirectly()) << c.what;
        outIndexed(c.port, c.index, c.plain);
        EXPECT_TRUE(vga().memory().mappedDirectly()) << c.what;
    }
    outIndexed(0x3CE, 0x01, 0x00); // enable set/reset 0 keeps it plain, through the device
    outIndexed(0x3CE, 0x00, 0x0F);
    EXPECT_TRUE(vga().memory().mappedDirectly()) << "set/reset alone changes nothing";
}

TEST_F(VgaMemoryWindow, TextModeSplitsEvenAndOddAddressesOverPlanesZeroAndOne) {
    setMode(0x03);
    EXPECT_FALSE(vga().memory().mappedDirectly());
    vga().memory().setPlane(0, 1, 0x99);
    poke(b800 + 0, 'A');
    poke(b800 + 1, 0x1E);
    poke(b800 + 2, 'B');
    poke(b800 + 3, 0x2F);
    EXPECT_EQ(plane(0, 0), 'A');
    EXPECT_EQ(plane(1, 0), 0x1E);
    EXPECT_EQ(plane(0, 2), 'B');
    EXPECT_EQ(plane(1, 2), 0x2F);
    EXPECT_EQ(plane(0, 1), 0x99) << "odd offsets of plane 0 are left alone";
    EXPECT_EQ(peek(b800 + 1), 0x1E);
    EXPECT_EQ(peek(b800 + 2), 'B');
}

TEST_F(VgaMemoryWindow, MemoryMapSelectOpensOneWindowAndClosesTheRest) {
    struct Case {
        uint8_t select; // graphics miscellaneous bits 3-2
        std::vector<uint32_t> open, closed;
    };
    const Case cases[] = {
        {0, {a000, a000 + 0x10000, b800 + 0x7FFF}, {}},
        {1, {a000, a000 + 0xFFFF}, {b000, b800}},
        {2, {b000, b000 + 0x7FFF}, {a000, b800}},
        {3, {b800, b800 + 0x7FFF}, {a000, b000}},
    };
    setMode(0x13);
    for (const Case& c : cases) {
        outIndexed(0x3CE, 0x06, uint8_t(0x01 | c.select << 2));
        for (uint32_t a : c.open) {
            poke(a, 0x5A);
            EXPECT_EQ(peek(a), 0x5A) << "select " << int(c.select) << " at " << std::hex << a;
        }
        for (uint32_t a : c.closed) {
            poke(a, 0x5A);
            EXPECT_EQ(peek(a), 0xFF) << "select " << int(c.select) << " at " << std::hex << a;
        }
    }
}

TEST_F(VgaMemoryWindow, MiscOutputRamDisableUnmapsTheWindow) {
    setMode(0x13);
    out(0x3C2, uint8_t(in(0x3CC) & ~0x02));
    poke(a000, 0x12);
    EXPECT_EQ(peek(a000), 0xFF);
    EXPECT_EQ(plane(0, 0), 0x00);
}

// Planar mode (chain-4 and odd/even off, A000h 64 KB): each case loads the latches from
// offset 0, programs the graphics controller, writes one CPU byte at offset 0 and checks
// all four planes there.
class VgaPlanarWrites : public VgaMachine {
  protected:
    void SetUp() override {
        setMode(0x13);
        outIndexed(0x3C4, 0x04, 0x06); // sequential, no chain-4
        outIndexed(0x3CE, 0x05, 0x00);
    }
    void setPlanes(std::array<uint8_t, 4> values) {
        for (unsigned p = 0; p < 4; ++p)
            vga().memory().setPlane(p, 0, values[p]);
    }
    std::array<uint8_t, 4> planes() { return {plane(0, 0), plane(1, 0), plane(2, 0), plane(3, 0)}; }
};

struct GcSetting {
    uint8_t index, value;
};

struct PlanarCase {
    const char* what;
    std::vector<GcSetting> graphics;
    uint8_t mapMask;
    uint8_t cpuByte;
    std::array<uint8_t, 4> expected;
};

TEST_F(VgaPlanarWrites, WriteModesFunctionsAndMasksCombineDataWithTheLatches) {
    const std::array<uint8_t, 4> latches = {0x0F, 0xF0, 0x55, 0xAA};
    const PlanarCase cases[] = {
        {"mode 0: the byte to every plane", {}, 0x0F, 0x3C, {0x3C, 0x3C, 0x3C, 0x3C}},
        {"map mask limits the planes", {}, 0x05, 0x3C, {0x3C, 0xF0, 0x3C, 0xAA}},
        {"bit mask keeps latch bits", {{0x08, 0xF0}}, 0x0F, 0x00, {0x0F, 0x00, 0x05, 0x0A}},
        {"set/reset on planes 0 and 2",
         {{0x00, 0x05}, {0x01, 0x0F}},
         0x0F,
         0x00,
         {0xFF, 0x00, 0xFF, 0x00}},
        {"rotate right by 4", {{0x03, 0x04}}, 0x0F, 0x12, {0x21, 0x21, 0x21, 0x21}},
        {"AND", {{0x03, 0x08}}, 0x0F, 0x3C, {0x0C, 0x30, 0x14, 0x28}},
        {"OR", {{0x03, 0x10}}, 0x0F, 0x3C, {0x3F, 0xFC, 0x7D, 0xBE}},
        {"XOR", {{0x03, 0x18}}, 0x0F, 0xFF, {0xF0, 0x0F, 0xAA, 0x55}},
        {"mode 1 copies the latches", {{0x05, 0x01}}, 0x0F, 0x00, {0x0F, 0xF0, 0x55, 0xAA}},
        {"mode 2: colour bits to whole planes",
         {{0x05, 0x02}},
         0x0F,
         0x09,
         {0xFF, 0x00, 0x00, 0xFF}},
        {"mode 2 under the bit mask",
         {{0x05, 0x02}, {0x08, 0x0F}},
         0x0F,
         0x09,
         {0x0F, 0xF0, 0x50, 0xAF}},
        {"mode 3: set/reset through byte AND bit mask",
         {{0x05, 0x03}, {0x00, 0x06}, {0x08, 0x3C}},
         0x0F,
         0xF0,
         {0x0F, 0xF0, 0x75, 0x8A}},
        {"mode 3: the byte rotated before the AND",
         {{0x05, 0x03}, {0x00, 0x06}, {0x08, 0x3C}, {0x03, 0x04}},
         0x0F,
         0x0F,
         {0x0F, 0xF0, 0x75, 0x8A}},
    };
    for (const PlanarCase& c : cases) {
        setPlanes(latches);
        peek(a000);                          // loads the latches
        setPlanes({0x99, 0x99, 0x99, 0x99}); // what the write must not read back
        for (const GcSetting& s : c.graphics)
            outIndexed(0x3CE, s.index, s.value);
        outIndexed(0x3C4, 0x02, c.mapMask);
        poke(a000, c.cpuByte);
        std::array<uint8_t, 4> want = c.expected;
        for (unsigned p = 0; p < 4; ++p)
            if (!(c.mapMask & (1u << p))) want[p] = 0x99;
        EXPECT_EQ(planes(), want) << c.what;
        // back to plain mode 0
        for (uint8_t i : {0x00, 0x01, 0x03, 0x05})
            outIndexed(0x3CE, i, 0x00);
        outIndexed(0x3CE, 0x08, 0xFF);
    }
}

TEST_F(VgaPlanarWrites, ReadMode0ReturnsTheSelectedPlane) {
    setPlanes({0x11, 0x22, 0x33, 0x44});
    for (uint8_t p = 0; p < 4; ++p) {
        outIndexed(0x3CE, 0x04, p);
        EXPECT_EQ(peek(a000), uint8_t(0x11 * (p + 1)));
    }
}

// Read mode 1: bit set where each plane that counts matches the colour compare bit.
TEST_F(VgaPlanarWrites, ReadMode1ComparesColoursOverTheCaredPlanes) {
    setPlanes({0b11110000, 0b11001100, 0b10101010, 0b00000000});
    outIndexed(0x3CE, 0x05, 0x08);
    struct Case {
        uint8_t compare, dontCare, expected;
    };
    for (Case c : {Case{0x07, 0x0F, 0b10000000}, Case{0x00, 0x0F, 0b00000001},
                   Case{0x03, 0x03, 0b11000000}, Case{0x05, 0x00, 0xFF}}) {
        outIndexed(0x3CE, 0x02, c.compare);
        outIndexed(0x3CE, 0x07, c.dontCare);
        EXPECT_EQ(peek(a000), c.expected)
            << "compare " << int(c.compare) << " care " << int(c.dontCare);
    }
}

// The BIOS's block moves and fills against the byte accesses they stand for, from the same
// planes and latches: in chain-4, odd/even text and planar modes, plain and with the
// graphics controller altering writes or reads, with stretches that overlap, share four
// planes, leave the window or wrap in the planes.
class VgaBlocks : public VgaMachine {
  protected:
    struct Outcome {
        std::vector<uint8_t> store;
        uint32_t latches;
        bool operator==(const Outcome&) const = default;
    };
    void scramble() {
        VgaMemory& memory = vga().memory();
        uint32_t seed = 12345;
        for (uint32_t offset = 0; offset < memory.planeSize(); ++offset)
            for (unsigned p = 0; p < 4; ++p) {
                seed = seed * 1103515245 + 12345;
                memory.setPlane(p, offset, uint8_t(seed >> 16));
            }
        memory.read8(b800 + 0x1235); // the same latches before either way
        memory.read8(a000 + 0x1235);
    }
    Outcome outcome() {
        VgaMemory& memory = vga().memory();
        return {std::vector<uint8_t>(memory.store(), memory.store() + 4 * memory.planeSize()),
                memory.latches()};
    }
};

struct RegisterWrite {
    uint16_t port;
    uint8_t index, value;
};

struct BlockCase {
    const char* what;
    uint8_t mode;
    std::vector<RegisterWrite> registers;
    uint32_t from, to, count;
};

TEST_F(VgaBlocks, CopyFillAndWriteLeaveWhatTheByteAccessesLeave) {
    const BlockCase cases[] = {
        {"13h: rows apart", 0x13, {}, a000 + 3200, a000, 6400},
        {"13h: down, overlapping", 0x13, {}, a000 + 100, a000 + 101, 300},
        {"13h: up, overlapping", 0x13, {}, a000 + 101, a000 + 100, 300},
        {"13h: four planes shared, no byte", 0x13, {}, a000 + 4, a000 + 11, 6},
        {"13h: past the window's end", 0x13, {}, a000 + 0xFFF0, a000 + 0x100, 0x20},
        {"13h: planes 0 and 2 enabled", 0x13, {{0x3C4, 0x02, 0x05}}, a000 + 640, a000, 640},
        {"13h: bit mask", 0x13, {{0x3CE, 0x08, 0x3C}}, a000 + 640, a000, 640},
        {"03h: rows apart", 0x03, {}, b800 + 160, b800, 3840},
        {"03h: down, overlapping", 0x03, {}, b800 + 10, b800 + 12, 200},
        {"03h: odd start and length", 0x03, {}, b800 + 321, b800 + 3, 101},
        {"03h: past the window's end", 0x03, {}, b800 + 0x7FF0, b800, 0x20},
        {"03h: planes 0-3 enabled", 0x03, {{0x3C4, 0x02, 0x0F}}, b800 + 160, b800, 320},
        {"03h: read map select 2", 0x03, {{0x3CE, 0x04, 0x02}}, b800 + 160, b800, 320},
        {"12h: plain", 0x12, {}, a000 + 80 * 16, a000, 80 * 16},
        {"12h: write mode 1", 0x12, {{0x3CE, 0x05, 0x01}}, a000 + 1280, a000, 1280},
        {"12h: set/reset", 0x12, {{0x3CE, 0x00, 0x05}, {0x3CE, 0x01, 0x0F}}, a000 + 80, a000, 80},
        {"12h: XOR", 0x12, {{0x3CE, 0x03, 0x18}}, a000 + 80, a000 + 1, 80},
        {"12h: read mode 1", 0x12, {{0x3CE, 0x05, 0x08}}, a000 + 80, a000, 80},
        {"12h: down, overlapping", 0x12, {}, a000, a000 + 1, 80},
    };
    VgaMemory& memory = vga().memory();
    for (const BlockCase& c : cases) {
        setMode(c.mode);
        for (const RegisterWrite& w : c.registers)
            outIndexed(w.port, w.index, w.value);

        scramble();
        for (uint32_t i = 0; i < c.count; ++i)
            memory.write8(c.to + i, memory.read8(c.from + i));
        Outcome bytewise = outcome();
        scramble();
        memory.copy(c.from, c.to, c.count);
        EXPECT_TRUE(outcome() == bytewise) << "copy, " << c.what;

        scramble();
        for (uint32_t i = 0; i < c.count; ++i)
            memory.write8(c.to + i, i & 1 ? 0x5A : 0xC3);
        bytewise = outcome();
        scramble();
        memory.fill(c.to, c.count, 0xC3, 0x5A);
        EXPECT_TRUE(outcome() == bytewise) << "fill, " << c.what;

        std::vector<uint8_t> values(c.count);
        for (uint32_t i = 0; i < c.count; ++i)
            values[i] = uint8_t(i * 37 + 1);
        scramble();
        for (uint32_t i = 0; i < c.count; ++i)
            memory.write8(c.to + i, values[i]);
        bytewise = outcome();
        scramble();
        memory.write(c.to, values.data(), c.count);
        EXPECT_TRUE(outcome() == bytewise) << "write, " << c.what;
    }
}

TEST_F(VgaBlocks, PlaneCopyAndFillLeaveWhatTheirBytesLeave) {
    VgaMemory& memory = vga().memory();
    const uint32_t last = memory.planeSize() - 1;
    struct Case {
        const char* what;
        uint32_t from, to, count;
    } cases[] = {
        {"lines apart", 1280, 0, 1280},
        {"down, overlapping", 0, 1, 80},
        {"up, overlapping", 1, 0, 80},
        {"wrapping in the planes", last - 10, 100, 40},
    };
    for (const Case& c : cases)
        for (unsigned planes : {1u, 3u, 4u}) {
            scramble();
            for (uint32_t i = 0; i < c.count; ++i)
                for (unsigned p = 0; p < planes; ++p)
                    memory.setPlane(p, c.to + i, memory.plane(p, c.from + i));
            Outcome bytewise = outcome();
            scramble();
            memory.copyPlanes(c.from, c.to, c.count, planes);
            EXPECT_TRUE(outcome() == bytewise) << "copy, " << c.what << ", planes " << planes;

            scramble();
            for (uint32_t i = 0; i < c.count; ++i)
                for (unsigned p = 0; p < planes; ++p)
                    memory.setPlane(p, c.to + i, uint8_t(0x11 * (p + 1)));
            bytewise = outcome();
            scramble();
            memory.fillPlanes(c.to, c.count, planes, 0x44332211);
            EXPECT_TRUE(outcome() == bytewise) << "fill, " << c.what << ", planes " << planes;
        }
}

} // namespace
} // namespace vpc::vga_test
