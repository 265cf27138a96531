// Oak Technologies OTI-067: extended registers behind index port 3DEh and data port 3DFh.
// The index port keeps five bits and reads back the chip version (2) in bits 5-7. Register
// 11h holds the read bank in bits 0-3 and the write bank in bits 4-7, 64 KB each; 14h bit 3
// is start address bit 16. The BIOS sets 640 x 480 x 256 as mode 53h.
#include "platform/vga/chips/chip_sets.h"
#include "platform/vga/chips/extended_registers.h"
#include "platform/vga/chips/super_vga.h"

namespace vpc {

namespace {

constexpr uint16_t indexPort = 0x3DE;
constexpr uint16_t dataPort = 0x3DF;
constexpr uint8_t chipVersion = 2 << 5; // OTI-067
constexpr uint8_t segmentRegister = 0x11;
constexpr uint8_t overflowRegister = 0x14;

constexpr std::array<ExtendedRegisterInfo, 10> oakRegisters = {{
    {0x09, "scratch 1", 0xFF, 0x00},
    {0x0A, "scratch 2", 0xFF, 0x00},
    {0x0B, "scratch 3", 0xFF, 0x00},
    {0x0C, "CRT control", 0xFF, 0x00},
    {0x0D, "miscellaneous", 0xFF, 0x80}, // bit 7: 512 KB fitted
    {0x0E, "backward compatibility", 0xFF, 0x00},
    {0x11, "segment", 0xFF, 0x00},
    {0x12, "configuration", 0xFF, 0x00},
    {0x14, "overflow", 0xFF, 0x00},
    {0x15, "half horizontal sync", 0xFF, 0x00},
}};

class OakVga : public SuperVga {
  public:
    explicit OakVga(const FontSets& fonts) : SuperVga(fonts, 512 * 1024) {}

    void transferState(StateIo& io) override {
        SuperVga::transferState(io);
        io.field(extended_);
        io.field(index_);
    }

    void programForMode(const VideoMode&) override {
        out8(indexPort, segmentRegister);
        out8(dataPort, 0x00);
    }

  protected:
    bool extendedOut(uint16_t port, uint8_t value) override {
        if (port == indexPort) {
            index_ = uint8_t(value & 0x1F);
            return true;
        }
        if (port != dataPort) return false;
        extended_.write(index_, value);
        if (index_ == segmentRegister) {
            uint8_t segments = extended_[segmentRegister];
            mapBanks((segments & 0x0F) * bankBytes, (segments >> 4) * bankBytes);
        }
        return true;
    }
    std::optional<uint8_t> extendedIn(uint16_t port) override {
        if (port == indexPort) return uint8_t(chipVersion | index_);
        if (port == dataPort) return extended_.read(index_).value_or(0xFF);
        return std::nullopt;
    }
    CrtcExtensions crtcExtensions() const override {
        return {uint32_t((extended_[overflowRegister] >> 3) & 1) << 16, 0};
    }
    std::unique_ptr<VideoBios> makeBios() override {
        return std::make_unique<SuperVgaBios>(
            *this, 0x53, std::initializer_list<RomText>{{0x1E, "OAK TECHNOLOGIES OTI-067 BIOS"}});
    }

  private:
    ExtendedRegisterFile<oakRegisters.size()> extended_{oakRegisters};
    uint8_t index_ = 0;
};

} // namespace

std::unique_ptr<DisplayAdapter> makeOakAdapter(const FontSets& fonts) {
    return std::make_unique<OakVga>(fonts);
}

} // namespace vpc
