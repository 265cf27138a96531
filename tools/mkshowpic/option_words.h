// The words mkshowpic's options take, read as a user types them: in any case, with a near
// miss answered by the names it may have meant, and colours by their CSS names.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mkshowpic {

// The text in lower case (ASCII letters only).
std::string lowerCase(std::string_view text);

// The names nearest to what was typed, as " did you mean 'vga'?" (or 'a' or 'b' for a tie),
// or "" when none is near: one letter wrong, missing, added or two swapped in a short word
// (up to 4 letters), two in a longer one; a name the typed text begins is near too. Letters
// are compared in any case.
std::string didYouMean(std::string_view typed, std::span<const std::string_view> names);

// "a, b and c" (or "a, b or c").
std::string listed(std::span<const std::string_view> names, std::string_view conjunction);

// A colour's 0xRRGGBB by its CSS name (the 148 named colours of CSS Color 4, in any case);
// nullopt for another word.
std::optional<uint32_t> cssColourNamed(std::string_view name);

// The CSS colour names, for near misses.
std::span<const std::string_view> cssColourNames();

} // namespace mkshowpic
