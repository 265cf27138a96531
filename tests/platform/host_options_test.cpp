#include "platform/frontend/host_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vpc {
namespace {

using Args = std::vector<std::string>;

const HostOptionsConfig config{
    {"vga486", "svga486"}, "vga486", {"picture", "vesa-granularity"}, "", ""};

HostOptions parsed(const Args& args) {
    HostOptionsResult result = parseHostOptions(args, config);
    EXPECT_TRUE(result.ok) << result.error;
    return result.options;
}

constexpr uint64_t ms(uint64_t n) {
    return n * 1'000'000;
}

TEST(HostOptions, DefaultsWithoutArguments) {
    HostOptions o = parsed({});
    EXPECT_EQ(o.machine, "vga486");
    EXPECT_FALSE(o.headless);
    EXPECT_FALSE(o.unthrottled);
    EXPECT_EQ(o.speed, 1.0);
    EXPECT_FALSE(o.clock);
    EXPECT_TRUE(o.keys.empty());
    EXPECT_TRUE(o.shots.empty());
    EXPECT_FALSE(o.untilNs);
    EXPECT_FALSE(o.stdinInput);
    EXPECT_EQ(o.driveC, ".");
    EXPECT_EQ(o.dosVersion.major, 5);
    EXPECT_EQ(o.dosVersion.minor, 0);
    EXPECT_FALSE(o.help);
    EXPECT_TRUE(o.extra.empty());
    EXPECT_EQ(o.commandTail, "");
}

TEST(HostOptions, OtherArgumentsFormTheDosCommandTail) {
    const struct {
        Args args;
        std::string tail;
    } cases[] = {
        {{"/W5", "/KEY"}, " /W5 /KEY"}, {{"/W5", "--headless", "FILE.TXT"}, " /W5 FILE.TXT"},
        {{"-x", "a b"}, " -x a b"},     {{"--", "--headless", "/Q"}, " --headless /Q"},
        {{"--headless"}, ""},           {{"caf\u00e9"}, " caf\x82"}, // as CP437 bytes
    };
    for (const auto& c : cases)
        EXPECT_EQ(parsed(c.args).commandTail, c.tail);
    EXPECT_FALSE(parsed({"--", "--headless"}).headless);
}

TEST(HostOptions, EveryOptionIsStored) {
    HostOptions o = parsed({"--machine=svga486", "--headless", "--speed=2.5", "--clock=23:59:58.75",
                            "--until=12.5", "--stdin", "--drive-c=/tmp/dos", "--picture=a.pic",
                            "--vesa-granularity=4"});
    EXPECT_EQ(o.machine, "svga486");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.speed, 2.5);
    ASSERT_TRUE(o.clock);
    EXPECT_EQ(o.clock->hours, 23);
    EXPECT_EQ(o.clock->minutes, 59);
    EXPECT_EQ(o.clock->seconds, 58);
    EXPECT_EQ(o.clock->hundredths, 75);
    EXPECT_EQ(o.clock->sinceMidnightNs(), 86398'750'000'000u);
    EXPECT_EQ(o.untilNs, ms(12500));
    EXPECT_TRUE(o.stdinInput);
    EXPECT_EQ(o.driveC, "/tmp/dos");
    EXPECT_EQ(o.extra, (std::map<std::string, std::string>{{"picture", "a.pic"},
                                                           {"vesa-granularity", "4"}}));
    EXPECT_TRUE(parsed({"--speed=max"}).unthrottled);
    EXPECT_FALSE(o.console) << "the runner chooses";
    EXPECT_EQ(parsed({"--console=ansi"}).console, ConsoleMirror::ansi);
    EXPECT_EQ(parsed({"--console=text"}).console, ConsoleMirror::text);
    EXPECT_EQ(parsed({"--console=none"}).console, ConsoleMirror::none);
    EXPECT_EQ(parsed({"--clock=7:05:00"}).clock->sinceMidnightNs(), 25500'000'000'000u);
    EXPECT_EQ(parsed({"--dos-version=2.11"}).dosVersion.major, 2);
    EXPECT_EQ(parsed({"--dos-version=2.11"}).dosVersion.minor, 11);
    EXPECT_EQ(parsed({"--dos-version=5.00"}).dosVersion.major, 5);
}

TEST(HostOptions, TimesAreExactNanoseconds) {
    const struct {
        const char* text;
        uint64_t ns;
    } cases[] = {
        {"0", 0},           {"2", 2'000'000'000},      {"2.5", 2'500'000'000},
        {"0.000000001", 1}, {"10.25", 10'250'000'000}, {"86400", 86'400'000'000'000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parsed({std::string("--until=") + c.text}).untilNs, c.ns) << c.text;
    }
}

TEST(HostOptions, KeysAreParsedAndSortedStablyByTime) {
    HostOptions o =
        parsed({"--keys=3:b,1:a,3:Enter", "--keys=1:Alt+Enter,2.5:Comma", "--keys=0.5:Colon"});
    const struct {
        uint64_t at;
        uint16_t word;
    } expected[] = {{ms(500), 0x273A},  {ms(1000), 0x1E61}, {ms(1000), 0x1C00},
                    {ms(2500), 0x332C}, {ms(3000), 0x3062}, {ms(3000), 0x1C0D}};
    ASSERT_EQ(o.keys.size(), std::size(expected));
    for (size_t i = 0; i < o.keys.size(); ++i) {
        EXPECT_EQ(o.keys[i].atNs, expected[i].at) << i;
        EXPECT_EQ(o.keys[i].press.biosWord, expected[i].word) << i;
    }
    EXPECT_EQ(o.keys[2].name, "Alt+Enter");
}

TEST(HostOptions, ShotsAtTimesAndAtExit) {
    HostOptions o = parsed({"--shot=exit:end.png", "--shot=5:five.png", "--shot=1.5:one.PNG"});
    ASSERT_EQ(o.shots.size(), 3u);
    EXPECT_EQ(o.shots[0].atNs, ms(1500));
    EXPECT_FALSE(o.shots[0].atExit);
    EXPECT_EQ(o.shots[0].path, "one.PNG");
    EXPECT_EQ(o.shots[1].atNs, ms(5000));
    EXPECT_EQ(o.shots[1].path, "five.png");
    EXPECT_TRUE(o.shots[2].atExit);
    EXPECT_EQ(o.shots[2].path, "end.png");
    // Only the first colon separates the time from the file.
    EXPECT_EQ(parsed({"--shot=2:c:/shots/a.png"}).shots[0].path, "c:/shots/a.png");
    EXPECT_EQ(parsed({"--shot=exit:exit:a.png"}).shots[0].path, "exit:a.png");
}

TEST(HostOptions, HelpWinsOverOtherArguments) {
    HostOptionsResult result = parseHostOptions({"--speed=fast", "--help"}, config);
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.options.help);
    EXPECT_FALSE(parsed({"--", "--help"}).help);
}

TEST(HostOptions, VersionWinsOverOtherArgumentsAndTheFirstOfHelpAndVersionIsTaken) {
    const struct {
        Args args;
        bool help, version;
    } cases[] = {
        {{"--speed=fast", "--version"}, false, true},
        {{"--version", "--help"}, false, true},
        {{"--help", "--version"}, true, false},
        {{"--", "--version"}, false, false},
    };
    for (const auto& c : cases) {
        HostOptionsResult result = parseHostOptions(c.args, config);
        EXPECT_TRUE(result.ok) << c.args[0];
        EXPECT_EQ(result.options.help, c.help) << c.args[0];
        EXPECT_EQ(result.options.version, c.version) << c.args[0];
    }
    EXPECT_EQ(parsed({"--", "--version"}).commandTail, " --version");
}

TEST(HostOptions, DriveCDefaultsToTheProgramsOwnDirectory) {
    HostOptionsConfig installed = config;
    installed.defaultDriveC = "/opt/data";
    EXPECT_EQ(parseHostOptions({}, installed).options.driveC, "/opt/data");
    EXPECT_EQ(parseHostOptions({"--drive-c=here"}, installed).options.driveC, "here");
    EXPECT_EQ(parseHostOptions({}, config).options.driveC, ".");
    installed.defaultDriveCHelp = "data beside the program)";
    EXPECT_NE(hostUsage("demo", installed).find("drive C: (default: data beside the program)\n"),
              std::string::npos);
    EXPECT_NE(hostUsage("demo", config).find("drive C: (default: the current directory)\n"),
              std::string::npos);
}

TEST(HostOptions, ErrorsNameTheOffendingArgument) {
    const std::string notTime = "must be virtual seconds such as 2 or 2.5";
    const std::string notClock = "the time of day must be HH:MM:SS or HH:MM:SS.hh";
    const std::string notSpeed = "the speed must be a positive number or max";
    const std::string notKey = "is not a key: a character, or Esc Enter";
    const struct {
        Args args;
        std::string offending; // the message starts with it and ": "
        std::string problem;   // and says this
    } cases[] = {
        {{"--speed=fast"}, "--speed=fast", notSpeed},
        {{"--speed=0"}, "--speed=0", notSpeed},
        {{"--speed=-2"}, "--speed=-2", notSpeed},
        {{"--speed=1e3"}, "--speed=1e3", notSpeed},
        {{"--speed=2."}, "--speed=2.", notSpeed},
        {{"--speed=inf"}, "--speed=inf", notSpeed},
        {{"--speed"}, "--speed", "needs a value: --speed=FACTOR|max"},
        {{"--speed=2", "--speed=3"}, "--speed=3", "given more than once"},
        {{"--machine=pdp11"},
         "--machine=pdp11",
         "unknown machine; the machines are vga486, svga486"},
        {{"--machine"}, "--machine", "needs a value: --machine=NAME"},
        {{"--headless=yes"}, "--headless=yes", "takes no value"},
        {{"--stdin=1"}, "--stdin=1", "takes no value"},
        {{"--help=me"}, "--help=me", "unknown option"},
        {{"--clock=24:00:00"}, "--clock=24:00:00", notClock},
        {{"--clock=12:60:00"}, "--clock=12:60:00", notClock},
        {{"--clock=12:00:60"}, "--clock=12:00:60", notClock},
        {{"--clock=12:00"}, "--clock=12:00", notClock},
        {{"--clock=12:00:00.5"}, "--clock=12:00:00.5", notClock},
        {{"--clock=12:00:00."}, "--clock=12:00:00.", notClock},
        {{"--clock=1:2:3"}, "--clock=1:2:3", notClock},
        {{"--clock=123:00:00"}, "--clock=123:00:00", notClock},
        {{"--clock=ab:cd:ef"}, "--clock=ab:cd:ef", notClock},
        {{"--until=soon"}, "--until=soon", notTime},
        {{"--until=-1"}, "--until=-1", notTime},
        {{"--until=.5"}, "--until=.5", notTime},
        {{"--until=5."}, "--until=5.", notTime},
        {{"--until=1.0000000001"}, "--until=1.0000000001", notTime},
        {{"--until=99999999999999999999"}, "--until=99999999999999999999", notTime},
        {{"--until=18446744074"}, "--until=18446744074", notTime},
        {{"--keys=2:a,x:b"}, "--keys=2:a,x:b", "the time \"x\" " + notTime},
        {{"--keys=2:Foo"}, "--keys=2:Foo", "\"Foo\" " + notKey},
        {{"--keys=1:Ctrl+1"}, "--keys=1:Ctrl+1", "\"Ctrl+1\" " + notKey},
        {{"--keys=2:,"}, "--keys=2:,", "\"\" " + notKey},
        {{"--keys=2:a,"}, "--keys=2:a,", "\"\" must be T:KEY (a comma is written Comma)"},
        {{"--keys=2"}, "--keys=2", "\"2\" must be T:KEY"},
        {{"--keys"}, "--keys", "needs a value: --keys=T:KEY,T:KEY,..."},
        {{"--shot=a.png"}, "--shot=a.png", "must be T:FILE.png or exit:FILE.png"},
        {{"--shot=end:a.png"}, "--shot=end:a.png", "the time \"end\" " + notTime + " or exit"},
        {{"--shot=1:a.bmp"}, "--shot=1:a.bmp", "the screenshot file must be named *.png"},
        {{"--shot=exit:.png"}, "--shot=exit:.png", "the screenshot file must be named *.png"},
        {{"--shot=1:a.png", "--shot=exit:a.png"},
         "--shot=exit:a.png",
         "a.png is already the file of another --shot"},
        {{"--drive-c="}, "--drive-c=", "needs a directory"},
        {{"--drive-c"}, "--drive-c", "needs a value: --drive-c=DIR"},
        {{"--picture"}, "--picture", "needs a value: --picture=..."},
        {{"--picture="}, "--picture=", "needs a value: --picture=..."},
        {{"--picture=a", "--picture=b"}, "--picture=b", "given more than once"},
        {{"--console=vt100"}, "--console=vt100", "the console mirror is ansi, text or none"},
        {{"--console=text", "--console=none"}, "--console=none", "given more than once"},
        {{"--dos-version=3.30"}, "--dos-version=3.30", "the DOS versions are 5.00 and 2.11"},
        {{"--dos-version=2.1"}, "--dos-version=2.1", "the DOS versions are 5.00 and 2.11"},
        {{"--frobnicate"}, "--frobnicate", "unknown option"},
        {{"--Headless"}, "--Headless", "unknown option"},
        {{std::string(126, 'x')}, "DOS arguments", "the command tail has 127 characters"},
        // An argument that could break the message's line or reach the terminal is quoted.
        {{"--frob\nnicate"}, "$'--frob\\nnicate'", "unknown option"},
        {{"--keys=1:\x1b[2J"}, "$'--keys=1:\\033[2J'", "\"$'\\033[2J'\" " + notKey},
        {{"--shot=1:a\n.png", "--shot=2:a\n.png"},
         "$'--shot=2:a\\n.png'",
         "$'a\\n.png' is already the file of another --shot"},
    };
    for (const auto& c : cases) {
        HostOptionsResult result = parseHostOptions(c.args, config);
        EXPECT_FALSE(result.ok) << c.offending;
        EXPECT_EQ(result.error.rfind(c.offending + ": ", 0), 0u) << result.error;
        EXPECT_NE(result.error.find(c.problem), std::string::npos) << result.error;
        EXPECT_EQ(result.error.find('\n'), std::string::npos) << result.error;
    }
    EXPECT_TRUE(parseHostOptions({std::string(125, 'x')}, config).ok) << "126 with the space";
}

TEST(HostOptions, MachineNamesAreFreeWhenNoListIsGiven) {
    HostOptionsResult result = parseHostOptions({"--machine=anything"}, HostOptionsConfig{});
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.options.machine, "anything");
}

TEST(HostOptions, UsageListsEveryOptionTheProgramsOwnTheMachinesAndTheWindowKeys) {
    std::string usage = hostUsage("demo", config, {"--picture=FILE          the picture to show"});
    EXPECT_EQ(usage.rfind("usage: demo ", 0), 0u);
    for (const char* option : {"--machine=NAME",
                               "--headless",
                               "--speed=FACTOR|max",
                               "--clock=HH:MM:SS[.hh]",
                               "--keys=T:KEY",
                               "--shot=T:FILE.png",
                               "--shot=exit:FILE.png",
                               "--until=T",
                               "--stdin",
                               "--drive-c=DIR",
                               "--dos-version=5.00|2.11",
                               "--console=ansi|text|none",
                               "--help",
                               "--picture=FILE",
                               "Comma",
                               "Colon",
                               "Ctrl+",
                               "vga486, svga486",
                               "default vga486",
                               "Ctrl+Alt+Enter",
                               "Ctrl+Alt+A",
                               "Print Screen",
                               "Ctrl+Alt+S",
                               "SIGHUP (129)",
                               "SIGTERM (143)"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

TEST(HostOptions, ArgumentsOfMainSkipTheProgramName) {
    const char* argv[] = {"demo", "--headless", "/W5"};
    EXPECT_EQ(argumentsOf(3, argv), (Args{"--headless", "/W5"}));
    EXPECT_EQ(argumentsOf(1, argv), Args{});
}

} // namespace
} // namespace vpc
