// The VESA BIOS Extensions (version 1.2) of the VESA VGA: INT 10h AH=4Fh with the
// controller information (00h), the mode information (01h), the mode set (02h), the mode
// query (03h) and the window control (05h), and the window function that programs call
// far instead of 05h. It offers one mode beyond the VGA's: 101h, 640 x 480 in 256 colours,
// through window A at A000h, 64 KB, positioned in units of the window granularity.
#pragma once

#include "platform/vga/chips/chip_sets.h"
#include "platform/vga/chips/super_vga.h"

#include <cstdint>

namespace vpc {

// A VGA with more display memory whose window is moved only through its VESA BIOS: no
// register of its own answers a program.
class VesaVga : public SuperVga {
  public:
    static constexpr uint32_t memoryBytes = 1024 * 1024;

    VesaVga(const FontSets& fonts, const VesaBiosAnswers& answers)
        : SuperVga(fonts, memoryBytes), answers_(answers) {}

    void setWindow(uint32_t offset) { mapBanks(offset, offset); }

  protected:
    std::unique_ptr<VideoBios> makeBios() override;

  private:
    VesaBiosAnswers answers_;
};

class VesaBios : public SuperVgaBios {
  public:
    static constexpr uint16_t mode640x480x256 = 0x101;
    // The BIOS mode number it keeps in the data area while mode 101h is set.
    static constexpr uint8_t internalMode = 0x70;

    // Where its parts lie in the ROM at C000h.
    static constexpr uint16_t windowFunctionOffset = 0x0110;
    static constexpr uint16_t oemStringOffset = 0x0300;
    static constexpr uint16_t modeListOffset = 0x0340;

    VesaBios(VesaVga& vga, const VesaBiosAnswers& answers);

    uint16_t windowPosition() const { return windowPosition_; }
    void transferState(StateIo& io) override {
        io.field(vesaMode_);
        io.field(windowPosition_);
    }

  protected:
    std::string modeName() const override;
    void writeRomExtras(uint8_t* rom) override;
    void programChipRegisters(const VideoMode& mode) override;

  private:
    void vesaService(pc::Registers& r);
    void controllerInformation(pc::Registers& r);
    void modeInformation(pc::Registers& r);
    void setVesaMode(pc::Registers& r);
    void currentVesaMode(pc::Registers& r);
    void windowControl(pc::Registers& r);

    VesaVga& chip_;
    VesaBiosAnswers answers_;
    uint16_t vesaMode_ = 0; // 0 while a VGA mode is set
    uint16_t windowPosition_ = 0;
};

} // namespace vpc
