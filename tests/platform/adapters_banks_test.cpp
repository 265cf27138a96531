// The five chip sets: each one's 640 x 480 x 256 BIOS mode, its bank switch written port by
// port as the viewer writes it, mapping the intended 64 KB of display memory into the
// window at A000h, the read and write banks apart where a chip has both, and the registers
// each chip lacks.
#include "tests/platform/adapters_fixture.h"

#include "platform/vga/vga_adapter.h"

#include <cstdio>
#include <functional>
#include <ostream>
#include <vector>

namespace vpc::adapters_test {
namespace {

constexpr uint32_t a000 = 0xA0000;

using BankSwitch = std::function<void(AdapterMachine&, uint8_t bank)>;

void paradiseBank(AdapterMachine& pc, uint8_t b) {
    pc.machine.io.out16(0x3CE, 0x050F);
    pc.machine.io.out16(0x3CE, uint16_t(b * 0x1000 + 0x0009));
}

void atiBank(AdapterMachine& pc, uint8_t b) {
    uint16_t port = pc.peek16(0xC0010);
    pc.machine.disableInterrupts();
    pc.out(port, 0xB2);
    uint8_t v = pc.in(uint16_t(port + 1));
    pc.machine.io.out16(port, uint16_t((((v & 0xE1) | (b * 2)) << 8) + 0xB2));
    pc.machine.enableInterrupts();
}

void tridentBank(AdapterMachine& pc, uint8_t b) {
    pc.out(0x3CE, 0x06);
    uint8_t v = pc.in(0x3CF);
    pc.machine.io.out16(0x3CE, uint16_t(((v | 0x04) << 8) + 0x06));
    pc.out(0x3C4, 0x0B);
    pc.in(0x3C5);
    pc.machine.io.out16(0x3C4, uint16_t(((b ^ 0x02) << 8) + 0x0E));
}

void tsengBank(AdapterMachine& pc, uint8_t b) {
    pc.out(0x3BF, 0x03);
    pc.out(0x3D8, 0xA0);
    pc.out(0x3CD, uint8_t((b & 0x0F) * 0x11));
}

void oakBank(AdapterMachine& pc, uint8_t b) {
    pc.machine.io.out16(0x3DE, uint16_t((((b & 0x0F) * 0x11) << 8) + 0x11));
}

struct ChipCase {
    const char* machine;
    uint8_t mode;
    BankSwitch select;
    uint8_t banks; // 64 KB banks of display memory
};

std::ostream& operator<<(std::ostream& out, const ChipCase& c) {
    return out << c.machine;
}

const ChipCase chipCases[] = {
    {"paradise", 0x5F, paradiseBank, 8}, {"ati", 0x62, atiBank, 8},
    {"trident", 0x5D, tridentBank, 8},   {"et4000", 0x2E, tsengBank, 16},
    {"oak", 0x53, oakBank, 8},
};

class ChipSet : public ::testing::TestWithParam<ChipCase> {
  protected:
    ChipSet() : pc(GetParam().machine) {}
    VgaAdapter& vga() { return static_cast<VgaAdapter&>(pc.machine.display()); }
    uint8_t displayByte(uint32_t offset) { return vga().memory().store()[offset]; }
    AdapterMachine pc;
};

TEST_P(ChipSet, ItsBiosModeIs640x480In256Colours) {
    const ChipCase& chip = GetParam();
    pc.setMode(chip.mode);
    EXPECT_EQ(pc.int10(0x0F00).al(), chip.mode);
    RgbImage image = pc.rendered();
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 480);
    char name[64];
    std::snprintf(name, sizeof name, "mode %02Xh, 640 x 480, 256 colours", chip.mode);
    EXPECT_EQ(pc.machine.display().describeMode(), name);
}

TEST_P(ChipSet, TheBankSwitchMapsThe64KbItNames) {
    const ChipCase& chip = GetParam();
    pc.setMode(chip.mode);
    for (uint8_t bank = 0; bank < chip.banks; ++bank) {
        chip.select(pc, bank);
        pc.poke(a000 + 0x0000, uint8_t(0x80 + bank));
        pc.poke(a000 + 0xFFFF, uint8_t(0xC0 + bank));
        EXPECT_EQ(displayByte(bank * 0x10000u), 0x80 + bank) << "bank " << int(bank);
        EXPECT_EQ(displayByte(bank * 0x10000u + 0xFFFF), 0xC0 + bank) << "bank " << int(bank);
        EXPECT_EQ(pc.peek(a000), 0x80 + bank) << "reads see the same bank";
    }
    for (uint8_t bank = 0; bank < chip.banks; ++bank) {
        chip.select(pc, bank);
        EXPECT_EQ(pc.peek(a000 + 0xFFFF), 0xC0 + bank) << "bank " << int(bank) << " kept";
    }
}

// Line 102 begins at offset FF00h of bank 0 and ends 384 bytes into bank 1.
TEST_P(ChipSet, ThePictureShowsEachBankWhereItBelongs) {
    const ChipCase& chip = GetParam();
    pc.setMode(chip.mode);
    pc.out(0x3C8, 200);
    for (uint8_t c : {10, 20, 40})
        pc.out(0x3C9, c);
    chip.select(pc, 0);
    pc.poke(a000 + 0xFFFF, 200); // line 102, x 255
    chip.select(pc, 1);
    pc.poke(a000 + 0x0000, 200); // line 102, x 256
    chip.select(pc, 4);
    pc.poke(a000 + (479 * 640 + 639 - 4 * 0x10000), 200);
    RgbImage image = pc.rendered();
    Rgb colour{40, 81, 162};
    EXPECT_EQ(pixelAt(image, 255, 102), colour);
    EXPECT_EQ(pixelAt(image, 256, 102), colour);
    EXPECT_EQ(pixelAt(image, 639, 479), colour);
    EXPECT_EQ(pixelAt(image, 254, 102), (Rgb{0, 0, 0}));
}

TEST_P(ChipSet, ASetModeStartsAtBankZero) {
    const ChipCase& chip = GetParam();
    pc.setMode(chip.mode);
    chip.select(pc, 3);
    pc.setMode(chip.mode);
    pc.poke(a000 + 5, 0x55);
    EXPECT_EQ(displayByte(5), 0x55);
}

INSTANTIATE_TEST_SUITE_P(Chips, ChipSet, ::testing::ValuesIn(chipCases),
                         [](const auto& info) { return std::string(info.param.machine); });

// The chips whose bank register holds a read bank and a write bank: read bank 2 and write
// bank 1 written as each chip takes them, and the register read back.
struct SplitBankCase {
    const char* machine;
    uint8_t mode;
    std::function<void(AdapterMachine&)> select;
    std::function<uint8_t(AdapterMachine&)> readBack;
    uint8_t expected;
};

const SplitBankCase splitBankCases[] = {
    {"et4000", 0x2E, [](AdapterMachine& pc) { pc.out(0x3CD, 0x21); },
     [](AdapterMachine& pc) { return pc.in(0x3CD); }, 0x21}, // read bank in bits 4-7
    {"oak", 0x53, [](AdapterMachine& pc) { pc.outIndexed(0x3DE, 0x11, 0x12); },
     [](AdapterMachine& pc) { return pc.inIndexed(0x3DE, 0x11); }, 0x12}, // in bits 0-3
};

std::ostream& operator<<(std::ostream& out, const SplitBankCase& c) {
    return out << c.machine;
}

class SplitBanks : public ::testing::TestWithParam<SplitBankCase> {};

TEST_P(SplitBanks, ReadAndWriteBanksAreApart) {
    const SplitBankCase& c = GetParam();
    AdapterMachine pc(c.machine);
    pc.setMode(c.mode);
    auto& vga = static_cast<VgaAdapter&>(pc.machine.display());
    c.select(pc);
    pc.poke(a000 + 0x100, 0x11);
    EXPECT_EQ(vga.memory().store()[0x10100], 0x11) << "the write goes to bank 1";
    EXPECT_EQ(vga.memory().store()[0x20100], 0x00);
    vga.memory().setPlane(0, 0x20100 / 4, 0x22); // byte 20100h: plane 0 at 8040h
    EXPECT_EQ(pc.peek(a000 + 0x100), 0x22) << "the read comes from bank 2";
    EXPECT_EQ(c.readBack(pc), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Chips, SplitBanks, ::testing::ValuesIn(splitBankCases),
                         [](const auto& info) { return std::string(info.param.machine); });

TEST(Tseng, TheExtendedCrtcRegistersWantTheKeyExcept33hAnd35h) {
    AdapterMachine pc("et4000");
    pc.out(0x3BF, 0x01);
    pc.out(0x3D8, 0x29); // no key
    pc.outIndexed(0x3D4, 0x36, 0x5A);
    EXPECT_EQ(pc.inIndexed(0x3D4, 0x36), 0xFF);
    pc.outIndexed(0x3D4, 0x33, 0x05);
    EXPECT_EQ(pc.inIndexed(0x3D4, 0x33), 0x05);
    pc.out(0x3BF, 0x03);
    pc.out(0x3D8, 0xA0);
    pc.outIndexed(0x3D4, 0x36, 0x5A);
    EXPECT_EQ(pc.inIndexed(0x3D4, 0x36), 0x5A);
}

TEST(Paradise, TheBankRegisterTakesWritesOnlyWhenUnlocked) {
    AdapterMachine pc("paradise");
    pc.setMode(0x5F);
    pc.outIndexed(0x3CE, 0x0F, 0x00); // lock
    pc.outIndexed(0x3CE, 0x09, 0x30);
    EXPECT_EQ(pc.inIndexed(0x3CE, 0x09), 0x00);
    pc.outIndexed(0x3CE, 0x0F, 0x05);
    pc.outIndexed(0x3CE, 0x09, 0x30);
    EXPECT_EQ(pc.inIndexed(0x3CE, 0x09), 0x30);
    pc.outIndexed(0x3CE, 0x09, 0x01); // 4 KB steps
    pc.poke(a000, 0x44);
    EXPECT_EQ(static_cast<VgaAdapter&>(pc.machine.display()).memory().store()[0x1000], 0x44);
}

TEST(Trident, TheBankIsWrittenWithBit1InvertedAndReadBackAsTheBank) {
    AdapterMachine pc("trident");
    pc.setMode(0x5D);
    EXPECT_EQ(pc.inIndexed(0x3C4, 0x0B), 0x04) << "the version; new mode from now on";
    pc.outIndexed(0x3C4, 0x0E, 0x03 ^ 0x02);
    EXPECT_EQ(pc.inIndexed(0x3C4, 0x0E), 0x03);
    pc.poke(a000, 0x66);
    EXPECT_EQ(static_cast<VgaAdapter&>(pc.machine.display()).memory().store()[0x30000], 0x66);
}

TEST(Oak, TheIndexReadsBackWithTheChipVersion) {
    AdapterMachine pc("oak");
    for (uint8_t index : {0x00, 0x11, 0x1A, 0x1F}) {
        pc.out(0x3DE, index);
        EXPECT_EQ(pc.in(0x3DE), 0x40 | index);
    }
}

// Registers some chip has and this one has not: each reads FFh here.
struct Absent {
    uint16_t port; // an index port (with index) or a plain port (index unused)
    int index;     // -1: a plain port
};

struct AbsentCase {
    const char* machine;
    std::vector<Absent> registers;
};

std::ostream& operator<<(std::ostream& out, const AbsentCase& c) {
    return out << c.machine;
}

const AbsentCase absentCases[] = {
    {"vga",
     {{0x3CE, 0x09},
      {0x3C4, 0x0B},
      {0x3C4, 0x0E},
      {0x3D4, 0x33},
      {0x3D4, 0x1E},
      {0x3DF, -1},
      {0x3CD, -1},
      {0x3BF, -1},
      {0x1CF, -1},
      {0x3DE, -1}}},
    {"vesa", {{0x3CE, 0x09}, {0x3C4, 0x0B}, {0x3D4, 0x33}, {0x3CD, -1}, {0x3DE, -1}}},
    {"paradise", {{0x3CE, 0x10}, {0x3C4, 0x0B}, {0x3D4, 0x33}, {0x3CD, -1}, {0x3DE, -1}}},
    {"ati", {{0x1CE, 0xA0}, {0x1CE, 0xC0}, {0x3CE, 0x09}, {0x3C4, 0x0B}, {0x3DE, -1}}},
    {"trident", {{0x3C4, 0x10}, {0x3D4, 0x20}, {0x3D4, 0x33}, {0x3CE, 0x09}, {0x3DE, -1}}},
    {"oak", {{0x3DE, 0x10}, {0x3DE, 0x13}, {0x3DE, 0x1A}, {0x3C4, 0x0B}, {0x3CD, -1}}},
    {"et4000", {{0x3D4, 0x31}, {0x3D4, 0x38}, {0x3C4, 0x08}, {0x3CE, 0x09}, {0x3DE, -1}}},
};

class MissingRegisters : public ::testing::TestWithParam<AbsentCase> {};

TEST_P(MissingRegisters, ReadFFh) {
    AdapterMachine pc(GetParam().machine);
    pc.out(0x3BF, 0x03);
    pc.out(0x3D8, 0xA0); // a Tseng key opens nothing on another chip
    for (const Absent& r : GetParam().registers) {
        uint8_t value = r.index < 0 ? pc.in(r.port) : pc.inIndexed(r.port, uint8_t(r.index));
        EXPECT_EQ(value, 0xFF) << std::hex << "port " << r.port << " index " << r.index;
        if (r.index >= 0) {
            pc.outIndexed(r.port, uint8_t(r.index), 0x12);
            EXPECT_EQ(pc.inIndexed(r.port, uint8_t(r.index)), 0xFF) << "nor does a write make it";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Chips, MissingRegisters, ::testing::ValuesIn(absentCases),
                         [](const auto& info) { return std::string(info.param.machine); });

} // namespace
} // namespace vpc::adapters_test
