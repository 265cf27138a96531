// The IBM Colour Graphics Adapter: a 6845 at 3D4h/3D5h, the mode control register 3D8h,
// the colour select register 3D9h, the status port 3DAh (bit 0 outside the picture, bit 3
// vertical sync), 16 KB of display memory at B800h (again at BC00h) and nothing at A000h.
// The system ROM sets its modes 03h (80 x 25 text) and 06h (640 x 200, two colours).
#pragma once

#include "platform/pc_video/crt_adapter.h"

namespace vpc {

constexpr uint64_t cgaDotClockHz = 14'318'180;

class CgaAdapter : public CrtAdapter {
  public:
    static constexpr uint32_t memoryBytes = 16 * 1024;
    static constexpr uint16_t colourSelectPort = 0x3D9;

    explicit CgaAdapter(const FontSets& fonts) : CrtAdapter(fonts, 0x3D4, memoryBytes) {}

    void render(RgbImage& out) override;
    std::string describeMode() const override;
    std::span<const PcVideoMode> biosModes() const override;
    uint16_t equipmentVideoBits() const override { return 0x0020; } // 80 x 25 colour

    uint8_t colourSelect() const { return colourSelect_; }
    void transferState(StateIo& io) override {
        CrtAdapter::transferState(io);
        io.field(colourSelect_);
    }

    // The 16 colours of the RGBI monitor: two thirds for a colour bit, a third more for
    // intensity, dark yellow shown brown.
    struct Rgb {
        uint8_t r, g, b;
    };
    static Rgb rgbi(unsigned colour);

  protected:
    bool cardOut(uint16_t port, uint8_t value) override;
    std::optional<uint8_t> cardIn(uint16_t port) override;
    unsigned dotsPerCharacter() const override;
    uint64_t dotClockHz() const override { return cgaDotClockHz; }
    void mapMemory(AddressSpace& space) override;

  private:
    bool graphics() const { return modeControl() & 0x02; }
    bool highResolution() const { return modeControl() & 0x10; }
    void renderText(RgbImage& out);
    void renderGraphics(RgbImage& out);

    uint8_t colourSelect_ = 0;
};

std::unique_ptr<DisplayAdapter> makeCgaAdapter(const FontSets& fonts);

} // namespace vpc
