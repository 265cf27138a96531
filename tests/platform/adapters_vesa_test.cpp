// The VESA BIOS of the vesa machine: the controller and mode information blocks, mode 101h,
// and the window moved by function 05h and by the window function's far call, with the
// window granularity the host option sets.
#include "tests/platform/adapters_fixture.h"

#include "platform/vga/vga_adapter.h"

#include <algorithm>
#include <vector>

namespace vpc::adapters_test {
namespace {

constexpr uint32_t a000 = 0xA0000;

class Vesa : public ::testing::Test {
  protected:
    explicit Vesa(uint32_t granularityKb = 64) : pc("vesa", DisplayOptions{granularityKb}) {}

    VgaAdapter& vga() { return static_cast<VgaAdapter&>(pc.machine.display()); }
    // Display memory in 256-colour order: byte n is pixel n.
    uint8_t displayByte(uint32_t offset) { return vga().memory().store()[offset]; }

    pc::Registers controllerInformation() { return pc.int10(0x4F00, 0, 0, 0, bufferSegment, 0); }
    pc::Registers modeInformation(uint16_t mode) {
        return pc.int10(0x4F01, 0, mode, 0, bufferSegment, 0x100);
    }
    uint32_t far(uint32_t at) { return (uint32_t(pc.peek16(at + 2)) << 4) + pc.peek16(at); }

    AdapterMachine pc;
};

class VesaFineWindow : public Vesa {
  protected:
    VesaFineWindow() : Vesa(4) {}
};

TEST_F(Vesa, ControllerInformationHasTheSignatureAndListsMode101h) {
    pc::Registers r = controllerInformation();
    EXPECT_EQ(r.ax, 0x004F);
    EXPECT_EQ(pc.peekText(buffer, 4), "VESA");
    EXPECT_GE(pc.peek16(buffer + 0x04), 0x0102);
    EXPECT_GE(pc.peek16(buffer + 0x12), 8) << "512 KB or more, in 64 KB blocks";
    EXPECT_NE(pc.peekText(far(buffer + 0x06), 32).find("VESA"), std::string::npos)
        << "the OEM string";
    EXPECT_EQ(pc.peek16(buffer + 0x10), 0xC000) << "the mode list lies in the ROM";
    std::vector<uint16_t> modes;
    for (uint32_t at = far(buffer + 0x0E); pc.peek16(at) != 0xFFFF && modes.size() < 64; at += 2)
        modes.push_back(pc.peek16(at));
    EXPECT_NE(std::find(modes.begin(), modes.end(), 0x0101), modes.end());
}

TEST_F(Vesa, ModeInformationDescribesTheBankedMode) {
    pc::Registers r = modeInformation(0x0101);
    EXPECT_EQ(r.ax, 0x004F);
    uint32_t info = buffer + 0x100;
    EXPECT_EQ(pc.peek16(info + 0x00) & 0x19, 0x19) << "supported, colour, graphics";
    EXPECT_EQ(pc.peek(info + 0x02) & 0x07, 0x07) << "window A readable and writable";
    EXPECT_EQ(pc.peek16(info + 0x04), 64) << "granularity";
    EXPECT_EQ(pc.peek16(info + 0x06), 64) << "window size";
    EXPECT_EQ(pc.peek16(info + 0x08), 0xA000);
    EXPECT_EQ(pc.peek16(info + 0x0E), 0xC000) << "window function segment";
    EXPECT_EQ(pc.peek16(info + 0x10), 640) << "bytes per line";
    EXPECT_EQ(pc.peek16(info + 0x12), 640);
    EXPECT_EQ(pc.peek16(info + 0x14), 480);
    EXPECT_EQ(pc.peek(info + 0x19), 8) << "bits per pixel";
    EXPECT_EQ(pc.peek(info + 0x1B), 4) << "packed pixels";
    EXPECT_EQ(modeInformation(0x0103).ax, 0x014F) << "a mode it does not have";
}

TEST_F(Vesa, Mode101hIsSetAndShowsAtItsNativeSize) {
    EXPECT_EQ(pc.int10(0x4F02, 0x0101).ax, 0x004F);
    RgbImage image = pc.rendered();
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 480);
    EXPECT_EQ(pc.machine.display().describeMode(), "VESA mode 101h, 640 x 480, 256 colours");
    EXPECT_EQ(pc.int10(0x4F03).bx, 0x0101);
    EXPECT_EQ(pc.int10(0x4F02, 0x0103).ax, 0x014F);
    EXPECT_EQ(pc.int10(0x4F02, 0x0003).ax, 0x004F) << "the VGA's modes through 02h";
    EXPECT_EQ(pc.int10(0x0F00).al(), 0x03);
    EXPECT_EQ(pc.int10(0x4F03).bx, 0x0003);
}

// Window positions count granules: with 64 KB ones position n is the n-th 64 KB, up to
// the last 64 KB of the 1 MB; a position past the end is refused and the window stays.
TEST_F(Vesa, Function05hMovesTheWindowToThe64KbItNames) {
    pc.int10(0x4F02, 0x0101);
    for (uint16_t bank = 0; bank < 16; ++bank) {
        EXPECT_EQ(pc.int10(0x4F05, 0x0000, 0, bank).ax, 0x004F);
        pc.poke(a000 + 0x1234, uint8_t(0x40 + bank));
        EXPECT_EQ(displayByte(bank * 0x10000u + 0x1234), 0x40 + bank) << bank;
        EXPECT_EQ(pc.peek(a000 + 0x1234), 0x40 + bank);
        EXPECT_EQ(pc.int10(0x4F05, 0x0100).dx, bank);
    }
    EXPECT_EQ(pc.int10(0x4F05, 0x0000, 0, 16).ax, 0x014F) << "position 16 lies past the 1 MB";
    EXPECT_EQ(pc.int10(0x4F05, 0x0100).dx, 15);
    EXPECT_EQ(pc.peek(a000 + 0x1234), 0x40 + 15);
    EXPECT_EQ(pc.int10(0x4F05, 0x0001, 0, 1).ax, 0x014F) << "there is no window B";
}

TEST_F(VesaFineWindow, PositionsCountTheGranularityAndTheFarCallMovesTheWindowToo) {
    pc.int10(0x4F02, 0x0101);
    pc.int10(0x4F01, 0, 0x0101, 0, bufferSegment, 0);
    EXPECT_EQ(pc.peek16(buffer + 0x04), 4);
    pc::FarPointer function{pc.peek16(buffer + 0x0E), pc.peek16(buffer + 0x0C)};
    ASSERT_TRUE(pc.machine.routines.has(function));

    pc.int10(0x4F05, 0x0000, 0, 48); // bank 3 as position 48
    pc.poke(a000, 0x33);
    EXPECT_EQ(displayByte(0x30000), 0x33);

    pc::Registers r{};
    r.bx = 0x0000;
    r.dx = 17; // 68 KB: a window that starts 4 KB into bank 1
    pc.machine.farCall(function, r);
    pc.poke(a000, 0x17);
    EXPECT_EQ(displayByte(0x11000), 0x17);
    EXPECT_EQ(pc.int10(0x4F05, 0x0100).dx, 17);
}

// Line 102 starts at FF00h: 256 pixels in bank 0, the rest in bank 1.
TEST_F(Vesa, TheBankedPictureShowsEveryBankInItsPlace) {
    pc.int10(0x4F02, 0x0101);
    pc.out(0x3C8, 9);
    for (uint8_t c : {63, 32, 0})
        pc.out(0x3C9, c);
    auto plot = [&](uint32_t x, uint32_t y) {
        uint32_t at = y * 640 + x;
        pc.int10(0x4F05, 0, 0, uint16_t(at >> 16));
        pc.poke(a000 + (at & 0xFFFF), 9);
    };
    plot(255, 102);
    plot(256, 102);
    plot(639, 479);
    RgbImage image = pc.rendered();
    EXPECT_EQ(pixelAt(image, 255, 102), (Rgb{255, 130, 0}));
    EXPECT_EQ(pixelAt(image, 256, 102), (Rgb{255, 130, 0}));
    EXPECT_EQ(pixelAt(image, 639, 479), (Rgb{255, 130, 0}));
    EXPECT_EQ(pixelAt(image, 257, 102), (Rgb{0, 0, 0}));
}

} // namespace
} // namespace vpc::adapters_test
