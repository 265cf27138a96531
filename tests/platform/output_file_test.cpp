// What an output becomes when it is written: a plain file replaced whole, a link followed to
// its file, a FIFO or a device written through, and nothing left behind by a failure or by a
// signal in the middle of the write.
#include "platform/files/output_file.h"

#include "special_files.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

namespace vpc {
namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

const Bytes fresh = {'n', 'e', 'w', '\n'};

void putFile(const std::string& path, const std::string& text, mode_t mode) {
    std::ofstream(path) << text;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

std::string textOf(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct stat statOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

std::set<std::string> namesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

OutputResult write(const std::string& path, std::string& error, OutputOptions options = {}) {
    return writeOutputFile(path, fresh, options, error);
}

// Replaced by a new file (a rename, so a reader of the old one keeps it whole), with the old
// file's permissions even where a new one would get others.
TEST(OutputFile, AnExistingFileIsReplacedWholeAndKeepsItsMode) {
    for (bool executable : {false, true}) {
        testing::TempDir dir;
        std::string path = dir.file("out.bin"), error;
        putFile(path, "old contents", 0640);
        ino_t before = statOf(path).st_ino;
        ASSERT_EQ(write(path, error, {.executable = executable}), OutputResult::written) << error;
        EXPECT_EQ(textOf(path), "new\n");
        EXPECT_EQ(statOf(path).st_mode & 07777, 0640u) << executable;
        EXPECT_NE(statOf(path).st_ino, before) << "replaced, not rewritten in place";
        EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"out.bin"});
    }
}

// The link stays a link; its file is replaced as a file would be, its temporary beside it.
TEST(OutputFile, ALinkIsFollowedToTheFileItNames) {
    testing::TempDir dir;
    fs::create_directory(dir.path() / "real");
    std::string target = dir.file("real/target.bin"), error;
    putFile(target, "old", 0640);
    fs::create_symlink("real/target.bin", dir.path() / "link");
    fs::create_symlink("link", dir.path() / "link-to-link");
    for (const char* name : {"link", "link-to-link"}) {
        std::string path = dir.file(name);
        ASSERT_EQ(write(path, error), OutputResult::written) << name << ": " << error;
        EXPECT_TRUE(fs::is_symlink(path)) << name;
        EXPECT_EQ(textOf(target), "new\n") << name;
        EXPECT_EQ(statOf(target).st_mode & 07777, 0640u) << name;
        putFile(target, "old", 0640);
    }
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"link", "link-to-link", "real"}));
    EXPECT_EQ(namesIn(dir.path() / "real"), std::set<std::string>{"target.bin"});
}

TEST(OutputFile, ALinkToNothingIsRefusedAndNothingIsMade) {
    testing::TempDir dir;
    fs::create_symlink("missing/file.bin", dir.path() / "dangling");
    fs::create_symlink("nowhere.bin", dir.path() / "dangling-here");
    for (const char* name : {"dangling", "dangling-here"}) {
        std::string path = dir.file(name), error;
        EXPECT_EQ(write(path, error), OutputResult::failed) << name;
        EXPECT_EQ(error, "cannot follow the link " + path + ": No such file or directory");
    }
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"dangling", "dangling-here"}));
}

// As a shell's redirection does: the FIFO's reader and the device get the bytes, and they
// are still a FIFO and a device afterwards (no regular file took their names).
TEST(OutputFile, AFifoAndADeviceAreWrittenThroughNotReplaced) {
    testing::TempDir dir;
    std::string fifoPath = dir.file("pipe"), error;
    testing::Fifo fifo(fifoPath);
    ASSERT_EQ(write(fifoPath, error), OutputResult::written) << error;
    EXPECT_TRUE(testing::isFifo(fifoPath));
    EXPECT_EQ(fifo.drain(), fresh);

    std::string device = testing::nullDevice(dir);
    if (device.empty()) GTEST_SKIP() << "no device node to write to";
    struct stat before = statOf(device);
    ASSERT_EQ(write(device, error), OutputResult::written) << error;
    ASSERT_TRUE(testing::isCharacterDevice(device));
    EXPECT_EQ(statOf(device).st_rdev, before.st_rdev);
    EXPECT_EQ(statOf(device).st_ino, before.st_ino);
    fs::create_symlink(device, dir.path() / "to-device");
    ASSERT_EQ(write(dir.file("to-device"), error), OutputResult::written) << error;
    EXPECT_TRUE(testing::isCharacterDevice(device));
    EXPECT_EQ(namesIn(dir.path()).size(), device == "/dev/null" ? 2u : 3u) << "no temporary";
}

TEST(OutputFile, ADirectoryOrASocketIsRefused) {
    testing::TempDir dir;
    fs::create_directory(dir.path() / "sub");
    int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string socketPath = dir.file("socket");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::pair<const char*, const char*> cases[] = {{"sub", "it is a directory"},
                                                         {"socket", "it is a socket"}};
    for (auto [name, reason] : cases) {
        std::string path = dir.file(name), error;
        EXPECT_EQ(write(path, error), OutputResult::failed) << name;
        EXPECT_EQ(error, "cannot replace " + path + ": " + reason);
    }
    ::close(listener);
    EXPECT_TRUE(fs::is_empty(dir.path() / "sub"));
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"socket", "sub"}));
}

// An exclusive output takes only a free name: whatever has it, even a link to nothing, is
// left as it is and the link's file is not written.
TEST(OutputFile, AnExclusiveOutputTakesOnlyAFreeName) {
    testing::TempDir dir;
    putFile(dir.file("victim"), "keep", 0644);
    putFile(dir.file("file"), "keep", 0644);
    fs::create_symlink("victim", dir.path() / "link");
    fs::create_symlink("nowhere", dir.path() / "dangling");
    testing::Fifo fifo(dir.file("pipe"));
    for (const char* name : {"file", "link", "dangling", "pipe"}) {
        std::string error;
        EXPECT_EQ(write(dir.file(name), error, {.exclusive = true}), OutputResult::nameTaken)
            << name;
        EXPECT_NE(error.find("File exists"), std::string::npos) << error;
    }
    EXPECT_EQ(textOf(dir.file("victim")), "keep");
    EXPECT_EQ(textOf(dir.file("file")), "keep");
    EXPECT_TRUE(fifo.drain().empty());
    EXPECT_FALSE(fs::exists(dir.path() / "nowhere"));
    std::string error;
    EXPECT_EQ(write(dir.file("free"), error, {.exclusive = true}), OutputResult::written) << error;
    EXPECT_EQ(textOf(dir.file("free")), "new\n");
    EXPECT_EQ(namesIn(dir.path()).size(), 6u) << "no temporary";
}

// A signal that ends the process while the temporary is written removes it: the child's
// write passes its file-size limit, and the signal it then raises comes in mid-write.
volatile std::sig_atomic_t testSignal = 0;
extern "C" void raiseTheTestSignal(int) {
    std::raise(testSignal);
}

TEST(OutputFile, ASignalEndingTheProcessMidWriteTakesTheTemporaryWithIt) {
    for (int signal : {SIGHUP, SIGINT, SIGTERM}) {
        testing::TempDir dir;
        std::string path = dir.file("out.bin");
        putFile(path, "old", 0644);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            testSignal = signal;
            struct sigaction raiser {};
            raiser.sa_handler = raiseTheTestSignal;
            sigaction(SIGXFSZ, &raiser, nullptr);
            struct rlimit limit {
                4096, 4096
            };
            setrlimit(RLIMIT_FSIZE, &limit);
            std::string error;
            writeOutputFile(path, Bytes(65536, 'x'), {}, error);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << signal << ": " << status;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"out.bin"}) << signal;
        EXPECT_EQ(textOf(path), "old");
    }
}

} // namespace
} // namespace vpc
