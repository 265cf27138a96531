#include "platform/frontend/png_file.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

// stb's own deflate is simple; zlib's packs screenshots tighter, equally deterministically.
unsigned char* zlibCompress(unsigned char* data, int size, int* outSize, int /*quality*/) {
    uLongf capacity = compressBound(uLong(size));
    auto* out = static_cast<unsigned char*>(std::malloc(capacity));
    if (!out) return nullptr;
    if (compress2(out, &capacity, data, uLong(size), Z_BEST_COMPRESSION) != Z_OK) {
        std::free(out);
        return nullptr;
    }
    *outSize = int(capacity);
    return out;
}

} // namespace

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBIW_ZLIB_COMPRESS zlibCompress
#include <stb/stb_image_write.h>

namespace vpc {

namespace {

// Keeps every size stb computes with int far from overflow.
constexpr int maxSide = 16384;

bool checkImage(const RgbImage& image, std::string& error) {
    if (image.width <= 0 || image.height <= 0 || image.width > maxSide || image.height > maxSide) {
        error = "cannot encode a " + std::to_string(image.width) + "x" +
                std::to_string(image.height) + " image";
        return false;
    }
    size_t expected = size_t(image.width) * size_t(image.height) * 3;
    if (image.rgb.size() != expected) {
        error = "the " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                " image has " + std::to_string(image.rgb.size()) + " bytes of pixels, not " +
                std::to_string(expected);
        return false;
    }
    return true;
}

void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

bool writeAll(const std::string& path, const std::vector<uint8_t>& data, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    int writeErrno = errno;
    bool closed = std::fclose(file) == 0;
    if (written && closed) return true;
    error = std::strerror(written ? errno : writeErrno);
    return false;
}

} // namespace

bool encodePng(const RgbImage& image, std::vector<uint8_t>& png, std::string& error) {
    png.clear();
    if (!checkImage(image, error)) return false;
    if (!stbi_write_png_to_func(appendBytes, &png, image.width, image.height, 3, image.rgb.data(),
                                image.width * 3)) {
        png.clear();
        error = "PNG encoding failed (out of memory)";
        return false;
    }
    return true;
}

namespace {

// Writes the PNG to a temporary file beside `path` and moves it there: renamed over an old
// file, or (exclusive) linked to the name, which fails when the name is taken.
bool placePng(const std::string& path, const RgbImage& image, bool exclusive, std::string& error,
              bool& existed) {
    existed = false;
    std::vector<uint8_t> png;
    if (!encodePng(image, png, error)) {
        error = path + ": " + error;
        return false;
    }
    std::string temporary = path + ".tmp-" + std::to_string(getpid());
    std::string reason;
    if (!writeAll(temporary, png, reason)) {
        std::remove(temporary.c_str()); // whatever part was written
        error = path + ": cannot write " + temporary + ": " + reason;
        return false;
    }
    if (exclusive) {
        bool linked = ::link(temporary.c_str(), path.c_str()) == 0;
        int linkErrno = errno;
        std::remove(temporary.c_str());
        if (linked) return true;
        existed = linkErrno == EEXIST;
        error = path + ": cannot create it: " + std::strerror(linkErrno);
        return false;
    }
    std::error_code renameError;
    std::filesystem::rename(temporary, path, renameError);
    if (renameError) {
        std::remove(temporary.c_str());
        error = path + ": cannot replace it with " + temporary + ": " + renameError.message();
        return false;
    }
    return true;
}

} // namespace

bool writePng(const std::string& path, const RgbImage& image, std::string& error) {
    bool existed = false;
    return placePng(path, image, false, error, existed);
}

bool writeNewPng(const std::string& path, const RgbImage& image, std::string& error,
                 bool& existed) {
    return placePng(path, image, true, error, existed);
}

} // namespace vpc
