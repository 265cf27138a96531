// Whole runs of the viewer: build/showpic's exit codes and texts through the hosted
// runner, and what a run leaves on the machine.
#include "platform/files/whole_file.h"
#include "showpic/adapters.h"
#include "viewer_fixture.h"

#include "tests/platform/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace showpic::testing {
namespace {

using Bytes = std::vector<uint8_t>;

int runShowpic(std::vector<std::string> args, std::string* out = nullptr,
               std::string* err = nullptr) {
    std::vector<const char*> argv{"showpic", "--headless"};
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    int status = vpc::runHostedProgram(vpc::showpicProgram(), int(argv.size()), argv.data());
    std::string o = ::testing::internal::GetCapturedStdout();
    std::string e = ::testing::internal::GetCapturedStderr();
    if (out) *out = o;
    if (err) *err = e;
    return status;
}

std::string withoutDollar(const char* text) {
    return std::string(text, std::strlen(text) - 1);
}

struct ExitCase {
    std::vector<std::string> args;
    int status;
};

std::ostream& operator<<(std::ostream& out, const ExitCase& c) {
    for (const std::string& a : c.args)
        out << a << ' ';
    return out << "-> " << c.status;
}

class ExitCodes : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ExitCodes, AreThoseOfTheRun) {
    EXPECT_EQ(runShowpic(GetParam().args), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ExitCodes,
    ::testing::Values(ExitCase{{"?"}, 0}, ExitCase{{"/VER"}, 0}, ExitCase{{"--keys=1:Esc"}, 27},
                      ExitCase{{"--keys=1:Enter"}, 13}, ExitCase{{"--keys=1:F1"}, 0},
                      ExitCase{{"--keys=1:Ctrl+A"}, 1}, ExitCase{{"--keys=1:Ctrl+B"}, 2},
                      ExitCase{{"/W00"}, 0}, ExitCase{{"/W05", "--keys=1:a"}, 0},
                      ExitCase{{"/W05", "/KEY", "--keys=1:a"}, 97}, ExitCase{{"/W1"}, 0},
                      ExitCase{{"/KEY", "--keys=2:x"}, 'x'}, ExitCase{{"/W10", "--keys=1:q"}, 0},
                      ExitCase{{"/CGA"}, 2}, ExitCase{{"/HER"}, 2}, ExitCase{{"/EGA"}, 2},
                      ExitCase{{"/FAD", "/W00"}, 0}, ExitCase{{"/DIS", "/W00"}, 0},
                      ExitCase{{"/?", "--keys=1:b"}, 'b'},
                      // A key wait no key can end stops the machine.
                      ExitCase{{}, 124}),
    [](const auto& info) {
        std::string args;
        for (const std::string& a : info.param.args)
            args += " " + a;
        return (args.empty() ? "NoSwitches" : nameFrom(args)) + std::to_string(info.index);
    });

TEST(ViewerTexts, QuestionMarkPrintsTheUsageThenTheNotice) {
    std::string out;
    EXPECT_EQ(runShowpic({"?"}, &out), 0);
    EXPECT_EQ(out, withoutDollar(UsageText) + withoutDollar(VersionNotice));
}

TEST(ViewerTexts, RefusalMessageForAPictureTheAdapterCannotShow) {
    std::string out;
    EXPECT_EQ(runShowpic({"/CGA"}, &out), 2);
    EXPECT_EQ(out, "Inappropriate video card.\r\n");
}

// Nothing of the display is touched before the switches are read, nor when the mode is
// refused.
TEST(Display, EarlyEndsLeaveTheDisplayAlone) {
    for (const char* tail : {" /VER", " ?", " /CGA", " /EGA"}) {
        ViewerMachine pc(vpc::embeddedPictureFile(), tail);
        uint32_t modeSets = pc.machine().display().modeSetCount();
        ::testing::internal::CaptureStdout();
        Ending ending = pc.runViewer();
        ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(ending.exited) << tail;
        EXPECT_EQ(pc.machine().display().modeSetCount(), modeSets) << tail;
        EXPECT_EQ(pc.videoMode(), 3) << tail;
    }
}

TEST(Display, TextModeIsBackAtTheEndUnlessKept) {
    ViewerMachine shown(vpc::embeddedPictureFile(), " /W00");
    EXPECT_EQ(shown.runViewer().code, 0);
    EXPECT_EQ(shown.videoMode(), 3);
    ViewerMachine kept(vpc::embeddedPictureFile(), " /DIS /W00", {}, onMachine("vga"));
    EXPECT_EQ(kept.runViewer().code, 0);
    EXPECT_EQ(kept.videoMode(), 0x13);
}

// The delivered picture on a VGA without a super-VGA: its top-left 320 x 200 pixels in the
// 256-colour mode, in its own colours, read from the loaded image.
TEST(Display, TheDeliveredPictureShowsItsTopLeftCorner) {
    std::span<const uint8_t> file = vpc::embeddedPictureFile();
    ViewerMachine pc(file, " /DIS /W00", {}, onMachine("vga"));
    EXPECT_EQ(pc.runViewer().code, 0);
    EXPECT_EQ(AdapterCode, adapter::vga);
    EXPECT_EQ(bankedMode, 0);
    const uint8_t* lines = file.data() + 0x200 + uint16_t(HeaderField(field::pixelDataOffset));
    for (uint32_t y = 0; y < 200; y += 7)
        for (uint32_t x = 0; x < 320; x += 3)
            ASSERT_EQ(pc.screenByte(y * 320 + x), lines[y * 640 + x]) << x << "," << y;
    for (uint8_t entry : {0, 1, 50, 128, 255}) {
        std::array<uint8_t, 3> dac = pc.dacEntry(entry);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(dac[std::size_t(c)], file[0x200 + 0x36 + entry * 3 + std::size_t(c)] >> 2);
    }
}

// The viewer finds its pixel lines from its own MZ header, whatever the viewer's size.
TEST(Display, AViewerOfAnotherSizeShowsItsPicture) {
    for (std::size_t viewerBytes : {std::size_t(1), std::size_t(0x101), std::size_t(0x3000)}) {
        picture::PictureFile made =
            makeTestPicture({.width = 50, .height = 30, .viewerBytes = viewerBytes});
        ViewerMachine pc(fileBytes(made), " /DIS /W00");
        EXPECT_EQ(pc.runViewer().code, 0);
        picture::Pixels pixels = patternPixels(50, 30, 8);
        for (uint32_t y = 0; y < 40; ++y)
            for (uint32_t x = 0; x < 60; ++x) {
                uint8_t expected = x < 50 && y < 30 ? pixels.colours[y * 50 + x] : 0;
                ASSERT_EQ(pc.screenByte(y * 320 + x), expected)
                    << viewerBytes << ": " << x << "," << y;
            }
    }
}

TEST(Display, AZeroHeightPictureDrawsNoLine) {
    ViewerMachine pc(testPictureFile({.width = 64, .height = 0}), " /DIS /W00");
    EXPECT_EQ(pc.runViewer().code, 0);
    for (uint32_t at = 0; at < 320 * 200; at += 97)
        ASSERT_EQ(pc.screenByte(at), 0) << at;
}

struct BadFile {
    const char* what;
    std::function<Bytes()> bytes;
    int status;
    const char* message;
};

std::ostream& operator<<(std::ostream& out, const BadFile& f) {
    return out << f.what;
}

class BadPictureOption : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadPictureOption, EndsBeforeTheMachineRunsWithOneMessage) {
    vpc::testing::TempDir dir;
    std::string path = dir.file("PIC.EXE");
    if (Bytes b = GetParam().bytes(); !b.empty() || GetParam().status != 66) {
        std::string error;
        ASSERT_TRUE(vpc::replaceFile(path, b, false, error)) << error;
    }
    std::string out, err;
    EXPECT_EQ(runShowpic({"--picture=" + path, "/W00"}, &out, &err), GetParam().status);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err.rfind("showpic: ", 0), 0u) << err;
    EXPECT_NE(err.find(GetParam().message), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

INSTANTIATE_TEST_SUITE_P(Files, BadPictureOption,
                         ::testing::Values(BadFile{"missing", [] { return Bytes{}; }, 66,
                                                   "No such file"},
                                           BadFile{"text",
                                                   [] {
                                                       return Bytes{'h', 'i', '\n'};
                                                   },
                                                   65, "too short"},
                                           BadFile{"truncated",
                                                   [] {
                                                       std::span<const uint8_t> f =
                                                           vpc::embeddedPictureFile();
                                                       return Bytes(f.begin(), f.end() - 100);
                                                   },
                                                   65, "cut short"},
                                           BadFile{"another executable",
                                                   [] {
                                                       Bytes b(2048, 0);
                                                       b[0] = 'M', b[1] = 'Z', b[4] = 4, b[8] = 2;
                                                       return b;
                                                   },
                                                   65, "not a self-displaying picture"}),
                         [](const auto& info) { return nameFrom(info.param.what); });

TEST(PictureOption, ShowsTheFileNamed) {
    vpc::testing::TempDir dir;
    std::string path = dir.file("OTHER.EXE"), shot = dir.file("shot.png"),
                builtIn = dir.file("builtin.png");
    std::string error;
    ASSERT_TRUE(vpc::replaceFile(path, testPictureFile({.width = 80, .height = 60}), false, error));
    EXPECT_EQ(runShowpic({"--picture=" + path, "/DIS", "/W00", "--shot=exit:" + shot}), 0);
    EXPECT_EQ(runShowpic({"/DIS", "/W00", "--shot=exit:" + builtIn}), 0);
    std::optional<Bytes> a = vpc::readWholeFile(shot, error);
    std::optional<Bytes> b = vpc::readWholeFile(builtIn, error);
    ASSERT_TRUE(a && b) << error;
    EXPECT_NE(*a, *b);
}

} // namespace
} // namespace showpic::testing
