// The IBM Monochrome Display Adapter and the Hercules Graphics Card built on it.
//
// MDA: a 6845 at 3B4h/3B5h, the mode control register 3B8h, the status port 3BAh (bit 0
// outside the picture, bit 3 the video signal; bit 7 is never set), 4 KB of display memory
// at B000h (repeated up to B7FFh), 80 x 25 text in 9 x 14 cells from its character ROM.
// The system ROM sets its one mode, 07h.
//
// Hercules: the same, with 64 KB in two 32 KB pages; the configuration switch 3BFh (bit 0
// allows graphics, bit 1 maps the second page at B800h); mode control bit 1 for 720 x 348
// graphics (one bit a pixel, four interleaved 8 KB banks by row scan), bit 7 for the second
// page; status bit 7 set while vertical sync lasts.
#pragma once

#include "platform/pc_video/crt_adapter.h"

#include <array>

namespace vpc {

constexpr uint64_t mdaDotClockHz = 16'257'000;

class MdaAdapter : public CrtAdapter {
  public:
    explicit MdaAdapter(const FontSets& fonts, uint32_t memoryBytes = 4 * 1024);

    void render(RgbImage& out) override;
    std::string describeMode() const override;
    std::span<const PcVideoMode> biosModes() const override;
    uint16_t equipmentVideoBits() const override { return 0x0030; } // 80 x 25 monochrome

    // The shades of the monochrome monitor.
    static constexpr uint8_t normalLevel = 0xAA, brightLevel = 0xFF;

  protected:
    bool cardOut(uint16_t port, uint8_t value) override;
    std::optional<uint8_t> cardIn(uint16_t port) override;
    unsigned dotsPerCharacter() const override { return graphicsShown() ? 16 : 9; }
    uint64_t dotClockHz() const override { return mdaDotClockHz; }
    void mapMemory(AddressSpace& space) override;

    // What status bit 7 shows: nothing on the MDA.
    virtual uint8_t statusBit7() const { return 0; }
    virtual bool graphicsShown() const { return false; }
    virtual uint32_t pageShown() const { return 0; }
    void renderText(RgbImage& out);

  private:
    std::array<uint8_t, 256 * 14> glyphs_{}; // the character ROM's 9 x 14 cells (8 stored)
};

class HerculesAdapter : public MdaAdapter {
  public:
    static constexpr uint32_t memoryBytes = 64 * 1024;
    static constexpr uint16_t configurationPort = 0x3BF;

    explicit HerculesAdapter(const FontSets& fonts) : MdaAdapter(fonts, memoryBytes) {}

    void render(RgbImage& out) override;
    std::string describeMode() const override;
    uint8_t configuration() const { return configuration_; }
    void transferState(StateIo& io) override {
        MdaAdapter::transferState(io);
        io.field(configuration_);
    }

  protected:
    bool cardOut(uint16_t port, uint8_t value) override;
    void mapMemory(AddressSpace& space) override;
    uint8_t statusBit7() const override { return beam().verticalSync ? 0x80 : 0; }
    bool graphicsShown() const override {
        return (modeControl() & 0x02) && (configuration_ & 0x01);
    }
    uint32_t pageShown() const override {
        return (modeControl() & 0x80) && (configuration_ & 0x02) ? 0x8000 : 0;
    }

  private:
    void renderGraphics(RgbImage& out);

    uint8_t configuration_ = 0;
};

std::unique_ptr<DisplayAdapter> makeMdaAdapter(const FontSets& fonts);
std::unique_ptr<DisplayAdapter> makeHerculesAdapter(const FontSets& fonts);

} // namespace vpc
