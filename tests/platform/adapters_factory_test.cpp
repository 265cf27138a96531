// Choosing the display adapter: the names --machine takes, the default, the window
// granularity option, and a whole run on each machine.
#include "platform/frontend/runner.h"
#include "platform/hosted/display_factory.h"
#include "platform/pc.h"
#include "tests/platform/small_programs.h"
#include "tests/platform/vga_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vpc {
namespace {

TEST(DisplayFactory, EveryNameMakesAnAdapterAndNoOtherDoes) {
    const std::vector<std::string> names = {"vesa",    "vga",      "paradise", "ati",
                                            "trident", "oak",      "et4000",   "ega",
                                            "cga",     "hercules", "mda"};
    EXPECT_EQ(displayMachineNames(), names) << "the names, in the order the help lists them";
    EXPECT_EQ(defaultDisplayMachine(), "vesa");
    for (const std::string& name : names) {
        Machine machine;
        std::unique_ptr<DisplayAdapter> adapter =
            makeDisplayAdapter(name, vga_test::installedFonts());
        ASSERT_TRUE(adapter) << name;
        machine.setDisplayAdapter(std::move(adapter));
        EXPECT_FALSE(machine.display().describeMode().empty()) << name;
    }
    EXPECT_FALSE(makeDisplayAdapter("pdp11", vga_test::installedFonts()));
    EXPECT_FALSE(makeDisplayAdapter("", vga_test::installedFonts()));
}

void endsWithTheBiosMode() {
    pc::Registers r{};
    r.ax = 0x0F00;
    pc::interrupt(0x10, r);
    testing::exitWith(r.al());
}

// Ends with what tells the machines apart: the display combination code (INT 10h
// AX=1A00h: BL 08h for a VGA with a colour display, where the function exists), plus 80h
// where a VESA BIOS answers function 4F00h.
void endsWithTheAdapterKind() {
    pc::Registers r{};
    r.ax = 0x1A00;
    pc::interrupt(0x10, r);
    uint8_t code = r.al() == 0x1A ? r.bl() : 0;
    static uint8_t info[512];
    pc::FarPointer buffer = pc::addressOf(info, sizeof info);
    r = {};
    r.ax = 0x4F00;
    r.es = buffer.segment;
    r.di = buffer.offset;
    pc::interrupt(0x10, r);
    if (r.ax == 0x004F) code |= 0x80;
    testing::exitWith(code);
}

int run(std::vector<std::string> args, void (*entry)() = endsWithTheBiosMode) {
    HostedProgram program;
    program.name = "test";
    program.entry = entry;
    std::vector<const char*> argv{"test", "--headless"};
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    return runHostedProgram(program, int(argv.size()), argv.data());
}

TEST(DisplayFactory, TheRunnerBuildsTheMachineItIsTold) {
    EXPECT_EQ(run({}, endsWithTheAdapterKind), 0x88) << "the default, a VGA with a VESA BIOS";
    EXPECT_EQ(run({"--machine=vga"}, endsWithTheAdapterKind), 0x08);
    EXPECT_EQ(run({"--machine=ega"}, endsWithTheAdapterKind), 0x00);
    EXPECT_EQ(run({"--machine=hercules"}), 0x07);
    EXPECT_EQ(run({"--machine=nonesuch"}), usageExitCode);
}

TEST(DisplayFactory, TheWindowGranularityIsAPowerOfTwoUpTo64) {
    for (const char* good : {"1", "4", "64"})
        EXPECT_EQ(run({std::string("--vesa-granularity=") + good}), 0x03) << good;
    for (const char* bad : {"0", "3", "128", "x", "-4", "4k"})
        EXPECT_EQ(run({std::string("--vesa-granularity=") + bad}), usageExitCode) << bad;
}

} // namespace
} // namespace vpc
