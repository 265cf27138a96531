#include "platform/files/output_stream.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vpc {

namespace {

std::string failure(const std::string& what, const std::string& path, int error) {
    return what + " " + path + ": " + std::strerror(error);
}

mode_t newFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

OutputStream::~OutputStream() {
    abandon();
}

bool OutputStream::open(const std::string& path, bool exclusive, std::string& error) {
    abandon();
    shown_ = path;
    target_ = path;
    exclusive_ = exclusive;
    failures_ = std::make_unique<WriteFailuresNotSignals>();
    mode_t mode = newFileMode();
    struct stat found {};
    if (!exclusive && ::lstat(path.c_str(), &found) == 0) {
        if (S_ISLNK(found.st_mode)) {
            char* resolved = ::realpath(path.c_str(), nullptr);
            if (!resolved || ::stat(resolved, &found) != 0) {
                error = failure("cannot follow the link", path, errno);
                std::free(resolved);
                return false;
            }
            target_ = resolved;
            std::free(resolved);
        }
        if (S_ISFIFO(found.st_mode) || S_ISCHR(found.st_mode)) {
            fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (fd_ < 0) error = failure("cannot open", path, errno);
            return fd_ >= 0;
        }
        if (!S_ISREG(found.st_mode)) {
            error = "cannot replace " + path + ": " +
                    (S_ISDIR(found.st_mode) ? "it is a directory" : "it is not a file");
            return false;
        }
        mode = found.st_mode & 0777;
    } else if (!exclusive && errno != ENOENT) {
        error = failure("cannot write", path, errno);
        return false;
    }
    std::filesystem::path place(target_);
    std::filesystem::path dir = place.has_parent_path() ? place.parent_path() : ".";
    std::string temporary = temporaryTemplate(dir, place.filename().string());
    fd_ = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd_ < 0) {
        error = failure("cannot create a temporary file for", path, errno);
        return false;
    }
    temporary_ = temporary;
    if (fchmod(fd_, mode) != 0) {
        error = failure("cannot write", path, errno);
        abandon();
        return false;
    }
    return true;
}

bool OutputStream::write(std::span<const uint8_t> bytes, std::string& error) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = failure("cannot write", shown_, n < 0 ? errno : EIO);
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

int64_t OutputStream::seek(int64_t offset, int whence) {
    if (!seekable()) return -1;
    return ::lseek(fd_, off_t(offset), whence);
}

OutputResult OutputStream::commit(std::string& error) {
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        error = failure("cannot write", shown_, errno);
        abandon();
        return OutputResult::failed;
    }
    if (temporary_.empty()) return OutputResult::written;
    bool placed = exclusive_ ? ::link(temporary_.c_str(), target_.c_str()) == 0
                             : std::rename(temporary_.c_str(), target_.c_str()) == 0;
    int placeError = errno;
    if (exclusive_ || !placed) ::unlink(temporary_.c_str());
    temporary_.clear();
    failures_.reset();
    if (placed) return OutputResult::written;
    error = failure(exclusive_ ? "cannot create" : "cannot replace", shown_, placeError);
    return exclusive_ && placeError == EEXIST ? OutputResult::nameTaken : OutputResult::failed;
}

void OutputStream::abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    failures_.reset();
}

} // namespace vpc
