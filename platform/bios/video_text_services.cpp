#include "platform/bios/video_text_services.h"

#include "platform/bios/bios_data_area.h"

#include <algorithm>

namespace vpc {

namespace {
constexpr uint8_t bell = 0x07, backspace = 0x08, lineFeed = 0x0A, carriageReturn = 0x0D;
constexpr uint8_t blank = 0x20;
// The 6845's numbers, which the EGA's and the VGA's CRTC keep.
constexpr uint8_t startAddressHigh = 0x0C, startAddressLow = 0x0D;
constexpr uint8_t cursorLocationHigh = 0x0E, cursorLocationLow = 0x0F;
} // namespace

void VideoTextServices::recordMode(const ModeRecord& mode) {
    poke8(bios::videoMode, mode.number);
    poke16(bios::columns, mode.columns);
    poke16(bios::pageSize, mode.pageSize);
    poke16(bios::pageStart, 0);
    for (uint32_t page = 0; page < 8; ++page)
        poke16(bios::cursorPositions + page * 2, 0);
    poke16(bios::cursorShape, mode.cursorShape);
    poke8(bios::activePage, 0);
    poke16(bios::crtcPort, mode.crtcPort);
    poke8(bios::modeControl, mode.modeControl);
    poke8(bios::colourSelect, mode.colourSelect);
    poke8(bios::lastRow, uint8_t(mode.rows - 1));
    poke16(bios::charHeight, mode.charHeight);
}

std::optional<VideoTextServices::ScreenLayout> VideoTextServices::screenLayout() {
    std::optional<ModeShape> shape = modeShape();
    if (!shape) return std::nullopt;
    return ScreenLayout{shape->text,  uint8_t(peek16(bios::columns)), peek8(bios::lastRow),
                        shape->pages, peek16(bios::pageSize),         shape->segment};
}

uint32_t VideoTextServices::textCellAddress(uint8_t page, CursorPosition at) {
    std::optional<ScreenLayout> screen = screenLayout();
    if (!screen) return 0;
    uint8_t pages = std::max<uint8_t>(screen->pages, 1);
    return linear(screen->segment, 0) + (page % pages) * uint32_t(screen->pageSize) +
           (at.row * uint32_t(screen->columns) + at.column) * 2;
}

VideoTextServices::CursorPosition VideoTextServices::cursor(uint8_t page) {
    uint16_t word = peek16(bios::cursorPositions + (page & 7) * 2u);
    return CursorPosition{uint8_t(word >> 8), uint8_t(word)};
}

void VideoTextServices::setCursor(uint8_t page, CursorPosition at) {
    poke16(bios::cursorPositions + (page & 7) * 2u, uint16_t(at.row << 8 | at.column));
    if (page == peek8(bios::activePage)) programCursorLocation();
}

// CRTC addresses count character cells (two bytes each in text modes).
void VideoTextServices::programCursorLocation() {
    std::optional<ScreenLayout> screen = screenLayout();
    if (!screen || !screen->text) return;
    CursorPosition at = cursor(peek8(bios::activePage));
    uint16_t location =
        uint16_t(peek16(bios::pageStart) / 2 + at.row * peek16(bios::columns) + at.column);
    writeCrtc(cursorLocationHigh, uint8_t(location >> 8));
    writeCrtc(cursorLocationLow, uint8_t(location));
}

void VideoTextServices::programPageStart() {
    uint16_t start = uint16_t(peek16(bios::pageStart) / 2);
    writeCrtc(startAddressHigh, uint8_t(start >> 8));
    writeCrtc(startAddressLow, uint8_t(start));
}

void VideoTextServices::setCursorShapeService(pc::Registers& r) {
    poke16(bios::cursorShape, r.cx);
    programCursorShape(r.cx);
}

void VideoTextServices::setCursorPositionService(pc::Registers& r) {
    setCursor(r.bh(), {r.dh(), r.dl()});
}

void VideoTextServices::getCursorService(pc::Registers& r) {
    CursorPosition at = cursor(r.bh());
    r.dx = uint16_t(at.row << 8 | at.column);
    r.cx = peek16(bios::cursorShape);
}

void VideoTextServices::selectPageService(pc::Registers& r) {
    std::optional<ScreenLayout> screen = screenLayout();
    if (!screen || r.al() >= screen->pages) return;
    poke8(bios::activePage, r.al());
    poke16(bios::pageStart, uint16_t(r.al() * screen->pageSize));
    programPageStart();
    programCursorLocation();
}

void VideoTextServices::scrollUpService(pc::Registers& r) {
    scroll({r.ch(), r.cl(), r.dh(), r.dl()}, r.al(), r.bh(), peek8(bios::activePage));
}

void VideoTextServices::scrollDownService(pc::Registers& r) {
    scroll({r.ch(), r.cl(), r.dh(), r.dl()}, -int(r.al()), r.bh(), peek8(bios::activePage));
}

void VideoTextServices::readCellService(pc::Registers& r) {
    Cell cell = readCell(r.bh(), cursor(r.bh()));
    r.setAl(cell.code);
    r.setAh(cell.attribute);
}

void VideoTextServices::writeCharAttributeService(pc::Registers& r) {
    writeCells(r.bh(), r.al(), r.bl(), r.cx, false);
}

// In graphics modes BL is the colour; there is no attribute to keep.
void VideoTextServices::writeCharService(pc::Registers& r) {
    writeCells(r.bh(), r.al(), r.bl(), r.cx, true);
}

void VideoTextServices::teletypeService(pc::Registers& r) {
    teletype(r.al(), peek8(bios::activePage), r.bl(), false);
}

// AL bit 0: the cursor ends after the string; bit 1: characters and attributes alternate.
void VideoTextServices::writeStringService(pc::Registers& r) {
    uint8_t page = r.bh();
    CursorPosition before = cursor(page);
    setCursor(page, {r.dh(), r.dl()});
    bool withAttributes = (r.al() & 0x02) != 0;
    uint32_t text = linear(r.es, r.bp);
    for (uint16_t i = 0; i < r.cx; ++i) {
        uint8_t code = peek8(text++);
        uint8_t attribute = withAttributes ? peek8(text++) : r.bl();
        teletype(code, page, attribute, true);
    }
    if (!(r.al() & 0x01)) setCursor(page, before);
}

// One character as a terminal shows it: CR, LF, BS and BEL act, anything else is written
// (in text modes keeping the cell's attribute unless one is given) and the cursor moves
// on, wrapping at the end of the line and scrolling the page at the bottom. The new line
// takes the attribute under the cursor (text) or colour 0 (graphics).
void VideoTextServices::teletype(uint8_t code, uint8_t page, uint8_t colour, bool withAttribute) {
    std::optional<ScreenLayout> screen = screenLayout();
    if (!screen) return;
    CursorPosition at = cursor(page);
    switch (code) {
    case bell:
        return; // no speaker on this machine
    case backspace:
        if (at.column > 0) --at.column;
        break;
    case lineFeed:
        ++at.row;
        break;
    case carriageReturn:
        at.column = 0;
        break;
    default:
        writeCell(page, at, code, colour, !withAttribute);
        if (++at.column >= screen->columns) {
            at.column = 0;
            ++at.row;
        }
        break;
    }
    if (at.row > screen->lastRow) {
        at.row = screen->lastRow;
        uint8_t fill = screen->text ? readCell(page, at).attribute : 0;
        scroll({0, 0, screen->lastRow, uint8_t(screen->columns - 1)}, 1, fill, page);
    }
    setCursor(page, at);
}

// AH=09h and 0Ah write `count` cells from the cursor on, row after row to the end of the
// page, and leave the cursor where it was.
void VideoTextServices::writeCells(uint8_t page, uint8_t code, uint8_t attribute, uint16_t count,
                                   bool keepAttribute) {
    std::optional<ScreenLayout> screen = screenLayout();
    if (!screen) return;
    CursorPosition at = cursor(page);
    uint8_t rows = uint8_t(screen->lastRow + 1);
    // A page's cells follow each other row after row (from a cursor on the screen).
    if (screen->text && !keepAttribute && at.column < screen->columns) {
        if (at.row >= rows) return;
        uint32_t left = (rows - at.row) * uint32_t(screen->columns) - at.column;
        fillText(textCellAddress(page, at), std::min<uint32_t>(count, left), code, attribute);
        return;
    }
    for (uint16_t i = 0; i < count && at.row < rows; ++i) {
        writeCell(page, at, code, attribute, keepAttribute);
        if (++at.column == screen->columns) {
            at.column = 0;
            ++at.row;
        }
    }
}

// In graphics modes the attribute is the glyph's colour, and there is none to keep.
void VideoTextServices::writeCell(uint8_t page, CursorPosition at, uint8_t code, uint8_t attribute,
                                  bool keepAttribute) {
    std::optional<ScreenLayout> screen = screenLayout();
    if (!screen) return;
    if (!screen->text) {
        drawGlyph(at, code, attribute);
        return;
    }
    uint32_t address = textCellAddress(page, at);
    writeText(address, code);
    if (!keepAttribute) writeText(address + 1, attribute);
}

VideoTextServices::Cell VideoTextServices::readCell(uint8_t page, CursorPosition at) {
    std::optional<ScreenLayout> screen = screenLayout();
    if (!screen) return {0, 0};
    if (!screen->text) return {matchGlyph(at), 0};
    uint32_t address = textCellAddress(page, at);
    uint8_t code = readText(address);
    return {code, readText(address + 1)};
}

void VideoTextServices::copyText(uint32_t from, uint32_t to, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        writeText(to + i, readText(from + i));
}

void VideoTextServices::fillText(uint32_t to, uint32_t cells, uint8_t code, uint8_t attribute) {
    for (uint32_t i = 0; i < cells; ++i) {
        writeText(to + 2 * i, code);
        writeText(to + 2 * i + 1, attribute);
    }
}

// A row's cells from `left` to `right` are consecutive bytes.
void VideoTextServices::copyTextRow(uint8_t page, uint8_t fromRow, uint8_t toRow, uint8_t left,
                                    uint8_t right) {
    copyText(textCellAddress(page, {fromRow, left}), textCellAddress(page, {toRow, left}),
             2 * (right - left + 1u));
}

void VideoTextServices::fillTextRow(uint8_t page, uint8_t row, uint8_t left, uint8_t right,
                                    uint8_t attribute) {
    fillText(textCellAddress(page, {row, left}), right - left + 1u, blank, attribute);
}

// Moves the window's contents `lines` rows up (positive) or down (negative); the rows left
// behind take the fill attribute (text) or colour (graphics). 0 or more lines than the
// window has clears it.
void VideoTextServices::scroll(Window window, int lines, uint8_t fill, uint8_t page) {
    std::optional<ScreenLayout> screen = screenLayout();
    if (!screen) return;
    window.bottom = std::min(window.bottom, screen->lastRow);
    window.right = std::min(window.right, uint8_t(screen->columns - 1));
    if (window.top > window.bottom || window.left > window.right) return;
    int height = window.bottom - window.top + 1;
    int count = lines < 0 ? -lines : lines;
    if (count == 0 || count > height) count = height;
    bool text = screen->text;

    auto move = [&](int from, int to) {
        if (text)
            copyTextRow(page, uint8_t(from), uint8_t(to), window.left, window.right);
        else
            copyGraphicsRow(uint8_t(from), uint8_t(to), window.left, window.right);
    };
    auto clearRow = [&](int row) {
        if (text)
            fillTextRow(page, uint8_t(row), window.left, window.right, fill);
        else
            fillGraphicsRow(uint8_t(row), window.left, window.right, fill);
    };
    if (lines >= 0) {
        for (int row = window.top; row + count <= window.bottom; ++row)
            move(row + count, row);
        for (int row = window.bottom - count + 1; row <= window.bottom; ++row)
            clearRow(row);
    } else {
        for (int row = window.bottom; row - count >= window.top; --row)
            move(row - count, row);
        for (int row = window.top; row < window.top + count; ++row)
            clearRow(row);
    }
}

} // namespace vpc
