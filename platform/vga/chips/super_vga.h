// What the super-VGAs share: more display memory behind the 64 KB window at A000h, moved by
// bank registers of each chip's own; the faster dot clocks its 640 x 480 x 256 mode runs
// from; and a video BIOS that adds that mode under the chip's own number.
//
// A chip derives from SuperVga and answers its registers in extendedOut/extendedIn, calling
// mapBanks() when they move the window; its BIOS derives from SuperVgaBios.
#pragma once

#include "platform/vga/bios/video_bios.h"
#include "platform/vga/vga_adapter.h"

#include <cstdint>
#include <string_view>

namespace vpc {

// Misc output clock select 2 and 3 on these boards.
constexpr uint64_t superVgaDotClock50Hz = 50'350'000;
constexpr uint64_t superVgaDotClock40Hz = 40'000'000;

class SuperVga : public VgaAdapter {
  public:
    static constexpr uint32_t bankBytes = 0x10000;

    SuperVga(const FontSets& fonts, uint32_t memoryBytes) : VgaAdapter(fonts, memoryBytes) {}

    // The display memory offsets the window shows for reads and for writes.
    uint32_t readBank() const { return readBank_; }
    uint32_t writeBank() const { return writeBank_; }

    // What the chip's BIOS writes to its registers after programming a mode: by default
    // nothing; a chip puts its banks back to the start.
    virtual void programForMode(const VideoMode& /*mode*/) {}

    void transferState(StateIo& io) override {
        VgaAdapter::transferState(io);
        io.field(readBank_);
        io.field(writeBank_);
    }

  protected:
    uint64_t dotClockHz() const override;
    // The window at A000h now shows memory from these byte offsets (reads, writes).
    void mapBanks(uint32_t readOffset, uint32_t writeOffset);

  private:
    uint32_t readBank_ = 0, writeBank_ = 0;
};

// The texts and tables a chip's ROM carries at fixed places, each at its offset from C000:0.
struct RomText {
    uint16_t offset;
    std::string_view text;
};

class SuperVgaBios : public VideoBios {
  public:
    // `modeNumber` is the chip's BIOS mode for 640 x 480 in 256 colours; `rom` what its ROM
    // holds besides the VGA's (its name first, replacing the VGA's).
    SuperVgaBios(SuperVga& chip, uint8_t modeNumber, std::initializer_list<RomText> rom);

  protected:
    void writeRomExtras(uint8_t* rom) override;
    void programChipRegisters(const VideoMode& mode) override { chip_.programForMode(mode); }

  private:
    SuperVga& chip_;
    std::vector<RomText> rom_;
};

// The 640 x 480 256-colour mode under a chip's number: mode 13h's chain-4 addressing with
// 160 character clocks a line from the 50 MHz clock, 480 lines shown once, 640 bytes apart.
VideoMode superVga640x480x256(uint8_t number);

} // namespace vpc
