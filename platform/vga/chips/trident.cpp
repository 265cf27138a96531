// Trident TVGA 8900C: extended sequencer registers 0Bh-0Fh and CRTC registers 1Eh and 1Fh.
// Index 0Bh reads the chip version (04h) and switches 0Dh and 0Eh to their new-mode
// meaning; writing it switches them back to the old one. In new mode 0Eh bits 0-3 are the
// 64 KB bank, written with bit 1 inverted and read back as the bank. CRTC 1Eh bit 5 is start
// address bit 16. The BIOS sets 640 x 480 x 256 as mode 5Dh.
#include "platform/vga/chips/chip_sets.h"
#include "platform/vga/chips/extended_registers.h"
#include "platform/vga/chips/super_vga.h"

namespace vpc {

namespace {

constexpr uint8_t versionIndex = 0x0B;
constexpr uint8_t modeControl2 = 0x0D, modeControl1 = 0x0E;
constexpr uint8_t bankInversion = 0x02;

// Sequencer registers that do not change meaning with the mode.
constexpr std::array<ExtendedRegisterInfo, 2> sequencerRegisters = {{
    {0x0C, "power-up mode 1", 0xFF, 0x00},
    {0x0F, "power-up mode 2", 0xFF, 0x00},
}};
// 0Dh and 0Eh, once for each mode.
constexpr std::array<ExtendedRegisterInfo, 2> oldModeRegisters = {{
    {0x0D, "old mode control 2", 0xFF, 0x00},
    {0x0E, "old mode control 1", 0x0F, 0x00},
}};
constexpr std::array<ExtendedRegisterInfo, 2> newModeRegisters = {{
    {0x0D, "new mode control 2", 0xFF, 0x00},
    {0x0E, "new mode control 1", 0xFF, 0x00},
}};
constexpr std::array<ExtendedRegisterInfo, 2> crtcRegisters = {{
    {0x1E, "module testing", 0xFF, 0x00},
    {0x1F, "software programming", 0xFF, 0x01}, // memory size: 512 KB
}};

class TridentVga : public SuperVga {
  public:
    TridentVga(const FontSets& fonts, uint8_t version)
        : SuperVga(fonts, 512 * 1024), version_(version) {}

    void transferState(StateIo& io) override {
        SuperVga::transferState(io);
        io.field(sequencer_);
        io.field(oldMode_);
        io.field(newModeRegs_);
        io.field(crtc_);
        io.field(newMode_);
    }

    void programForMode(const VideoMode&) override {
        readIndexed(Sequencer::indexPort, versionIndex); // new mode
        writeIndexed(Sequencer::indexPort, modeControl1, bankInversion);
    }

  protected:
    bool extendedOut(uint16_t port, uint8_t value) override {
        if (port == Sequencer::dataPort)
            return writeSequencer(registers().sequencer.regs.index(), value);
        if (isCrtcDataPort(port)) return crtc_.write(registers().crtc.regs.index(), value);
        return false;
    }
    std::optional<uint8_t> extendedIn(uint16_t port) override {
        if (port == Sequencer::dataPort) return readSequencer(registers().sequencer.regs.index());
        if (isCrtcDataPort(port)) return crtc_.read(registers().crtc.regs.index());
        return std::nullopt;
    }
    CrtcExtensions crtcExtensions() const override {
        return {uint32_t((crtc_[0x1E] >> 5) & 1) << 16, 0};
    }
    std::unique_ptr<VideoBios> makeBios() override {
        return std::make_unique<SuperVgaBios>(
            *this, 0x5D, std::initializer_list<RomText>{{0x1E, "TRIDENT TVGA 8900C BIOS"}});
    }

  private:
    bool writeSequencer(uint8_t index, uint8_t value) {
        if (index == versionIndex) {
            newMode_ = false;
            return true;
        }
        if (index == modeControl1 && newMode_) {
            newModeRegs_.write(index, uint8_t(value ^ bankInversion));
            uint32_t bank = (newModeRegs_[modeControl1] & 0x0F) * bankBytes;
            mapBanks(bank, bank);
            return true;
        }
        if (index == modeControl1 || index == modeControl2)
            return (newMode_ ? newModeRegs_ : oldMode_).write(index, value);
        return sequencer_.write(index, value);
    }
    std::optional<uint8_t> readSequencer(uint8_t index) {
        if (index == versionIndex) {
            newMode_ = true;
            return version_;
        }
        if (index == modeControl1 || index == modeControl2)
            return (newMode_ ? newModeRegs_ : oldMode_).read(index);
        return sequencer_.read(index);
    }

    ExtendedRegisterFile<sequencerRegisters.size()> sequencer_{sequencerRegisters};
    ExtendedRegisterFile<oldModeRegisters.size()> oldMode_{oldModeRegisters};
    ExtendedRegisterFile<newModeRegisters.size()> newModeRegs_{newModeRegisters};
    ExtendedRegisterFile<crtcRegisters.size()> crtc_{crtcRegisters};
    uint8_t version_;
    bool newMode_ = false;
};

} // namespace

std::unique_ptr<DisplayAdapter> makeTridentAdapter(const FontSets& fonts, uint8_t version) {
    return std::make_unique<TridentVga>(fonts, version);
}

} // namespace vpc
