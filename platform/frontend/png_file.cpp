#include "platform/frontend/png_file.h"

#include "platform/files/output_file.h"

#include <zlib.h>

#include <cstdlib>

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

OutputResult placePng(const std::string& path, const RgbImage& image, const OutputOptions& options,
                      std::string& error) {
    std::vector<uint8_t> png;
    if (!encodePng(image, png, error)) {
        error = path + ": " + error;
        return OutputResult::failed;
    }
    return writeOutputFile(path, png, options, error);
}

} // namespace

bool writePng(const std::string& path, const RgbImage& image, std::string& error) {
    return placePng(path, image, {}, error) == OutputResult::written;
}

bool writeNewPng(const std::string& path, const RgbImage& image, std::string& error,
                 bool& existed) {
    OutputResult result = placePng(path, image, {.exclusive = true}, error);
    existed = result == OutputResult::nameTaken;
    return result == OutputResult::written;
}

} // namespace vpc
