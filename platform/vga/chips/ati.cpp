// ATI VGA Wonder (18800): extended registers B0h-BFh behind an index/data pair of ports
// whose address the ROM gives in its word at C000:0010h (01CEh). Register B2h bits 1-4 pick
// the 64 KB bank the window shows, for reads and writes alike. The BIOS sets 640 x 480 x 256
// as mode 62h and carries "761295520" at C000:0031h.
#include "platform/core/machine.h"
#include "platform/vga/chips/chip_sets.h"
#include "platform/vga/chips/extended_registers.h"
#include "platform/vga/chips/super_vga.h"

#include <string_view>

namespace vpc {

namespace {

constexpr uint16_t indexPort = 0x01CE;
constexpr uint16_t dataPort = 0x01CF;
constexpr uint8_t bankRegister = 0xB2;

constexpr std::array<ExtendedRegisterInfo, 16> atiRegisters = {{
    {0xB0, "B0 memory and timing", 0xFF, 0x00},
    {0xB1, "B1 vertical timing", 0xFF, 0x00},
    {0xB2, "B2 bank select", 0xFF, 0x00},
    {0xB3, "B3 clock and timing", 0xFF, 0x00},
    {0xB4, "B4 emulation control", 0xFF, 0x00},
    {0xB5, "B5 CRTC shadow", 0xFF, 0x00},
    {0xB6, "B6 high resolution", 0xFF, 0x00},
    {0xB7, "B7 miscellaneous", 0xFF, 0x00},
    {0xB8, "B8 write protect", 0xFF, 0x00},
    {0xB9, "B9 clock select", 0xFF, 0x00},
    {0xBA, "BA scratch", 0xFF, 0x00},
    {0xBB, "BB configuration", 0xFF, 0x00},
    {0xBC, "BC scratch", 0xFF, 0x00},
    {0xBD, "BD scratch", 0xFF, 0x00},
    {0xBE, "BE miscellaneous", 0xFF, 0x00},
    {0xBF, "BF scratch", 0xFF, 0x00},
}};

constexpr char extendedPortWord[] = {char(indexPort & 0xFF), char(indexPort >> 8)};

class AtiVga : public SuperVga {
  public:
    explicit AtiVga(const FontSets& fonts) : SuperVga(fonts, 512 * 1024) {}

    void attach(Machine& machine) override {
        SuperVga::attach(machine);
        machine.io.claim(indexPort, dataPort, this);
    }

    void transferState(StateIo& io) override {
        SuperVga::transferState(io);
        io.field(extended_);
        io.field(index_);
    }

    void programForMode(const VideoMode&) override {
        out8(indexPort, bankRegister);
        out8(dataPort, uint8_t(in8(dataPort) & 0xE1));
    }

  protected:
    bool extendedOut(uint16_t port, uint8_t value) override {
        if (port == indexPort) {
            index_ = value;
            return true;
        }
        if (port != dataPort) return false;
        extended_.write(index_, value);
        if (index_ == bankRegister) {
            uint32_t bank = ((extended_[bankRegister] >> 1) & 0x0F) * bankBytes;
            mapBanks(bank, bank);
        }
        return true;
    }
    std::optional<uint8_t> extendedIn(uint16_t port) override {
        if (port == indexPort) return index_;
        if (port == dataPort) return extended_.read(index_).value_or(0xFF);
        return std::nullopt;
    }
    std::unique_ptr<VideoBios> makeBios() override {
        return std::make_unique<SuperVgaBios>(
            *this, 0x62,
            std::initializer_list<RomText>{
                {0x10, std::string_view(extendedPortWord, sizeof extendedPortWord)},
                {0x31, "761295520"},
                {0x40, "31"},
                {0x50, "ATI VGA WONDER BIOS"}});
    }

  private:
    ExtendedRegisterFile<atiRegisters.size()> extended_{atiRegisters};
    uint8_t index_ = 0;
};

} // namespace

std::unique_ptr<DisplayAdapter> makeAtiAdapter(const FontSets& fonts) {
    return std::make_unique<AtiVga>(fonts);
}

} // namespace vpc
