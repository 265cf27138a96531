#include "tools/picture_file/native_picture.h"

#include "tools/picture_file/picture_file.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace picture {

namespace {

uint64_t get64(const uint8_t* bytes) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

bool hasMark(const uint8_t* trailer) {
    return std::memcmp(trailer + 8, nativeMark, sizeof nativeMark) == 0;
}

using Trailer = std::array<uint8_t, nativeTrailerSize>;

// The last bytes of an open file of `size` bytes, when they are a native picture's trailer.
std::optional<Trailer> markedTrailer(std::ifstream& in, uint64_t size) {
    Trailer trailer;
    if (size < nativeTrailerSize) return std::nullopt;
    in.seekg(std::streamoff(size - nativeTrailerSize));
    if (!in.read(reinterpret_cast<char*>(trailer.data()), nativeTrailerSize) ||
        !hasMark(trailer.data()))
        return std::nullopt;
    return trailer;
}

} // namespace

std::span<const uint8_t> viewerPartOf(std::span<const uint8_t> executable) {
    if (executable.size() < nativeTrailerSize) return executable;
    const uint8_t* trailer = executable.data() + executable.size() - nativeTrailerSize;
    uint64_t carried = get64(trailer);
    if (!hasMark(trailer) || carried > executable.size() - nativeTrailerSize) return executable;
    return executable.first(executable.size() - nativeTrailerSize - std::size_t(carried));
}

std::vector<uint8_t> makeNativePicture(std::span<const uint8_t> executable,
                                       std::span<const uint8_t> pictureFile) {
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
    std::ifstream in(executablePath, std::ios::binary | std::ios::ate);
    return in && markedTrailer(in, uint64_t(in.tellg()));
}

std::optional<std::vector<uint8_t>> readCarriedPicture(const std::string& executablePath,
                                                       std::string& error) {
    error.clear();
    std::ifstream in(executablePath, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "cannot open " + executablePath + ": " + std::strerror(errno);
        return std::nullopt;
    }
    auto size = uint64_t(in.tellg());
    std::optional<Trailer> trailer = markedTrailer(in, size);
    if (!trailer) return std::nullopt;
    uint64_t carried = get64(trailer->data());
    if (carried > size - nativeTrailerSize ||
        carried > uint64_t(showpic::mzHeaderSize) + maxLoadImageBytes) {
        error = executablePath + " is damaged: it claims to carry a picture of " +
                std::to_string(carried) + " bytes but has only " + std::to_string(size) + " bytes";
        return std::nullopt;
    }
    std::vector<uint8_t> picture(carried);
    in.seekg(std::streamoff(size - nativeTrailerSize - carried));
    if (!in.read(reinterpret_cast<char*>(picture.data()), std::streamsize(carried))) {
        error = "cannot read the picture " + executablePath + " carries";
        return std::nullopt;
    }
    return picture;
}

} // namespace picture
