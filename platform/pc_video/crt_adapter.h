// What the PC's first display adapters share: a 6845 at an index/data port pair (decoded at
// every even/odd port of the eight from xx0h, as the cards leave address bits out), a mode
// control register, a status port, display memory of their own at B000h or B800h, the
// raster timing the 6845 and the card's dot clock give, and the system ROM's video
// services (PcVideoBios), which serve them since the cards carry no ROM of their own.
//
// CGA, MDA and Hercules derive from CrtAdapter: they name their ports, their memory map,
// their character clock and their BIOS modes, and turn memory into the picture.
#pragma once

#include "platform/core/display_adapter.h"
#include "platform/core/io_bus.h"
#include "platform/fonts/font_sets.h"
#include "platform/pc_video/mc6845.h"
#include "platform/pc_video/pc_video_modes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace vpc {

class AddressSpace;
class Machine;
class PcVideoBios;

class CrtAdapter : public DisplayAdapter, public PortDevice {
  public:
    CrtAdapter(const FontSets& fonts, uint16_t crtcIndexPort, uint32_t memoryBytes);
    ~CrtAdapter() override;

    // DisplayAdapter.
    void attach(Machine& machine) override;
    const DisplayTiming& timing() const override { return timing_; }
    uint64_t frameOriginNs() const override { return frameOriginNs_; }
    uint32_t modeSetCount() const override { return modeSets_; }
    void transferState(StateIo& io) override;

    // The card's eight ports from (CRTC index port & ~7).
    uint8_t in8(uint16_t port) override;
    void out8(uint16_t port, uint8_t value) override;

    uint16_t crtcIndexPort() const { return crtcIndexPort_; }
    uint16_t modeControlPort() const { return uint16_t(crtcIndexPort_ + 4); }
    uint16_t statusPort() const { return uint16_t(crtcIndexPort_ + 6); }
    const Mc6845& crtc() const { return crtc_; }
    uint8_t modeControl() const { return modeControl_; }

    // Display memory, as the BIOS and the renderer reach it.
    std::span<uint8_t> memory() { return memory_; }
    std::span<const uint8_t> memory() const { return memory_; }
    const FontSets& fonts() const { return fonts_; }
    Machine& machine() { return *machine_; }
    void countModeSet() { ++modeSets_; }

    // What the system ROM's video services offer for this card, and the equipment word's
    // bits 5-4 (initial video mode) it stands for.
    virtual std::span<const PcVideoMode> biosModes() const = 0;
    virtual uint16_t equipmentVideoBits() const = 0;

    // Frames since the current timing began (blinking follows them).
    uint64_t frameNumber() const;
    // The mode number the BIOS data area holds.
    uint8_t biosMode() const;

  protected:
    // The card's own ports beyond the 6845 and the mode control register.
    virtual bool cardOut(uint16_t port, uint8_t value) = 0;
    virtual std::optional<uint8_t> cardIn(uint16_t port) = 0;
    // The character clock: dots per character and the dot clock, from the mode control.
    virtual unsigned dotsPerCharacter() const = 0;
    virtual uint64_t dotClockHz() const = 0;
    // Maps display memory (and nothing where the card has none) into the address space.
    virtual void mapMemory(AddressSpace& space) = 0;
    virtual void modeControlChanged() {}

    BeamState beam() const;
    void remapMemory();

    // Sizes the picture (within what a monitor could show) and clears it to black.
    static void startFrame(RgbImage& out, int width, int height);
    // With the video enable bit of the mode control clear the monitor shows black.
    void blankUnlessVideoEnabled(RgbImage& out) const;
    // Blinking text is hidden in every other 16-frame period.
    bool blinkingTextHidden() const;
    // The 6845's cursor: steady, off, or blinking every 8 frames.
    bool cursorShown() const;
    void timingChanged();

  private:
    FontSets fonts_;
    uint16_t crtcIndexPort_;
    Mc6845 crtc_;
    uint8_t modeControl_ = 0;
    std::vector<uint8_t> memory_;
    std::unique_ptr<PcVideoBios> bios_;
    Machine* machine_ = nullptr;
    DisplayTiming timing_;
    uint64_t frameOriginNs_ = 0;
    uint32_t modeSets_ = 0;
};

} // namespace vpc
