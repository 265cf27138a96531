// The demo in a poor environment: a COMSPEC that names no interpreter ends the run through
// the error report (error 5, illegal function call); a drive C without nimrel.ans gets the
// interpreter's own message, and the demo still ends normally. And in the usual one, on
// DOS 5 and DOS 2.11, with the pictures it types, up to full-screen ones: what is left on
// the text screen at the end, cell by cell, and where the cursor is.
#include "demo/show/show.h"
#include "demo_pc.h"
#include "platform/shell/command_interpreter.h"

#include "tests/platform/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace demo_test {
namespace {

const std::filesystem::path dataDir =
    std::filesystem::path(__FILE__).parent_path().parent_path() / "data";

constexpr uint16_t keyA = 0x1E61;
constexpr uint16_t keyB = 0x3062;
constexpr uint16_t keyC = 0x2E63;

// Cells of the text screen from `column` on: the characters of `text`, all in `attribute`.
struct Cells {
    int row, column;
    std::string text;
    uint8_t attribute;
};

struct EnvironmentCase {
    const char* what;
    std::vector<std::string> environment;
    const char* picture;        // the file of tests/data that is nimrel.ans on drive C, or none
    const char* console;        // what the console shows
    const char* neverOnConsole; // what it must not show
    std::vector<Cells> screen;  // what the text screen holds after the end
    std::pair<int, int> cursor; // and where the cursor is then
    // For a full-screen picture (lines of a colour sequence, 79 characters and CR LF, the
    // last CR LF left out if it fills row 25): the colour of each line, which `screen` then
    // gets added with the lines' characters, and with the rows after them blank.
    std::vector<uint8_t> lineColours = {};
    vpc::DosVersion dos = vpc::dos500;
};

std::ostream& operator<<(std::ostream& out, const EnvironmentCase& c) {
    return out << c.what;
}

std::string Repeated(int count, char c) {
    return std::string(std::size_t(count), c);
}

// Rows of NIMREL.ANS as it draws them: a double frame in bright cyan on blue with its
// lines of text, and the "press any key" box with its blinking line; row 1 and the rows
// from 15 on stay blank.
const std::vector<Cells> nimrelScreen = {
    {1, 1, Repeated(80, ' '), 0x07},
    {2, 16, "\xC9" + Repeated(46, '\xCD') + "\xBB", 0x1B},
    {3, 16, "\xBA" + Repeated(46, ' ') + "\xBA", 0x1B},
    {4, 16, "\xBA", 0x1B},
    {4, 17, "        Greetings from the virtual PC!        ", 0x1E},
    {4, 63, "\xBA", 0x1B},
    {6, 17, "   The show is over - thanks for watching.    ", 0x17},
    {8, 28, "\xDB\xB2\xB1\xB0", 0x1C},
    {8, 48, "\xDB\xB2\xB1\xB0" + Repeated(11, ' '), 0x1F},
    {10, 16, "\xC8" + Repeated(46, '\xCD') + "\xBC", 0x1B},
    {11, 1, Repeated(80, ' '), 0x07},
    {12, 27, "\xDA" + Repeated(24, '\xC4') + "\xBF", 0x07},
    {13, 27, "\xB3", 0x07},
    {13, 28, "     press any key      ", 0xCF},
    {13, 52, "\xB3", 0x07},
    {14, 27, "\xC0" + Repeated(24, '\xC4') + "\xD9", 0x07},
    {15, 1, Repeated(80, ' '), 0x07},
    {25, 1, Repeated(80, ' '), 0x07},
};

// The report on the screen that SetTextWidth(80) cleared: its lines below the top row, and
// the cursor below them.
const std::vector<Cells> reportScreen = {
    {1, 1, Repeated(80, ' '), 0x07},
    {2, 1, "Illegal function call in module DEMO     at address ", 0x07},
    {4, 1, "Hit any key to return to system", 0x07},
};
constexpr std::pair<int, int> belowTheReport{5, 1};

constexpr char errorReport[] = "Illegal function call in module DEMO     at address ";
const std::vector<std::string> usualEnvironment = {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\"};

const EnvironmentCase cases[] = {
    // The usual environment, against which the others are told apart: the picture is typed.
    {"the usual environment",
     usualEnvironment,
     "nimrel.ans",
     "\x1b[",
     "Illegal function call",
     nimrelScreen,
     {16, 1}},
    {"DOS 2.11",
     usualEnvironment,
     "nimrel.ans",
     "\x1b[",
     "Out of memory",
     nimrelScreen,
     {16, 1},
     {},
     vpc::dos211},
    // Full-screen pictures: nothing of them scrolls away, whether the cursor is left on
    // row 25 at the start of a line or after the last character of the picture.
    {"a picture of 24 lines",
     usualEnvironment,
     "sunset24.ans",
     "\x1b[",
     "Illegal function call",
     {},
     {25, 1},
     {0x1E, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x5E,
      0x5E, 0x5E, 0x4E, 0x4E, 0x46, 0x1B, 0x13, 0x1B, 0x13, 0x1B, 0x13, 0x1E}},
    {"a picture of 25 lines",
     usualEnvironment,
     "sunset25.ans",
     "\x1b[",
     "Illegal function call",
     {},
     {25, 80},
     {0x1E, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x5E,
      0x5E, 0x5E, 0x4E, 0x4E, 0x46, 0x1B, 0x13, 0x1B, 0x13, 0x1B, 0x13, 0x1E}},
    {"a COMSPEC that names nothing",
     {"COMSPEC=", "PATH=C:\\"},
     "nimrel.ans",
     errorReport,
     "\x1b[",
     reportScreen,
     belowTheReport},
    {"a COMSPEC that names a missing file",
     {"COMSPEC=C:\\NOWHERE\\SHELL.COM", "PATH=C:\\"},
     "nimrel.ans",
     errorReport,
     "\x1b[",
     reportScreen,
     belowTheReport},
    {"a COMSPEC that names a directory",
     {"COMSPEC=C:\\", "PATH=C:\\"},
     "nimrel.ans",
     errorReport,
     "\x1b[",
     reportScreen,
     belowTheReport},
    {"no nimrel.ans on drive C",
     usualEnvironment,
     nullptr,
     "File not found - NIMREL.ANS",
     "Illegal function call",
     {{1, 1, "File not found - NIMREL.ANS", 0x07}, {2, 1, Repeated(80, ' '), 0x07}},
     {2, 1}},
};

// The lines of a full-screen picture without their colour sequences; empty if the file is
// not made as EnvironmentCase::lineColours says.
std::vector<std::string> PictureLines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string start = "\x1b[0m\x1b[2J", end = "\x1b[0m";
    if (!bytes.starts_with(start) || !bytes.ends_with(end)) return {};
    bytes = bytes.substr(start.size(), bytes.size() - start.size() - end.size());
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t colour = bytes.find('m', at);
        std::size_t next = std::min(bytes.find("\r\n", at), bytes.size());
        if (bytes.compare(at, 2, "\x1b[") != 0 || colour == std::string::npos || colour > next)
            return {};
        lines.push_back(bytes.substr(colour + 1, next - colour - 1));
        if (lines.back().size() != 79) return {};
        at = next + 2;
    }
    return lines;
}

std::vector<Cells> WholePicture(const EnvironmentCase& c) {
    std::vector<Cells> screen = c.screen;
    std::vector<std::string> lines = PictureLines(dataDir / c.picture);
    EXPECT_EQ(lines.size(), c.lineColours.size()) << c.picture << " is not made as expected";
    for (int row = 1; row <= 25; ++row) {
        if (std::size_t(row) > std::min(lines.size(), c.lineColours.size())) {
            screen.push_back({row, 1, Repeated(80, ' '), 0x07});
            continue;
        }
        screen.push_back(
            {row, 1, lines[std::size_t(row - 1)], c.lineColours[std::size_t(row - 1)]});
        screen.push_back({row, 80, " ", 0x07});
    }
    return screen;
}

class DemoEnvironment : public ::testing::TestWithParam<EnvironmentCase> {
  protected:
    DemoEnvironment() : pc(Config(drive, GetParam())) {
        pc.dos->registerProgram(vpc::commandInterpreterPath, vpc::commandInterpreter());
    }
    static vpc::DosConfig Config(const vpc::testing::TempDir& drive, const EnvironmentCase& c) {
        if (c.picture) std::filesystem::copy_file(dataDir / c.picture, drive.path() / "nimrel.ans");
        vpc::DosConfig config;
        config.version = c.dos;
        config.driveC = drive.path();
        config.environment = c.environment;
        return config;
    }

    // The demo's exit code, or -1 when the machine went off (a key wait no key ends).
    int runDemo() {
        try {
            demo::RunDemo();
        } catch (const vpc::ProgramExit& exit) {
            return exit.code;
        } catch (const vpc::PowerOff&) {
            return -1;
        }
        return -2;
    }

    vpc::testing::TempDir drive;
    DemoPc pc;
};

TEST_P(DemoEnvironment, EndsNormallyWithItsMessage) {
    pc.bios.pressKey(keyA); // ends the show
    pc.bios.pressKey(keyB); // ends the epilogue
    pc.keys.type(keyC);     // for the error report's wait, where there is one
    EXPECT_EQ(runDemo(), 0);
    EXPECT_NE(pc.console.find(GetParam().console), std::string::npos) << pc.console;
    EXPECT_EQ(pc.console.find(GetParam().neverOnConsole), std::string::npos) << pc.console;
    EXPECT_EQ(pc.videoMode(), 0x03) << "back in text mode";
    const EnvironmentCase& c = GetParam();
    for (const Cells& cells : c.lineColours.empty() ? c.screen : WholePicture(c)) {
        std::string text, attributes;
        for (std::size_t i = 0; i < cells.text.size(); ++i) {
            text += char(pc.character(cells.row, cells.column + int(i)));
            attributes += char(pc.attribute(cells.row, cells.column + int(i)));
        }
        EXPECT_EQ(text, cells.text) << "row " << cells.row << " from column " << cells.column;
        EXPECT_EQ(attributes, std::string(cells.text.size(), char(cells.attribute)))
            << "row " << cells.row << " from column " << cells.column;
    }
    EXPECT_EQ(pc.biosCursor(), c.cursor);
}

INSTANTIATE_TEST_SUITE_P(Cases, DemoEnvironment, ::testing::ValuesIn(cases), [](const auto& info) {
    std::string name;
    bool upper = true;
    for (const char* c = info.param.what; *c; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) {
            name += upper ? char(std::toupper(*c)) : *c;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
});

} // namespace
} // namespace demo_test
