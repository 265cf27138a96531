// Paradise PVGA1A: the registers PR0A-PR5 at graphics controller indices 09h-0Fh. PR5 holds
// the lock: with 5 in its low three bits PR0A-PR4 take writes, otherwise they keep their
// values. PR0A moves the window in 4 KB steps; PR3 adds start address bits 16 and 17. The
// BIOS sets 640 x 480 x 256 as mode 5Fh and carries "VGA=" at C000:007Dh.
#include "platform/vga/chips/chip_sets.h"
#include "platform/vga/chips/extended_registers.h"
#include "platform/vga/chips/super_vga.h"

namespace vpc {

namespace {

constexpr uint8_t pr0a = 0x09, pr0b = 0x0A, pr3 = 0x0D, pr5 = 0x0F;
constexpr uint8_t unlockValue = 0x05;
constexpr uint32_t bankUnit = 4 * 1024;

constexpr std::array<ExtendedRegisterInfo, 7> paradiseRegisters = {{
    {0x09, "PR0A address offset A", 0x7F, 0x00},
    {0x0A, "PR0B address offset B", 0x7F, 0x00},
    {0x0B, "PR1 memory size", 0x0F, 0x80}, // bits 7-6 read the 512 KB fitted
    {0x0C, "PR2 video select", 0xFF, 0x00},
    {0x0D, "PR3 CRT control", 0xFF, 0x00},
    {0x0E, "PR4 video control", 0xFF, 0x00},
    {0x0F, "PR5 lock", 0x07, 0x00},
}};

class ParadiseVga : public SuperVga {
  public:
    explicit ParadiseVga(const FontSets& fonts) : SuperVga(fonts, 512 * 1024) {}

    void transferState(StateIo& io) override {
        SuperVga::transferState(io);
        io.field(pr_);
    }

    void programForMode(const VideoMode&) override {
        writeIndexed(0x3CE, pr5, unlockValue);
        writeIndexed(0x3CE, pr0a, 0x00);
        writeIndexed(0x3CE, pr0b, 0x00);
    }

  protected:
    bool extendedOut(uint16_t port, uint8_t value) override {
        if (port != GraphicsController::dataPort) return false;
        uint8_t index = registers().graphics.regs.index();
        if (!pr_.has(index)) return false;
        if (index == pr5 || unlocked()) pr_.write(index, value);
        if (index == pr0a) mapBanks(pr_[pr0a] * bankUnit, pr_[pr0a] * bankUnit);
        return true;
    }
    std::optional<uint8_t> extendedIn(uint16_t port) override {
        if (port != GraphicsController::dataPort) return std::nullopt;
        return pr_.read(registers().graphics.regs.index());
    }
    CrtcExtensions crtcExtensions() const override {
        return {uint32_t((pr_[pr3] >> 3) & 3) << 16, 0};
    }
    std::unique_ptr<VideoBios> makeBios() override {
        return std::make_unique<SuperVgaBios>(
            *this, 0x5F,
            std::initializer_list<RomText>{{0x1E, "Paradise PVGA1A VGA BIOS"}, {0x7D, "VGA="}});
    }

  private:
    bool unlocked() const { return (pr_[pr5] & 0x07) == unlockValue; }

    ExtendedRegisterFile<paradiseRegisters.size()> pr_{paradiseRegisters};
};

} // namespace

std::unique_ptr<DisplayAdapter> makeParadiseAdapter(const FontSets& fonts) {
    return std::make_unique<ParadiseVga>(fonts);
}

} // namespace vpc
