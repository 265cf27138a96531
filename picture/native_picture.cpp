/*
 * Joins a picture file to a viewer executable and finds it again through the trailer in the last
 * 16 bytes. Joining works on bytes in memory; finding works on a file on disk, from its end
 * backwards, and reads only the trailer and the picture. The size in the trailer is compared with
 * the bytes in front of it before it places or allocates anything. Whether the carried bytes form
 * a valid picture is not checked here.
 */
#include "picture/native_picture.h"

#include "picture/picture_file.h"

#include "platform/text/shown_name.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace picture {

namespace {

// Starts at the highest byte, so the result does not depend on the host's byte order: 00 02
// followed by six zeros gives 512.
uint64_t get64(const uint8_t* bytes) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

// The mark follows the 8 size bytes and has no closing NUL, hence a comparison by length. The
// caller must pass a whole trailer.
bool hasMark(const uint8_t* trailer) {
    return std::memcmp(trailer + 8, nativeMark, sizeof nativeMark) == 0;
}

// A file open for reading, closed when it goes.
class InputFile {
  public:
    explicit InputFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~InputFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // The size of a regular file; 0 for anything else.
    uint64_t size() const {
        struct stat st {};
        return ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) ? uint64_t(st.st_size) : 0;
    }
    // True only when `into` is filled. Short reads go on where they stopped and interrupted ones
    // are repeated; the end of the file before that is a failure.
    bool readAt(uint64_t offset, std::span<uint8_t> into) const {
        std::size_t done = 0;
        while (done < into.size()) {
            ssize_t n = ::pread(fd_, into.data() + done, into.size() - done, off_t(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += std::size_t(n);
        }
        return true;
    }

  private:
    int fd_;
};

using Trailer = std::array<uint8_t, nativeTrailerSize>;

// The last bytes of a file of `size` bytes, when they are a native picture's trailer.
std::optional<Trailer> markedTrailer(const InputFile& in, uint64_t size) {
    Trailer trailer;
    // The size is tested first, because the subtraction would wrap for a file shorter than a
    // trailer.
    if (size < nativeTrailerSize || !in.readAt(size - nativeTrailerSize, trailer) ||
        !hasMark(trailer.data()))
        return std::nullopt;
    return trailer;
}

} // namespace

std::span<const uint8_t> viewerPartOf(std::span<const uint8_t> executable) {
    if (executable.size() < nativeTrailerSize) return executable;
    const uint8_t* trailer = executable.data() + executable.size() - nativeTrailerSize;
    uint64_t carried = get64(trailer);
    // Written as a subtraction because `carried` + 16 could overflow for a damaged size; the
    // length test above keeps it from wrapping. With 5016 bytes and a carried size of 1000, the
    // viewer is the first 4000.
    if (!hasMark(trailer) || carried > executable.size() - nativeTrailerSize) return executable;
    return executable.first(executable.size() - nativeTrailerSize - std::size_t(carried));
}

std::vector<uint8_t> makeNativePicture(std::span<const uint8_t> executable,
                                       std::span<const uint8_t> pictureFile) {
    // Stripping first means a picture made from a native picture replaces the old one instead of
    // adding to it.
    std::span<const uint8_t> viewer = viewerPartOf(executable);
    std::vector<uint8_t> out(viewer.begin(), viewer.end());
    out.insert(out.end(), pictureFile.begin(), pictureFile.end());
    uint64_t size = pictureFile.size();
    for (int i = 0; i < 8; ++i)
        out.push_back(uint8_t(size >> (8 * i)));
    out.insert(out.end(), nativeMark, nativeMark + sizeof nativeMark);
    return out;
}

bool carriesPicture(const std::string& executablePath) {
    InputFile in(executablePath);
    return in.isOpen() && markedTrailer(in, in.size());
}

std::optional<std::vector<uint8_t>> readCarriedPicture(const std::string& executablePath,
                                                       std::string& error) {
    error.clear();
    InputFile in(executablePath);
    if (!in.isOpen()) {
        error = "cannot open " + vpc::shownName(executablePath) + ": " + std::strerror(errno);
        return std::nullopt;
    }
    uint64_t size = in.size();
    std::optional<Trailer> trailer = markedTrailer(in, size);
    if (!trailer) return std::nullopt;
    uint64_t carried = get64(trailer->data());
    // The second limit keeps a damaged size from asking for a huge allocation. A size of 0 passes
    // and gives an empty vector, which still counts as a carried picture.
    if (carried > size - nativeTrailerSize ||
        carried > uint64_t(showpic::mzHeaderSize) + maxLoadImageBytes) {
        error = vpc::shownName(executablePath) + " is damaged: it claims to carry a picture of " +
                std::to_string(carried) + " bytes but has only " + std::to_string(size) + " bytes";
        return std::nullopt;
    }
    std::vector<uint8_t> picture(carried);
    if (!in.readAt(size - nativeTrailerSize - carried, picture)) {
        error = "cannot read the picture " + vpc::shownName(executablePath) + " carries";
        return std::nullopt;
    }
    return picture;
}

} // namespace picture
