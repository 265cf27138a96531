// The command line: the switch table with its matching rules, and the texts.
#include "showpic/adapters.h"
#include "viewer_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace showpic::testing {
namespace {

// Runs the viewer's command line parser on many tails and checks the settings it leaves, the text
// it prints and how it ends. Each parser test builds a `ViewerMachine` with a tail, resets the
// settings, runs `ParseCommandLine` and looks at the `Ending`. `SwitchTable` compares a `Settings`
// snapshot of the parser's variables with the expected one, while `PrintingSwitch` compares the
// captured output. The `Texts` tests need no machine and check the messages and the option table
// themselves.
struct Settings {
    int16_t adapterCode = -1;
    uint8_t keepGraphics = 0;
    uint8_t fadeRequested = 0;
    int16_t waitSeconds = -1;
    uint16_t keyEndsWait = 0;

    bool operator==(const Settings&) const = default;
};

// The byte flags are cast to int because a `uint8_t` would be streamed as a character.
std::ostream& operator<<(std::ostream& out, const Settings& s) {
    return out << "{adapter " << s.adapterCode << ", keep " << int(s.keepGraphics) << ", fade "
               << int(s.fadeRequested) << ", wait " << s.waitSeconds << ", key " << s.keyEndsWait
               << "}";
}

Settings current() {
    // Filled by position, so this order must follow the members of `Settings`.
    return {AdapterCode, keepGraphics, fadeRequested, waitSeconds, keyEndsWait};
}

struct TailCase {
    const char* tail;
    int bitsPerPixel;
    // Cases name only the fields that a tail changes. The others keep the defaults of `Settings`,
    // so a switch that also touched something else would fail.
    Settings expected;
};

std::ostream& operator<<(std::ostream& out, const TailCase& c) {
    return out << '"' << c.tail << "\" with " << c.bitsPerPixel << " bits";
}

// "/w5?" gives "w5Q": the tail's letters and digits as typed, "Q" for "?".
std::string tailName(std::string_view tail) {
    std::string name;
    for (char c : tail) {
        if (c == '?') name += 'Q';
        // The cast matters, since `isalnum` is undefined for a negative char. Spaces and slashes
        // are dropped because GoogleTest accepts only letters, digits and underscores in these
        // names.
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    }
    // GoogleTest does not accept an empty name, which the empty tail would give.
    return name.empty() ? "Empty" : name;
}

class SwitchTable : public ::testing::TestWithParam<TailCase> {};

TEST_P(SwitchTable, SetsTheSettings) {
    ViewerMachine pc(testPictureFile({.bitsPerPixel = GetParam().bitsPerPixel}), GetParam().tail);
    // The settings live outside the test, so they are reset before the parser runs; otherwise a
    // case could see what an earlier one had set.
    ResetSettings();
    Ending ending = pc.run(ParseCommandLine);
    // Not an ASSERT, so the settings are still compared and shown when the parser ended early.
    EXPECT_FALSE(ending.exited) << "ended with " << ending.code;
    EXPECT_EQ(current(), GetParam().expected) << "tail \"" << GetParam().tail << "\"";
}

// A flag that is on has all its bits set, in a byte here and in a word for `keyEndsWait`. The
// comparison is exact, so 1 would not pass.
constexpr uint8_t on = 0xFF;
constexpr uint16_t wordOn = 0xFFFF;

// Several cases rest on a token being four characters long. In " /W1/KEY" the token is "/W1/", so
// KEY is left without its slash and is ignored, while in " /W12/KEY" it is "/W12" and the next
// slash still starts a switch.
INSTANTIATE_TEST_SUITE_P(
    Tails, SwitchTable,
    ::testing::Values(
        TailCase{"", 8, {}}, TailCase{" /CGA", 8, {.adapterCode = 1}},
        TailCase{" /ega", 8, {.adapterCode = 3}}, TailCase{" /Vga", 8, {.adapterCode = 9}},
        TailCase{" /HER", 8, {.adapterCode = 7}},
        TailCase{" /EGA /VGA", 8, {.adapterCode = 9}}, // a later adapter replaces an earlier
        TailCase{" /CGA/FAD", 8, {.adapterCode = 1, .fadeRequested = on}},
        TailCase{" /DIS", 8, {.keepGraphics = on}}, TailCase{" /KEY", 8, {.keyEndsWait = wordOn}},
        TailCase{" /PAR", 8, {.adapterCode = 0x5F}}, TailCase{" /ATI", 8, {.adapterCode = 0x62}},
        TailCase{" /TRI", 8, {.adapterCode = 0x5D}}, TailCase{" /TNG", 8, {.adapterCode = 0x2E}},
        TailCase{" /OAK", 8, {.adapterCode = 0x53}}, TailCase{" /VSA", 8, {.adapterCode = 0x101}},
        TailCase{" /PAR", 4, {.adapterCode = 9}}, // chip sets only for one byte per pixel
        TailCase{" /vsa", 1, {.adapterCode = 9}}, TailCase{" /W05", 8, {.waitSeconds = 5}},
        TailCase{" /w05", 8, {.waitSeconds = 5}}, TailCase{" /W5", 8, {.waitSeconds = 5}},
        TailCase{" /W00", 8, {.waitSeconds = 0}}, TailCase{" /W0", 8, {.waitSeconds = 0}},
        TailCase{" /W99", 8, {.waitSeconds = 99}},
        TailCase{" /W123", 8, {.waitSeconds = 12}}, // the 3 is stepped over
        TailCase{" /Wx5", 8, {}},                   // a letter leaves the key wait
        TailCase{" /W", 8, {}},
        TailCase{" /W5?", 8, {.waitSeconds = 5}},    // the ? goes with the token
        TailCase{" /W1/KEY", 8, {.waitSeconds = 1}}, // "/W1/" takes the KEY's slash
        TailCase{" /W12/KEY", 8, {.waitSeconds = 12, .keyEndsWait = wordOn}},
        TailCase{" /XYZ", 8, {}},
        TailCase{" /XYZ/VGA", 8, {.adapterCode = 9}}, // steps 4 on from the "/"
        TailCase{" /?", 8, {}},                       // not the usage switch
        TailCase{" /CG", 8, {}},                      // cut short by the end of the tail
        TailCase{" hello/tng", 8, {.adapterCode = 0x2E}},
        TailCase{" /FAD /KEY /W07 /DIS /OAK",
                 8,
                 {.adapterCode = 0x53,
                  .keepGraphics = on,
                  .fadeRequested = on,
                  .waitSeconds = 7,
                  .keyEndsWait = wordOn}}),
    [](const auto& info) {
        // The bit count keeps names unique, as " /PAR" is tried with both 8 and 4 bits: PAR_8bit
        // and PAR_4bit.
        return tailName(info.param.tail) + "_" + std::to_string(info.param.bitsPerPixel) + "bit";
    });

struct EndingCase {
    const char* tail;
    // True when the usage text is expected before the version notice, false for the notice alone.
    bool usage;
};

std::ostream& operator<<(std::ostream& out, const EndingCase& c) {
    return out << '"' << c.tail << '"';
}

class PrintingSwitch : public ::testing::TestWithParam<EndingCase> {};

// "/VER" and "?" print and end at once with code 0, whatever came before or after.
TEST_P(PrintingSwitch, PrintsAndEndsWithCode0) {
    ViewerMachine pc(vpc::embeddedPictureFile(), GetParam().tail);
    ResetSettings();
    ::testing::internal::CaptureStdout();
    // The output is captured around this call only and collected before the checks, so that
    // failure messages are not swallowed with it.
    Ending ending = pc.run(ParseCommandLine);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ending.exited);
    EXPECT_EQ(ending.code, 0);
    // Drops the closing '$', which ends a string for DOS and is not itself printed.
    std::string notice(VersionNotice, std::strlen(VersionNotice) - 1);
    std::string usage(UsageText, std::strlen(UsageText) - 1);
    EXPECT_EQ(out, GetParam().usage ? usage + notice : notice);
}

INSTANTIATE_TEST_SUITE_P(Tails, PrintingSwitch,
                         ::testing::Values(EndingCase{" /VER", false}, EndingCase{" /ver", false},
                                           EndingCase{" /VER /CGA", false},
                                           EndingCase{" /CGA /VER", false}, EndingCase{" ?", true},
                                           EndingCase{"?", true}, EndingCase{" /VGA ?", true},
                                           EndingCase{" x?", true}),
                         [](const auto& info) {
                             // The index is needed because " ?" and "?" both become "Q"; they end
                             // up as Q4 and Q5.
                             return tailName(info.param.tail) + std::to_string(info.index);
                         });

// Splits a '$'-terminated text into its lines, without their CR LF. The text must not be empty,
// since `back` is called on it. The checks are EXPECTs because an ASSERT cannot be used in a
// function that returns a value.
std::vector<std::string> lines(const char* text) {
    std::string s(text);
    EXPECT_EQ(s.back(), '$');
    s.pop_back();
    std::vector<std::string> out;
    for (std::size_t at = 0; at < s.size();) {
        std::size_t end = s.find("\r\n", at);
        EXPECT_NE(end, std::string::npos) << "a line without CR LF";
        // EXPECT does not stop the function, and going on would set `at` to npos + 2, which wraps
        // round to 1 and scans the text again.
        if (end == std::string::npos) break;
        out.push_back(s.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

TEST(Texts, UsageTextHas16IndentedLines) {
    std::vector<std::string> usage = lines(UsageText);
    // An ASSERT, because the loop below indexes 16 lines.
    ASSERT_EQ(usage.size(), 16u);
    for (const std::string& line : usage)
        EXPECT_EQ(line.substr(0, 7), "       ") << line;
    const char* const texts[16] = {
        "Command line display overrides:",
        "/CGA - CGA card",
        "/EGA - EGA card",
        "/VGA - VGA and super VGA cards",
        "/HER - Hercules monochrome card",
        "/PAR - Paradise super VGA 640 by 480 - 512K or better",
        "/OAK - Oak Technologies super VGA 640 by 480 - 512K or better",
        "/ATI - ATI super VGA 640 by 480 - 512K or better",
        "/TRI - Trident 8900 super VGA 640 by 480 - 512K or better",
        "/TNG - Tseng Labs 4000 super VGA 640 by 480 - 512K or better",
        "/VSA - VESA 640 by 480 - 512K or better",
        "/VER - Displays version information",
        "/DIS - Disables return to text mode",
        "/Wnn - Wait nn seconds (00-99) and then exit",
        "/KEY - Allows /Wnn switch to be interrupted by a keypress",
        "/FAD - Fade in and out (VGA only)",
    };
    // Whole lines are compared, so a stray space at the end fails too.
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(usage[i], std::string("       ") + texts[i]) << "line " << i + 1;
}

TEST(Texts, VersionNoticeHasThreeLinesNamingVersion15) {
    std::vector<std::string> notice = lines(VersionNotice);
    ASSERT_EQ(notice.size(), 3u);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // line begins with the text.
    EXPECT_EQ(notice[0].rfind("This is a self executing picture created by Lumicraft Studio", 0),
              0u);
    EXPECT_NE(notice[2].find("1.5."), std::string::npos);
    for (const std::string& line : notice)
        EXPECT_LT(line.size(), 80u) << line;
}

TEST(Texts, MessagesAndOptionTable) {
    EXPECT_STREQ(NoAdapterMessage, "No graphics card available\r\n$");
    EXPECT_STREQ(RefusalMessage, "Inappropriate video card.\r\n$");
    // The names stand in one string with just their slashes between them, so this fixes their
    // order as well. "/W" alone has a single letter, as its digits follow it, and "?" is not in
    // the table.
    EXPECT_STREQ(OptionTable, "/CGA/EGA/VGA/HER/VER/DIS/PAR/ATI/TNG/TRI/OAK/VSA/W/KEY/FAD");
}

} // namespace
} // namespace showpic::testing
