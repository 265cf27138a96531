// The video BIOS: mode sets (memory, palettes, font, data area), the character and scroll
// services in text and mode 13h, the palette services, the state and font queries and the
// ROM image.
#include "tests/platform/vga_fixture.h"

#include "platform/vga/bios/video_bios.h"

#include <cstring>
#include <string>

namespace vpc::vga_test {
namespace {

constexpr uint32_t a000 = 0xA0000, b800 = 0xB8000;
constexpr uint16_t bufferSegment = 0x5000; // plain RAM for tables handed to the BIOS
constexpr uint32_t buffer = uint32_t(bufferSegment) << 4;

class VideoBiosTest : public VgaMachine {
  protected:
    pc::Registers int10es(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx, uint16_t di = 0) {
        return int10(ax, bx, cx, dx, bufferSegment, di);
    }
    DacColour dac(uint8_t index) { return regs().dac.colour(index); }
    uint8_t pixel13h(int x, int y) { return peek(a000 + uint32_t(y) * 320 + x); }
    void fill13h(uint8_t colour) {
        for (uint32_t a = 0; a < 64000; ++a)
            poke(a000 + a, colour);
    }
};

TEST_F(VideoBiosTest, PowerOnLeavesClearedTextModeThreeWithTheCursorHome) {
    EXPECT_EQ(peek(0x449), 0x03);
    EXPECT_EQ(peek16(0x450), 0x0000);
    EXPECT_EQ(peek16(b800 + 2000), 0x0720);
    EXPECT_EQ(machine.vector(0x10).segment, 0xC000);
    EXPECT_EQ(machine.display().modeSetCount(), 1u);
}

TEST_F(VideoBiosTest, Mode13hClearsTheScreenAndLoadsTheDefaultPalette) {
    setMode(0x13);
    fill13h(0x77);
    setDac(40, 1, 2, 3);
    setMode(0x13);
    EXPECT_EQ(pixel13h(0, 0), 0);
    EXPECT_EQ(pixel13h(319, 199), 0);
    EXPECT_EQ(dac(40), (DacColour{63, 0, 0}));
    EXPECT_EQ(dac(54), (DacColour{0, 31, 63}));
    EXPECT_EQ(dac(32), (DacColour{0, 0, 63}));
    EXPECT_EQ(dac(6), (DacColour{42, 21, 0}));
    EXPECT_EQ(dac(15), (DacColour{63, 63, 63}));
    EXPECT_EQ(dac(248), (DacColour{0, 0, 0}));
    const uint8_t greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(dac(uint8_t(16 + i)), (DacColour{greys[i], greys[i], greys[i]})) << 16 + i;
}

TEST_F(VideoBiosTest, ModeNumberBit7KeepsDisplayMemory) {
    setMode(0x13);
    fill13h(0x42);
    int10(0x0093);
    EXPECT_EQ(pixel13h(160, 100), 0x42);
    EXPECT_EQ(int10(0x0F00).al(), 0x93) << "mode reported with the keep bit";
}

TEST_F(VideoBiosTest, TextModeFillsThePageWithBlanksAndLoadsTheFontIntoPlane2) {
    setMode(0x13);
    fill13h(0x55);
    setMode(0x03);
    for (uint32_t a = 0; a < 0x8000; a += 2)
        ASSERT_EQ(peek16(b800 + a), 0x0720) << a;
    const auto& glyphs = installedFonts().glyphs8x16;
    for (unsigned code = 0; code < 256; ++code)
        for (unsigned row = 0; row < 32; ++row)
            ASSERT_EQ(plane(2, code * 32 + row), row < 16 ? glyphs[code * 16 + row] : 0)
                << "glyph " << code << " row " << row;
}

TEST_F(VideoBiosTest, GetModeReportsModeColumnsAndPage) {
    struct Case {
        uint8_t mode, columns;
    };
    for (Case c : {Case{0x01, 40}, Case{0x03, 80}, Case{0x13, 40}}) {
        setMode(c.mode);
        pc::Registers r = int10(0x0F00);
        EXPECT_EQ(r.al(), c.mode);
        EXPECT_EQ(r.ah(), c.columns);
        EXPECT_EQ(r.bh(), 0);
    }
}

TEST_F(VideoBiosTest, UnknownModeChangesNothing) {
    int10(0x0077);
    EXPECT_EQ(peek(0x449), 0x03);
    EXPECT_EQ(machine.display().modeSetCount(), 1u);
}

TEST_F(VideoBiosTest, DataAreaDescribesTheMode) {
    setMode(0x03);
    EXPECT_EQ(peek16(0x44A), 80);
    EXPECT_EQ(peek16(0x44C), 0x1000);
    EXPECT_EQ(peek16(0x463), 0x3D4);
    EXPECT_EQ(peek(0x484), 24);
    EXPECT_EQ(peek16(0x485), 16);
    EXPECT_EQ(peek16(0x460), 0x0607);
    setMode(0x13);
    EXPECT_EQ(peek16(0x44A), 40);
    EXPECT_EQ(peek16(0x485), 8);
}

TEST_F(VideoBiosTest, CursorPositionMovesTheHardwareCursorOnTheActivePage) {
    setMode(0x03);
    setCursor(5, 10);
    EXPECT_EQ(inIndexed(0x3D4, 0x0E) << 8 | inIndexed(0x3D4, 0x0F), 5 * 80 + 10);
    pc::Registers r = int10(0x0300);
    EXPECT_EQ(r.dx, 0x050A);
    EXPECT_EQ(r.cx, 0x0607);

    int10(0x0200, 0x0100, 0, 0x0102); // page 1: only the data area changes
    EXPECT_EQ(peek16(0x452), 0x0102);
    EXPECT_EQ(inIndexed(0x3D4, 0x0F), (5 * 80 + 10) & 0xFF);
    int10(0x0501); // show page 1
    EXPECT_EQ(inIndexed(0x3D4, 0x0C) << 8 | inIndexed(0x3D4, 0x0D), 0x1000 / 2);
    EXPECT_EQ(inIndexed(0x3D4, 0x0E) << 8 | inIndexed(0x3D4, 0x0F), 0x800 + 1 * 80 + 2);
}

TEST_F(VideoBiosTest, CursorShapeIsEmulatedForSixteenLineCells) {
    struct Case {
        uint16_t shape;
        uint8_t start, end;
    };
    for (Case c : {Case{0x0607, 13, 14}, Case{0x0007, 0, 14}, Case{0x0B0C, 11, 12}}) {
        int10(0x0100, 0, c.shape);
        EXPECT_EQ(inIndexed(0x3D4, 0x0A), c.start) << std::hex << c.shape;
        EXPECT_EQ(inIndexed(0x3D4, 0x0B), c.end) << std::hex << c.shape;
    }
    int10(0x0100, 0, 0x2000);
    EXPECT_EQ(inIndexed(0x3D4, 0x0A) & 0x20, 0x20) << "hidden";
}

// AH=09h in mode 13h: the whole 8x8 cell at the cursor, set bits in BL, clear bits 0.
TEST_F(VideoBiosTest, WriteCharacterIn13hDrawsTheWholeCellAndNothingElse) {
    setMode(0x13);
    fill13h(0x33);
    setCursor(3, 5);
    int10(0x0941, 0x000E, 1);
    const auto& glyphs = installedFonts().glyphs8x8;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool set = glyphs['A' * 8 + y] & (0x80 >> x);
            ASSERT_EQ(pixel13h(5 * 8 + x, 3 * 8 + y), set ? 0x0E : 0x00) << x << "," << y;
        }
    for (int i = -1; i <= 8; ++i) {
        EXPECT_EQ(pixel13h(5 * 8 - 1, 3 * 8 + i), 0x33) << "left of the cell";
        EXPECT_EQ(pixel13h(5 * 8 + 8, 3 * 8 + i), 0x33) << "right of the cell";
        EXPECT_EQ(pixel13h(5 * 8 + i, 3 * 8 - 1), 0x33) << "above the cell";
        EXPECT_EQ(pixel13h(5 * 8 + i, 3 * 8 + 8), 0x33) << "below the cell";
    }
    EXPECT_EQ(int10(0x0300).dx, 0x0305) << "the cursor stays";
}

// In the 256-colour mode all eight bits of BL are the colour: no XOR as in 16-colour modes.
TEST_F(VideoBiosTest, WriteCharacterIn13hDrawsHighColoursWholeCells) {
    setMode(0x13);
    fill13h(0x33);
    int10(0x0941, 0x008E, 2); // two cells
    const auto& glyphs = installedFonts().glyphs8x8;
    for (int cell = 0; cell < 2; ++cell)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                bool set = glyphs['A' * 8 + y] & (0x80 >> x);
                ASSERT_EQ(pixel13h(cell * 8 + x, y), set ? 0x8E : 0);
            }
}

TEST_F(VideoBiosTest, ReadCharacterFindsTheGlyphIn13hAndTheCellInText) {
    setMode(0x13);
    setCursor(1, 1);
    int10(0x0947, 0x0005, 1);
    EXPECT_EQ(int10(0x0800).al(), 'G');
    setMode(0x03);
    poke(b800 + 0, 'Q');
    poke(b800 + 1, 0x4F);
    EXPECT_EQ(int10(0x0800).ax, 0x4F51);
}

TEST_F(VideoBiosTest, ScrollUpIn13hMovesCellRowsAndFillsWithBH) {
    setMode(0x13);
    for (int x = 0; x < 320; ++x)
        for (int y = 8; y < 16; ++y)
            poke(a000 + y * 320 + x, uint8_t(x + y)); // row 1
    int10(0x0601, 0x0900, 0x0000, 0x1827);            // one row up, whole screen, fill colour 9
    for (int x = 0; x < 320; x += 7)
        for (int y = 0; y < 8; ++y)
            ASSERT_EQ(pixel13h(x, y), uint8_t(x + y + 8)) << x << "," << y;
    for (int y = 8; y < 16; ++y)
        EXPECT_EQ(pixel13h(100, y), 0) << "row 2 moved up: blank";
    for (int y = 192; y < 200; ++y)
        EXPECT_EQ(pixel13h(200, y), 9) << "bottom row filled";
}

TEST_F(VideoBiosTest, ScrollDownInTextMovesRowsOfAWindowOnly) {
    setMode(0x03);
    for (uint8_t column = 0; column < 80; ++column) {
        poke(b800 + (2 * 80 + column) * 2, 'a');
        poke(b800 + (2 * 80 + column) * 2 + 1, 0x17);
    }
    int10(0x0702, 0x3000, 0x0205, 0x0509); // rows 2-5, columns 5-9, two rows down
    EXPECT_EQ(peek16(b800 + (4 * 80 + 5) * 2), 0x1761);
    EXPECT_EQ(peek16(b800 + (4 * 80 + 9) * 2), 0x1761);
    EXPECT_EQ(peek16(b800 + (2 * 80 + 5) * 2), 0x3020) << "filled with BH";
    EXPECT_EQ(peek16(b800 + (2 * 80 + 4) * 2), 0x1761) << "left of the window";
    EXPECT_EQ(peek16(b800 + (4 * 80 + 10) * 2), 0x0720) << "right of the window";
}

TEST_F(VideoBiosTest, TeletypeWrapsAndScrollsAtTheBottom) {
    setMode(0x03);
    poke(b800 + (24 * 80) * 2, 'z');
    setCursor(24, 79);
    int10(0x0E58); // 'X' in the last cell
    EXPECT_EQ(int10(0x0300).dx, 0x1800) << "wrapped onto a fresh last line";
    EXPECT_EQ(peek(b800 + (23 * 80) * 2), 'z');
    EXPECT_EQ(peek(b800 + (23 * 80 + 79) * 2), 'X');
    EXPECT_EQ(peek(b800 + (24 * 80) * 2), ' ');
    for (uint8_t c : {'\r', 'A', 'B', '\b', 'C', '\n'})
        int10(uint16_t(0x0E00 | c));
    EXPECT_EQ(peek(b800 + (23 * 80 + 0) * 2), 'A');
    EXPECT_EQ(peek(b800 + (23 * 80 + 1) * 2), 'C');
    EXPECT_EQ(int10(0x0300).dx, 0x1802);
}

TEST_F(VideoBiosTest, TeletypeIn13hDrawsInColourBL) {
    setMode(0x13);
    int10(0x0EDB, 0x000C); // a full block
    EXPECT_EQ(pixel13h(3, 3), 0x0C);
    EXPECT_EQ(int10(0x0300).dx, 0x0001);
}

TEST_F(VideoBiosTest, WriteStringWithAttributesAndCursorUpdate) {
    setMode(0x03);
    const uint8_t text[] = {'H', 0x1F, 'i', 0x2E};
    std::memcpy(machine.memory.writableBacking(buffer, sizeof text), text, sizeof text);
    pc::Registers r{};
    r.ax = 0x1303;
    r.cx = 2;
    r.dx = 0x0A05;
    r.es = bufferSegment;
    r.bp = 0;
    machine.interrupt(0x10, r);
    EXPECT_EQ(peek16(b800 + (10 * 80 + 5) * 2), 0x1F48);
    EXPECT_EQ(peek16(b800 + (10 * 80 + 6) * 2), 0x2E69);
    EXPECT_EQ(int10(0x0300).dx, 0x0A07);
}

TEST_F(VideoBiosTest, SetAllPaletteRegistersTakesSixteenPlusOverscan) {
    for (uint8_t i = 0; i < 17; ++i)
        poke(buffer + i, uint8_t(0x30 + i));
    int10es(0x1002, 0, 0, 0);
    for (uint8_t i = 0; i < 16; ++i)
        EXPECT_EQ(regs().attribute[i], uint8_t(0x30 + i) & 0x3F);
    EXPECT_EQ(regs().attribute[AttributeController::Overscan], 0x40);
    EXPECT_TRUE(regs().attribute.displayEnabled());

    std::memset(machine.memory.writableBacking(buffer, 17), 0, 17);
    int10es(0x1009, 0, 0, 0);
    EXPECT_EQ(peek(buffer + 5), 0x35);
    EXPECT_EQ(peek(buffer + 16), 0x40);
}

TEST_F(VideoBiosTest, SingleAttributeAndDacRegisterServicesRoundTrip) {
    int10(0x1000, 0x2A03);
    EXPECT_EQ(int10(0x1007, 0x0003).bh(), 0x2A);
    int10(0x1001, 0x0500);
    EXPECT_EQ(int10(0x1008).bh(), 0x05);
    int10(0x1010, 0x00C8, 0x2A3F, 0x1500); // DAC C8h = (15h, 2Ah, 3Fh)
    EXPECT_EQ(dac(0xC8), (DacColour{0x15, 0x2A, 0x3F}));
    pc::Registers r = int10(0x1015, 0x00C8);
    EXPECT_EQ(r.dh(), 0x15);
    EXPECT_EQ(r.ch(), 0x2A);
    EXPECT_EQ(r.cl(), 0x3F);
}

TEST_F(VideoBiosTest, SetDacBlockLoadsConsecutiveRegisters) {
    const uint8_t table[] = {1, 2, 3, 4, 5, 6, 0xFF, 0x40, 0x3F};
    std::memcpy(machine.memory.writableBacking(buffer, sizeof table), table, sizeof table);
    setDac(103, 9, 9, 9);
    int10es(0x1012, 100, 3, 0);
    EXPECT_EQ(dac(100), (DacColour{1, 2, 3}));
    EXPECT_EQ(dac(101), (DacColour{4, 5, 6}));
    EXPECT_EQ(dac(102), (DacColour{0x3F, 0x00, 0x3F})) << "six bits kept";
    EXPECT_EQ(dac(103), (DacColour{9, 9, 9})) << "only CX registers";

    int10es(0x1017, 100, 2, 0x40);
    EXPECT_EQ(peek(buffer + 0x40), 1);
    EXPECT_EQ(peek(buffer + 0x45), 6);
}

TEST_F(VideoBiosTest, FunctionalityStateFillsTheBuffer) {
    setMode(0x03);
    setCursor(7, 9);
    std::memset(machine.memory.writableBacking(buffer, 64), 0xEE, 64);
    pc::Registers r = int10es(0x1B00, 0, 0, 0, 0);
    EXPECT_EQ(r.al(), 0x1B);
    uint16_t tableOffset = peek16(buffer), tableSegment = peek16(buffer + 2);
    EXPECT_EQ(tableSegment, 0xC000);
    uint32_t table = (uint32_t(tableSegment) << 4) + tableOffset;
    EXPECT_EQ(peek(table + 0) & 0x08, 0x08) << "mode 03h supported";
    EXPECT_EQ(peek(table + 2) & 0x08, 0x08) << "mode 13h supported";
    EXPECT_EQ(peek(table + 7) & 0x04, 0x04) << "400 scan lines";

    EXPECT_EQ(peek(buffer + 0x04), 0x03);
    EXPECT_EQ(peek16(buffer + 0x05), 80);
    EXPECT_EQ(peek16(buffer + 0x07), 0x1000);
    EXPECT_EQ(peek16(buffer + 0x0B), 0x0709);
    EXPECT_EQ(peek16(buffer + 0x1E), 0x3D4);
    EXPECT_EQ(peek(buffer + 0x22), 25);
    EXPECT_EQ(peek16(buffer + 0x23), 16);
    EXPECT_EQ(peek(buffer + 0x25), 0x08);
    EXPECT_EQ(peek16(buffer + 0x27), 16);
    EXPECT_EQ(peek(buffer + 0x29), 8);
    EXPECT_EQ(peek(buffer + 0x2A), 2);
    EXPECT_EQ(peek(buffer + 0x31), 3);
    EXPECT_EQ(peek(buffer + 0x3F), 0) << "reserved bytes cleared";

    setMode(0x13);
    int10es(0x1B00, 0, 0, 0, 0);
    EXPECT_EQ(peek16(buffer + 0x27), 256);
    EXPECT_EQ(peek(buffer + 0x29), 1);
}

TEST_F(VideoBiosTest, DisplayCombinationIsAVgaWithColourDisplay) {
    pc::Registers r = int10(0x1A00);
    EXPECT_EQ(r.al(), 0x1A);
    EXPECT_EQ(r.bl(), 0x08);
}

TEST_F(VideoBiosTest, FontVectorAndQueryPointAtTheRomGlyphs) {
    setMode(0x13);
    pc::FarPointer font = machine.vector(0x43);
    uint32_t at = (uint32_t(font.segment) << 4) + font.offset;
    std::array<uint8_t, 256 * 8> table{};
    for (uint32_t i = 0; i < table.size(); ++i)
        table[i] = peek(at + i);
    EXPECT_EQ(table, installedFonts().glyphs8x8);

    pc::Registers r{};
    r.ax = 0x1130;
    r.bx = 0x0600;
    machine.interrupt(0x10, r);
    uint32_t tall = (uint32_t(r.es) << 4) + r.bp;
    EXPECT_EQ(peek(tall + 'A' * 16 + 5), installedFonts().glyphs8x16['A' * 16 + 5]);
    EXPECT_EQ(r.cx, 8) << "mode 13h character height";
    EXPECT_EQ(r.dl(), 24);

    r.ax = 0x1130;
    r.bx = 0x0300;
    machine.interrupt(0x10, r);
    EXPECT_EQ((uint32_t(r.es) << 4) + r.bp, at);
}

TEST_F(VideoBiosTest, RomImageLooksLikeAnOptionRom) {
    const uint8_t* rom = machine.memory.backing() + 0xC0000;
    EXPECT_EQ(rom[0], 0x55);
    EXPECT_EQ(rom[1], 0xAA);
    uint32_t size = rom[2] * 512u;
    EXPECT_EQ(size, 0x8000u);
    uint8_t sum = 0;
    for (uint32_t i = 0; i < size; ++i)
        sum = uint8_t(sum + rom[i]);
    EXPECT_EQ(sum, 0);
    std::string start(reinterpret_cast<const char*>(rom), 64);
    EXPECT_NE(start.find("IBM VGA Compatible"), std::string::npos);
    poke(0xC0000, 0x00);
    EXPECT_EQ(peek(0xC0000), 0x55) << "read-only";
}

} // namespace
} // namespace vpc::vga_test
