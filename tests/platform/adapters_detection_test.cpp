// What the viewer's adapter tests read on every machine: each test done step by step as the
// viewer does it (BIOS calls, display memory, ROM texts, ports), what each reads, and the
// adapter code the two detection sequences give. Only the intended machine answers each.
#include "tests/platform/adapters_fixture.h"

#include <cstring>

namespace vpc::adapters_test {
namespace {

// The answers of the single tests.
struct Readings {
    bool functionality; // INT 10h AX=1B00h came back with AL = 1Bh
    bool memory;        // 16 words written at A000:0000 read back
    uint8_t biosMode;   // INT 10h AH=0Fh
    bool verticalSync;  // port 3BAh bit 7 read 1 before a clock tick went by
    bool vesa101;       // AX=4F00h gave 004Fh and the mode list holds 0101h
    bool paradiseText;  // "VGA=" at C000:007Dh
    bool atiText;       // "761295520" at C000:0031h
    uint8_t tridentVersion;
    uint8_t oakReadBack;
    bool tsengAttribute; // attribute register 16h kept bit 4 inverted
    bool tsengCrtc;      // CRTC register 33h kept its low bits inverted
    bool operator==(const Readings&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Readings& r) {
    return os << "{1Bh " << r.functionality << ", memory " << r.memory << ", mode "
              << int(r.biosMode) << ", sync " << r.verticalSync << ", VESA " << r.vesa101
              << ", VGA= " << r.paradiseText << ", ATI " << r.atiText << ", Trident "
              << int(r.tridentVersion) << ", Oak " << int(r.oakReadBack) << ", Tseng "
              << r.tsengAttribute << "/" << r.tsengCrtc << "}";
}

class Detection {
  public:
    explicit Detection(AdapterMachine& pc) : pc_(pc) {}

    bool functionality() { return pc_.int10(0x1B00, 0, 0, 0, bufferSegment, 0).al() == 0x1B; }

    bool memory() {
        uint16_t word = 0xFF00;
        for (uint32_t offset = 0; offset < 32; offset += 2, word = uint16_t(~word)) {
            pc_.poke16(0xA0000 + offset, word);
            if (pc_.peek16(0xA0000 + offset) != word) return false;
        }
        return true;
    }

    uint8_t biosMode() { return pc_.int10(0x0F00).al(); }

    bool verticalSync() {
        for (;;) {
            uint32_t start = ticks();
            if (pc_.in(0x3BA) & 0x80) return true;
            if (ticks() != start) return false;
        }
    }

    bool vesa101() {
        if (pc_.int10(0x4F00, 0, 0, 0, bufferSegment, 0).ax != 0x004F) return false;
        uint32_t list = (uint32_t(pc_.peek16(buffer + 0x10)) << 4) + pc_.peek16(buffer + 0x0E);
        for (uint16_t mode; (mode = pc_.peek16(list)) != 0xFFFF; list += 2)
            if (mode == 0x0101) return true;
        return false;
    }

    bool romText(uint16_t offset, const char* text) {
        return pc_.peekText(0xC0000 + offset, std::strlen(text)) == text;
    }

    uint8_t tridentVersion() {
        pc_.out(0x3C4, 0x0B);
        pc_.machine.clock.advance(1000); // the short I/O delay
        return pc_.in(0x3C5);
    }

    uint8_t oakReadBack() {
        pc_.out(0x3DE, 0x1A);
        return pc_.in(0x3DE);
    }

    bool tsengAttribute() {
        bool colour = pc_.in(0x3CC) & 1;
        uint16_t mode = colour ? 0x3D8 : 0x3B8, status = colour ? 0x3DA : 0x3BA;
        pc_.out(0x3BF, 0x03);
        pc_.out(mode, 0xA0);
        pc_.in(status);
        pc_.machine.io.in16(0x3C0);
        pc_.out(0x3C0, 0x36);
        uint8_t saved = pc_.in(0x3C1);
        pc_.in(status);
        pc_.out(0x3C0, 0x36);
        pc_.out(0x3C0, uint8_t(saved ^ 0x10));
        pc_.in(status);
        pc_.out(0x3C0, 0x36);
        uint8_t readBack = pc_.in(0x3C1);
        pc_.in(status);
        pc_.out(0x3C0, 0x36);
        pc_.out(0x3C0, saved);
        return readBack != saved;
    }

    bool tsengCrtc() {
        uint16_t index = (pc_.in(0x3CC) & 1) ? 0x3D4 : 0x3B4;
        pc_.out(index, 0x33);
        uint8_t saved = pc_.in(uint16_t(index + 1));
        pc_.out(uint16_t(index + 1), uint8_t(saved ^ 0x0F));
        uint8_t changed = pc_.in(uint16_t(index + 1));
        pc_.out(uint16_t(index + 1), saved);
        return (changed & 0x0F) != (saved & 0x0F);
    }

    Readings all() {
        Readings r{};
        r.functionality = functionality();
        r.memory = memory();
        r.biosMode = biosMode();
        r.verticalSync = r.biosMode == 7 && verticalSync();
        r.vesa101 = vesa101();
        r.paradiseText = romText(0x7D, "VGA=");
        r.atiText = romText(0x31, "761295520");
        r.tridentVersion = tridentVersion();
        r.oakReadBack = oakReadBack();
        r.tsengAttribute = tsengAttribute();
        r.tsengCrtc = tsengCrtc();
        return r;
    }

    // The two sequences, each test in its order, the first that succeeds deciding.
    int detectAdapter() {
        if (functionality()) return 9;
        if (memory()) return 3;
        if (biosMode() != 7) return 1;
        return verticalSync() ? 7 : -1;
    }
    int detectSuperVga() {
        if (vesa101()) return 0x101;
        if (romText(0x7D, "VGA=")) return 0x5F;
        if (romText(0x31, "761295520")) return 0x62;
        uint8_t version = tridentVersion();
        if (version == 0x02) return 9;
        for (uint8_t v : {0x03, 0x04, 0x13, 0x23, 0x83, 0x93})
            if (version == v) return 0x5D;
        uint8_t oak = oakReadBack();
        if (oak == 0x5A || oak == 0x7A) return 0x53;
        if (!tsengAttribute()) return 9;
        return tsengCrtc() ? 0x2E : 9;
    }

  private:
    uint32_t ticks() {
        pc::Registers r{};
        r.ax = 0x0000;
        pc_.machine.interrupt(0x1A, r);
        return uint32_t(r.cx) << 16 | r.dx;
    }

    AdapterMachine& pc_;
};

struct MachineCase {
    const char* name;
    Readings readings;
    int adapter;
    int superVga; // 0: the viewer does not look for one there
};

std::ostream& operator<<(std::ostream& out, const MachineCase& c) {
    return out << c.name;
}

constexpr Readings vgaLike{true, false, 3, false, false, false, false, 0xFF, 0xFF, false, false};
constexpr Readings nothing{false, false, 3, false, false, false, false, 0xFF, 0xFF, false, false};

Readings with(Readings r, auto change) {
    change(r);
    return r;
}

const MachineCase machineCases[] = {
    {"vga", vgaLike, 9, 9},
    {"vesa", with(vgaLike, [](Readings& r) { r.vesa101 = true; }), 9, 0x101},
    {"paradise", with(vgaLike, [](Readings& r) { r.paradiseText = true; }), 9, 0x5F},
    {"ati", with(vgaLike, [](Readings& r) { r.atiText = true; }), 9, 0x62},
    {"trident", with(vgaLike, [](Readings& r) { r.tridentVersion = 0x04; }), 9, 0x5D},
    {"oak", with(vgaLike, [](Readings& r) { r.oakReadBack = 0x5A; }), 9, 0x53},
    {"et4000",
     with(vgaLike,
          [](Readings& r) {
              r.tsengAttribute = true;
              r.tsengCrtc = true;
          }),
     9, 0x2E},
    {"ega", with(nothing, [](Readings& r) { r.memory = true; }), 3, 0},
    {"cga", nothing, 1, 0},
    {"hercules",
     with(nothing,
          [](Readings& r) {
              r.biosMode = 7;
              r.verticalSync = true;
          }),
     7, 0},
    {"mda", with(nothing, [](Readings& r) { r.biosMode = 7; }), -1, 0},
};

class EveryMachine : public ::testing::TestWithParam<MachineCase> {};

TEST_P(EveryMachine, EachTestReadsWhatThisAdapterAnswers) {
    AdapterMachine pc(GetParam().name);
    EXPECT_EQ(Detection(pc).all(), GetParam().readings);
}

TEST_P(EveryMachine, TheDetectionSequencesFindThisAdapter) {
    AdapterMachine pc(GetParam().name);
    Detection detection(pc);
    EXPECT_EQ(detection.detectAdapter(), GetParam().adapter);
    if (GetParam().superVga) {
        EXPECT_EQ(detection.detectSuperVga(), GetParam().superVga);
        EXPECT_EQ(detection.detectSuperVga(), GetParam().superVga) << "and again, the same";
    }
}

INSTANTIATE_TEST_SUITE_P(Adapters, EveryMachine, ::testing::ValuesIn(machineCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vpc::adapters_test
