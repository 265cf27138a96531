// Names numbered as the window's screenshots and recordings are: PREFIX-NNN.SUFFIX, three
// digits or more.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vpc {

inline constexpr int maxNameNumber = 999'999;

// The number of a name PREFIXNNNSUFFIX (three to six digits), or 0.
int numberOfName(std::string_view name, std::string_view prefix, std::string_view suffix);
// The number after the highest such name in `directory` (1 when there is none).
int nextNameNumber(const std::filesystem::path& directory, std::string_view prefix,
                   std::string_view suffix);
std::string numberedName(std::string_view prefix, int number, std::string_view suffix);

} // namespace vpc
