#include "platform/frontend/numbered_names.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <system_error>

namespace vpc {

int numberOfName(std::string_view name, std::string_view prefix, std::string_view suffix) {
    if (!name.starts_with(prefix) || !name.ends_with(suffix) ||
        name.size() < prefix.size() + suffix.size())
        return 0;
    std::string_view digits =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (digits.size() < 3 || digits.size() > 6) return 0;
    int number = 0;
    auto [end, fault] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (fault != std::errc() || end != digits.data() + digits.size()) return 0;
    return number;
}

int nextNameNumber(const std::filesystem::path& directory, std::string_view prefix,
                   std::string_view suffix) {
    int highest = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end;
         it.increment(error))
        highest = std::max(highest, numberOfName(it->path().filename().string(), prefix, suffix));
    return highest + 1;
}

std::string numberedName(std::string_view prefix, int number, std::string_view suffix) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", number);
    return std::string(prefix) + digits + std::string(suffix);
}

} // namespace vpc
