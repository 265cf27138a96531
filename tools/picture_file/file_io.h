// Whole files in and out; an output file appears complete or not at all.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace picture {

// The file's bytes, or nullopt with a reason ("cannot open ...: No such file or directory").
std::optional<std::vector<uint8_t>> readWholeFile(const std::string& path, std::string& error);

// Writes a file as `vpc::writeOutputFile` writes an output, synced to the disk: a new or
// replaced file (a temporary in the same directory, renamed over `path`, keeping the old
// file's permissions), the file a link leads to, or a FIFO or device written through. On any
// failure no temporary remains and `path` is left as it was. `executable` gives a new file
// execute permission (within the umask).
bool replaceFile(const std::string& path, std::span<const uint8_t> bytes, bool executable,
                 std::string& error);

} // namespace picture
