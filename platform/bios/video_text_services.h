// The cursor, page and character services every video BIOS here offers in the same way:
// INT 10h AH=01h-03h, 05h-0Ah, 0Eh and 13h over the video fields of the BIOS data area
// and the character cells of text memory (a character and attribute byte pair each).
//
// A video BIOS derives from this and says what its mode table knows of the current mode
// (text or graphics, its pages, where its memory lies); the columns, rows and page size
// are the data area's, which it fills in at a mode set through recordMode. It says how
// its display memory and CRTC are reached; in graphics modes it draws, reads and moves the
// character cells itself. The cursor's shape is its own too (the VGA emulates the 8-line
// shape in taller cells).
#pragma once

#include "platform/pc.h"

#include <cstdint>
#include <optional>

namespace vpc {

class VideoTextServices {
  public:
    VideoTextServices() = default;
    virtual ~VideoTextServices() = default;
    VideoTextServices(const VideoTextServices&) = delete;
    VideoTextServices& operator=(const VideoTextServices&) = delete;

  protected:
    struct CursorPosition {
        uint8_t row, column;
    };
    struct Window {
        uint8_t top, left, bottom, right;
    };
    struct Cell {
        uint8_t code, attribute;
    };
    // What a BIOS's mode table says of the current mode.
    struct ModeShape {
        bool text; // character and attribute cells; otherwise glyphs drawn in pixels
        uint8_t pages;
        uint16_t segment; // where the CPU sees the first page
    };
    // The current mode as the services see it: its shape with the data area's size.
    struct ScreenLayout {
        bool text;
        uint8_t columns;
        uint8_t lastRow;
        uint8_t pages;
        uint16_t pageSize; // bytes
        uint16_t segment;
    };
    // The data area's video fields for a mode just set.
    struct ModeRecord {
        uint8_t number;
        uint8_t columns, rows;
        uint8_t charHeight;
        uint16_t pageSize;
        uint16_t cursorShape;
        uint16_t crtcPort;
        uint8_t modeControl, colourSelect; // what a CGA's 3D8h and 3D9h hold in the mode
    };

    static uint32_t linear(uint16_t segment, uint16_t offset) {
        return ((uint32_t(segment) << 4) + offset) & 0xFFFFF;
    }

    // The data area and the rest of the address space.
    virtual uint8_t peek8(uint32_t address) = 0;
    virtual uint16_t peek16(uint32_t address) = 0;
    virtual void poke8(uint32_t address, uint8_t value) = 0;
    virtual void poke16(uint32_t address, uint16_t value) = 0;

    // Nothing while no known mode is set.
    virtual std::optional<ModeShape> modeShape() = 0;
    // Text modes: display memory at a cell's linear address.
    virtual uint8_t readText(uint32_t address) = 0;
    virtual void writeText(uint32_t address, uint8_t value) = 0;
    // Their block forms, with what the byte accesses in ascending address order leave:
    // writeText(to + i, readText(from + i)) for each of `count` bytes, and `cells` cells of
    // a character and attribute from `to` on. A BIOS with a faster way overrides them.
    virtual void copyText(uint32_t from, uint32_t to, uint32_t count);
    virtual void fillText(uint32_t to, uint32_t cells, uint8_t code, uint8_t attribute);
    // The CRTC's registers, by their 6845 numbers.
    virtual void writeCrtc(uint8_t index, uint8_t value) = 0;
    // Loads the cursor's start and end lines (the data area's form: start << 8 | end).
    virtual void programCursorShape(uint16_t shape) = 0;
    // The CRTC's start address from the data area's page start (0 after a mode set).
    virtual void programPageStart();

    // Graphics modes: a character cell drawn in a colour (bit 7: XOR), read back by its
    // glyph, and rows of cells moved or filled by the scroll services.
    virtual void drawGlyph(CursorPosition at, uint8_t code, uint8_t colour) = 0;
    virtual uint8_t matchGlyph(CursorPosition at) = 0;
    virtual void copyGraphicsRow(uint8_t fromRow, uint8_t toRow, uint8_t left, uint8_t right) = 0;
    virtual void fillGraphicsRow(uint8_t row, uint8_t left, uint8_t right, uint8_t colour) = 0;

    // Fills in the data area for a mode just set: page 0 shown from its start, the cursor
    // of every page at 0,0.
    void recordMode(const ModeRecord& mode);
    // Nothing while no known mode is set.
    std::optional<ScreenLayout> screenLayout();
    // Text modes: the linear address of a cell's character byte (the attribute follows). A
    // page past the mode's lands on one of its pages.
    uint32_t textCellAddress(uint8_t page, CursorPosition at);

    // The services, by AH.
    void setCursorShapeService(pc::Registers& r);     // 01h
    void setCursorPositionService(pc::Registers& r);  // 02h
    void getCursorService(pc::Registers& r);          // 03h
    void selectPageService(pc::Registers& r);         // 05h
    void scrollUpService(pc::Registers& r);           // 06h
    void scrollDownService(pc::Registers& r);         // 07h
    void readCellService(pc::Registers& r);           // 08h
    void writeCharAttributeService(pc::Registers& r); // 09h
    void writeCharService(pc::Registers& r);          // 0Ah
    void teletypeService(pc::Registers& r);           // 0Eh
    void writeStringService(pc::Registers& r);        // 13h

    // The BIOS cursor of each page in the data area; the CRTC's follows the active page.
    CursorPosition cursor(uint8_t page);
    void setCursor(uint8_t page, CursorPosition at);
    void programCursorLocation();

    void teletype(uint8_t code, uint8_t page, uint8_t colour, bool withAttribute);
    void writeCells(uint8_t page, uint8_t code, uint8_t attribute, uint16_t count,
                    bool keepAttribute);
    void writeCell(uint8_t page, CursorPosition at, uint8_t code, uint8_t attribute,
                   bool keepAttribute);
    Cell readCell(uint8_t page, CursorPosition at);
    void scroll(Window window, int lines, uint8_t fill, uint8_t page);
    void copyTextRow(uint8_t page, uint8_t fromRow, uint8_t toRow, uint8_t left, uint8_t right);
    void fillTextRow(uint8_t page, uint8_t row, uint8_t left, uint8_t right, uint8_t attribute);
};

} // namespace vpc
