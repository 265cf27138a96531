// The show's palette: the logo's shades, the star ramp, the greeting colour and the bar
// ramps, each written with its own index in the table's order, with every other entry left
// as the mode set made it.
#include "tests/demo/show_fixture.h"
#include "tests/demo/standard_palette.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <utility>
#include <vector>

namespace demo_test {
namespace {

using namespace demo;

// What SetUpPalette writes, entry by entry; in ascending order, which is also the order the
// entries are written in.
std::map<int, Rgb> ShowColours() {
    std::map<int, Rgb> colours = {
        {1, {52, 32, 0}},  {2, {56, 36, 0}},  {3, {60, 40, 0}},  {4, {60, 44, 8}},
        {5, {60, 52, 0}},  {6, {60, 56, 20}}, {7, {60, 60, 28}}, {41, {0, 0, 0}},
        {50, {15, 0, 15}}, {51, {18, 0, 18}}, {52, {20, 0, 20}}, {53, {23, 0, 23}},
        {54, {30, 0, 30}}, {55, {15, 13, 0}}, {56, {18, 16, 0}}, {57, {26, 22, 0}},
        {58, {33, 28, 0}}, {59, {40, 38, 0}}, {60, {0, 10, 15}}, {61, {0, 15, 20}},
        {62, {0, 20, 25}}, {63, {0, 25, 30}}, {64, {0, 30, 35}}, {65, {0, 15, 5}},
        {66, {0, 20, 10}}, {67, {0, 25, 13}}, {68, {0, 30, 15}}, {69, {0, 35, 20}},
    };
    for (int e = 8; e <= 39; ++e)
        colours[e] = {0, 63 - 2 * (e - 8), 63 - 2 * (e - 8)};
    return colours;
}

Rgb Of(const vpc::DacColour& c) {
    return {c.red, c.green, c.blue};
}

// Stands in front of the VGA's ports 3C0h..3DFh and records every access the program makes.
class PortRecorder : public vpc::PortDevice {
  public:
    struct Access {
        bool write;
        uint16_t port;
        uint8_t value;
        bool operator==(const Access&) const = default;
    };

    explicit PortRecorder(vpc::Machine& machine) : machine_(machine) {
        for (uint16_t port = first; port <= last; ++port) {
            owners_.push_back(machine.io.owner(port));
            machine.io.claim(port, port, this);
        }
    }
    ~PortRecorder() override {
        for (uint16_t port = first; port <= last; ++port)
            machine_.io.claim(port, port, owners_[port - first]);
    }
    uint8_t in8(uint16_t port) override {
        uint8_t value = owners_[port - first]->in8(port);
        accesses.push_back({false, port, value});
        return value;
    }
    void out8(uint16_t port, uint8_t value) override {
        accesses.push_back({true, port, value});
        owners_[port - first]->out8(port, value);
    }

    std::vector<Access> accesses;

  private:
    static constexpr uint16_t first = 0x3C0, last = 0x3DF;
    vpc::Machine& machine_;
    std::vector<vpc::PortDevice*> owners_;
};

TEST_F(ShowTest, ThePaletteSetsTheShowsEntriesAndKeepsTheRest) {
    SetUpPalette();
    std::map<int, Rgb> show = ShowColours();
    std::array<Rgb, 256> standard = StandardPalette();
    for (int i = 0; i < 256; ++i) {
        Rgb expected = show.count(i) ? show[i] : standard[i];
        EXPECT_EQ(Of(pc.dac(i)), expected) << "entry " << i;
    }
}

// One DAC write per entry, each naming its own index: nothing rides on the index's advance
// after a blue, and nothing reads the status port to wait for a retrace.
TEST_F(ShowTest, EachEntryIsWrittenWithItsOwnIndexInTheTablesOrder) {
    std::vector<PortRecorder::Access> expected;
    for (const auto& [index, rgb] : ShowColours()) {
        expected.push_back({true, 0x3C8, uint8_t(index)});
        for (int component : {std::get<0>(rgb), std::get<1>(rgb), std::get<2>(rgb)})
            expected.push_back({true, 0x3C9, uint8_t(component)});
    }
    PortRecorder recorder(pc.machine);
    SetUpPalette();
    ASSERT_EQ(recorder.accesses.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const PortRecorder::Access& a = recorder.accesses[i];
        ASSERT_EQ(a, expected[i]) << "access " << i << ": " << (a.write ? "out " : "in ")
                                  << std::hex << a.port << " " << int(a.value);
    }
}

// The greeting is printed while its entry is black: on the monitor the whole Screen stays
// black, though the cells hold the glyphs' pixels.
TEST_F(ShowTest, GreetingTextIsInvisibleAfterThePaletteIsSet) {
    SetUpPalette();
    SetTextColour(41);
    SetTextCursor(19, 12);
    PrintText(TextOf("Needed for this demo"));
    ASSERT_TRUE(TextAt(pc, 19, 12, "Needed for this demo", 41));
    EXPECT_EQ(Of(pc.dac(41)), (Rgb{0, 0, 0}));

    // The shown pixels that are not black; the picture may repeat each Screen pixel.
    auto shownLit = [&] {
        vpc::RgbImage shown;
        pc.vga().render(shown);
        EXPECT_EQ(shown.rgb.size(), size_t(shown.width) * shown.height * 3);
        int lit = 0;
        for (size_t i = 0; i + 2 < shown.rgb.size(); i += 3)
            lit += (shown.rgb[i] | shown.rgb[i + 1] | shown.rgb[i + 2]) != 0;
        return shown.width * shown.height == 0 ? -1 : lit * 64000 / (shown.width * shown.height);
    };
    EXPECT_EQ(shownLit(), 0);

    int glyphPixels = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            glyphPixels += pc.pixel(x, y) == 41;
    WriteDac(41, 1, 1, 1);
    EXPECT_EQ(shownLit(), glyphPixels) << "the first fade level shows them";
}

} // namespace
} // namespace demo_test
