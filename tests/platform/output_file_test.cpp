// What an output becomes when it is written: a plain file replaced whole, a link followed to
// its file, a FIFO or a device written through, and nothing left behind by a failure or by a
// signal in the middle of the write.
#include "platform/files/output_file.h"

#include "special_files.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <set>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>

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

// Tried before the bytes are made, an output gets the answer its write would get, word for
// word, and the trial leaves nothing behind.
TEST(OutputFile, TheTrialBeforeTheWriteGivesTheWritesAnswer) {
    testing::TempDir dir;
    fs::create_directory(dir.path() / "sub");
    putFile(dir.file("plain"), "old", 0644);
    putFile(dir.file("linked"), "old", 0644);
    fs::create_symlink("linked", dir.path() / "link");
    fs::create_symlink("nowhere", dir.path() / "dangling");
    const char* names[] = {"new.bin",  "plain",        "link",          "sub",
                           "dangling", "none/new.bin", "plain/new.bin", "new\nline.bin"};
    for (const char* name : names) {
        std::string path = dir.file(name), trial, written;
        std::set<std::string> before = namesIn(dir.path());
        bool writable = outputWritable(path, trial);
        EXPECT_EQ(namesIn(dir.path()), before) << name << ": the trial leaves no file";
        EXPECT_EQ(writable, write(path, written) == OutputResult::written) << name;
        EXPECT_EQ(trial, writable ? "" : written) << name;
    }
    testing::Fifo fifo(dir.file("pipe"));
    std::string error;
    EXPECT_TRUE(outputWritable(dir.file("pipe"), error)) << error;
    EXPECT_TRUE(testing::isFifo(dir.file("pipe")));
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

// A file-size limit (ulimit -f) fails the write as a full disk would: the process lives on,
// the old file is as it was and no temporary remains, whatever kind of output was asked.
TEST(OutputFile, AFileSizeLimitFailsTheWriteAndLeavesNothing) {
    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit limited = before;
    limited.rlim_cur = 4096;
    for (bool exclusive : {false, true}) {
        for (bool existing : {false, true}) {
            testing::TempDir dir;
            std::string path = dir.file(exclusive ? "new.bin" : "out.bin"), error;
            if (existing) putFile(dir.file("out.bin"), "old", 0644);
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
            OutputResult result =
                writeOutputFile(path, Bytes(65536, 'x'), {.exclusive = exclusive}, error);
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
            EXPECT_EQ(result, OutputResult::failed) << exclusive << existing;
            EXPECT_EQ(error, "cannot write " + path + ": File too large");
            std::set<std::string> left;
            if (existing) left.insert("out.bin");
            EXPECT_EQ(namesIn(dir.path()), left) << "no temporary: " << exclusive << existing;
            if (existing) {
                EXPECT_EQ(textOf(dir.file("out.bin")), "old");
            }
        }
    }
    // Only for the while of the write: the process's own signal actions are as they were.
    for (int signal : {SIGPIPE, SIGXFSZ}) {
        struct sigaction now {};
        sigaction(signal, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << signal;
    }
}

// A FIFO whose reader leaves in the middle (it takes the first bytes and closes) fails the
// write with "Broken pipe" instead of ending the process; the FIFO stays a FIFO.
TEST(OutputFile, AFifoWhoseReaderLeavesFailsTheWrite) {
    testing::TempDir dir;
    std::string path = dir.file("pipe"), error;
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    fcntl(reader, F_SETPIPE_SZ, 4096); // so that the writer waits for the reader
    std::thread leaving([reader] {
        pollfd ready{reader, POLLIN, 0};
        ::poll(&ready, 1, 60'000);
        char first[100];
        [[maybe_unused]] ssize_t taken = ::read(reader, first, sizeof first);
        ::close(reader);
    });
    OutputResult result = writeOutputFile(path, Bytes(1 << 20, 'x'), {}, error);
    leaving.join();
    EXPECT_EQ(result, OutputResult::failed);
    EXPECT_EQ(error, "cannot write " + path + ": Broken pipe");
    EXPECT_TRUE(testing::isFifo(path));
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"pipe"});
}

// Every name a file may have can be written, the longest too, though its temporary's name
// must be shorter than ".NAME.XXXXXX"; a name longer than that is refused, leaving nothing.
TEST(OutputFile, NamesUpToTheLongestAFileMayHaveAreWritten) {
    testing::TempDir dir;
    for (std::size_t length = NAME_MAX - 8; length <= NAME_MAX; ++length) {
        for (bool exclusive : {false, true}) {
            std::string name(length, exclusive ? 'e' : 'r'), error;
            std::string path = dir.file(name);
            ASSERT_EQ(write(path, error, {.exclusive = exclusive}), OutputResult::written)
                << length << ": " << error;
            if (!exclusive) {
                ASSERT_EQ(write(path, error), OutputResult::written) << error;
            }
            EXPECT_EQ(textOf(path), "new\n");
            EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{name}) << "no temporary";
            fs::remove(path);
        }
    }
    std::string error;
    std::string tooLong(NAME_MAX + 1, 'x');
    EXPECT_EQ(write(dir.file(tooLong), error), OutputResult::failed);
    EXPECT_EQ(error, "cannot write " + dir.file(tooLong) + ": File name too long");
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// The temporary's name as the write goes on: the names in the directory when the write
// passes a file-size limit (the signal comes in the middle of write()).
std::string watchedDirectory;
std::set<std::string> namesMidWrite;
extern "C" void listTheDirectory(int) {
    namesMidWrite = namesIn(watchedDirectory);
}

std::string temporaryNameFor(const testing::TempDir& dir, const std::string& name) {
    struct rlimit before {};
    getrlimit(RLIMIT_FSIZE, &before);
    struct rlimit limited = before;
    limited.rlim_cur = 4096;
    struct sigaction lister {
    }, previous{};
    lister.sa_handler = listTheDirectory;
    sigemptyset(&lister.sa_mask);
    sigaction(SIGXFSZ, &lister, &previous);
    watchedDirectory = dir.path().string();
    namesMidWrite.clear();
    setrlimit(RLIMIT_FSIZE, &limited);
    std::string error;
    writeOutputFile(dir.file(name), Bytes(65536, 'x'), {}, error);
    setrlimit(RLIMIT_FSIZE, &before);
    sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_EQ(namesMidWrite.size(), 1u) << name;
    return namesMidWrite.empty() ? std::string() : *namesMidWrite.begin();
}

// ".NAME.XXXXXX" beside the file; a name too long for that is cut to fit, before a character
// of its UTF-8 and never inside one.
TEST(OutputFile, TheTemporaryIsNamedAfterItsFileCutToFit) {
    testing::TempDir dir;
    std::string accented;
    while (accented.size() + 2 <= NAME_MAX)
        accented += "\xC3\xA9"; // e acute
    const struct {
        std::string name;
        std::size_t kept; // of the name, in the temporary's
    } cases[] = {{"out.bin", 7},
                 {std::string(NAME_MAX - 8, 'a'), NAME_MAX - 8},
                 {std::string(NAME_MAX - 7, 'b'), NAME_MAX - 8},
                 {std::string(NAME_MAX, 'c'), NAME_MAX - 8},
                 {accented, NAME_MAX - 9}};
    for (const auto& c : cases) {
        std::string temporary = temporaryNameFor(dir, c.name);
        EXPECT_EQ(temporary.size(), 1 + c.kept + 7) << c.name.size();
        EXPECT_EQ(temporary.substr(0, 1 + c.kept + 1), "." + c.name.substr(0, c.kept) + ".")
            << c.name.size();
    }
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

} // namespace
} // namespace vpc
