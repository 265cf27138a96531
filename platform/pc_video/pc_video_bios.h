// The system ROM's video services, which serve the display adapters that carry no ROM of
// their own (CGA, MDA, Hercules): INT 10h at F000:F065 with the functions of the PC/AT
// BIOS (00h-0Fh and 13h) for the card's modes, and the 8 x 8 glyphs of the CGA's graphics
// characters in the ROM at F000:FA6Eh (the upper 128 through INT 1Fh). Functions added
// for the EGA and later (10h-12h, 1Ah, 1Bh, 4Fh) do nothing here.
//
// The services reach the card through its ports and its memory, at no cost beyond the
// charge for the call.
#pragma once

#include "platform/bios/video_text_services.h"
#include "platform/pc.h"
#include "platform/pc_video/pc_video_modes.h"

#include <cstdint>
#include <optional>

namespace vpc {

class CrtAdapter;
class Machine;

class PcVideoBios : public VideoTextServices {
  public:
    static constexpr pc::FarPointer entry{0xF000, 0xF065};
    static constexpr pc::FarPointer lowerGlyphs{0xF000, 0xFA6E};
    static constexpr pc::FarPointer upperGlyphs{0xF000, 0xC000};

    explicit PcVideoBios(CrtAdapter& card);

    // Writes the glyph tables, points INT 10h and 1Fh at the ROM.
    void install();
    // What POST does for the display: the equipment word's video bits, the card's first
    // mode cleared, the cursor at 0,0.
    void powerOnSelfTest();
    void service(pc::Registers& r);
    bool setMode(uint8_t number);
    const PcVideoMode* currentMode();

  private:
    Machine& machine();
    uint8_t peek8(uint32_t address) override;
    uint16_t peek16(uint32_t address) override;
    void poke8(uint32_t address, uint8_t value) override;
    void poke16(uint32_t address, uint16_t value) override;
    // Display memory, by linear address (wrapping in the card's memory).
    uint8_t& videoByte(uint32_t address);
    void writeCrtc(uint8_t index, uint8_t value) override;

    // pc_video_bios.cpp: modes, the data area, the palette.
    void setModeService(pc::Registers& r);
    void getModeService(pc::Registers& r);
    void colourPaletteService(pc::Registers& r);

    // pc_video_text.cpp: the mode's shape from the mode table, text cells in the card's
    // memory, the cursor's shape.
    std::optional<ModeShape> modeShape() override;
    uint8_t readText(uint32_t address) override;
    void writeText(uint32_t address, uint8_t value) override;
    void programCursorShape(uint16_t shape) override;

    // pc_video_graphics.cpp: pixels and characters in the CGA's 640 x 200 mode.
    uint32_t graphicsLine(unsigned y);
    void writePixelService(pc::Registers& r);
    void readPixelService(pc::Registers& r);
    uint8_t glyphRow(uint8_t code, unsigned row);
    void drawGlyph(CursorPosition at, uint8_t code, uint8_t colour) override;
    uint8_t matchGlyph(CursorPosition at) override;
    void copyGraphicsRow(uint8_t fromRow, uint8_t toRow, uint8_t left, uint8_t right) override;
    void fillGraphicsRow(uint8_t row, uint8_t left, uint8_t right, uint8_t colour) override;

    CrtAdapter& card_;
};

} // namespace vpc
