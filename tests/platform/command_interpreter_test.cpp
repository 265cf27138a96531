// The command interpreter as DOS's EXEC starts it: TYPE of an ANSI file onto the text
// screen, the other built-in commands and their messages, the paths it is found at, and
// the interactive prompt.
#include "platform/fonts/font_sets.h"
#include "platform/hosted/virtual_pc.h"
#include "platform/shell/command_interpreter.h"
#include "tests/platform/temp_dir.h"
#include "tests/platform/text_pc_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace vpc {
namespace {

using testing::Cell;
using testing::Place;
using testing::TempDir;
using testing::TextPc;

constexpr uint16_t scratch = TextPc::scratch;
// Goes from this source file up to tests and down to tests/data, so the pictures are found
// whatever directory the test is started from, as long as the source tree is still there.
const std::filesystem::path dataDir =
    std::filesystem::path(__FILE__).parent_path().parent_path() / "data";

DosConfig driveAt(const std::filesystem::path& root) {
    DosConfig config;
    config.driveC = root;
    return config;
}

// EXEC (AX=4B00h) of `path` with the tail, from a parent that kept 64 KB for itself.
pc::Registers exec(Machine& machine, std::string_view path, std::string_view tail) {
    // Writes bytes at scratch:offset through the machine's memory, where DOS will read them; the
    // offset is cut to 16 bits and so stays inside the segment.
    auto poke = [&](uint16_t offset, std::string_view bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            machine.memory.write8(AddressSpace::linear(scratch, uint16_t(offset + i)),
                                  uint8_t(bytes[i]));
    };
    // The scratch segment is laid out as path at 0000, tail at 0100, parameter block at 0200 and
    // blank FCBs at 0300. The path needs its NUL, because DOS takes it as an ASCIIZ string.
    poke(0x000, std::string(path) + '\0');
    // A tail is a count byte, the text and a CR that the count leaves out: "/C cls" becomes 06,
    // six characters, 0D.
    poke(0x100, char(tail.size()) + std::string(tail) + '\r');
    poke(0x300, std::string(16, '\0'));
    // Seven words: environment segment 0, which hands the child a copy of the parent's, then far
    // pointers to the tail and the two FCBs, each with its offset before its segment.
    const uint16_t block[] = {0, 0x100, scratch, 0x300, scratch, 0x300, scratch};
    for (std::size_t i = 0; i < 7; ++i)
        machine.memory.write16(AddressSpace::linear(scratch, uint16_t(0x200 + 2 * i)), block[i]);
    pc::Registers r{};
    // DX stays 0 from the zeroed registers, which makes DS:DX the path at scratch:0000; ES:BX is
    // the parameter block.
    r.ax = 0x4B00;
    r.ds = scratch;
    r.es = scratch;
    r.bx = 0x200;
    machine.interrupt(0x21, r);
    return r;
}

// Shrinks the block of process `psp` to 1000h paragraphs (1000h * 16 = 64 KB). A DOS program
// normally starts out owning the memory above it, so without this EXEC could find no room for the
// child. A failed ASSERT here returns from this helper only; the calling test goes on.
void keepMemoryForChildren(Machine& machine, uint16_t psp) {
    pc::Registers r{};
    r.ax = 0x4A00;
    r.bx = 0x1000;
    r.es = psp;
    machine.interrupt(0x21, r);
    ASSERT_FALSE(r.carry());
}

// Function 4Dh gives the last child's exit code in AL and the way it ended in AH. Returning all of
// AX means that a comparison with 0 checks for a normal end as well as for code 0.
uint16_t returnCode(Machine& machine) {
    pc::Registers r{};
    r.ax = 0x4D00;
    machine.interrupt(0x21, r);
    return r.ax;
}

// A machine whose drive C is a fresh temporary directory. `drive` must stay declared before `pc`:
// members are built in order, and the machine's configuration takes the directory's path. In
// reverse order, the machine is gone before the directory is.
struct Shell : ::testing::Test {
    TempDir drive;
    TextPc pc{driveAt(drive.path())};

    void SetUp() override {
        ASSERT_TRUE(pc.dos->registerProgram(commandInterpreterPath, commandInterpreter()));
        // EXEC needs a running parent, so a process is made up for the purpose and its block cut
        // down before any test starts a child.
        keepMemoryForChildren(pc.machine, pc.dos->createProcess("C:\\DEMO.EXE", ""));
    }
    void addFile(const std::string& name, std::string_view bytes) {
        // Binary mode keeps CR, LF and Ctrl-Z bytes as given. The temporary stream closes at the
        // end of the statement, so the file is complete before the interpreter opens it.
        std::ofstream(drive.file(name), std::ios::binary) << bytes;
    }
    // Runs the interpreter and checks that it started and ended with code 0.
    void run(std::string_view tail, std::string_view path = commandInterpreterPath) {
        pc::Registers r = exec(pc.machine, path, tail);
        ASSERT_FALSE(r.carry()) << path << " error " << r.ax;
        EXPECT_EQ(returnCode(pc.machine), 0) << tail;
    }
};

TEST_F(Shell, TypeShowsAnAnsiFileInItsColours) {
    // The name is stored in upper case and typed in lower case, so the lookup has to ignore case
    // on the host's file system too.
    addFile("NIMREL.ANS", "\x1B[2J\x1B[1;33;44m Hi \x1B[0m\r\n\x1B[31mred\x1B[0m\r\n");
    run("/C type nimrel.ans");
    EXPECT_EQ(pc.rowText(0), " Hi");
    // Bold yellow on blue is 1Eh: yellow is DOS colour 6, bold adds 8 for 0Eh, and blue as
    // background is 1 in the high half. The text " Hi " with its two blanks covers columns 0 to 3.
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(pc.cell(0, column).attribute, 0x1E) << column;
    EXPECT_EQ(pc.cell(1, 0), (Cell{'r', 0x04}));
    // "red" fills columns 0 to 2; column 3 still has the grey on black that the clearing sequence
    // left there.
    EXPECT_EQ(pc.cell(1, 3), (Cell{' ', 0x07}));
    EXPECT_EQ(pc.cursor(), (Place{2, 0}));
    EXPECT_EQ(pc.host, "\x1B[2J\x1B[1;33;44m Hi \x1B[0m\r\n\x1B[31mred\x1B[0m\r\n");
}

TEST_F(Shell, TypeStopsAtTheFirstCtrlZAndPassesAnyOtherByte) {
    // These seven would move the cursor, ring, end the file or open an escape sequence, which
    // would spoil the one-cell-per-byte comparison. The other 249 fill three rows of 80 and nine
    // cells of the fourth.
    const std::string acting = "\x07\x08\x09\x0A\x0D\x1A\x1B"; // bytes that do something
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        if (acting.find(char(i)) == std::string::npos) bytes += char(i);
    addFile("ALL.BIN", bytes + "\x1A" + "hidden");
    run("/C type all.bin");
    std::string shown;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 80; ++column)
            shown += pc.cell(row, column).code;
    EXPECT_EQ(shown.substr(0, bytes.size()), bytes);
    EXPECT_EQ(pc.host.find("hidden"), std::string::npos);
}

TEST_F(Shell, TypesALongFileWithOneWritePerBufferQuickly) {
    std::string art;
    // A line is 76 bytes: 10 for the colour sequence, 60 blocks, 4 for the reset and 2 for CR LF.
    // The loop ends at 264 lines, 20064 bytes, and the colour digit alternates between 0 and 4.
    while (art.size() < 20000)
        art += "\x1B[1;3" + std::to_string(art.size() % 8) + ";44m" + std::string(60, '\xDB') +
               "\x1B[0m\r\n";
    addFile("BIG.ANS", art);
    uint64_t before = pc.machine.clock.nowNs();
    run("/C type big.ans");
    uint64_t elapsed = pc.machine.clock.nowNs() - before;
    // The limit is on the machine's virtual clock, so a slow host cannot fail the test.
    EXPECT_LT(elapsed, 500'000'000u) << "virtual nanoseconds to type 20 KB";
    // The last CR LF scrolls the screen and leaves the cursor on an empty row 24, which puts the
    // last line of the art in row 23.
    EXPECT_EQ(pc.cell(23, 0).code, '\xDB');
}

TEST_F(Shell, BuiltInCommandsAndTheirMessages) {
    addFile("HELLO.TXT", "hello");
    struct Case {
        std::string tail;
        std::string host;
    };
    // The host text must match exactly: missing names come back in upper case, ECHO keeps inner
    // blanks, and a second file name after TYPE is ignored. Since `run` checks the return code,
    // commands that print an error must still end with 0.
    const Case cases[] = {
        {"/C type hello.txt", "hello"},
        {"/C TYPE   HELLO.TXT  ", "hello"},
        {"/c Type hello.txt other.txt", "hello"},
        {"/C type missing.txt", "File not found - MISSING.TXT\r\n"},
        {"/C type sub\\x.txt", "File not found - SUB\\X.TXT\r\n"},
        {"/C type ..\\..\\etc\\passwd", "File not found - ..\\..\\ETC\\PASSWD\r\n"},
        {"/C type", "Required parameter missing\r\n"},
        {"/C type   ", "Required parameter missing\r\n"},
        {"/C dir", "Bad command or file name\r\n"},
        {"/C typo hello.txt", "Bad command or file name\r\n"},
        {"/C ver", "\r\nVirtual PC DOS Version 5.00\r\n\r\n"},
        {"/C echo hello  world", "hello  world\r\n"},
        {"/C echo", "ECHO is on\r\n"},
        {"/C echo.", "\r\n"},
        {"/C echo.on", "on\r\n"},
        {"/C echo off", ""},
        {"/C rem nothing", ""},
        {"/C exit", ""},
        {"/C cls", "\x1B[2J"},
        {"/C c:", ""},
        {"/C a:", "Invalid drive\r\n"},
        {"/E:512 /C echo x", "x\r\n"},
        {"/C", ""},
    };
    for (const Case& c : cases) {
        // The host text piles up over the machine's life, so it is emptied before each command.
        pc.host.clear();
        run(c.tail);
        EXPECT_EQ(pc.host, c.host) << c.tail;
    }
}

// A host process swaps a file of the drive (or its directory) for a link out of it, back and
// forth, while TYPE shows the file again and again: not one byte from outside ever shows.
TEST_F(Shell, TypeNeverShowsAFileOutsideTheDriveWhileAHostProcessSwapsInALink) {
    const std::string inside = "inside", secret = "outside-secret";
    TempDir outside;
    std::ofstream(outside.file("A.TXT")) << secret;
    std::filesystem::create_directory(drive.path() / "SUB");
    addFile("A.TXT", inside);
    addFile("SUB/A.TXT", inside);
    // Each entry has a partner that is a link to the same name outside; the swapper
    // exchanges the two names atomically.
    std::filesystem::create_symlink(outside.file("A.TXT"), drive.path() / ".file");
    std::filesystem::create_directory_symlink(outside.path(), drive.path() / ".dir");
    const struct {
        const char* swapped;
        const char* partner;
        const char* typed;
        const char* notFound; // what TYPE says when it finds the link in place
    } cases[] = {{"A.TXT", ".file", "a.txt", "File not found - A.TXT\r\n"},
                 {"SUB", ".dir", "sub\\a.txt", "File not found - SUB\\A.TXT\r\n"}};
    for (const auto& c : cases) {
        std::string swapped = drive.file(c.swapped), partner = drive.file(c.partner);
        std::atomic<bool> stop{false};
        std::thread swapper([&] {
            // RENAME_EXCHANGE leaves no moment in which the name is missing. A "not found" answer
            // therefore means that the link was met, not that TYPE fell into a gap between two
            // renames.
            while (!stop)
                ::renameat2(AT_FDCWD, swapped.c_str(), AT_FDCWD, partner.c_str(), RENAME_EXCHANGE);
        });
        int shown = 0, leaks = 0;
        std::string leaked;
        for (int i = 0; i < 3000; ++i) {
            pc.host.clear();
            run(std::string("/C type ") + c.typed);
            // Only the whole inside text or the exact message is accepted. Anything else, even
            // part of either, counts as a leak, and the last one is kept for the failure text.
            if (pc.host == inside) {
                ++shown;
            } else if (pc.host != c.notFound) {
                ++leaks;
                leaked = pc.host;
            }
        }
        // The thread must be joined before `stop` and the two names it refers to go out of scope.
        // A failed ASSERT inside `run` returns only from `run`, so the loop still gets here.
        stop = true;
        swapper.join();
        EXPECT_EQ(leaks, 0) << c.typed << " showed " << leaked;
        // Without this check the test would also pass if TYPE refused the file each time.
        EXPECT_GT(shown, 0) << c.typed << ": the file inside was never caught in place";
    }
}

TEST_F(Shell, ClsClearsTheScreenAndHomesTheCursor) {
    // Filling with a different character and attribute first makes an untouched cell show up; the
    // corner cell 24,79 proves that the last one was cleared, attribute included.
    pc.fillScreen('x', 0x1F);
    run("/C cls");
    for (int row = 0; row < 25; ++row)
        EXPECT_EQ(pc.rowText(row), "") << row;
    EXPECT_EQ(pc.cell(24, 79), (Cell{' ', 0x07}));
    EXPECT_EQ(pc.cursor(), (Place{0, 0}));
}

TEST_F(Shell, FoundByItsFileNameInAnyDirectory) {
    // The drive is an empty directory, with no DOS or BIN in it: for a path on C the last
    // component decides, in either case and with either slash.
    for (std::string_view path : {"C:\\COMMAND.COM", "c:\\command.com", "C:\\DOS\\COMMAND.COM",
                                  "\\COMMAND.COM", "command.com", "C:/BIN/command.com"}) {
        pc.host.clear();
        run("/C echo found", path);
        EXPECT_EQ(pc.host, "found\r\n") << path;
    }
    // Another name, drive or extension must fail as a missing file does, with carry set and error
    // 2.
    for (std::string_view path : {"C:\\DOS\\SHELL.COM", "A:\\COMMAND.COM", "C:\\COMMAND.EXE"}) {
        pc::Registers r = exec(pc.machine, path, "/C echo found");
        EXPECT_TRUE(r.carry()) << path;
        EXPECT_EQ(r.ax, 2) << path;
    }
}

TEST_F(Shell, EmptyTailPromptsUntilExit) {
    pc.keyboard.typeText("echo hi\r");
    pc.keyboard.typeText("echo off\r");
    pc.keyboard.typeText("ver\r");
    pc.keyboard.typeText("exit\r");
    run("");
    // The CR typed is echoed, then the interpreter adds CR LF, hence "\r\r\n". After ECHO OFF the
    // prompt is no longer written, so "ver" and "exit" stand without one.
    EXPECT_EQ(pc.host, "\r\nC:\\>echo hi\r\r\nhi\r\n"
                       "\r\nC:\\>echo off\r\r\n"
                       "ver\r\r\n\r\nVirtual PC DOS Version 5.00\r\n\r\n"
                       "exit\r\r\n");
    // The four lines have 8 + 9 + 4 + 5 = 26 keys, counting the CRs.
    EXPECT_EQ(pc.keyboard.waits(), 26) << "every key was read";
}

TEST(ShellInput, RedirectedInputEndsTheSessionAtItsEnd) {
    TempDir drive;
    std::string input = "echo one\r\necho two";
    std::size_t next = 0;
    DosConfig config = driveAt(drive.path());
    // The conditional has type int, so a byte FFh arrives as 255 and stays distinct from the -1
    // that marks the end. The lambda holds references, so `input` and `next` are declared before
    // the machine that calls it.
    config.hostStdin = [&] { return next < input.size() ? uint8_t(input[next++]) : -1; };
    TextPc pc(config);
    pc.dos->registerProgram(commandInterpreterPath, commandInterpreter());
    keepMemoryForChildren(pc.machine, pc.dos->createProcess("C:\\DEMO.EXE", ""));
    pc::Registers r = exec(pc.machine, commandInterpreterPath, "");
    ASSERT_FALSE(r.carry());
    EXPECT_EQ(returnCode(pc.machine), 0);
    // The second line ends with the input instead of a CR, so one CR fewer is echoed, yet it is
    // still run. The third prompt then finds nothing to read and the session ends with code 0.
    EXPECT_EQ(pc.host, "\r\nC:\\>echo one\r\r\none\r\n\r\nC:\\>echo two\r\ntwo\r\n\r\nC:\\>");
}

// The machine as the front-ends build it has the interpreter at COMSPEC's default path; the
// demo's epilogue types our own ANSI picture with it.
TEST(ShellOnVirtualPc, TypesThePictureFromDriveC) {
    TempDir drive;
    std::filesystem::copy_file(dataDir / "nimrel.ans", drive.path() / "nimrel.ans");
    FontSets fonts{};
    std::string error;
    ASSERT_TRUE(loadFontSets(fonts, error)) << error;
    PcConfig config;
    config.driveC = drive.path().string();
    VirtualPc pc(config, fonts);
    pc.startProgram("demo", "");
    keepMemoryForChildren(pc.machine, pc.dos->currentPsp());
    pc::Registers mode{};
    // Video mode 3 gives 80 by 25 colour text at B8000h and a blank screen, so the cells checked
    // below come from the picture.
    mode.ax = 0x0003;
    pc.machine.interrupt(0x10, mode);

    ::testing::internal::CaptureStdout();
    pc::Registers r = exec(pc.machine, "C:\\COMMAND.COM", "/C type nimrel.ans");
    // The capture is closed before the ASSERT, so a failed EXEC cannot leave standard output
    // redirected for later tests.
    std::string host = ::testing::internal::GetCapturedStdout();
    ASSERT_FALSE(r.carry()) << r.ax;

    auto cell = [&](int row, int column) {
        // A cell is two bytes, character then attribute: row 1, column 15 is cell 95, at B8000h +
        // 190 = B80BEh.
        uint32_t at = 0xB8000 + uint32_t(row * 80 + column) * 2;
        return Cell{char(pc.machine.memory.read8(at)), pc.machine.memory.read8(at + 1)};
    };
    EXPECT_EQ(cell(1, 15), (Cell{'\xC9', 0x1B})) << "the frame's corner, bright cyan on blue";
    EXPECT_EQ(cell(1, 62), (Cell{'\xBB', 0x1B}));
    EXPECT_EQ(cell(9, 15), (Cell{'\xC8', 0x1B}));
    EXPECT_EQ(cell(3, 24), (Cell{'G', 0x1E})) << "the greeting, bright yellow on blue";
    // CFh has the blink bit 80h, red background 4 and bright white Fh.
    EXPECT_EQ(cell(12, 32), (Cell{'p', 0xCF})) << "the prompt blinks, white on red";
    EXPECT_EQ(cell(0, 0), (Cell{' ', 0x07}));
    EXPECT_NE(host.find("\x1B[1;36;44m╔══"), std::string::npos);
    EXPECT_EQ(host.find("trailer"), std::string::npos) << "TYPE stops at Ctrl-Z";
}

} // namespace
} // namespace vpc
