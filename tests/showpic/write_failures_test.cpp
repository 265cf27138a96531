// Outputs that fail in the middle of their write, as a user meets them with the programs
// themselves: a file-size limit (`ulimit -f`), a FIFO whose reader leaves. Each is a write
// that fails: one line naming the file, status 73 (not a death by SIGXFSZ or SIGPIPE), no
// temporary left, the old file as it was, and a run with --shot going on to its end. A
// standard output whose reader leaves ends a program as it ends any filter: quietly.
#include "platform/frontend/png_file.h"
#include "platform/frontend/runner.h"
#if defined(MKSHOWPIC_PATH) // mkshowpic is not built where libvips is missing (arm64)
#include "tools/mkshowpic/mkshowpic.h"
#endif
#include "platform/files/whole_file.h"

#include "tests/platform/special_files.h"
#include "tests/platform/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace showpic::testing {
namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

constexpr int cannotWrite = vpc::shotFailedExitCode; // 73, EX_CANTCREAT, for every program

// `command` run by the shell in a child, with a file-size limit of `fileBytes` if given.
pid_t startCommand(const std::string& command, std::optional<rlim_t> fileBytes = std::nullopt) {
    pid_t child = fork();
    if (child == 0) {
        if (fileBytes) {
            struct rlimit limit {
                *fileBytes, *fileBytes
            };
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

int waitStatus(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

std::string describe(int status) {
    if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
    return "exit status " + std::to_string(WEXITSTATUS(status));
}

std::string textOf(const std::string& path) {
    std::string error;
    std::optional<Bytes> bytes = vpc::readWholeFile(path, error);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

std::set<std::string> namesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

std::size_t linesIn(const std::string& text) {
    return std::size_t(std::count(text.begin(), text.end(), '\n'));
}

// A picture viewed until 'a' at 2 s: a large PNG (the delivered picture) at 1 s, a small one
// (the text screen after the viewer) at the end.
std::string viewerRun(const std::string& shot, const std::string& late) {
    return std::string(VPC_RUN_PREFIX) + SHOWPIC_VIEWER_PATH + " --headless --keys=2:a --shot=1:'" +
           shot + "' --shot=exit:'" + late + "' >/dev/null";
}

#if defined(MKSHOWPIC_PATH)
std::string mkshowpicRun(const std::string& arguments) {
    return std::string(VPC_RUN_PREFIX) + MKSHOWPIC_PATH + " " + arguments + " >/dev/null";
}

// 320 x 200 pixels of noise: its picture and its preview are tens of KB.
std::string noisyImage(const vpc::testing::TempDir& dir) {
    vpc::RgbImage image{320, 200, Bytes(320 * 200 * 3)};
    uint32_t state = 12345;
    for (uint8_t& b : image.rgb) {
        state = state * 1103515245u + 12345u;
        b = uint8_t(state >> 24);
    }
    std::string path = dir.file("in/noise.png"), error;
    EXPECT_TRUE(vpc::writePng(path, image, error)) << error;
    return path;
}
#endif

struct WriteCase {
    const char* what;
    std::string command;             // its standard error to the case's err.txt
    std::vector<std::string> failed; // the outputs that cannot be written, one message each
    const char* program;             // the messages' start
    std::set<std::string> made = {}; // the outputs written besides (the run went on)
};

// Every output under a limit of 16 KB that the failing ones pass and the others do not: the
// old file kept, no temporary beside it, the message naming it once.
TEST(WriteFailures, AFileSizeLimitFailsTheWriteWith73) {
    vpc::testing::TempDir dir;
    fs::create_directories(dir.path() / "in");
    auto out = [&](const std::string& name) { return dir.file("out/" + name); };
    std::vector<WriteCase> cases = {
        {"a --shot",
         viewerRun(out("SHOT.png"), out("LATE.png")),
         {out("SHOT.png")},
         "screenshot not saved",
         {"LATE.png"}},
    };
#if defined(MKSHOWPIC_PATH)
    std::string error, small = dir.file("in/small.png"), other = dir.file("in/other.png");
    ASSERT_TRUE(vpc::writePng(small, vpc::RgbImage{4, 4, Bytes(48, 128)}, error)) << error;
    ASSERT_TRUE(vpc::writePng(other, vpc::RgbImage{4, 4, Bytes(48, 9)}, error)) << error;
    cases.insert(cases.end(),
                 {{"a picture",
                   mkshowpicRun("-o " + out("OUT.EXE") + " " + small),
                   {out("OUT.EXE")},
                   "mkshowpic"},
                  {"the pictures of a batch",
                   mkshowpicRun("-o " + out("") + " " + small + " " + other),
                   {out("SMALL.EXE"), out("OTHER.EXE")},
                   "mkshowpic"},
                  {"an extracted PNG",
                   mkshowpicRun("--extract=" + out("OUT.png") + " " + SHOWPIC_PICTURE_PATH),
                   {out("OUT.png")},
                   "mkshowpic"}});
#endif
    const std::string old = "an old file";
    for (const WriteCase& c : cases) {
        fs::remove_all(dir.path() / "out");
        fs::create_directories(dir.path() / "out");
        std::set<std::string> left = c.made;
        for (const std::string& path : c.failed) {
            std::ofstream(path) << old;
            left.insert(fs::path(path).filename().string());
        }
        int status =
            waitStatus(startCommand(c.command + " 2>'" + dir.file("err.txt") + "'", 16384));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == cannotWrite)
            << c.what << ": " << describe(status);
        std::string err = textOf(dir.file("err.txt"));
        EXPECT_EQ(err.rfind(std::string(c.program) + ": ", 0), 0u) << err;
        EXPECT_EQ(linesIn(err), c.failed.size()) << err;
        for (const std::string& path : c.failed) {
            EXPECT_NE(err.find("cannot write " + path + ": File too large\n"), std::string::npos)
                << c.what << ": " << err;
            EXPECT_EQ(textOf(path), old) << c.what;
        }
        EXPECT_EQ(namesIn(dir.path() / "out"), left) << c.what;
    }
}

// The reading end of a FIFO that takes the first bytes written to it and leaves: its pipe
// is made small (a page), so that a writer of more is still writing when the reader goes.
class LeavingReader {
  public:
    explicit LeavingReader(const std::string& path) {
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(fd_, 0) << path;
        fcntl(fd_, F_SETPIPE_SZ, 4096);
    }
    ~LeavingReader() { leave(); }
    LeavingReader(const LeavingReader&) = delete;
    LeavingReader& operator=(const LeavingReader&) = delete;

    // Waits for the first bytes (a minute at most), takes some and closes: true if any came.
    bool leaveAfterTheFirstBytes() {
        pollfd ready{fd_, POLLIN, 0};
        bool came = ::poll(&ready, 1, 60'000) == 1;
        char first[100];
        if (came) came = ::read(fd_, first, sizeof first) > 0;
        leave();
        return came;
    }

  private:
    void leave() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int fd_ = -1;
};

// An output into a FIFO whose reader leaves in the middle of it: "Broken pipe", 73, the FIFO
// still a FIFO and nothing else left but what the run went on to write.
TEST(WriteFailures, AFifoWhoseReaderLeavesFailsTheWriteWith73) {
    vpc::testing::TempDir dir;
    fs::create_directories(dir.path() / "in");
    auto out = [&](const std::string& name) { return dir.file("out/" + name); };
    std::vector<WriteCase> cases = {
        {"a --shot",
         viewerRun(out("SHOT.png"), out("LATE.png")),
         {out("SHOT.png")},
         "screenshot not saved",
         {"LATE.png"}},
    };
#if defined(MKSHOWPIC_PATH)
    std::string noise = noisyImage(dir);
    cases.insert(
        cases.end(),
        {{"a picture",
          mkshowpicRun("-o " + out("OUT.EXE") + " " + noise),
          {out("OUT.EXE")},
          "mkshowpic"},
         {"a preview",
          mkshowpicRun("-o " + out("OUT.EXE") + " --preview=" + out("OUT.png") + " " + noise),
          {out("OUT.png")},
          "mkshowpic",
          {"OUT.EXE"}},
         {"an extracted PNG",
          mkshowpicRun("--extract=" + out("OUT.png") + " " + SHOWPIC_PICTURE_PATH),
          {out("OUT.png")},
          "mkshowpic"}});
#endif
    for (const WriteCase& c : cases) {
        fs::remove_all(dir.path() / "out");
        fs::create_directories(dir.path() / "out");
        LeavingReader reader(c.failed.front());
        pid_t child = startCommand(c.command + " 2>'" + dir.file("err.txt") + "'");
        EXPECT_TRUE(reader.leaveAfterTheFirstBytes()) << c.what;
        int status = waitStatus(child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == cannotWrite)
            << c.what << ": " << describe(status);
        std::string err = textOf(dir.file("err.txt"));
        EXPECT_EQ(err,
                  std::string(c.program) + ": cannot write " + c.failed.front() + ": Broken pipe\n")
            << c.what;
        EXPECT_TRUE(vpc::testing::isFifo(c.failed.front())) << c.what;
        std::set<std::string> left = c.made;
        left.insert(fs::path(c.failed.front()).filename().string());
        EXPECT_EQ(namesIn(dir.path() / "out"), left) << c.what;
    }
}

// A standard output whose reader has gone ends the program as it ends any filter's
// (`showpic --help | head -1`): by SIGPIPE at its first write, saying nothing, leaving
// nothing. Its outputs are not files: their writes fail, which is the case above.
TEST(WriteFailures, AStandardOutputWhoseReaderLeftEndsTheProgramQuietly) {
    vpc::testing::TempDir dir;
    std::vector<std::string> commands = {
        std::string(VPC_RUN_PREFIX) + SHOWPIC_VIEWER_PATH + " --help",
        // The DOS viewer's usage, through the console mirror.
        std::string(VPC_RUN_PREFIX) + SHOWPIC_VIEWER_PATH + " --headless --until=5 '?'",
    };
#if defined(MKSHOWPIC_PATH)
    commands.push_back(std::string(VPC_RUN_PREFIX) + MKSHOWPIC_PATH + " --help");
#endif
    for (const std::string& command : commands) {
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        ::close(ends[0]);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            dup2(ends[1], STDOUT_FILENO);
            signal(SIGPIPE, SIG_DFL);
            std::string line = "exec " + command + " 2>'" + dir.file("err.txt") + "'";
            execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(ends[1]);
        int status = waitStatus(child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE)
            << command << ": " << describe(status);
        EXPECT_EQ(textOf(dir.file("err.txt")), "") << command;
        EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"err.txt"}) << command;
    }
}

} // namespace
} // namespace showpic::testing
