// Outputs that are not plain files, for the tests of what the programs write: a FIFO the test
// holds open, and a character device that discards what it gets.
#pragma once

#include "temp_dir.h"

#include <cstdint>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace vpc::testing {

// A FIFO at `path`, open at both ends in this process (so a writer never waits for a reader)
// with room for 1 MB; `drain` gives what was written into it.
class Fifo {
  public:
    explicit Fifo(const std::string& path) {
        if (mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("cannot make " + path);
        fd_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) throw std::runtime_error("cannot open " + path);
        fcntl(fd_, F_SETPIPE_SZ, 1 << 20);
    }
    ~Fifo() { ::close(fd_); }
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;

    std::vector<uint8_t> drain() {
        std::vector<uint8_t> bytes;
        uint8_t buffer[65536];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
            bytes.insert(bytes.end(), buffer, buffer + n);
        return bytes;
    }

  private:
    int fd_ = -1;
};

// A character device that discards what is written to it: /dev/null itself when this process
// could not replace it whatever it did, else (for root) a node of its own in `dir` like
// /dev/null; empty when neither can be had. A test never risks the system's /dev/null.
inline std::string nullDevice(const TempDir& dir) {
    if (::access("/dev", W_OK) != 0) return "/dev/null";
    std::string path = dir.file("null");
    if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) return path;
    return "";
}

inline bool isCharacterDevice(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

inline bool isFifo(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

} // namespace vpc::testing
