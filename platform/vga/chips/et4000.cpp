// Tseng Labs ET4000: the segment select at 3CDh (write bank in bits 0-3, read bank in bits
// 4-7, 64 KB each, so reads and writes may see different memory); the attribute
// controller's register 16h; the extended CRTC registers 32h-37h and 3Fh, of which 33h
// (start address bits 16-17) and 35h are always open and the rest only after the key: 03h
// written to the Hercules compatibility register 3BFh, then A0h to the display mode control
// register (3D8h, or 3B8h with mono addresses). The BIOS sets 640 x 480 x 256 as mode 2Eh.
#include "platform/vga/chips/chip_sets.h"
#include "platform/vga/chips/extended_registers.h"
#include "platform/vga/chips/super_vga.h"

namespace vpc {

namespace {

constexpr uint16_t herculesCompatibilityPort = 0x3BF;
constexpr uint16_t segmentSelectPort = 0x3CD;
constexpr uint8_t keyCompatibility = 0x03, keyModeControl = 0xA0;
constexpr uint8_t attributeMiscellaneous = 0x16;
constexpr uint8_t startAddressExtension = 0x33, overflowHigh = 0x35;
constexpr uint8_t horizontalOverflow = 0x3F;

constexpr std::array<ExtendedRegisterInfo, 7> crtcRegisters = {{
    {0x32, "RAS/CAS configuration", 0xFF, 0x00},
    {0x33, "extended start address", 0x0F, 0x00},
    {0x34, "6845 compatibility control", 0xFF, 0x00},
    {0x35, "overflow high", 0xFF, 0x00},
    {0x36, "video system configuration 1", 0xFF, 0x00},
    {0x37, "video system configuration 2", 0xFF, 0x0B}, // 1 MB of 256K x 4 chips
    {0x3F, "horizontal overflow", 0xFF, 0x00},
}};
constexpr std::array<ExtendedRegisterInfo, 2> sequencerRegisters = {{
    {0x06, "state control", 0xFF, 0x00},
    {0x07, "auxiliary mode", 0xFF, 0xBC},
}};

class Et4000 : public SuperVga {
  public:
    Et4000(const FontSets& fonts, bool startAddressHeld)
        : SuperVga(fonts, 1024 * 1024), startAddressHeld_(startAddressHeld) {}

    void programForMode(const VideoMode&) override { out8(segmentSelectPort, 0x00); }

    void transferState(StateIo& io) override {
        SuperVga::transferState(io);
        io.field(crtc_);
        io.field(sequencer_);
        io.field(compatibility_);
        io.field(modeControl_);
        io.field(segmentSelect_);
        io.field(attributeMiscellaneous_);
    }

  protected:
    bool extendedOut(uint16_t port, uint8_t value) override {
        if (port == herculesCompatibilityPort) {
            compatibility_ = value;
            return true;
        }
        if (port == modeControlPort()) {
            modeControl_ = value;
            return true;
        }
        if (port == segmentSelectPort) {
            segmentSelect_ = value;
            mapBanks((value >> 4) * bankBytes, (value & 0x0F) * bankBytes);
            return true;
        }
        if (port == AttributeController::indexDataPort) {
            const AttributeController& attribute = registers().attribute;
            if (attribute.expectingData() &&
                (attribute.readIndex() & 0x1F) == attributeMiscellaneous)
                attributeMiscellaneous_ = value;
            return false; // the controller's flip-flop moves on as for any data write
        }
        if (isCrtcDataPort(port)) {
            uint8_t index = registers().crtc.regs.index();
            if (!crtc_.has(index)) return false;
            if (open(index) && (index != startAddressExtension || startAddressHeld_))
                crtc_.write(index, value);
            return true;
        }
        if (port == Sequencer::dataPort)
            return sequencer_.write(registers().sequencer.regs.index(), value);
        return false;
    }
    std::optional<uint8_t> extendedIn(uint16_t port) override {
        if (port == herculesCompatibilityPort) return compatibility_;
        if (port == segmentSelectPort) return segmentSelect_;
        if (port == AttributeController::dataReadPort &&
            (registers().attribute.readIndex() & 0x1F) == attributeMiscellaneous)
            return attributeMiscellaneous_;
        if (isCrtcDataPort(port)) {
            uint8_t index = registers().crtc.regs.index();
            if (!crtc_.has(index)) return std::nullopt;
            return open(index) ? crtc_[index] : uint8_t(0xFF);
        }
        if (port == Sequencer::dataPort) return sequencer_.read(registers().sequencer.regs.index());
        return std::nullopt;
    }
    CrtcExtensions crtcExtensions() const override {
        return {uint32_t(crtc_[startAddressExtension] & 3) << 16,
                uint32_t((crtc_[horizontalOverflow] >> 7) & 1) << 8};
    }
    std::unique_ptr<VideoBios> makeBios() override {
        return std::make_unique<SuperVgaBios>(
            *this, 0x2E, std::initializer_list<RomText>{{0x1E, "Tseng Labs ET4000 BIOS"}});
    }

  private:
    uint16_t modeControlPort() const {
        return registers().general.colourAddresses() ? 0x3D8 : 0x3B8;
    }
    bool keyed() const {
        return compatibility_ == keyCompatibility && modeControl_ == keyModeControl;
    }
    bool open(uint8_t index) const {
        return keyed() || index == startAddressExtension || index == overflowHigh;
    }

    ExtendedRegisterFile<crtcRegisters.size()> crtc_{crtcRegisters};
    ExtendedRegisterFile<sequencerRegisters.size()> sequencer_{sequencerRegisters};
    uint8_t compatibility_ = 0;
    uint8_t modeControl_ = 0;
    uint8_t segmentSelect_ = 0;
    uint8_t attributeMiscellaneous_ = 0;
    bool startAddressHeld_;
};

} // namespace

std::unique_ptr<DisplayAdapter> makeEt4000Adapter(const FontSets& fonts, bool startAddressHeld) {
    return std::make_unique<Et4000>(fonts, startAddressHeld);
}

} // namespace vpc
