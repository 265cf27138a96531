// The VGA display adapter: the register blocks, 256 KB of display memory, the renderer and
// the video BIOS, with the raster timing derived from what the registers program.
//
// Later chips build on this core: a super-VGA derives from VgaAdapter, answers its extra
// ports and indices in extendedOut/extendedIn, sets memory banks through memory().setBanks,
// may bring more display memory and other dot clocks, adds display address bits through
// crtcExtensions(), and supplies a VideoBios that adds its modes and INT 10h functions.
// The EGA builds on it too, with the colours straight from the attribute controller.
#pragma once

#include "platform/core/display_adapter.h"
#include "platform/core/io_bus.h"
#include "platform/fonts/font_sets.h"
#include "platform/vga/vga_memory.h"
#include "platform/vga/vga_registers.h"
#include "platform/vga/vga_render.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace vpc {

class Machine;
class VideoBios;

class VgaAdapter : public DisplayAdapter, public PortDevice {
  public:
    explicit VgaAdapter(const FontSets& fonts, uint32_t memoryBytes = VgaMemory::vgaBytes,
                        ColourPath colours = ColourPath::Dac);
    ~VgaAdapter() override;

    // DisplayAdapter.
    void attach(Machine& machine) override;
    void render(RgbImage& out) override;
    const DisplayTiming& timing() const override { return timing_; }
    uint64_t frameOriginNs() const override { return frameOriginNs_; }
    uint32_t modeSetCount() const override { return modeSets_; }
    std::string describeMode() const override;
    void transferState(StateIo& io) override;

    // The ports 3B0h-3DFh. The bus charges the program's accesses; the video BIOS calls
    // these directly, as its own I/O costs nothing beyond the service.
    uint8_t in8(uint16_t port) override;
    void out8(uint16_t port, uint8_t value) override;
    void writeIndexed(uint16_t indexPort, uint8_t index, uint8_t value);
    uint8_t readIndexed(uint16_t indexPort, uint8_t index);

    const VgaRegisters& registers() const { return regs_; }
    VgaMemory& memory() { return memory_; }
    const VgaMemory& memory() const { return memory_; }
    const FontSets& fonts() const { return fonts_; }
    Machine& machine() { return *machine_; }
    VideoBios& bios() { return *bios_; }

    // Frames since the current timing began.
    uint64_t frameNumber() const;
    void countModeSet() { ++modeSets_; }

  protected:
    // Ports or indices beyond the VGA's: return true (or a value) when they were the chip's.
    virtual bool extendedOut(uint16_t port, uint8_t value);
    virtual std::optional<uint8_t> extendedIn(uint16_t port);
    // The dot clock the misc output selects.
    virtual uint64_t dotClockHz() const;
    virtual std::unique_ptr<VideoBios> makeBios();
    // Display address bits beyond the VGA's 16 (start) and 8 (offset).
    virtual CrtcExtensions crtcExtensions() const { return {}; }
    // The CRTC's data port at the address the misc output selects.
    bool isCrtcDataPort(uint16_t port) const {
        return port == uint16_t(regs_.general.crtcIndexPort() + 1);
    }

    VgaRegisters& mutableRegisters() { return regs_; }
    // After a register write: remap display memory, re-derive the raster timing.
    void memoryDecodeChanged();
    void timingChanged();

  private:
    bool answersAt(uint16_t port) const;
    void writeSequencer(uint8_t value);
    void writeCrtc(uint8_t value);
    uint8_t readInputStatus1();

    FontSets fonts_;
    VgaRegisters regs_;
    VgaMemory memory_;
    VgaRenderer renderer_;
    std::unique_ptr<VideoBios> bios_;
    Machine* machine_ = nullptr;
    DisplayTiming timing_;
    uint64_t frameOriginNs_ = 0;
    uint32_t modeSets_ = 0;
};

std::unique_ptr<DisplayAdapter> makeVgaAdapter(const FontSets& fonts);

} // namespace vpc
