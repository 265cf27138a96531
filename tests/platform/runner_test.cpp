// Whole runs of small DOS programs on the virtual PC, headless, through the same runner
// the programs' executables use: exit codes, stops, screenshots and console output.
#include "platform/frontend/runner.h"
#include "platform/pc.h"
#include "small_programs.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vpc {
namespace {

using testing::keyToExitCode;
using testing::printsAndEnds;
using testing::spinsForever;

// Mode 13h with one white pixel at (10, 20), then a key wait.
void drawsAPixel() {
    testing::setMode(0x13);
    pc::write8(0xA000, 20 * 320 + 10, 15);
    keyToExitCode();
}

int run(void (*entry)(), std::vector<std::string> args) {
    HostedProgram program;
    program.name = "test";
    program.entry = entry;
    std::vector<const char*> argv{"test"};
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    return runHostedProgram(program, int(argv.size()), argv.data());
}

TEST(Runner, ExitCodeIsTheProgramsAndScriptedKeysReachIt) {
    EXPECT_EQ(run(keyToExitCode, {"--headless", "--keys=1.5:a"}), 'a');
    EXPECT_EQ(run(keyToExitCode, {"--headless", "--keys=0.1:Esc"}), 27);
    EXPECT_EQ(run(keyToExitCode, {"--headless", "--keys=0.1:F1"}), 0);
}

TEST(Runner, StopsWith124WhenNoKeyCanComeOrAtUntil) {
    EXPECT_EQ(run(keyToExitCode, {"--headless"}), 124);
    EXPECT_EQ(run(spinsForever, {"--headless", "--until=0.5"}), 124);
}

TEST(Runner, BadHostOptionsGive64) {
    EXPECT_EQ(run(printsAndEnds, {"--headless", "--speed=fast"}), 64);
    EXPECT_EQ(run(printsAndEnds, {"--headless", "--no-such-option"}), 64);
}

TEST(Runner, DosTextReachesStandardOutputAsUtf8) {
    ::testing::internal::CaptureStdout();
    int status = run(printsAndEnds, {"--headless"});
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 7);
    EXPECT_NE(out.find("Hello, \xC3\xA9t\xCE\x98!"), std::string::npos) << out;
}

TEST(Runner, ScreenshotsShowTheDisplayAtTheirMoment) {
    testing::TempDir dir;
    std::string early = dir.file("early.png"), late = dir.file("late.png");
    EXPECT_EQ(run(drawsAPixel,
                  {"--headless", "--keys=1:x", "--shot=0.5:" + early, "--shot=exit:" + late}),
              'x');
    ASSERT_TRUE(std::filesystem::exists(early));
    ASSERT_TRUE(std::filesystem::exists(late));
    EXPECT_GT(std::filesystem::file_size(early), 0u);
}

} // namespace
} // namespace vpc
