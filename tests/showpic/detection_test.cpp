// The viewer's own adapter detection on machines that answer each of its tests either way,
// with the port tests it gets to in order: the first that succeeds decides.
#include "showpic/adapters.h"
#include "viewer_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace showpic::testing {
namespace {

// The chip-set tests that write ports, in the order they run, each known by its first
// write: the Trident version index, the Oak test value, the Tseng key, the Tseng CRTC
// register 33h.
const PortTap::Write chipProbes[] = {{0x3C4, 0x0B}, {0x3DE, 0x1A}, {0x3BF, 0x03}, {0x3D4, 0x33}};

// How many of the probes ran, checking that they ran in that order.
unsigned probesRun(const std::vector<PortTap::Write>& writes) {
    unsigned seen = 0;
    for (const PortTap::Write& w : writes) {
        for (unsigned p = 0; p < std::size(chipProbes); ++p)
            if (w.port == chipProbes[p].port && w.value == chipProbes[p].value) {
                EXPECT_EQ(p, seen) << "probe " << p << " out of order";
                seen = std::max(seen, p + 1);
            }
    }
    return seen;
}

// A text the card's video ROM holds besides its own, at C000:offset: another make's
// signature, as a card that answers two of the tests carries it.
struct RomText {
    uint16_t offset;
    std::string_view text;
};

constexpr RomText paradiseText{0x7D, "VGA="}, atiText{0x31, "761295520"};

struct DetectionCase {
    const char* what;
    const char* machine;
    std::function<void(vpc::DisplayOptions&)> answers; // how this card differs from the standard
    int16_t adapter;                                   // DetectAdapter
    int16_t superVga; // DetectSuperVga, asked only where a VGA was found
    unsigned probes;  // chip-set tests with ports that DetectSuperVga got to
    std::vector<RomText> rom = {};
};

// The machine of a case, its ROM holding the case's texts too.
std::unique_ptr<ViewerMachine> machineFor(const DetectionCase& c, const std::string& tail) {
    vpc::PcConfig config = onMachine(c.machine);
    c.answers(config.display);
    auto pc = std::make_unique<ViewerMachine>(vpc::embeddedPictureFile(), tail,
                                              std::vector<vpc::ScriptedKey>{}, config);
    for (const RomText& t : c.rom) {
        uint32_t at = 0xC0000 + t.offset;
        std::copy(t.text.begin(), t.text.end(),
                  pc->machine().memory.writableBacking(at, uint32_t(t.text.size())));
    }
    return pc;
}

std::ostream& operator<<(std::ostream& out, const DetectionCase& c) {
    return out << c.what;
}

void standard(vpc::DisplayOptions&) {}

auto tridentVersion(uint8_t version) {
    return [version](vpc::DisplayOptions& o) { o.tridentVersion = version; };
}

auto vesaModes(vpc::VesaModeList modes) {
    return [modes](vpc::DisplayOptions& o) { o.vesaModeList = modes; };
}

const DetectionCase detectionCases[] = {
    {"a VGA", "vga", standard, 9, 9, 3},
    {"a VESA BIOS", "vesa", standard, 9, 0x101, 0},
    {"a VESA BIOS listing 101h second", "vesa", vesaModes({0x100, 0x101, 0xFFFF, 0}), 9, 0x101, 0},
    {"a VESA BIOS without 101h", "vesa", vesaModes({0x100, 0x103, 0xFFFF, 0x101}), 9, 9, 3},
    {"a VESA BIOS with an empty list", "vesa", vesaModes({0xFFFF, 0x101, 0, 0}), 9, 9, 3},
    {"a Paradise", "paradise", standard, 9, 0x5F, 0},
    {"an ATI", "ati", standard, 9, 0x62, 0},
    {"a Trident 8900", "trident", standard, 9, 0x5D, 1},
    {"a Trident of version 02h", "trident", tridentVersion(0x02), 9, 9, 1},
    {"a Trident of version 03h", "trident", tridentVersion(0x03), 9, 0x5D, 1},
    {"a Trident of version 13h", "trident", tridentVersion(0x13), 9, 0x5D, 1},
    {"a Trident of version 23h", "trident", tridentVersion(0x23), 9, 0x5D, 1},
    {"a Trident of version 83h", "trident", tridentVersion(0x83), 9, 0x5D, 1},
    {"a Trident of version 93h", "trident", tridentVersion(0x93), 9, 0x5D, 1},
    {"a Trident of version 05h", "trident", tridentVersion(0x05), 9, 9, 3},
    {"a VESA BIOS on a Paradise", "vesa", standard, 9, 0x101, 0, {paradiseText}},
    {"a VESA BIOS without 101h on a Paradise",
     "vesa",
     vesaModes({0x100, 0xFFFF, 0, 0}),
     9,
     0x5F,
     0,
     {paradiseText}},
    {"a VESA BIOS on an ATI", "vesa", standard, 9, 0x101, 0, {atiText}},
    {"a ROM with both signatures", "vga", standard, 9, 0x5F, 0, {atiText, paradiseText}},
    {"an ATI signature on a Trident", "trident", standard, 9, 0x62, 0, {atiText}},
    {"an Oak", "oak", standard, 9, 0x53, 2},
    {"an ET4000", "et4000", standard, 9, 0x2E, 4},
    {"a Tseng without CRTC register 33h", "et4000",
     [](vpc::DisplayOptions& o) { o.et4000StartAddressHeld = false; }, 9, 9, 4},
    {"an EGA", "ega", standard, 3, 0, 0},
    {"a CGA", "cga", standard, 1, 0, 0},
    {"a Hercules card", "hercules", standard, 7, 0, 0},
    {"an MDA", "mda", standard, -1, 0, 0},
};

class Detection : public ::testing::TestWithParam<DetectionCase> {};

TEST_P(Detection, FindsWhatTheCardAnswers) {
    const DetectionCase& c = GetParam();
    std::unique_ptr<ViewerMachine> machine = machineFor(c, "");
    ViewerMachine& pc = *machine;
    PortTap tap(pc.machine(), {0x3C4, 0x3DE, 0x3BF, 0x3D4, 0x3B4});
    int16_t adapter = 0, superVga = 0;
    pc.run([&] {
        adapter = DetectAdapter();
        if (adapter == adapter::vga) superVga = DetectSuperVga();
    });
    EXPECT_EQ(adapter, c.adapter);
    EXPECT_EQ(superVga, c.superVga);
    EXPECT_EQ(probesRun(tap.writes), c.probes);
}

INSTANTIATE_TEST_SUITE_P(Cards, Detection, ::testing::ValuesIn(detectionCases),
                         [](const auto& info) { return nameFrom(info.param.what); });

// The cards that look like a super-VGA to some test but give plain VGA: the 640 x 480
// picture shows its top-left corner in the 320 x 200 256-colour mode.
TEST(PlainVgaCards, ShowThePictureIn320x200) {
    for (const DetectionCase& c : detectionCases) {
        if (c.superVga != adapter::vga || std::string(c.machine) == "vga") continue;
        std::unique_ptr<ViewerMachine> pc = machineFor(c, " /DIS /W00");
        EXPECT_EQ(pc->runViewer().code, 0) << c.what;
        EXPECT_EQ(AdapterCode, adapter::vga) << c.what;
        EXPECT_EQ(bankedMode, 0) << c.what;
        EXPECT_EQ(pc->videoMode(), 0x13) << c.what;
    }
}

} // namespace
} // namespace showpic::testing
