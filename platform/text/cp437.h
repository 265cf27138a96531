// Code page 437, the character set of the PC's text modes and of the DOS console.
//
// Every byte has a glyph: 0x01..0x1F and 0x7F show symbols (☺ ♥ ► ⌂ ...) rather than
// control characters. 0x00 is the one byte without a symbol; it maps to U+0000 and is drawn
// blank.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vpc {

// The Unicode character of the glyph a CP437 byte shows.
char32_t cp437ToUnicode(uint8_t code);

// The CP437 byte showing this character, or -1 when the code page has none.
int unicodeToCp437(char32_t character);

// Appends the UTF-8 form of a character; anything that is not a Unicode scalar value
// (a surrogate or beyond U+10FFFF) becomes U+FFFD.
void appendUtf8(std::string& out, char32_t character);

// The character of the UTF-8 sequence at text[at], and its length; 0 for a byte that does
// not begin a well-formed sequence (a stray continuation, a cut or overlong form, a
// surrogate, beyond U+10FFFF).
std::size_t decodeUtf8(std::string_view text, std::size_t at, char32_t& character);

// Host text (UTF-8) as DOS bytes: ASCII stays itself, other characters become the CP437
// byte that shows them, and anything the code page lacks, or bytes that are not UTF-8, '?'.
std::string utf8ToCp437(std::string_view text);

// Appends a byte the DOS console writes, as a UTF-8 terminal should show it: bell, backspace,
// tab, line feed and carriage return keep their control meaning, every other byte shows its
// CP437 glyph (so ESC appears as ←); 0x00 appears as a space.
void appendConsoleByte(std::string& out, uint8_t code);

} // namespace vpc
