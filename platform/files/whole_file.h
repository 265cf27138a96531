// Whole files on the host in and out: read with a limit on their size, and written as
// `writeOutputFile` writes an output, complete or not at all.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vpc {

// The file's bytes, at most `maxBytes` of them; nullopt with a reason otherwise. A regular
// file that is larger is refused from its size before anything is read; anything else (a
// pipe, a device such as /dev/zero) is read to `maxBytes` + 1 bytes at most and refused when
// that many came. `tooLarge` tells these refusals ("the file has 3000000000 bytes") from a
// file that cannot be opened or read ("cannot open FILE: No such file or directory").
std::optional<std::vector<uint8_t>> readFileUpTo(const std::string& path, uint64_t maxBytes,
                                                 std::string& error, bool& tooLarge);

// The same for a file of any sensible size: at most 1 GB.
std::optional<std::vector<uint8_t>> readWholeFile(const std::string& path, std::string& error);

// Writes a file as `writeOutputFile` writes an output, synced to the disk: a new or
// replaced file (a temporary in the same directory, renamed over `path`, keeping the old
// file's permissions), the file a link leads to, or a FIFO or device written through. On any
// failure no temporary remains and `path` is left as it was. `executable` gives a new file
// execute permission (within the umask).
bool replaceFile(const std::string& path, std::span<const uint8_t> bytes, bool executable,
                 std::string& error);

} // namespace vpc
