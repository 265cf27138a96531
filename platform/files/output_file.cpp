#include "platform/files/output_file.h"
#include "platform/files/descriptor_io.h"
#include "platform/files/output_parts.h"

#include "platform/text/shown_name.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vpc {

namespace {

std::string failure(const std::string& what, const std::string& path, int error) {
    return what + " " + shownName(path) + ": " + std::strerror(error);
}

mode_t currentUmask() {
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// The signals that end a process by default and that a user or a session sends to stop it.
constexpr int endingSignals[] = {SIGHUP, SIGINT, SIGTERM};
constexpr std::size_t endingSignalCount = std::size(endingSignals);

// The temporary that a signal must remove, while there is one.
const char* volatile pendingTemporary = nullptr;

extern "C" void removeTemporaryAndEnd(int signal) {
    if (const char* temporary = pendingTemporary) ::unlink(temporary);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    ::raise(signal); // delivered as the handler returns, with the default action: the end
}

// The ending signals held back for a moment: between making the temporary and noting its
// name, between renaming it and forgetting the name.
class HeldSignals {
  public:
    HeldSignals() {
        sigset_t held;
        sigemptyset(&held);
        for (int signal : endingSignals)
            sigaddset(&held, signal);
        pthread_sigmask(SIG_BLOCK, &held, &previous_);
    }
    ~HeldSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

  private:
    sigset_t previous_;
};

// While a temporary exists, an ending signal whose default action would end the process
// removes it first. A signal the process has a handler for (a run's stop signals) or ignores
// is left alone: the process goes on and so does the write.
class TemporaryGuard {
  public:
    TemporaryGuard() {
        for (std::size_t i = 0; i < endingSignalCount; ++i) {
            struct sigaction current {};
            sigaction(endingSignals[i], nullptr, &current);
            if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL) continue;
            struct sigaction remover {};
            remover.sa_handler = removeTemporaryAndEnd;
            sigemptyset(&remover.sa_mask);
            installed_[i] = sigaction(endingSignals[i], &remover, &previous_[i]) == 0;
        }
    }
    ~TemporaryGuard() {
        forget();
        for (std::size_t i = 0; i < endingSignalCount; ++i)
            if (installed_[i]) sigaction(endingSignals[i], &previous_[i], nullptr);
    }
    TemporaryGuard(const TemporaryGuard&) = delete;
    TemporaryGuard& operator=(const TemporaryGuard&) = delete;

    void remember(const std::string& temporary) { pendingTemporary = temporary.c_str(); }
    void forget() { pendingTemporary = nullptr; }

  private:
    struct sigaction previous_[endingSignalCount] = {};
    bool installed_[endingSignalCount] = {};
};

// Writes the bytes to a new temporary beside `target` with this mode, then gives it the
// target's name: renamed over whatever file is there, or (exclusive) linked to the name,
// which fails when it is taken. Messages name `shown`, the path as the caller gave it.
OutputResult placeBeside(const std::string& target, const std::string& shown,
                         std::span<const uint8_t> bytes, mode_t mode, const OutputOptions& options,
                         std::string& error) {
    std::filesystem::path place(target);
    std::filesystem::path dir = place.has_parent_path() ? place.parent_path() : ".";
    std::string temporary = temporaryTemplate(dir, place.filename().string());
    TemporaryGuard guard;
    int fd = -1;
    {
        HeldSignals held;
        fd = mkostemp(temporary.data(), O_CLOEXEC);
        if (fd >= 0) guard.remember(temporary);
    }
    if (fd < 0) {
        error = failure("cannot create a temporary file for", shown, errno);
        return OutputResult::failed;
    }
    bool written = fchmod(fd, mode) == 0 && writeAll(fd, bytes.data(), bytes.size()) &&
                   (!options.durable || fsync(fd) == 0);
    int writeError = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        writeError = errno;
    }
    if (!written) {
        ::unlink(temporary.c_str());
        error = failure("cannot write", shown, writeError);
        return OutputResult::failed;
    }
    HeldSignals held;
    if (options.exclusive) {
        bool linked = ::link(temporary.c_str(), target.c_str()) == 0;
        int linkError = errno;
        ::unlink(temporary.c_str());
        guard.forget();
        if (linked) return OutputResult::written;
        error = failure("cannot create", shown, linkError);
        return linkError == EEXIST ? OutputResult::nameTaken : OutputResult::failed;
    }
    if (std::rename(temporary.c_str(), target.c_str()) == 0) {
        guard.forget();
        return OutputResult::written;
    }
    error = failure("cannot replace", shown, errno);
    ::unlink(temporary.c_str());
    guard.forget();
    return OutputResult::failed;
}

bool isWrittenThrough(mode_t mode) {
    return S_ISFIFO(mode) || S_ISCHR(mode);
}

// A FIFO or a device, opened as it is (no new file, nothing cut off) and written.
OutputResult writeThrough(const std::string& target, const std::string& shown,
                          std::span<const uint8_t> bytes, std::string& error) {
    int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = failure("cannot open", shown, errno);
        return OutputResult::failed;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !isWrittenThrough(opened.st_mode)) {
        ::close(fd);
        error = "cannot write " + shownName(shown) + ": it changed while it was opened";
        return OutputResult::failed;
    }
    bool written = writeAll(fd, bytes.data(), bytes.size());
    int writeError = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        writeError = errno;
    }
    if (written) return OutputResult::written;
    error = failure("cannot write", shown, writeError);
    return OutputResult::failed;
}

// Whether a temporary can be made beside `target` (made and removed again: the only sure test
// that one can be), with placeBeside's message when it cannot.
bool temporaryFitsBeside(const std::string& target, const std::string& shown, std::string& error) {
    std::filesystem::path place(target);
    std::filesystem::path dir = place.has_parent_path() ? place.parent_path() : ".";
    std::string temporary = temporaryTemplate(dir, place.filename().string());
    HeldSignals held; // the probe never outlives the call
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        error = failure("cannot create a temporary file for", shown, errno);
        return false;
    }
    ::close(fd);
    ::unlink(temporary.c_str());
    return true;
}

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a directory";
    if (S_ISBLK(mode)) return "it is a block device";
    if (S_ISSOCK(mode)) return "it is a socket";
    return "it is not a file";
}

// What is at `path` (a link followed to its file, named in `target`), or a failure message
// when nothing can be written there; `absent` when the name is free.
bool findOutput(const std::string& path, struct stat& found, std::string& target, bool& absent,
                std::string& error) {
    absent = false;
    target = path;
    if (::lstat(path.c_str(), &found) != 0) {
        absent = errno == ENOENT;
        if (!absent) error = failure("cannot write", path, errno);
        return absent;
    }
    if (!S_ISLNK(found.st_mode)) return true;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved || ::stat(resolved, &found) != 0) {
        error = failure("cannot follow the link", path, errno);
        std::free(resolved);
        return false;
    }
    target = resolved;
    std::free(resolved);
    return true;
}

} // namespace

bool outputWritable(const std::string& path, std::string& error) {
    struct stat found {};
    std::string target;
    bool absent = false;
    if (!findOutput(path, found, target, absent, error)) return false;
    if (absent || S_ISREG(found.st_mode)) return temporaryFitsBeside(target, path, error);
    if (isWrittenThrough(found.st_mode)) {
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0) return true;
        error = failure("cannot open", path, errno);
        return false;
    }
    error = "cannot replace " + shownName(path) + ": " + kindOf(found.st_mode);
    return false;
}

OutputResult writeOutputFile(const std::string& path, std::span<const uint8_t> bytes,
                             const OutputOptions& options, std::string& error) {
    mode_t newMode = (options.executable ? 0777 : 0666) & ~currentUmask();
    WriteFailuresNotSignals failures;
    if (options.exclusive) return placeBeside(path, path, bytes, newMode, options, error);
    struct stat found {};
    std::string target;
    bool absent = false;
    if (!findOutput(path, found, target, absent, error)) return OutputResult::failed;
    if (absent) return placeBeside(path, path, bytes, newMode, options, error);
    if (S_ISREG(found.st_mode))
        return placeBeside(target, path, bytes, found.st_mode & 0777, options, error);
    if (isWrittenThrough(found.st_mode)) return writeThrough(target, path, bytes, error);
    error = "cannot replace " + shownName(path) + ": " + kindOf(found.st_mode);
    return OutputResult::failed;
}

} // namespace vpc
