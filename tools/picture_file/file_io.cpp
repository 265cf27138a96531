#include "tools/picture_file/file_io.h"

#include "platform/files/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace picture {

namespace {

std::string systemError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

} // namespace

std::optional<std::vector<uint8_t>> readWholeFile(const std::string& path, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = systemError("cannot open", path);
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        error = systemError("cannot read", path);
        return std::nullopt;
    }
    return bytes;
}

bool replaceFile(const std::string& path, std::span<const uint8_t> bytes, bool executable,
                 std::string& error) {
    vpc::OutputOptions options{.executable = executable, .durable = true};
    return vpc::writeOutputFile(path, bytes, options, error) == vpc::OutputResult::written;
}

} // namespace picture
