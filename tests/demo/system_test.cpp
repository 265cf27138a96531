// The program's start and end, the fatal error report, and running a command through the
// command interpreter.
#include "tests/demo/demo_pc.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace demo_test {
namespace {

using namespace demo;

constexpr uint16_t residentParagraphs = 0x1000;

uint8_t BreakChecking(DemoPc& pc) {
    return pc.call(0x21, 0x3300).dl();
}

// Ends the program the fixture started and starts it again with DOS's Ctrl-Break checking on.
void RestartWithBreakCheckingOn(DemoPc& pc) {
    EndOf([] { EndProgram(); });
    pc.call(0x21, 0x3301, 0, 0, 1);
    StartProgram();
}

// ---- Start and end ----

TEST_F(ServicesTest, StartTakesAllFreeMemoryAndCtrlBreak) {
    EXPECT_EQ(BreakChecking(pc), 0);
    pc::FarPointer breakVector = pc.machine.vector(0x23);
    EXPECT_FALSE(breakVector.segment == vpc::Dos::breakEntry.segment &&
                 breakVector.offset == vpc::Dos::breakEntry.offset);
    pc::Registers r = pc.call(0x21, 0x4800, 1);
    EXPECT_TRUE(r.carry()) << "no paragraph is left free";
    EXPECT_GT(pc.blockParagraphs(pc.psp), 0x8000);
}

TEST_F(ServicesTest, StartTakesTheTextCursorFromTheBios) {
    pc.call(0x10, 0x0200, 0, 0, 0x0A05);
    StartProgram();
    EXPECT_EQ(TextCursor.row, 11);
    EXPECT_EQ(TextCursor.column, 6);
}

TEST_F(ServicesTest, EndRestoresCtrlBreakAndItsVector) {
    RestartWithBreakCheckingOn(pc);
    EXPECT_EQ(BreakChecking(pc), 0);
    ProgramEnd end = EndOf([] { EndProgram(); });
    EXPECT_TRUE(end.ended);
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(BreakChecking(pc), 1);
    EXPECT_EQ(pc.machine.vector(0x23).segment, vpc::Dos::breakEntry.segment);
    EXPECT_EQ(pc.machine.vector(0x23).offset, vpc::Dos::breakEntry.offset);
}

TEST_F(ServicesTest, EndingInTheStartModeKeepsTheScreen) {
    SetMode(graphicsMode);
    SetMode(textMode);
    SetTextWidth(80);
    pc.poke8(0xB800, 2 * 81, 'k');
    SetTextCursor(3, 7);
    EndOf([] { EndProgram(); });
    EXPECT_EQ(pc.videoMode(), 0x03);
    EXPECT_EQ(pc.peek8(0xB800, 2 * 81), 'k') << "no mode set";
    EXPECT_EQ(pc.biosCursor(), (std::pair<int, int>{3, 7}));
    EXPECT_EQ(pc.peek16(0x40, 0x60), 0x0607) << "the start-up cursor shape";
}

TEST_F(ServicesTest, EndingInAnotherModeSetsTheStartModeAgain) {
    SetMode(graphicsMode);
    EndOf([] { EndProgram(); });
    EXPECT_EQ(pc.videoMode(), 0x03);
    EXPECT_EQ(pc.peek16(0x40, 0x4A), 80);
}

// ---- The error report ----

std::string ReportPattern(uint16_t codeSegment, const std::string& message) {
    char segment[8];
    std::snprintf(segment, sizeof segment, "%04X", codeSegment);
    return "\r\n" + message + " in module DEMO     at address " + segment +
           ":[0-9A-F]{4}\r\n\r\nHit any key to return to system\r\n";
}

TEST_F(ServicesTest, TheReportNamesTheErrorAndWhereItHappened) {
    pc.keys.type(0x1C0D);
    pc.console.clear();
    ProgramEnd end = EndOf([] { SetTextCursor(26, 1); });
    EXPECT_TRUE(end.ended);
    EXPECT_EQ(end.code, 0);
    EXPECT_TRUE(std::regex_match(pc.console,
                                 std::regex(ReportPattern(pc.psp + 0x10, "Illegal function call"))))
        << pc.console;
}

TEST_F(ServicesTest, TheReportWaitsForANewKey) {
    pc.bios.pressKey(0x1E61); // typed ahead: the report's wait throws it away
    int waitsBefore = pc.keys.waits();
    EXPECT_EQ(ErrorOf([] { SetTextColour(-1); }), error::illegalFunctionCall);
    EXPECT_EQ(pc.keys.waits(), waitsBefore + 1);
}

TEST_F(ServicesTest, TheReportsMessages) {
    struct Case {
        int16_t number;
        const char* message;
    };
    for (Case c : {Case{5, "Illegal function call"}, Case{6, "Overflow"}, Case{7, "Out of memory"},
                   Case{9, "Subscript out of range"}, Case{11, "Division by zero"},
                   Case{14, "Out of string space"}, Case{1, "Unprintable error"},
                   Case{42, "Unprintable error"}}) {
        pc.keys.type(0x1C0D);
        pc.console.clear();
        EndOf([&] { RunTimeError(c.number, nullptr); });
        EXPECT_TRUE(
            std::regex_match(pc.console, std::regex(ReportPattern(pc.psp + 0x10, c.message))))
            << pc.console;
        SetUp();
    }
}

volatile int afterTheCall;

__attribute__((noinline)) void FailAtOnePlace() {
    SetTextCursor(0, 0);
    afterTheCall = 0; // keeps the call from being a tail call
}

std::string AddressIn(const std::string& report) {
    std::smatch match;
    std::regex_search(report, match, std::regex("at address ([0-9A-F]{4}:[0-9A-F]{4})"));
    return match.size() > 1 ? match[1].str() : "";
}

TEST_F(ServicesTest, TheSameCallReportsTheSameAddress) {
    EXPECT_EQ(ErrorOf(FailAtOnePlace), error::illegalFunctionCall);
    std::string first = AddressIn(pc.console);
    EXPECT_EQ(ErrorOf(FailAtOnePlace), error::illegalFunctionCall);
    EXPECT_EQ(AddressIn(pc.console), first);
    EXPECT_EQ(ErrorOf([] { SetTextCursor(0, 0); }), error::illegalFunctionCall);
    EXPECT_NE(AddressIn(pc.console), first) << "another call, another address";
}

// The report's address is where the failing call returns to: in the code segment the
// program was loaded at, a few bytes into the function that made the call.
TEST_F(ServicesTest, TheReportedAddressIsInTheCallingFunction) {
    EXPECT_EQ(ErrorOf(FailAtOnePlace), error::illegalFunctionCall);
    pc::FarPointer caller = pc::codeAddress(reinterpret_cast<const void*>(&FailAtOnePlace));
    char segment[8];
    std::snprintf(segment, sizeof segment, "%04X", pc.psp + 0x10);
    std::string address = AddressIn(pc.console);
    ASSERT_EQ(address.substr(0, 5), std::string(segment) + ":");
    auto into = uint16_t(std::stoul(address.substr(5), nullptr, 16) - caller.offset);
    EXPECT_GT(into, 0);
    EXPECT_LT(into, 64) << "the return address lies inside FailAtOnePlace";
}

// After the report the cursor is where DOS's output left it, below the report: the next
// prompt goes there and not over the report. From the top of the screen, and from its
// bottom row, where the report scrolls the screen up.
TEST_F(ServicesTest, TheCursorEndsBelowTheReport) {
    struct Case {
        uint16_t biosCursor; // at the failing call
        int reportRow, keyRow, endRow;
    };
    for (Case c : {Case{0x0000, 2, 4, 5}, Case{0x1804, 22, 24, 25}}) {
        pc.call(0x10, 0x0200, 0, 0, c.biosCursor);
        StartProgram();
        EXPECT_EQ(ErrorOf([] { SetTextColour(256); }), error::illegalFunctionCall);
        std::string report, key;
        for (int column = 1; column <= 80; ++column) {
            report += char(pc.character(c.reportRow, column));
            key += char(pc.character(c.keyRow, column));
        }
        EXPECT_EQ(report.rfind("Illegal function call in module DEMO     at address ", 0), 0u)
            << report;
        EXPECT_EQ(key.rfind("Hit any key to return to system ", 0), 0u) << key;
        EXPECT_EQ(pc.biosCursor(), (std::pair<int, int>{c.endRow, 1}));
    }
}

TEST_F(ServicesTest, AnErrorOnTheScreenEndsInTheStartMode) {
    SetMode(graphicsMode);
    EXPECT_EQ(ErrorOf([] { SetTextCursor(1, 41); }), error::illegalFunctionCall);
    EXPECT_EQ(pc.videoMode(), 0x03);
}

class RedirectedReportTest : public ServicesTest {
  protected:
    RedirectedReportTest() : ServicesTest(Redirected()) {}
    static vpc::DosConfig Redirected() {
        vpc::DosConfig config;
        config.hostStdin = [] { return -1; };
        return config;
    }
};

TEST_F(RedirectedReportTest, WithoutTheConsoleAsInputTheReportDoesNotWait) {
    ProgramEnd end = EndOf([] { RunTimeError(error::overflow, nullptr); });
    EXPECT_TRUE(end.ended);
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(pc.keys.waits(), 0);
    EXPECT_EQ(pc.console.find("Hit any key"), std::string::npos);
    EXPECT_EQ(pc.console.rfind("\r\nOverflow in module DEMO     at address ", 0), 0u);
}

// ---- The command interpreter ----

// What the interpreter saw when it ran.
struct ChildView {
    int runs = 0;
    std::string interpreter; // the path it was started as
    std::string tail;
    uint8_t tailLength = 0;
    std::string firstFcb, secondFcb;
    std::string environment;
    uint16_t parentParagraphs = 0;
    pc::FarPointer breakVector{};
    uint8_t breakChecking = 0;
    std::pair<int, int> cursor;
    uint16_t cursorShape = 0;
};

class ShellTest : public ServicesTest {
  protected:
    explicit ShellTest(vpc::DosConfig config = {}) : ServicesTest(std::move(config)) {}

    void SetUp() override {
        ServicesTest::SetUp();
        RegisterInterpreter("C:\\COMMAND.COM");
    }

    void RegisterInterpreter(const char* path, uint16_t paragraphs = 0x100) {
        vpc::BuiltInProgram program;
        program.paragraphs = paragraphs;
        program.run = [this, path = std::string(path)](vpc::Dos& dos) {
            ChildView& v = seen;
            ++v.runs;
            v.interpreter = path;
            uint16_t child = dos.currentPsp();
            v.tail = dos.commandTail();
            v.tailLength = pc.peek8(child, 0x80);
            for (int i = 0; i < 12; ++i) {
                v.firstFcb += char(pc.peek8(child, uint16_t(0x5C + i)));
                v.secondFcb += char(pc.peek8(child, uint16_t(0x6C + i)));
            }
            uint16_t environment = pc.peek16(child, 0x2C);
            for (uint16_t i = 0; i < 200; ++i)
                v.environment += char(pc.peek8(environment, i));
            v.parentParagraphs = pc.blockParagraphs(pc.psp);
            v.breakVector = pc.machine.vector(0x23);
            v.breakChecking = BreakChecking(pc);
            v.cursor = pc.biosCursor();
            v.cursorShape = pc.peek16(0x40, 0x60);
            if (childAction) childAction();
        };
        pc.dos->registerProgram(path, std::move(program));
    }

    ChildView seen;
    std::function<void()> childAction;
};

TEST_F(ShellTest, TheTailIsSlashCAndTheCommand) {
    RunShellCommand(TextOf("type nimrel.ans"));
    EXPECT_EQ(seen.runs, 1);
    EXPECT_EQ(seen.tail, "/C type nimrel.ans");
    EXPECT_EQ(seen.tailLength, 18);
    EXPECT_EQ(seen.firstFcb, std::string("\0NIMREL  ANS", 12));
    EXPECT_EQ(seen.secondFcb, std::string("\0           ", 12));
    EXPECT_NE(seen.environment.find("COMSPEC=C:\\COMMAND.COM"), std::string::npos)
        << "the program's own environment";
}

TEST_F(ShellTest, TheFcbsHoldTheParametersAfterTheFirstWord) {
    RunShellCommand(TextOf("  copy a:one.txt two.doc three"));
    EXPECT_EQ(seen.firstFcb, std::string("\x01ONE     TXT", 12));
    EXPECT_EQ(seen.secondFcb, std::string("\0TWO     DOC", 12));
}

TEST_F(ShellTest, AnEmptyCommandGivesAnEmptyTail) {
    RunShellCommand(Text{"", 0});
    EXPECT_EQ(seen.runs, 1);
    EXPECT_EQ(seen.tailLength, 0);
    EXPECT_EQ(seen.tail, "");
}

TEST_F(ShellTest, TheLongestCommandFillsTheTail) {
    std::string command(123, 'x');
    RunShellCommand(Text{command.data(), 123});
    EXPECT_EQ(seen.tailLength, 126);
    EXPECT_EQ(seen.tail, "/C " + command);
    std::string longer(124, 'x');
    EXPECT_EQ(ErrorOf([&] {
                  RunShellCommand(Text{longer.data(), 124});
              }),
              error::illegalFunctionCall);
    EXPECT_EQ(seen.runs, 1) << "the longer one does not start the interpreter";
}

TEST_F(ShellTest, TheInterpreterRunsWithTheProgramsStateHandedBack) {
    RestartWithBreakCheckingOn(pc);
    uint16_t held = pc.blockParagraphs(pc.psp);
    pc::FarPointer ownVector = pc.machine.vector(0x23);
    RunShellCommand(TextOf("ver"));
    EXPECT_EQ(seen.parentParagraphs, residentParagraphs) << "the free part was given back";
    EXPECT_EQ(seen.breakVector.segment, vpc::Dos::breakEntry.segment);
    EXPECT_EQ(seen.breakVector.offset, vpc::Dos::breakEntry.offset);
    EXPECT_EQ(seen.breakChecking, 1);
    EXPECT_EQ(pc.blockParagraphs(pc.psp), held) << "and taken back";
    EXPECT_EQ(pc.machine.vector(0x23).offset, ownVector.offset);
    EXPECT_EQ(pc.machine.vector(0x23).segment, ownVector.segment);
    EXPECT_EQ(BreakChecking(pc), 0);
}

TEST_F(ShellTest, TheHardwareCursorShowsWhereTheTextCursorIs) {
    SetMode(graphicsMode);
    SetMode(textMode);
    SetTextWidth(80);
    SetTextCursor(4, 9);
    pc.call(0x10, 0x0100, 0, 0x2000); // hidden
    RunShellCommand(TextOf("ver"));
    EXPECT_EQ(seen.cursor, (std::pair<int, int>{4, 9}));
    EXPECT_EQ(seen.cursorShape & 0x2000, 0);
}

TEST_F(ShellTest, TheTextCursorFollowsWhatTheInterpreterPrinted) {
    struct Case {
        uint16_t biosCursor;
        int row, column;
    };
    for (Case c : {Case{0x0A05, 11, 6}, Case{0x1700, 24, 1}, Case{0x1703, 24, 4}}) {
        childAction = [&] { pc.call(0x10, 0x0200, 0, 0, c.biosCursor); };
        RunShellCommand(TextOf("ver"));
        EXPECT_EQ(TextCursor.row, c.row);
        EXPECT_EQ(TextCursor.column, c.column);
    }
}

// Below a full-screen picture the interpreter leaves the cursor on row 25, at the start of
// the line or after the picture's last character: nothing scrolls.
TEST_F(ShellTest, ACursorLeftOnRow25StaysThere) {
    SetMode(graphicsMode);
    SetMode(textMode);
    SetTextWidth(80);
    for (int column : {1, 17, 80}) {
        pc.poke8(0xB800, DemoPc::TextCell(1, 1), 'f');
        pc.poke8(0xB800, DemoPc::TextCell(24, 80), 'l');
        childAction = [&] { pc.call(0x10, 0x0200, 0, 0, uint16_t(0x1800 | (column - 1))); };
        RunShellCommand(TextOf("ver"));
        EXPECT_EQ(TextCursor.row, 25);
        EXPECT_EQ(TextCursor.column, column);
        EXPECT_EQ(pc.character(1, 1), 'f') << "the first row is still there";
        EXPECT_EQ(pc.character(24, 80), 'l') << "the picture's last row has not moved up";
    }
}

TEST_F(ShellTest, NotEnoughMemoryForTheInterpreterIsOutOfMemory) {
    RegisterInterpreter("C:\\COMMAND.COM", 0xF000);
    EXPECT_EQ(ErrorOf([] { RunShellCommand(TextOf("ver")); }), error::outOfMemory);
    EXPECT_EQ(seen.runs, 0);
}

struct NoComspec : ShellTest {
    NoComspec() : ShellTest(Config()) {}
    static vpc::DosConfig Config() {
        vpc::DosConfig config;
        config.environment = {"PATH=C:\\", "comspec=C:\\OTHER.COM", "XCOMSPEC=C:\\OTHER.COM"};
        return config;
    }
};

TEST_F(NoComspec, TheDefaultInterpreterIsCommandComOnTheCurrentDrive) {
    RunShellCommand(TextOf("ver"));
    EXPECT_EQ(seen.interpreter, "C:\\COMMAND.COM");
}

struct MissingInterpreter : ShellTest {
    MissingInterpreter() : ShellTest(Config()) {}
    static vpc::DosConfig Config() {
        vpc::DosConfig config;
        config.environment = {"COMSPEC=C:\\NOWHERE\\SHELL.COM", "PATH=C:\\"};
        return config;
    }
};

TEST_F(MissingInterpreter, AnInterpreterThatCannotStartIsAnIllegalFunctionCall) {
    EXPECT_EQ(ErrorOf([] { RunShellCommand(TextOf("ver")); }), error::illegalFunctionCall);
    EXPECT_EQ(seen.runs, 0);
}

struct OtherInterpreter : ShellTest {
    OtherInterpreter() : ShellTest(Config()) {}
    static vpc::DosConfig Config() {
        vpc::DosConfig config;
        config.environment = {"COMSPECX=C:\\COMMAND.COM", "COMSPEC=C:\\DOS\\4DOS.COM"};
        return config;
    }
};

TEST_F(OtherInterpreter, TheFirstComspecStringNamesTheInterpreter) {
    RegisterInterpreter("C:\\DOS\\4DOS.COM");
    RunShellCommand(TextOf("ver"));
    EXPECT_EQ(seen.interpreter, "C:\\DOS\\4DOS.COM");
}

} // namespace
} // namespace demo_test
