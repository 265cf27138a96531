// The text services of INT 10h (cursor, pages, scrolling, characters, teletype, strings) on
// every adapter's BIOS: the VGA's and the EGA's own ROM, and the system ROM's for the CGA,
// the MDA and the Hercules card. Each machine starts in its text mode after POST.
#include "tests/platform/adapters_fixture.h"

#include <string>
#include <vector>

namespace vpc::adapters_test {
namespace {

struct MachineCase {
    const char* name;
    uint32_t text; // where the text mode's first page lies
    uint16_t crtc; // the CRTC's index port
    uint8_t pages; // the text mode's pages
};

std::ostream& operator<<(std::ostream& out, const MachineCase& c) {
    return out << c.name;
}

const MachineCase machineCases[] = {
    {"vga", 0xB8000, 0x3D4, 8}, {"ega", 0xB8000, 0x3D4, 8},      {"cga", 0xB8000, 0x3D4, 4},
    {"mda", 0xB0000, 0x3B4, 1}, {"hercules", 0xB0000, 0x3B4, 1},
};

constexpr unsigned columns = 80, rows = 25;
constexpr uint16_t pageBytes = 0x1000;

struct Cell {
    char code;
    uint8_t attribute;
    bool operator==(const Cell&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Cell& c) {
    return out << "'" << c.code << "'/" << std::hex << unsigned(c.attribute);
}

class TextServices : public ::testing::TestWithParam<MachineCase> {
  protected:
    TextServices() : pc(GetParam().name) {}

    uint32_t at(unsigned row, unsigned column, unsigned page = 0) {
        return GetParam().text + page * pageBytes + (row * columns + column) * 2;
    }
    Cell cell(unsigned row, unsigned column, unsigned page = 0) {
        uint32_t a = at(row, column, page);
        return {char(pc.peek(a)), pc.peek(a + 1)};
    }
    void put(unsigned row, unsigned column, Cell c) {
        pc.poke(at(row, column), uint8_t(c.code));
        pc.poke(at(row, column) + 1, c.attribute);
    }
    void setCursor(unsigned row, unsigned column, uint8_t page = 0) {
        pc.int10(0x0200, uint16_t(page << 8), 0, uint16_t(row << 8 | column));
    }
    uint16_t cursor(uint8_t page = 0) { return pc.int10(0x0300, uint16_t(page << 8)).dx; }
    uint16_t crtcCursor() {
        uint16_t port = GetParam().crtc;
        return uint16_t(pc.inIndexed(port, 0x0E) << 8 | pc.inIndexed(port, 0x0F));
    }
    void teletype(const std::string& text, uint8_t colour = 0) {
        for (char c : text)
            pc.int10(uint16_t(0x0E00 | uint8_t(c)), colour);
    }

    AdapterMachine pc;
};

// Rows 0-6, columns 0-3 hold 'a' + row in attribute 07h; the window is rows 1-5, columns
// 1-2. Each cell of the window takes the one `lines` rows below (up) or above (down), or a
// blank in BH's attribute where that falls outside the window; the rest stays.
struct ScrollCase {
    bool up;
    uint8_t lines;
};

const ScrollCase scrollCases[] = {
    {true, 1}, {true, 3}, {true, 0}, {true, 9}, {false, 1}, {false, 4}, {false, 0},
};

TEST_P(TextServices, ScrollingMovesTheWindowOnlyAndBlanksWhatItLeaves) {
    constexpr unsigned top = 1, bottom = 5, left = 1, right = 2;
    for (const ScrollCase& c : scrollCases) {
        SCOPED_TRACE(std::string(c.up ? "up " : "down ") + std::to_string(c.lines));
        for (unsigned row = 0; row <= 6; ++row)
            for (unsigned column = 0; column <= 3; ++column)
                put(row, column, {char('a' + row), 0x07});
        uint16_t ax = uint16_t((c.up ? 0x0600 : 0x0700) | c.lines);
        pc.int10(ax, 0x1E00, top << 8 | left, bottom << 8 | right);
        int shift = c.lines == 0 ? 99 : (c.up ? c.lines : -int(c.lines));
        for (unsigned row = 0; row <= 6; ++row)
            for (unsigned column = 0; column <= 3; ++column) {
                Cell expected{char('a' + row), 0x07};
                if (row >= top && row <= bottom && column >= left && column <= right) {
                    int from = int(row) + shift;
                    expected = from >= int(top) && from <= int(bottom)
                                   ? Cell{char('a' + from), 0x07}
                                   : Cell{' ', 0x1E};
                }
                EXPECT_EQ(cell(row, column), expected) << row << "," << column;
            }
    }
}

TEST_P(TextServices, AWindowBeyondTheScreenIsCutToIt) {
    put(rows - 1, columns - 1, {'z', 0x07});
    pc.int10(0x0600, 0x4700, (rows - 1) << 8 | (columns - 1), 0xFFFF);
    EXPECT_EQ(cell(rows - 1, columns - 1), (Cell{' ', 0x47}));
    EXPECT_EQ(cell(rows - 1, columns - 2).attribute, 0x07);
}

// The teletype from a starting cursor: the cells it leaves and where the cursor ends.
struct TeletypeCase {
    const char* text;
    unsigned row, column;
    std::vector<std::pair<unsigned, unsigned>> where; // the cells that show `shows`
    const char* shows;
    uint16_t cursorAfter;
};

const TeletypeCase teletypeCases[] = {
    {"AB", 0, 0, {{0, 0}, {0, 1}}, "AB", 0x0002},
    {"A\b\bB", 3, 0, {{3, 0}}, "B", 0x0301},
    {"x\r\ny", 2, 5, {{2, 5}, {3, 0}}, "xy", 0x0301},
    {"\a", 4, 4, {{4, 4}}, " ", 0x0404},
    {"pq", 7, 79, {{7, 79}, {8, 0}}, "pq", 0x0801},
    {"Z", 24, 79, {{23, 79}, {24, 79}}, "Z ", 0x1800},
    {"\n", 24, 10, {}, "", 0x180A},
};

TEST_P(TextServices, TeletypeActsOnControlsWrapsAndScrollsAtTheBottom) {
    for (const TeletypeCase& c : teletypeCases) {
        SCOPED_TRACE(c.text);
        pc.int10(0x0600, 0x0700, 0, (rows - 1) << 8 | (columns - 1));
        setCursor(c.row, c.column);
        teletype(c.text, 0x4F);
        for (std::size_t i = 0; i < c.where.size(); ++i) {
            auto [row, column] = c.where[i];
            EXPECT_EQ(cell(row, column), (Cell{c.shows[i], 0x07})) << row << "," << column;
        }
        EXPECT_EQ(cursor(), c.cursorAfter);
        EXPECT_EQ(crtcCursor(), (c.cursorAfter >> 8) * columns + (c.cursorAfter & 0xFF));
    }
}

TEST_P(TextServices, TheLineScrolledInTakesTheAttributeUnderTheCursor) {
    put(rows - 1, 0, {'q', 0x2A});
    setCursor(rows - 1, 0);
    teletype("\n");
    EXPECT_EQ(cell(rows - 2, 0), (Cell{'q', 0x2A}));
    EXPECT_EQ(cell(rows - 1, 0), (Cell{' ', 0x2A}));
    EXPECT_EQ(cell(rows - 1, 1), (Cell{' ', 0x2A}));
}

// The screen is as large as the data area says (columns at 044Ah, rows - 1 at 0484h), as
// a program that changes them there expects: here 40 columns and 10 rows, on a page laid
// out in 80 columns, so a 40-column row is half a row of the page.
TEST_P(TextServices, TheScreenIsAsLargeAsTheDataAreaSays) {
    pc.poke16(0x44A, 40);
    pc.poke(0x484, 9);
    put(5, 0, {'k', 0x07}); // row 10 of 40 columns, past the screen
    setCursor(0, 39);
    teletype("ab");
    EXPECT_EQ(cell(0, 39).code, 'a');
    EXPECT_EQ(cell(0, 40).code, 'b') << "row 1, column 0";
    EXPECT_EQ(cursor(), 0x0101);
    setCursor(9, 0);
    teletype("\n");
    EXPECT_EQ(cursor(), 0x0900);
    EXPECT_EQ(cell(0, 0).code, 'b') << "the ten rows scrolled up";
    EXPECT_EQ(cell(0, 39).code, ' ');
    EXPECT_EQ(cell(5, 0), (Cell{'k', 0x07})) << "the row past the screen stays";
}

// AH=09h writes character and attribute, AH=0Ah the character alone; CX cells run on over
// the end of a row and stop at the end of the page, and the cursor stays.
struct WriteCase {
    uint8_t ah;
    unsigned row, column;
    uint16_t count;
    unsigned written; // cells, from the cursor on
};

const WriteCase writeCases[] = {
    {0x09, 0, 0, 3, 3},  {0x09, 5, 78, 4, 4}, {0x09, 24, 77, 10, 3},
    {0x0A, 2, 10, 2, 2}, {0x0A, 9, 79, 3, 3}, {0x09, 1, 1, 0, 0},
};

TEST_P(TextServices, WriteCharacterFillsCxCellsFromTheCursorToTheEndOfThePage) {
    for (const WriteCase& c : writeCases) {
        SCOPED_TRACE(std::to_string(c.ah) + " at " + std::to_string(c.row) + "," +
                     std::to_string(c.column) + " x" + std::to_string(c.count));
        unsigned first = c.row * columns + c.column;
        // Past the end of the page too: the bytes there must stay.
        for (unsigned i = first; i <= first + c.count; ++i)
            put(i / columns, i % columns, {'.', 0x03});
        setCursor(c.row, c.column);
        pc.int10(uint16_t(c.ah << 8 | 'W'), 0x0071, c.count);
        uint8_t attribute = c.ah == 0x09 ? 0x71 : 0x03;
        for (unsigned i = first; i < first + c.written; ++i)
            EXPECT_EQ(cell(i / columns, i % columns), (Cell{'W', attribute})) << i;
        EXPECT_EQ(cell((first + c.written) / columns, (first + c.written) % columns),
                  (Cell{'.', 0x03}));
        EXPECT_EQ(cursor(), c.row << 8 | c.column);
        Cell under = c.written ? Cell{'W', attribute} : Cell{'.', 0x03};
        EXPECT_EQ(pc.int10(0x0800).ax, uint16_t(under.attribute << 8 | uint8_t(under.code)));
    }
}

// AH=13h from ES:BP: AL bit 1 alternates characters and attributes (otherwise BL is the
// attribute), bit 0 leaves the cursor after the string (otherwise it goes back).
struct StringCase {
    uint8_t al;
    uint16_t cursorAfter;
    Cell first, second;
};

const StringCase stringCases[] = {
    {0x00, 0x0000, {'h', 0x55}, {'i', 0x55}},
    {0x01, 0x0A02, {'h', 0x55}, {'i', 0x55}},
    {0x02, 0x0000, {'h', 0x1C}, {'i', 0x2D}},
    {0x03, 0x0A02, {'h', 0x1C}, {'i', 0x2D}},
};

TEST_P(TextServices, WriteStringTakesItsAttributesFromTheStringOrBl) {
    for (const StringCase& c : stringCases) {
        SCOPED_TRACE(unsigned(c.al));
        setCursor(0, 0);
        const bool paired = (c.al & 0x02) != 0;
        const uint8_t bytes[] = {'h', 0x1C, 'i', 0x2D};
        const uint8_t plain[] = {'h', 'i'};
        for (unsigned i = 0; i < 4; ++i)
            pc.poke(buffer + i, paired ? bytes[i] : (i < 2 ? plain[i] : 0));
        put(10, 0, {'.', 0x07});
        put(10, 1, {'.', 0x07});
        pc::Registers r{};
        r.ax = uint16_t(0x1300 | c.al);
        r.bx = 0x0055;
        r.cx = 2;
        r.dx = 0x0A00;
        r.es = bufferSegment;
        r.bp = 0;
        pc.machine.interrupt(0x10, r);
        EXPECT_EQ(cell(10, 0), c.first);
        EXPECT_EQ(cell(10, 1), c.second);
        EXPECT_EQ(cursor(), c.cursorAfter);
    }
}

TEST_P(TextServices, TheCursorOfEachPageIsKeptAndTheActiveOneIsTheCrtcs) {
    setCursor(12, 34);
    EXPECT_EQ(cursor(), 0x0C22);
    EXPECT_EQ(crtcCursor(), 12 * columns + 34);
    pc.int10(0x0100, 0, 0x0407);
    EXPECT_EQ(pc.int10(0x0300).cx, 0x0407);
    setCursor(3, 4, 2);
    EXPECT_EQ(cursor(2), 0x0304);
    EXPECT_EQ(cursor(), 0x0C22);
    EXPECT_EQ(crtcCursor(), 12 * columns + 34);
}

// A page beyond the mode's is refused; on a card with one page, writing to page 1 lands
// on the one there is.
TEST_P(TextServices, SelectingAPageMovesTheStartAndTheCharactersWithIt) {
    const MachineCase& m = GetParam();
    pc.int10(0x0501);
    uint8_t active = m.pages > 1 ? 1 : 0;
    EXPECT_EQ(pc.int10(0x0F00).bh(), active);
    EXPECT_EQ(pc.peek16(0x44E), active * pageBytes);
    pc.int10(uint16_t(0x0500 | m.pages));
    EXPECT_EQ(pc.int10(0x0F00).bh(), active);
    setCursor(1, 2, 1);
    pc.int10(0x0900 | 'P', 0x0117, 1);
    EXPECT_EQ(cell(1, 2, active), (Cell{'P', 0x17}));
    if (active) {
        EXPECT_EQ(crtcCursor(), pageBytes / 2 + 1 * columns + 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Adapters, TextServices, ::testing::ValuesIn(machineCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vpc::adapters_test
