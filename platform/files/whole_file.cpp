#include "platform/files/whole_file.h"

#include "platform/files/output_file.h"
#include "platform/text/shown_name.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vpc {

namespace {

constexpr uint64_t sensibleFileBytes = uint64_t(1) << 30;

std::string systemError(const std::string& what, const std::string& path) {
    return what + " " + shownName(path) + ": " + std::strerror(errno);
}

// A file open for reading, closed when it goes.
struct OpenFile {
    explicit OpenFile(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd;
};

} // namespace

std::optional<std::vector<uint8_t>> readFileUpTo(const std::string& path, uint64_t maxBytes,
                                                 std::string& error, bool& tooLarge) {
    tooLarge = false;
    OpenFile file(path);
    struct stat st {};
    if (file.fd < 0) {
        error = systemError("cannot open", path);
        return std::nullopt;
    }
    if (::fstat(file.fd, &st) != 0) {
        error = systemError("cannot read", path);
        return std::nullopt;
    }
    bool regular = S_ISREG(st.st_mode);
    if (regular && uint64_t(st.st_size) > maxBytes) {
        tooLarge = true;
        error = "the file has " + std::to_string(st.st_size) + " bytes";
        return std::nullopt;
    }
    // One byte more than the limit tells a stream that is too long from one that fits.
    const std::size_t limit = std::size_t(maxBytes) + 1;
    std::vector<uint8_t> bytes;
    if (regular) bytes.reserve(std::min(std::size_t(st.st_size), limit));
    uint8_t buffer[65536];
    while (bytes.size() < limit) {
        ssize_t n = ::read(file.fd, buffer, std::min(sizeof buffer, limit - bytes.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = systemError("cannot read", path);
            return std::nullopt;
        }
        if (n == 0) return bytes;
        if (bytes.capacity() - bytes.size() < std::size_t(n))
            bytes.reserve(
                std::min(std::max(bytes.capacity() * 2, bytes.size() + std::size_t(n)), limit));
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    tooLarge = true;
    error = "the file has more than " + std::to_string(maxBytes) + " bytes";
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> readWholeFile(const std::string& path, std::string& error) {
    bool tooLarge = false;
    std::optional<std::vector<uint8_t>> bytes =
        readFileUpTo(path, sensibleFileBytes, error, tooLarge);
    if (tooLarge) error = shownName(path) + ": " + error;
    return bytes;
}

bool replaceFile(const std::string& path, std::span<const uint8_t> bytes, bool executable,
                 std::string& error) {
    OutputOptions options{.executable = executable, .durable = true};
    return writeOutputFile(path, bytes, options, error) == OutputResult::written;
}

} // namespace vpc
