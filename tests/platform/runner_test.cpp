// Whole runs of small DOS programs on the virtual PC, headless, through the same runner
// the programs' executables use: exit codes, stops, screenshots and console output.
#include "platform/core/timing.h"
#include "platform/frontend/runner.h"
#include "platform/pc.h"
#include "small_programs.h"
#include "special_files.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace vpc {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::keyToExitCode;
using testing::printsAndEnds;
using testing::spinsForever;

// Mode 13h with the pixel at (10, 20) white until the first key, red until the second,
// then blue as the program ends with the second key's character.
void recoloursAPixelAtEachKey() {
    testing::setMode(0x13);
    pc::write8(0xA000, 20 * 320 + 10, 15);
    pc::Registers r{};
    pc::interrupt(0x16, r);
    pc::write8(0xA000, 20 * 320 + 10, 4);
    r = {};
    pc::interrupt(0x16, r);
    pc::write8(0xA000, 20 * 320 + 10, 1);
    testing::exitWith(r.al());
}

int run(void (*entry)(), std::vector<std::string> args, const RunnerHost& host = {}) {
    HostedProgram program;
    program.name = "test";
    program.entry = entry;
    std::vector<const char*> argv{"test"};
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    return runHostedProgram(program, int(argv.size()), argv.data(), host);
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

// An endless input on --stdin (a line that never ends, for the line reader): every byte
// takes its time to arrive, so --until stops every reader, which has taken only what that
// time lets through, and the echo reaches the host as it is made, not gathered.
TEST(Runner, UntilStopsEveryReaderOfAnEndlessStandardInput) {
    const struct {
        const char* name;
        void (*reader)();
    } readers[] = {{"lines", testing::readsLinesForever},
                   {"handle 0", testing::readsHandleZeroForever},
                   {"characters", testing::readsCharactersForever}};
    const uint64_t arriving = 5'000'000'000u / timing::stdinByteNs; // in --until=5
    for (const auto& c : readers) {
        uint64_t taken = 0;
        std::size_t largestPiece = 0;
        RunnerHost host;
        // Past many times what may arrive it ends, so that a reader holding time still
        // fails here rather than hangs.
        host.standardInput = [&] { return ++taken <= 100 * arriving ? int('x') : -1; };
        host.console = [&](std::string_view text) {
            largestPiece = std::max(largestPiece, text.size());
        };
        EXPECT_EQ(run(c.reader, {"--headless", "--stdin", "--until=5"}, host), 124) << c.name;
        EXPECT_LE(taken, arriving + 1) << c.name;
        EXPECT_GT(taken, arriving / 2) << c.name;
        EXPECT_LE(largestPiece, 8u) << c.name;
    }
}

// Waits a virtual second without reading the keyboard (keys pile up meanwhile), then
// echoes 25 keys through DOS, read by the BIOS's wait, and ends.
void echoes25KeysFromASecondOn() {
    uint16_t start = pc::read16(0x40, 0x6C);
    while (uint16_t(pc::read16(0x40, 0x6C) - start) < 18)
        pc::idle();
    for (int i = 0; i < 25; ++i) {
        pc::Registers r{};
        r.ax = 0x1000;
        pc::interrupt(0x16, r);
        r.dx = r.al();
        r.ax = 0x0200;
        pc::interrupt(0x21, r);
    }
    testing::exitWith(0);
}

// The BIOS buffer holds 15 keys: scripted keys it has no room for wait their turn, in order,
// whether they come all at once or in batches while the program reads none, headless or not.
TEST(Runner, ScriptedKeysPastTheBiosBufferArriveInOrder) {
    const std::string letters = "abcdefghijklmnopqrstuvwxy";
    auto keysAt = [&](const char* at, std::size_t from, std::size_t to) {
        std::string keys;
        for (std::size_t i = from; i < to; ++i)
            keys += std::string(keys.empty() ? "" : ",") + at + ":" + letters[i];
        return keys;
    };
    const std::vector<std::string> scripts[] = {
        {"--keys=" + keysAt("0.2", 0, 25)},
        {"--keys=" + keysAt("0.2", 0, 20), "--keys=" + keysAt("0.5", 20, 25)},
    };
    for (const std::vector<std::string>& script : scripts) {
        std::string echoed;
        RunnerHost host;
        host.console = [&](std::string_view text) { echoed += text; };
        std::vector<std::string> args{"--headless", "--console=text", "--until=5"};
        args.insert(args.end(), script.begin(), script.end());
        EXPECT_EQ(run(echoes25KeysFromASecondOn, args, host), 0) << script.back();
        EXPECT_EQ(echoed, letters) << script.back();
    }
}

TEST(Runner, BadHostOptionsGive64) {
    testing::TempDir dir;
    std::ofstream(dir.file("file")) << "not a directory";
    const std::pair<std::string, const char*> cases[] = {
        {"--speed=fast", "--speed=fast"},
        {"--no-such-option", "--no-such-option"},
        {"--drive-c=" + dir.file("missing"), "missing: No such file or directory"},
        {"--drive-c=" + dir.file("file"), "file: Not a directory"},
    };
    for (const auto& [option, message] : cases) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(run(printsAndEnds, {"--headless", option}), 64) << option;
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(message), std::string::npos) << err;
    }
    EXPECT_EQ(run(printsAndEnds, {"--headless", "--drive-c=" + dir.path().string()}), 7);
}

TEST(Runner, DosTextReachesStandardOutputAsUtf8) {
    ::testing::internal::CaptureStdout();
    int status = run(printsAndEnds, {"--headless"});
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 7);
    EXPECT_NE(out.find("Hello, \xC3\xA9t\xCE\x98!"), std::string::npos) << out;
}

TEST(Runner, ScreenshotsShowTheDisplayAtTheirMoment) {
    struct Shot {
        const char* when;
        uint8_t r, g, b; // the pixel at (10, 20); the default palette's white, red and blue
    };
    const Shot shots[] = {{"0.5", 255, 255, 255}, {"1.5", 170, 0, 0}, {"exit", 0, 0, 170}};
    testing::TempDir dir;
    std::vector<std::string> args{"--headless", "--keys=1:x,2:y"};
    for (const Shot& s : shots)
        args.push_back(std::string("--shot=") + s.when + ":" +
                       dir.file(std::string(s.when) + ".png"));
    EXPECT_EQ(run(recoloursAPixelAtEachKey, args), 'y');
    for (const Shot& s : shots) {
        std::string file = dir.file(std::string(s.when) + ".png");
        int width = 0, height = 0, channels = 0;
        stbi_uc* pixels = stbi_load(file.c_str(), &width, &height, &channels, 3);
        ASSERT_NE(pixels, nullptr) << s.when << ": " << stbi_failure_reason();
        EXPECT_EQ(width, 320);
        EXPECT_EQ(height, 200);
        if (width == 320 && height == 200) {
            const stbi_uc* at = pixels + (20 * 320 + 10) * 3;
            EXPECT_EQ(std::vector<int>({at[0], at[1], at[2]}), std::vector<int>({s.r, s.g, s.b}))
                << "the shot at " << s.when;
            EXPECT_EQ(std::vector<int>({at[3], at[4], at[5]}), std::vector<int>({0, 0, 0}))
                << "its neighbour, at " << s.when;
        }
        stbi_image_free(pixels);
    }
}

// A shot that cannot be saved is said once, naming its file once; the run goes on (the
// other shots are taken) and then ends with 73 in place of the program's status.
TEST(Runner, AScreenshotThatCannotBeSavedEndsTheRunWith73) {
    testing::TempDir dir;
    std::string bad = dir.file("missing/shot.png"), good = dir.file("late.png");
    for (std::string when : {"0.5", "exit"}) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(run(keyToExitCode, {"--headless", "--keys=1:x", "--shot=" + when + ":" + bad,
                                      "--shot=exit:" + good}),
                  shotFailedExitCode)
            << when;
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, "screenshot not saved: cannot create a temporary file for " + bad +
                           ": No such file or directory\n");
        EXPECT_TRUE(std::filesystem::exists(good)) << when;
        std::filesystem::remove(good);
    }
}

// A screenshot into a FIFO or (through a link named *.png) a device goes through it; both
// stay what they were.
TEST(Runner, ScreenshotsGoThroughAFifoOrADevice) {
    testing::TempDir dir;
    std::string fifoPath = dir.file("shot.png");
    testing::Fifo fifo(fifoPath);
    std::vector<std::string> args = {"--headless", "--keys=1:x", "--shot=exit:" + fifoPath};
    std::string device = testing::nullDevice(dir);
    if (!device.empty()) {
        std::filesystem::create_symlink(device, dir.path() / "discarded.png");
        args.push_back("--shot=0.5:" + dir.file("discarded.png"));
    }
    EXPECT_EQ(run(keyToExitCode, args), 'x');
    EXPECT_TRUE(testing::isFifo(fifoPath));
    Bytes png = fifo.drain();
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(Bytes(png.begin(), png.begin() + 4), (Bytes{0x89, 'P', 'N', 'G'}));
    if (!device.empty()) {
        EXPECT_TRUE(testing::isCharacterDevice(device));
    }
}

} // namespace
} // namespace vpc
