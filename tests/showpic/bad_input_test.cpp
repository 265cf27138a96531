// Bad input to the programs, as a user gives it: `showpic --picture=FILE`, refused host
// options and mkshowpic with broken, lying or missing files and places that cannot be
// written. Each case ends with one message naming the problem (a refused option, and a hint at
// --help), its documented exit status and no output file.
#include "platform/frontend/host_options.h"
#include "platform/frontend/png_file.h"
#include "platform/frontend/runner.h"
#if defined(MKSHOWPIC_PATH) // mkshowpic is not built where libvips is missing (arm64)
#include "tools/mkshowpic/mkshowpic.h"
#endif
#include "picture/native_picture.h"
#include "platform/files/whole_file.h"
#include "viewer_fixture.h"

#include "tests/platform/special_files.h"
#include "tests/platform/temp_dir.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

namespace showpic::testing {
namespace {

using Bytes = std::vector<uint8_t>;

// Stores the low byte first, as DOS files do: 0x1234 becomes 34 12. Both at and at + 1 must lie
// inside b, since nothing here makes it grow.
void putWord(Bytes& b, std::size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

// The MZ header's size fields after the file's length changed.
void recountMzSize(Bytes& b) {
    // The word at 2 holds the bytes used in the last 512-byte page, 0 meaning a full one, and the
    // word at 4 the number of pages, a partial one included. A file of 1400 bytes gets 376 and 3.
    putWord(b, 2, uint16_t(b.size() % 512));
    putWord(b, 4, uint16_t((b.size() + 511) / 512));
}

// A header field of the picture (its image offset) in the file.
void putField(Bytes& b, uint16_t field, int16_t value) {
    // The picture's fields are counted from the load image, which follows the MZ header, so the
    // header's size is added. A negative value is stored in two's complement: -40 becomes 0xFFD8.
    putWord(b, showpic::mzHeaderSize + field, uint16_t(value));
}

// Replaces whatever the file held. Binary mode keeps the bytes as given.
void writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A file that cannot be opened reads as an empty string, so a test that expects a message then
// fails on the text and not on the reading.
std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Counts the names directly in dir, hidden ones included, without going into subdirectories. A
// temporary file left behind therefore shows up as one entry too many.
std::size_t entriesIn(const std::string& dir) {
    return std::size_t(std::distance(std::filesystem::directory_iterator(dir),
                                     std::filesystem::directory_iterator{}));
}

// The messages a program wrote: exactly one line, starting with its name.
void expectOneMessage(const std::string& err, const std::string& program,
                      const std::string& names) {
    // rfind with position 0 can match at the start alone, which makes this a test of the prefix.
    EXPECT_EQ(err.rfind(program + ": ", 0), 0u) << err;
    // A second line, such as a usage text or a second error for the same cause, fails here.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(names), std::string::npos) << err;
}

// ---- showpic --picture ----------------------------------------------------------------------

struct PictureCase {
    // Printed by operator<< and turned into the test's name by nameFrom, so two cases of one table
    // need texts that give different names.
    const char* what;
    // Works in place on a fresh copy for each test, so one case's damage does not carry over to
    // the next.
    std::function<void(Bytes&)> damage; // applied to a good picture file
    int status;
    // A part of the message that tells this refusal from the others with the same status.
    const char* message;
};

// GoogleTest prints a parameter through this operator; without it a failure would show the
// struct's raw bytes.
std::ostream& operator<<(std::ostream& out, const PictureCase& c) {
    return out << c.what;
}

constexpr int notAPicture = vpc::notAPictureExitCode;
constexpr int unreadable = vpc::pictureUnreadableExitCode;

// The good file is 40 x 24 pixels at 8 bits, so a raw line has 40 bytes and the pixels take 960.
// The numbers in the messages follow from that: 32767 lines of 40 bytes are 1310680 bytes, and 24
// lines of 32767 bytes are 786408. A case that changes one field leaves the others good, so the
// message must come from that field.
const PictureCase pictureCases[] = {
    {"an empty file", [](Bytes& b) { b.clear(); }, notAPicture, "too short"},
    {"a file that is not an MZ file",
     [](Bytes& b) {
         // Long enough not to be refused as too short, so that the missing MZ signature is what
         // gets reported.
         std::string text(1400, 'x');
         b.assign(text.begin(), text.end());
     },
     notAPicture, "not a DOS executable"},
    {"a truncated header", [](Bytes& b) { b.resize(300); }, notAPicture, "too short"},
    {"a header counting more bytes than the file has",
     [](Bytes& b) { putWord(b, 4, uint16_t(b[4] + 3)); }, notAPicture, "cut short"},
    {"a file longer than its header counts", [](Bytes& b) { b.resize(b.size() + 700, 0); },
     notAPicture, "700 bytes more than its header counts"},
    {"a negative width", [](Bytes& b) { putField(b, field::width, -40); }, notAPicture,
     "width is -40"},
    {"a huge width", [](Bytes& b) { putField(b, field::width, 32767); }, notAPicture,
     "bytesPerLine is 40, but 32767 pixels need 32767"},
    {"a negative height", [](Bytes& b) { putField(b, field::height, -24); }, notAPicture,
     "height is -24"},
    {"a huge height", [](Bytes& b) { putField(b, field::height, 32767); }, notAPicture,
     "32767 raw lines of 40 bytes need 1310680 bytes"},
    {"a negative bytesPerLine", [](Bytes& b) { putField(b, field::bytesPerLine, -1); }, notAPicture,
     "bytesPerLine is -1"},
    {"a huge bytesPerLine", [](Bytes& b) { putField(b, field::bytesPerLine, 32767); }, notAPicture,
     "24 raw lines of 32767 bytes need 786408 bytes"},
    {"a run-length stream that ends early",
     [](Bytes& b) {
         // The 24 lines of 40 bytes as run-length lines of literals; the last 41 bytes cut
         // off leave line 22 one byte short.
         putField(b, field::lineEncoding, picture::runLengthLines);
         // The pixels are the last 24 * 40 = 960 bytes of the file. With the value 1 a byte stands
         // for one pixel, so the run-length lines keep the length of the raw ones.
         std::fill(b.end() - 960, b.end(), uint8_t(1));
         b.resize(b.size() - 41);
         // The header must agree with the shorter file, or its byte count would be refused before
         // the lines are looked at.
         recountMzSize(b);
     },
     notAPicture, "run-length line 22 is cut short by the end of the file"},
    {"a picture too large for conventional memory",
     [](Bytes& b) {
         // One byte more than the largest load image, so the case sits right at the limit.
         b.resize(showpic::mzHeaderSize + picture::maxLoadImageBytes + 1, 0);
         // Without new size fields the added bytes would be reported as more than the header
         // counts.
         recountMzSize(b);
     },
     notAPicture, "conventional memory"},
};

class ShowpicPicture : public ::testing::TestWithParam<PictureCase> {};

// Runs the viewer without a window and asks for a screenshot on exit, so shot.png tells whether a
// picture was shown. The redirection makes err.txt afresh at each run, even if nothing is written
// to it, and tests that count entries must include it. The single quotes suit paths without a
// quote of their own; shellQuoted handles the others. VPC_RUN_PREFIX is joined directly to the
// program's path, so a prefix that is not empty has to bring its own space.
std::string viewerCommand(const std::string& picture, const vpc::testing::TempDir& dir) {
    return std::string(VPC_RUN_PREFIX) + SHOWPIC_VIEWER_PATH + " --headless --until=5 --picture='" +
           picture + "' --shot=exit:'" + dir.file("shot.png") + "' /W00 2>'" + dir.file("err.txt") +
           "' >/dev/null";
}

// std::system returns a wait status, not the exit status: an exit with 66 arrives as 0x4200. A
// shell ended by a signal gives -1, which no case expects, so a crash cannot pass for a refusal.
int statusOf(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Damages a good file, gives it to the real viewer in a process of its own, and checks the three
// things a user would see: the exit status, the message and the absence of a screenshot.
TEST_P(ShowpicPicture, IsRefusedWithOneMessageAndItsStatus) {
    vpc::testing::TempDir dir;
    // Must have the same shape as in TheUndamagedFileIsShown, which proves that this file is
    // accepted when left alone. The numbers in pictureCases depend on it as well.
    Bytes file = testPictureFile({.width = 40, .height = 24, .bitsPerPixel = 8});
    GetParam().damage(file);
    std::string path = dir.file("BAD.EXE");
    writeBytes(path, file);
    EXPECT_EQ(statusOf(viewerCommand(path, dir)), GetParam().status);
    std::string err = readText(dir.file("err.txt"));
    expectOneMessage(err, "showpic", GetParam().message);
    // A separate check, because the messages in the table do not hold the file's name.
    EXPECT_NE(err.find("BAD.EXE"), std::string::npos) << "names the file: " << err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("shot.png"))) << "nothing was shown";
}

// GoogleTest accepts letters, digits and underscores in a test's name, so the descriptions with
// their spaces go through nameFrom.
INSTANTIATE_TEST_SUITE_P(Cases, ShowpicPicture, ::testing::ValuesIn(pictureCases),
                         [](const auto& info) { return nameFrom(info.param.what); });

// The matrix's good file is shown, so every refusal above is the damage's doing.
TEST(ShowpicPictureFile, TheUndamagedFileIsShown) {
    vpc::testing::TempDir dir;
    std::string path = dir.file("GOOD.EXE");
    writeBytes(path, testPictureFile({.width = 40, .height = 24, .bitsPerPixel = 8}));
    // The viewer's messages are printed if the status is wrong, since they are gone with the
    // directory afterwards.
    EXPECT_EQ(statusOf(viewerCommand(path, dir)), 0) << readText(dir.file("err.txt"));
    EXPECT_TRUE(std::filesystem::exists(dir.file("shot.png")));
}

// A path that cannot be read as a file at all, in contrast to PictureCase, where the reading works
// and the contents are bad. The path is completed in the test, because the temporary directory
// does not exist yet when the table is built.
struct MissingCase {
    const char* what;
    const char* path; // in the test's directory; "DIR" the directory itself
    // The system's own text for the error, which tells the two cases apart although their status
    // is the same.
    const char* message;
};

std::ostream& operator<<(std::ostream& out, const MissingCase& c) {
    return out << c.what;
}

class ShowpicUnreadable : public ::testing::TestWithParam<MissingCase> {};

TEST_P(ShowpicUnreadable, IsRefusedWithStatus66) {
    vpc::testing::TempDir dir;
    // "DIR" is compared as a std::string, since comparing the two char pointers would compare
    // addresses.
    std::string path =
        std::string(GetParam().path) == "DIR" ? dir.path().string() : dir.file(GetParam().path);
    // The status differs from notAPicture, so a script can tell a file that cannot be read from
    // one with bad contents.
    EXPECT_EQ(statusOf(viewerCommand(path, dir)), unreadable);
    expectOneMessage(readText(dir.file("err.txt")), "showpic", GetParam().message);
    EXPECT_FALSE(std::filesystem::exists(dir.file("shot.png")));
}

INSTANTIATE_TEST_SUITE_P(Cases, ShowpicUnreadable,
                         ::testing::Values(MissingCase{"a missing file", "NOWHERE.EXE",
                                                       "No such file or directory"},
                                           MissingCase{"a directory", "DIR", "Is a directory"}),
                         [](const auto& info) { return nameFrom(info.param.what); });

// ---- files larger than any input -------------------------------------------------------------

#if defined(__SANITIZE_ADDRESS__)
constexpr const char* memoryLimit = ""; // the sanitizer's shadow takes a vast address space
#else
// The shell's ulimit -v counts in KiB, and 1048576 of them are 1 GiB. Put in front of a command,
// it limits the shell that std::system starts and the program run from it, not the test itself.
constexpr const char* memoryLimit = "ulimit -v 1048576; "; // 1 GB
#endif

// Refused from their size, or after the largest valid size and one byte more of a stream,
// before they are read: a 3 GB sparse file and /dev/zero, in 1 GB of address space.
TEST(TooLargeInputs, AreRefusedBeforeTheyAreRead) {
    vpc::testing::TempDir dir;
    std::string sparse = dir.file("HUGE.EXE");
    // resize_file needs a file that exists, so an empty one is made first.
    std::ofstream(sparse).close();
    // Growing the file leaves a hole, so its size is 3000000000 bytes while it takes hardly any
    // disk space on a file system with sparse files.
    std::filesystem::resize_file(sparse, 3'000'000'000);
    // One run of a program: input is the name its message must hold, and command the whole shell
    // line including the redirection to err.txt.
    struct Case {
        std::string input;
        const char* program;
        std::string command;
        int status;
        const char* message;
    };
    // The sparse file has a size that can be asked for beforehand. /dev/zero has none and does not
    // end, so its message can say no more than that the limit was passed.
    std::vector<Case> cases = {
        {sparse, "showpic", viewerCommand(sparse, dir), notAPicture,
         "the file has 3000000000 bytes; a picture's load image must fit in conventional memory"},
        {"/dev/zero", "showpic", viewerCommand("/dev/zero", dir), notAPicture,
         "the file has more than 614912 bytes"},
    };
#if defined(MKSHOWPIC_PATH)
    // The output goes to the same directory as the input, so the entry count below would reveal
    // it.
    std::string mkshowpic = std::string(MKSHOWPIC_PATH) + " -o '" + dir.file("OUT.EXE") + "' ";
    std::string toErr = " 2>'" + dir.file("err.txt") + "'";
    // 256 MB are 256 * 1024 * 1024 = 268435456 bytes, the number in the message for the stream.
    cases.insert(cases.end(),
                 {
                     {sparse, "mkshowpic", mkshowpic + sparse + toErr, mkshowpic::badImageExit,
                      "the file has 3000000000 bytes; mkshowpic reads files of at most 256 MB"},
                     {"/dev/zero", "mkshowpic", mkshowpic + "/dev/zero" + toErr,
                      mkshowpic::badImageExit, "the file has more than 268435456 bytes"},
                 });
#endif
    for (const auto& c : cases) {
        // A program that tried to hold the whole input would run out of address space here and not
        // end with the expected status and message.
        EXPECT_EQ(statusOf(memoryLimit + c.command), c.status) << c.command;
        std::string err = readText(dir.file("err.txt"));
        expectOneMessage(err, c.program, c.message);
        EXPECT_NE(err.find(c.input + ": "), std::string::npos) << err;
        // The two are HUGE.EXE and err.txt. HUGE.EXE is there in the /dev/zero cases too, so the
        // count is the same for the whole table.
        EXPECT_EQ(entriesIn(dir.path().string()), 2u) << "no shot, no output: " << c.command;
    }
}

// The limit itself is allowed, one byte more is not: from a file's size, or by reading a
// stream (a pipe, through /proc) to the byte after the limit.
TEST(TooLargeInputs, TheLimitIsTheLargestFileTaken) {
    vpc::testing::TempDir dir;
    constexpr std::size_t limit = 1000;
    // The pair around the limit: 1000 bytes must be returned whole, 1001 must be refused.
    for (std::size_t size : {limit, limit + 1}) {
        Bytes data(size);
        // Neighbouring bytes differ and the pattern repeats after 256, so a lost or shifted byte
        // makes the comparison fail, which equal bytes would hide.
        for (std::size_t i = 0; i < size; ++i)
            data[i] = uint8_t(i * 7);
        writeBytes(dir.file("file"), data);
        // A new pipe for each size, because reading a pipe uses up its data.
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        // The data is written before anyone reads. At most 1001 bytes fit into the pipe's buffer,
        // so the write does not wait. The write end is closed next; while it stayed open, a reader
        // would wait for more instead of seeing the end of the data.
        ASSERT_EQ(::write(ends[1], data.data(), size), ssize_t(size));
        ::close(ends[1]);
        // The name under /proc/self/fd lets the function open the pipe by path like any file. The
        // regular file comes first and takes nothing from the pipe.
        for (std::string path : {dir.file("file"), "/proc/self/fd/" + std::to_string(ends[0])}) {
            std::string error;
            bool tooLarge = false;
            std::optional<Bytes> read = vpc::readFileUpTo(path, limit, error, tooLarge);
            // tooLarge sets this refusal apart from a read error, which also gives no data.
            EXPECT_EQ(tooLarge, size > limit) << path << " " << size;
            // The contents are compared whole, so data cut down to the limit would not pass for a
            // file that was too large.
            EXPECT_EQ(read, size > limit ? std::nullopt : std::optional(data))
                << path << " " << size;
        }
        ::close(ends[0]);
    }
}

// ---- names that could break a message ---------------------------------------------------------

// Single-quoted for sh: every byte but ' stands for itself, a newline and ESC too.
std::string shellQuoted(const std::string& arg) {
    // Inside single quotes sh has no escape, so a quote in the text ends the quoting, adds an
    // escaped quote and starts again: it's becomes 'it'\''s'.
    std::string quoted = "'";
    for (char c : arg)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A file name with a newline or a terminal command in it is quoted as $'...' wherever a
// message names it (the shared runner's options, showpic's picture, a screenshot): each
// message stays one line, and no control character reaches the terminal.
TEST(NamesInMessages, ShowpicQuotesNamesWithControlCharacters) {
    vpc::testing::TempDir dir;
    const std::string root = dir.path().string();
    // One option with control characters in its value, and the line that must report it.
    struct Case {
        std::string argument;
        int status;
        std::string says; // in standard error, on a line of its own
    };
    // The arguments hold the real control bytes and the expected lines their escapes: a newline as
    // \n, ESC as \033 and BEL as \007. The three go through different messages: a picture that is
    // missing, a drive directory that is missing, and a screenshot whose directory "none" does not
    // exist.
    const Case cases[] = {
        {"--picture=" + root + "/in\nside.EXE", unreadable,
         "showpic: cannot open $'" + root + "/in\\nside.EXE': No such file or directory\n"},
        {"--drive-c=" + root + "/\x1b]0;owned\a", vpc::usageExitCode,
         "showpic: $'--drive-c=" + root + "/\\033]0;owned\\007': No such file or directory\n"},
        {"--shot=exit:" + root + "/none/x\ny.png", vpc::shotFailedExitCode,
         "screenshot not saved: cannot create a temporary file for $'" + root +
             "/none/x\\ny.png': No such file or directory\n"},
    };
    for (const Case& c : cases) {
        // The file name must reach the program with its newline and ESC intact, hence shellQuoted
        // and not the plain quotes of viewerCommand.
        std::string command = std::string(VPC_RUN_PREFIX) + SHOWPIC_VIEWER_PATH +
                              " --headless --until=1 " + shellQuoted(c.argument) + " 2>" +
                              shellQuoted(dir.file("err.txt")) + " >/dev/null";
        EXPECT_EQ(statusOf(command), c.status) << c.argument;
        std::string err = readText(dir.file("err.txt"));
        // The newline put in front lets the first line match like a later one. Other lines may
        // stand before or after, but the expected one must start a line.
        EXPECT_NE(("\n" + err).find("\n" + c.says), std::string::npos) << err;
        // Looks at the whole of standard error, so an ESC in another line fails as well.
        EXPECT_EQ(err.find('\x1b'), std::string::npos) << err;
    }
}

// ---- the programs' host options ------------------------------------------------------------

// A refused host option is said in one line, the option as typed and what is wrong with it,
// then where the usage is: the line stays in sight instead of scrolling away above the usage.
TEST(HostOptionErrors, AreOneLineAndAHintAtHelpWithStatus64) {
    // Also serves the case with a missing directory: dir.file("none") is a path where nothing was
    // made.
    vpc::testing::TempDir dir;
    // The program's name is kept apart from its path, since the messages and the hint use the
    // short name.
    struct Case {
        const char* program; // its name in the messages
        std::string path;
        std::string argument;
        std::string says; // the start of the first line
    };
    // Different ways to be wrong: an unknown option, a bad value, a missing value, a value too
    // many, an option without the one it goes with, and a path that does not exist. The expected
    // text is a beginning, so the lists of machines or sizes that follow can change without
    // touching the table.
    std::vector<Case> cases = {
        {"showpic", SHOWPIC_VIEWER_PATH, "--bogus", "showpic: --bogus: unknown option"},
        {"showpic", SHOWPIC_VIEWER_PATH, "--machine=nope",
         "showpic: --machine=nope: unknown machine; the machines are "},
        {"showpic", SHOWPIC_VIEWER_PATH, "--picture", "showpic: --picture: needs a value"},
        {"showpic", SHOWPIC_VIEWER_PATH, "--vesa-granularity=3",
         "showpic: --vesa-granularity=3: the window granularity must be 1, 2, 4"},
        {"pccheck", PCCHECK_PATH, "--machine=nope", "pccheck: --machine=nope: unknown machine"},
        {"pccheck", PCCHECK_PATH, "--record-scale=2",
         "pccheck: --record-scale: goes with --record"},
        {"pccheck", PCCHECK_PATH, "--drive-c=" + dir.file("none"),
         "pccheck: --drive-c=" + dir.file("none") + ": No such file or directory"},
#if defined(DEMO_PATH)
        {"demo", DEMO_PATH, "--shot=xx", "demo: --shot=xx: must be T:FILE.png or exit:FILE.png"},
        {"demo", DEMO_PATH, "--headless=yes", "demo: --headless=yes: takes no value"},
        {"demo", DEMO_PATH, "--keys=1:Nokey", "demo: --keys=1:Nokey: \"Nokey\" "},
#endif
    };
    for (const Case& c : cases) {
        // --headless comes first, so no window opens even if the option under test were accepted.
        std::string command = std::string(VPC_RUN_PREFIX) + c.path + " --headless " +
                              shellQuoted(c.argument) + " 2>" + shellQuoted(dir.file("err.txt")) +
                              " >" + shellQuoted(dir.file("out.txt"));
        EXPECT_EQ(statusOf(command), vpc::usageExitCode) << c.argument;
        std::string err = readText(dir.file("err.txt"));
        std::size_t end = err.find('\n');
        // Stops the test without a newline: npos + 1 would wrap to 0, and the check of the rest
        // would compare the whole text.
        ASSERT_NE(end, std::string::npos) << c.argument << ": " << err;
        EXPECT_EQ(err.rfind(c.says, 0), 0u) << err;
        // The rest after the first line must be exactly the hint, which rules out a usage text or
        // a second error.
        EXPECT_EQ(err.substr(end + 1), "Try '" + std::string(c.program) + " --help'.\n")
            << "nothing else: " << err;
        // Standard output stays empty, so a script that reads it does not take an error for data.
        EXPECT_EQ(readText(dir.file("out.txt")), "") << c.argument;
    }
}

#if defined(MKSHOWPIC_PATH)
// ---- mkshowpic --------------------------------------------------------------------------------

// A PNG of the test pattern with the width and height its header claims changed, the chunk's
// check value made right again.
Bytes pngClaiming(const std::string& path, int width, int height, uint32_t claimedWidth,
                  uint32_t claimedHeight) {
    // A real image of width x height, three bytes a pixel. The compressed data in the file keeps
    // this size whatever the header claims afterwards.
    vpc::RgbImage image{width, height, Bytes(std::size_t(width) * std::size_t(height) * 3, 0)};
    for (std::size_t i = 0; i < image.rgb.size(); ++i)
        image.rgb[i] = uint8_t(i * 7);
    std::string error;
    EXPECT_TRUE(vpc::writePng(path, image, error)) << error;
    Bytes png = vpc::readWholeFile(path, error).value_or(Bytes{});
    // PNG stores numbers with the high byte first: 64 becomes 00 00 00 40.
    auto put32 = [&](std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            png[at + std::size_t(i)] = uint8_t(v >> (24 - 8 * i));
    };
    put32(16, claimedWidth); // IHDR's data starts at 16, after the signature, length and type
    put32(20, claimedHeight);
    // The check value covers the chunk's type and its 13 bytes of data, 17 bytes from offset 12,
    // and is stored right after them at 29. It must be computed after both sizes are changed; with
    // a wrong one, the refusal could be about the check value and not the size.
    put32(29, uint32_t(crc32(0, png.data() + 12, 17)));
    return png;
}

// An image file that mkshowpic must refuse, with the options that lead to the limit under test.
struct ImageCase {
    const char* what;
    // Makes the file's bytes. scratch is a path for a helper file, kept outside the directory
    // whose entries the test counts.
    std::function<Bytes(const std::string& scratch)> image;
    std::vector<std::string> options;
    int status;
    const char* message;
};

std::ostream& operator<<(std::ostream& out, const ImageCase& c) {
    return out << c.what;
}

// A BMP with 54 bytes of headers, 14 for the file and 40 for the image, and 16 bytes of pixels.
// The sizes in the header are free to claim anything, so the pixel data need not match them.
Bytes bmpWithSize(int32_t width, int32_t height) {
    Bytes bmp(54 + 16, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    // BMP stores the low byte first, unlike PNG: 100000 becomes A0 86 01 00.
    auto put32 = [&](std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + std::size_t(i)] = uint8_t(v >> (8 * i));
    };
    put32(2, uint32_t(bmp.size()));
    // Where the pixels start, right after both headers.
    put32(10, 54);
    // The length of the image header, which also tells readers which kind it is.
    put32(14, 40);
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    bmp[26] = 1;  // planes
    bmp[28] = 24; // bits per pixel
    return bmp;
}

// The claimed sizes are chosen to pass the earlier limits and hit one. 64 x 64 is a fair size, so
// it fails for lack of data. 16000 is below 32767, but 16000 x 16000 is 256 million pixels, or 32
// million bytes at 1 bit. 5000 x 4000 is 20 million pixels, over the 16 million for a picture kept
// 1:1, and 10001 x 10000 is 100010000, just over the 100 million for one fitted to a screen.
const ImageCase imageCases[] = {
    {"an empty file",
     [](const std::string&) { return Bytes{}; },
     {},
     mkshowpic::badImageExit,
     "not an image mkshowpic can read"},
    {"a file that is not an image",
     [](const std::string&) {
         // Starts with the letters of an MZ file, which must not make it count as anything
         // readable.
         std::string text = "MZ but only text\n";
         return Bytes(text.begin(), text.end());
     },
     {},
     mkshowpic::badImageExit,
     "not an image mkshowpic can read"},
    {"a truncated header",
     [](const std::string& scratch) {
         Bytes png = pngClaiming(scratch, 8, 8, 8, 8);
         // Ends the file after the width at 16 to 19, before the height at 20.
         png.resize(20);
         return png;
     },
     {},
     mkshowpic::badImageExit,
     "not an image mkshowpic can read"},
    {"a header whose sizes disagree with the data",
     [](const std::string& scratch) { return pngClaiming(scratch, 8, 8, 64, 64); },
     {},
     mkshowpic::badImageExit,
     "not an image mkshowpic can read"},
    {"an ImageMagick drawing script, a format mkshowpic leaves out",
     [](const std::string&) {
         // Plain text that an ImageMagick-based loader could take for an image to draw, so the
         // refusal shows that this format is not tried.
         std::string text = "viewbox 0 0 8 8 fill red rectangle 0 0 7 7\n";
         return Bytes(text.begin(), text.end());
     },
     {},
     mkshowpic::badImageExit,
     "not an image mkshowpic can read"},
    {"a BMP whose header claims a huge width",
     [](const std::string&) { return bmpWithSize(100000, 4); },
     {},
     mkshowpic::badImageExit,
     "1 to 32767 pixels wide and high; this image is 100000 x 4"},
    {"a huge width",
     [](const std::string& scratch) { return pngClaiming(scratch, 8, 8, 100000, 8); },
     {},
     mkshowpic::badImageExit,
     "1 to 32767 pixels wide and high; this image is 100000 x 8"},
    {"a huge height",
     [](const std::string& scratch) { return pngClaiming(scratch, 8, 8, 8, 40000); },
     {},
     mkshowpic::badImageExit,
     "this image is 8 x 40000"},
    {"a picture too large for conventional memory",
     [](const std::string& scratch) { return pngClaiming(scratch, 8, 8, 16000, 16000); },
     {"--rle", "--bits=1"},
     mkshowpic::badImageExit,
     "16000 x 16000 pixels at 1 bits take more memory than a DOS program has"},
    {"too many pixels to decode for a picture kept 1:1",
     [](const std::string& scratch) { return pngClaiming(scratch, 8, 8, 5000, 4000); },
     {"--rle", "--bits=1"},
     mkshowpic::badImageExit,
     "an image kept 1:1 has at most 16 million pixels; this image is 5000 x 4000"},
    {"too many pixels to fit to a screen",
     [](const std::string& scratch) { return pngClaiming(scratch, 8, 8, 10001, 10000); },
     {"--target=cga"},
     mkshowpic::badImageExit,
     "an image to fit to a screen has at most 100 million pixels; this image is 10001 x 10000"},
};

class MkshowpicImage : public ::testing::TestWithParam<ImageCase> {};

TEST_P(MkshowpicImage, IsRefusedWithOneMessageAndNoOutput) {
    // Two directories: the helper PNG is made in scratch, so dir holds the input and whatever
    // mkshowpic leaves there.
    vpc::testing::TempDir dir, scratch;
    std::string input = dir.file("in.img"), output = dir.file("OUT.EXE");
    writeBytes(input, GetParam().image(scratch.file("made.png")));
    std::vector<std::string> args = GetParam().options;
    // The case's options come first, then the output and the image, as a user would type them.
    args.insert(args.end(), {"-o", output, input});
    ::testing::internal::CaptureStderr();
    // Called as a function in this process and not through the shell, so the status is the return
    // value, and standard error is captured by GoogleTest instead of a file.
    EXPECT_EQ(mkshowpic::runMkshowpic(args), GetParam().status);
    std::string err = ::testing::internal::GetCapturedStderr();
    expectOneMessage(err, "mkshowpic", GetParam().message);
    EXPECT_NE(err.find(input), std::string::npos) << "names the image: " << err;
    EXPECT_EQ(entriesIn(dir.path().string()), 1u) << "only the input: no output, no temporary";
}

INSTANTIATE_TEST_SUITE_P(Cases, MkshowpicImage, ::testing::ValuesIn(imageCases),
                         [](const auto& info) { return nameFrom(info.param.what); });

// A combination of input, output and preview paths, of which at least one cannot be used. The
// paths are names inside the directory that the test sets up.
struct PlaceCase {
    const char* what;
    const char* input;  // "IMAGE": a good image; else a path in the test's directory
    const char* output; // in the test's directory
    int status;
    const char* message;
    // Null leaves the option out.
    const char* preview = nullptr; // a --preview in the test's directory
};

std::ostream& operator<<(std::ostream& out, const PlaceCase& c) {
    return out << c.what;
}

class MkshowpicPlaces : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(MkshowpicPlaces, AreRefusedWithOneMessageAndNoOutput) {
    vpc::testing::TempDir dir;
    std::string error;
    // 4 x 4 pixels of three bytes are 48, all a middle grey: a valid image, so a refusal comes
    // from the places and not from the picture.
    vpc::RgbImage small{4, 4, Bytes(48, 128)};
    std::string image = dir.file("in.png");
    ASSERT_TRUE(vpc::writePng(image, small, error)) << error;
    // A regular file, used as if it were a directory in "plain/OUT.EXE".
    ASSERT_TRUE(vpc::replaceFile(dir.file("plain"), Bytes{'x'}, false, error)) << error;
    std::filesystem::create_directory(dir.file("sub"));
    // The link's target is not created, so following the link leads nowhere.
    std::filesystem::create_symlink(dir.file("nowhere"), dir.file("dangling"));
    // The two marks stand for the good image and for the directory "sub"; anything else is taken
    // as a name, existing or not.
    std::string input = std::string(GetParam().input) == "IMAGE" ? image
                        : std::string(GetParam().input) == "DIR" ? dir.file("sub")
                                                                 : dir.file(GetParam().input);
    // Counted after the setup and before the run: in.png, plain, sub and dangling. The link counts
    // as an entry although its target is missing.
    std::size_t before = entriesIn(dir.path().string());
    std::vector<std::string> args = {"-o", dir.file(GetParam().output), input};
    if (GetParam().preview) args.push_back("--preview=" + dir.file(GetParam().preview));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(mkshowpic::runMkshowpic(args), GetParam().status);
    std::string err = ::testing::internal::GetCapturedStderr();
    expectOneMessage(err, "mkshowpic", GetParam().message);
    // A temporary file beside the intended output would raise the count even if the output itself
    // is absent.
    EXPECT_EQ(entriesIn(dir.path().string()), before) << "nothing new was left";
    // The count above does not look into sub, which is the output or the preview in some cases, so
    // a file put inside it needs its own check.
    EXPECT_EQ(entriesIn(dir.file("sub")), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MkshowpicPlaces,
    ::testing::Values(
        PlaceCase{"a missing input", "missing.png", "OUT.EXE", mkshowpic::noInputExit,
                  "cannot open"},
        PlaceCase{"an unreadable input", "DIR", "OUT.EXE", mkshowpic::noInputExit, "cannot read"},
        PlaceCase{"an output directory that does not exist", "IMAGE", "none/OUT.EXE",
                  mkshowpic::cannotCreateExit, "No such file or directory"},
        PlaceCase{"an output directory that is a file", "IMAGE", "plain/OUT.EXE",
                  mkshowpic::cannotCreateExit, "Not a directory"},
        PlaceCase{"an output that is a directory", "IMAGE", "sub", mkshowpic::cannotCreateExit,
                  "cannot replace"},
        PlaceCase{"an output that is a link to nothing", "IMAGE", "dangling",
                  mkshowpic::cannotCreateExit, "cannot follow the link"},
        // Every output is tried first: a refusal leaves no picture, and says
        // nothing of an image that was never read.
        PlaceCase{"a preview in a directory that does not exist", "IMAGE", "OUT.EXE",
                  mkshowpic::cannotCreateExit, "cannot create a temporary file for", "none/p.png"},
        PlaceCase{"a preview that is a directory", "IMAGE", "OUT.EXE", mkshowpic::cannotCreateExit,
                  "cannot replace", "sub"},
        PlaceCase{"an output that cannot be written, of a missing image", "missing.png",
                  "none/OUT.EXE", mkshowpic::cannotCreateExit,
                  "none/OUT.EXE: No such file or directory"}),
    [](const auto& info) { return nameFrom(info.param.what); });

// An output that is a device, a FIFO or a link is written, not replaced by a new file: the
// device and the FIFO stay what they are, the link's file gets the picture and keeps its mode.
TEST(MkshowpicOutputs, ADeviceAFifoOrALinkIsWrittenNotReplaced) {
    vpc::testing::TempDir dir;
    std::string error, image = dir.file("in.png");
    ASSERT_TRUE(vpc::writePng(image, vpc::RgbImage{4, 4, Bytes(48, 128)}, error)) << error;
    // Converts the same small image to the given output and expects success; the messages are
    // shown if it fails.
    auto make = [&](const std::string& out) {
        ::testing::internal::CaptureStderr();
        int status = mkshowpic::runMkshowpic({"-o", out, image});
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 0) << out << ": " << err;
    };
    // Decides by the contents, since a file of the right name could still be the old one or half
    // written. The reason is not used.
    auto isPicture = [](const Bytes& bytes) {
        std::string reason;
        return picture::checkPictureFile(bytes, reason);
    };

    std::string fifoPath = dir.file("pipe");
    // Set up before the conversion, because opening a FIFO for writing normally waits until
    // someone has it open for reading.
    vpc::testing::Fifo fifo(fifoPath);
    make(fifoPath);
    // Checked first by type: a replaced FIFO would be a regular file at the same path.
    EXPECT_TRUE(vpc::testing::isFifo(fifoPath));
    EXPECT_TRUE(isPicture(fifo.drain()));

    std::string target = dir.file("kept.exe");
    // Three bytes that are no picture, so finding one there afterwards proves that the file was
    // written.
    writeBytes(target, Bytes{'o', 'l', 'd'});
    // A mode that neither a usual new file (0644) nor a usual temporary file (0600) has, so a
    // replacement would be noticed.
    std::filesystem::permissions(target, std::filesystem::perms(0640));
    std::filesystem::create_symlink(target, dir.file("OUT.EXE"));
    make(dir.file("OUT.EXE"));
    // A rename onto the link's name would have turned it into a regular file and left the target
    // with its old contents.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("OUT.EXE")));
    // Read through the target's own path, not the link, to see that this file was changed.
    EXPECT_TRUE(isPicture(vpc::readWholeFile(target, error).value_or(Bytes{})));
    EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms(0640));

    // Comes last, because the skip ends the test: the checks of the FIFO and the link have run by
    // then.
    std::string device = vpc::testing::nullDevice(dir);
    if (device.empty()) GTEST_SKIP() << "no device node to write to";
    make(device);
    EXPECT_TRUE(vpc::testing::isCharacterDevice(device));
}

// ---- mkshowpic --extract ---------------------------------------------------------------------

struct ExtractCase {
    const char* what;
    // Puts the file into the test's directory and returns its path. It may also return a path
    // where nothing is, or one outside the directory such as /dev/zero.
    std::function<std::string(const vpc::testing::TempDir&)> picture; // its path
    const char* png;                                                  // in the test's directory
    int status;
    const char* message;
};

std::ostream& operator<<(std::ostream& out, const ExtractCase& c) {
    return out << c.what;
}

// The name is fixed, since several messages in extractCases expect IN.EXE.
std::string writtenIn(const vpc::testing::TempDir& dir, const Bytes& bytes) {
    std::string path = dir.file("IN.EXE");
    writeBytes(path, bytes);
    return path;
}

// A good picture file cut to `keep` bytes (negative: that many fewer; 0: whole).
std::function<std::string(const vpc::testing::TempDir&)> cutPicture(long keep) {
    // keep is captured by value, as the function returned here is called long after cutPicture has
    // ended.
    return [keep](const vpc::testing::TempDir& dir) {
        Bytes file =
            testPictureFile({.width = 40, .height = 24, .bitsPerPixel = 4, .runLength = true});
        // With 100 the first 100 bytes stay, with -40 the last 40 are cut off, and with 0 the file
        // is left whole. A negative value must not exceed the file's length.
        if (keep != 0) file.resize(keep < 0 ? file.size() - std::size_t(-keep) : std::size_t(keep));
        return writtenIn(dir, file);
    };
}

// The cuts go from the front of the file to its end, down to a single missing byte. In the last
// two cases the picture is good and the PNG's place is not, so their status is that of an output
// that cannot be created.
const ExtractCase extractCases[] = {
    {"an empty file", [](const auto& dir) { return writtenIn(dir, {}); }, "out.png",
     mkshowpic::badImageExit, "IN.EXE: not a picture file"},
    {"an image, not a picture file",
     [](const auto& dir) {
         // Named like a program but holding a PNG, so the contents decide and not the extension.
         std::string path = dir.file("IN.EXE"), error;
         EXPECT_TRUE(vpc::writePng(path, vpc::RgbImage{4, 4, Bytes(48, 9)}, error)) << error;
         return path;
     },
     "out.png", mkshowpic::badImageExit, "IN.EXE: not a picture file ("},
    {"cut in the MZ header", cutPicture(100), "out.png", mkshowpic::badImageExit,
     "not a picture file"},
    {"cut in the palette", cutPicture(900), "out.png", mkshowpic::badImageExit,
     "not a picture file"},
    {"cut in the pixel lines", cutPicture(-40), "out.png", mkshowpic::badImageExit,
     "not a picture file"},
    {"one byte short", cutPicture(-1), "out.png", mkshowpic::badImageExit, "not a picture file"},
    {"a native picture whose trailer lies",
     [](const auto& dir) {
         Bytes file = testPictureFile({.width = 8, .height = 2});
         // The 64 bytes stand in for the native program in front, with the picture file carried
         // behind it.
         Bytes native = picture::makeNativePicture(Bytes(64, 0x7F), file);
         // The trailer is still recognised, but the size it gives no longer fits the file. That is
         // why the expected message says damaged and not that this is no picture file.
         native[native.size() - 9] = 0x40; // the carried size's top byte
         return writtenIn(dir, native);
     },
     "out.png", mkshowpic::badImageExit, "IN.EXE is damaged"},
    {"an endless device", [](const auto&) { return std::string("/dev/zero"); }, "out.png",
     mkshowpic::badImageExit, "/dev/zero: not a picture file"},
    {"a missing file", [](const auto& dir) { return dir.file("NONE.EXE"); }, "out.png",
     mkshowpic::noInputExit, "cannot open"},
    {"a directory", [](const auto& dir) { return dir.file("sub"); }, "out.png",
     mkshowpic::noInputExit, "cannot read"},
    {"a PNG in a missing directory", cutPicture(0), "none/out.png", mkshowpic::cannotCreateExit,
     "none/out.png"},
    {"a PNG at a directory's name", cutPicture(0), "sub", mkshowpic::cannotCreateExit,
     "cannot replace"},
};

class MkshowpicExtract : public ::testing::TestWithParam<ExtractCase> {};

TEST_P(MkshowpicExtract, IsRefusedWithOneMessageAndNoPng) {
    vpc::testing::TempDir dir;
    // Made before the case's function runs, since one case uses sub as its picture and another as
    // the PNG's place.
    std::filesystem::create_directory(dir.file("sub"));
    std::string input = GetParam().picture(dir);
    // Must follow the call above, which may add IN.EXE, and precede the run, so that a difference
    // is mkshowpic's doing.
    std::size_t before = entriesIn(dir.path().string());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(mkshowpic::runMkshowpic({"--extract=" + dir.file(GetParam().png), input}),
              GetParam().status);
    std::string err = ::testing::internal::GetCapturedStderr();
    expectOneMessage(err, "mkshowpic", GetParam().message);
    EXPECT_EQ(entriesIn(dir.path().string()), before) << "no PNG, no temporary";
    EXPECT_EQ(entriesIn(dir.file("sub")), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, MkshowpicExtract, ::testing::ValuesIn(extractCases),
                         [](const auto& info) { return nameFrom(info.param.what); });

// The good file of the cut cases is extracted, so every refusal above is the damage's doing.
TEST(MkshowpicExtractFile, TheUncutFileIsExtracted) {
    vpc::testing::TempDir dir;
    std::string png = dir.file("out.png");
    // The first call makes the function for a whole file, the second writes that file into dir and
    // gives its path.
    EXPECT_EQ(mkshowpic::runMkshowpic({"--extract=" + png, cutPicture(0)(dir)}), 0);
    EXPECT_TRUE(std::filesystem::exists(png));
}
// ---- mkshowpic names with control characters ------------------------------------------------

// mkshowpic names its images and outputs as showpic does: quoted as $'...' when they hold a
// control character, so that each message is one line.
TEST(NamesInMessages, MkshowpicQuotesNamesWithControlCharacters) {
    vpc::testing::TempDir dir;
    const std::string root = dir.path().string();
    // The file really exists under a name with ESC and BEL, so the message about its contents has
    // to name it.
    std::string text = dir.file("\x1b]0;owned\a.png");
    writeBytes(text, Bytes{'t', 'x', 't'});
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;
    };
    // The third case has both an output directory that is missing and an input that is no image;
    // the output's error is the one expected, as outputs are tried before the image is read. The
    // last shows the quoting for an option's value, where the whole argument is quoted and not the
    // value alone.
    const Case cases[] = {
        {{"-o", dir.file("OUT.EXE"), dir.file("in\nside.png")},
         mkshowpic::noInputExit,
         "mkshowpic: cannot open $'" + root + "/in\\nside.png': No such file or directory\n"},
        {{"-o", dir.file("OUT.EXE"), text},
         mkshowpic::badImageExit,
         "mkshowpic: $'" + root + "/\\033]0;owned\\007.png': not an image"},
        {{"-o", dir.file("no\rne/OUT.EXE"), text},
         mkshowpic::cannotCreateExit,
         "mkshowpic: cannot create a temporary file for $'" + root + "/no\\rne/OUT.EXE'"},
        {{"--target=vg\na", "-o", dir.file("OUT.EXE"), text},
         mkshowpic::usageExit,
         "mkshowpic: $'--target=vg\\na': no such target"},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(mkshowpic::runMkshowpic(c.args), c.status) << c.says;
        std::string err = ::testing::internal::GetCapturedStderr();
        // The expected text must start the output, though it may stop before the line's end where
        // the rest of the message is not of interest here.
        EXPECT_EQ(err.rfind(c.says, 0), 0u) << err;
        // A usage error has a second line, so two newlines are right there and one elsewhere. A
        // name printed raw would add one.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'),
                  c.status == mkshowpic::usageExit ? 2 : 1)
            << err;
        EXPECT_EQ(err.find('\x1b'), std::string::npos) << err;
    }
}
#endif

// ---- what the fuzz targets found ------------------------------------------------------------

// A creator field with no NUL in its 25 bytes: read as its first 24 characters, so the file
// read is one the writer can write again.
TEST(FuzzFindings, ACreatorFieldWithoutItsNulIsReadToItsTwentyFourthCharacter) {
    Bytes file = testPictureFile({.width = 8, .height = 2});
    // Fills all 25 bytes with A to Y, so the field has no end mark. The Y in the last place, where
    // the NUL belongs, is the character that gets dropped.
    for (uint16_t i = 0; i < showpic::creatorSize; ++i)
        file[showpic::mzHeaderSize + field::creator + i] = uint8_t('A' + i);
    std::string error;
    std::optional<picture::PictureFile> read = picture::readPictureFile(file, error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->header.creator, "ABCDEFGHIJKLMNOPQRSTUVWX");
    // Writing back is the point of the test: a creator of 25 characters would leave no room for
    // the NUL.
    EXPECT_TRUE(picture::writePictureFile(*read, error)) << error;
}

// Run-length lines that the data could never hold are refused before room is made for their
// pixels: a small file claiming 32767 x 32767 is not a gigabyte of memory.
TEST(FuzzFindings, RunLengthLinesTheDataCannotHoldAreRefusedAtOnce) {
    // Calls the decoder directly with a header made by hand, so no file check can refuse it first.
    picture::PictureHeader header;
    header.width = 32767;
    header.height = 32767;
    header.bytesPerLine = 32767;
    header.bitsPerPixel = 8;
    header.lineEncoding = picture::runLengthLines;
    // Far fewer bytes than the lines need: the 17071607 in the message are 521 bytes for each of
    // 32767 lines.
    Bytes stored(1000, 0xC0);
    std::string error;
    EXPECT_FALSE(picture::decodePixelLines(header, stored, error));
    // The message shows which check refused the data: one that ran out in the middle of a line
    // would say so instead.
    EXPECT_NE(error.find("need at least 17071607 bytes"), std::string::npos) << error;
}

#if defined(MKSHOWPIC_PATH)
// The image's size is checked from its header before its pixels are decoded.
TEST(FuzzFindings, AnImageClaimingAHugeSizeIsRefusedBeforeDecoding) {
    vpc::testing::TempDir dir;
    // The file holds 4 x 4 pixels and claims 16000 x 16000, which at 8 bits would be 256 million
    // bytes.
    Bytes png = pngClaiming(dir.file("x.png"), 4, 4, 16000, 16000);
    std::string error;
    EXPECT_FALSE(mkshowpic::decodeImage(png, {.bitsPerPixel = 8}, error));
    // Decoding first would meet missing pixel data and fail with another message, so the text
    // proves the order.
    EXPECT_NE(error.find("more memory than a DOS program has"), std::string::npos) << error;
}
#endif

} // namespace
} // namespace showpic::testing
