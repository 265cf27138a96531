// A self-displaying picture for Linux: a copy of the hosted viewer's executable with a
// picture file appended, then its size (8 bytes, little-endian) and a mark (8 bytes).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace picture {

inline constexpr char nativeMark[8] = {'S', 'H', 'O', 'W', 'P', 'I', 'C', '\x1A'};
inline constexpr std::size_t nativeTrailerSize = 16;

// The executable without any picture it carries.
std::span<const uint8_t> viewerPartOf(std::span<const uint8_t> executable);

// The viewer part of `executable` with `pictureFile` appended.
std::vector<uint8_t> makeNativePicture(std::span<const uint8_t> executable,
                                       std::span<const uint8_t> pictureFile);

// Whether an executable on disk ends in a native picture's trailer, whole or damaged.
bool carriesPicture(const std::string& executablePath);

// The picture file an executable on disk carries: nullopt with an empty error when it
// carries none, nullopt with a reason when it cannot be read or its trailer is damaged.
std::optional<std::vector<uint8_t>> readCarriedPicture(const std::string& executablePath,
                                                       std::string& error);

} // namespace picture
