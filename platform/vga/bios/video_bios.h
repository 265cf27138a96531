// The video BIOS of the VGA: INT 10h and the ROM image at C000h with its fonts.
//
// Functions are kept in a table by AH; a chip's BIOS derives from this one and adds its
// own (setFunction, e.g. 4Fh for VESA) and its modes (addMode). The services reach the
// hardware through the adapter's ports and display memory decode, as a ROM's code would,
// at no cost beyond the charge for the call.
#pragma once

#include "platform/bios/video_text_services.h"
#include "platform/core/state_io.h"
#include "platform/pc.h"
#include "platform/vga/bios/video_modes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vpc {

class Machine;
class VgaAdapter;

class VideoBios : public VideoTextServices {
  public:
    using Function = std::function<void(pc::Registers&)>;

    explicit VideoBios(VgaAdapter& vga);
    virtual ~VideoBios();
    VideoBios(const VideoBios&) = delete;
    VideoBios& operator=(const VideoBios&) = delete;

    // Writes the ROM image, maps it and points INT 10h, 1Fh and 43h into it.
    void install();
    // What POST does for the display: mode 03h, cleared, the cursor at 0,0.
    virtual void powerOnSelfTest();
    // INT 10h.
    void service(pc::Registers& r);

    void setFunction(uint8_t ah, Function function);
    void addMode(const VideoMode& mode);
    // A BIOS with other modes than the VGA's (the EGA's) starts from these instead.
    void replaceModes(std::span<const VideoMode> modes);
    const VideoMode* findMode(uint8_t number) const;
    // Programs the mode, loads its palette and font, fills in the data area; false when
    // no such mode exists (nothing changes then).
    bool setMode(uint8_t number, bool clearMemory);
    const VideoMode* currentMode() const;
    // The mode as the window title names it: its number, size and colours.
    std::string describeMode() const;
    // What a chip's BIOS keeps of its own beyond the data area, for a snapshot (see
    // StateIo); the VGA's keeps everything in the data area and the registers.
    virtual void transferState(StateIo& /*io*/) {}

    // The ROM's glyph tables (256 glyphs, 8 and 16 bytes each).
    static pc::FarPointer font8x8();
    static pc::FarPointer font8x14();
    static pc::FarPointer font8x16();
    // The set for a mode's character height: 8, 14 or 16 lines.
    static pc::FarPointer fontFor(unsigned charHeight);

  protected:
    Machine& machine();
    VgaAdapter& vga() { return vga_; }
    // "mode 13h"; a BIOS with modes of its own numbering names them its way.
    virtual std::string modeName() const;

    // Data area and memory helpers (RAM costs nothing).
    uint8_t peek8(uint32_t address) override;
    uint16_t peek16(uint32_t address) override;
    void poke8(uint32_t address, uint8_t value) override;
    void poke16(uint32_t address, uint16_t value) override;

    // A chip's own registers for a mode just programmed (its banks back to the start).
    virtual void programChipRegisters(const VideoMode& /*mode*/) {}

    // What a chip's ROM holds beyond the VGA's (signature texts, tables, its name), written
    // before the checksum is made.
    virtual void writeRomExtras(uint8_t* /*rom*/) {}

    // The services, for a chip's BIOS to wrap or replace.
    void installDefaultFunctions();
    void writeRomImage();

    // modes.cpp
    void programRegisters(const ModeRegisters& registers);
    void clearScreen(const VideoMode& mode);
    void fillModeDataArea(const VideoMode& mode, bool clearMemory);
    void setModeService(pc::Registers& r);
    void getModeService(pc::Registers& r);

    // palette.cpp
    void loadDefaultPalette(const VideoMode& mode);
    void writeAttribute(uint8_t index, uint8_t value);
    uint8_t readAttribute(uint8_t index);
    void paletteService(pc::Registers& r);
    void setDacBlock(uint16_t first, uint16_t count, uint32_t table);
    void readDacBlock(uint16_t first, uint16_t count, uint32_t table);

    // fonts.cpp
    void writeRomFonts();
    void loadTextFont(const VideoMode& mode);
    void pointFontVectors(const VideoMode& mode);
    void fontService(pc::Registers& r);

    // state.cpp
    void alternateSelectService(pc::Registers& r);
    void displayCombinationService(pc::Registers& r);
    void functionalityService(pc::Registers& r);
    void writeStaticFunctionalityTable();

    // cursor.cpp: the CRTC's cursor shape (emulated in cells taller than 8 lines) and start
    // address, in text modes only.
    void writeCrtc(uint8_t index, uint8_t value) override;
    void programCursorShape(uint16_t shape) override;
    void programPageStart() override;

    // screen_cells.cpp and graphics_cells.cpp: character cells in text and graphics modes;
    // the layout is the data area's.
    std::optional<ModeShape> modeShape() override;
    uint8_t readText(uint32_t address) override;
    void writeText(uint32_t address, uint8_t value) override;
    void copyText(uint32_t from, uint32_t to, uint32_t count) override;
    void fillText(uint32_t to, uint32_t cells, uint8_t code, uint8_t attribute) override;
    void drawGlyph(CursorPosition at, uint8_t code, uint8_t colour) override;
    uint8_t matchGlyph(CursorPosition at) override;
    // Row `row` of a glyph in the set at `font` (INT 43h's, read once per cell or match).
    uint8_t glyphRow(pc::FarPointer font, uint8_t code, unsigned row, unsigned height);
    void copyGraphicsRow(uint8_t fromRow, uint8_t toRow, uint8_t left, uint8_t right) override;
    void fillGraphicsRow(uint8_t row, uint8_t left, uint8_t right, uint8_t colour) override;

  private:
    VgaAdapter& vga_;
    std::array<Function, 256> functions_{};
    std::vector<VideoMode> modes_;
};

} // namespace vpc
