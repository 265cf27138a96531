/*
 * Checks the conversions between code page 437, Unicode and UTF-8. The forward table is sampled
 * against known glyphs and then compared with the reverse lookup over all 256 bytes, so an error
 * in one direction shows up in the other. Further tests cover the UTF-8 encoder, the conversion of
 * host text to DOS bytes and the echo of DOS bytes to a terminal, with malformed or unmappable
 * input in each place where it can occur.
 */
#include "platform/text/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vpc {
namespace {

struct GlyphCase {
    uint8_t code;
    char32_t unicode;
};

TEST(Cp437, MapsBytesToTheirGlyphs) {
    // Bytes below 20h and 7Fh map to the symbols the screen shows, not to control characters; 00h
    // maps to U+0000 and FFh to the no-break space.
    const GlyphCase cases[] = {
        {0x00, 0x0000}, {0x01, U'☺'}, {0x02, U'☻'}, {0x03, U'♥'},   {0x07, U'•'}, {0x08, U'◘'},
        {0x0A, U'◙'},   {0x0D, U'♪'}, {0x0F, U'☼'}, {0x10, U'►'},   {0x11, U'◄'}, {0x13, U'‼'},
        {0x14, U'¶'},   {0x15, U'§'}, {0x1B, U'←'}, {0x1C, U'∟'},   {0x1F, U'▼'}, {0x7F, U'⌂'},
        {0x80, U'Ç'},   {0x9B, U'¢'}, {0x9E, U'₧'}, {0x9F, U'ƒ'},   {0xA9, U'⌐'}, {0xB0, U'░'},
        {0xB3, U'│'},   {0xC4, U'─'}, {0xC9, U'╔'}, {0xDB, U'█'},   {0xDF, U'▀'}, {0xE0, U'α'},
        {0xE1, U'ß'},   {0xE3, U'π'}, {0xE6, U'µ'}, {0xEC, U'∞'},   {0xF0, U'≡'}, {0xF8, U'°'},
        {0xFA, U'·'},   {0xFB, U'√'}, {0xFE, U'■'}, {0xFF, 0x00A0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp437ToUnicode(c.code), c.unicode) << "code " << int(c.code);
    }
}

TEST(Cp437, PrintableAsciiIsItself) {
    for (int code = 0x20; code < 0x7F; ++code)
        EXPECT_EQ(cp437ToUnicode(code), char32_t(code));
}

TEST(Cp437, ReverseLookupRoundTripsEveryByte) {
    std::set<char32_t> seen;
    for (int code = 0; code < 256; ++code) {
        char32_t u = cp437ToUnicode(code);
        // No glyph may belong to two bytes, or the reverse lookup could return just one of them
        // and the round trip would fail for the other.
        EXPECT_TRUE(seen.insert(u).second) << "glyph shown twice: " << int(u);
        EXPECT_EQ(unicodeToCp437(u), code);
    }
}

TEST(Cp437, ReverseLookupRejectsCharactersOutsideTheCodePage) {
    // Control characters are not in the table: their bytes show symbols instead.
    const char32_t outside[] = {0x07, 0x1B, 0x7F, U'€', U'Ā', U'✓', 0x1F600, 0x110000};
    for (char32_t u : outside) {
        EXPECT_EQ(unicodeToCp437(u), -1) << int(u);
    }
}

TEST(Utf8, EncodesEachLengthAndReplacesNonScalars) {
    // The cases sit at the edges of the encoded lengths: 07FFh is the last character of two bytes,
    // 0800h the first of three, 10000h the first of four. Surrogates and values above 10FFFFh
    // become U+FFFD.
    const struct {
        char32_t c;
        std::string utf8;
    } cases[] = {
        {U'A', "A"},
        {0x0000, std::string(1, '\0')},
        {0x00E9, "\xC3\xA9"},
        {0x07FF, "\xDF\xBF"},
        {0x0800, "\xE0\xA0\x80"},
        {0x263A, "\xE2\x98\xBA"},
        {0xFFFD, "\xEF\xBF\xBD"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0xD800, "\xEF\xBF\xBD"},
        {0xDFFF, "\xEF\xBF\xBD"},
        {0x110000, "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        // Starting from a non-empty string shows that the function appends and does not overwrite.
        std::string out = "x";
        appendUtf8(out, c.c);
        EXPECT_EQ(out, "x" + c.utf8) << int(c.c);
    }
}

TEST(Utf8ToCp437, GivesDosBytesAndQuestionMarksForTheRest) {
    const struct {
        std::string utf8;
        std::string dos;
    } cases[] = {
        {"/W05 file.txt", "/W05 file.txt"},     // ASCII is itself
        {"caf\u00e9 \u00c4", "caf\x82 \x8e"},   // letters of the code page
        {"\u2591\u263a\u03c0", "\xb0\x01\xe3"}, // its shades, symbols, Greek
        {"\u20ac", "?"},                        // no euro sign in CP437
        {"a\xff"
         "b",
         "a?b"},                     // not UTF-8
        {"\xc3", "?"},               // cut short
        {"\xc0\xaf", "??"},          // overlong '/'
        {"\xed\xa0\x80", "???"},     // a surrogate
        {"\xf0\x9f\x98\x80x", "?x"}, // beyond the code page
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8ToCp437(c.utf8), c.dos) << c.utf8;
}

TEST(ConsoleEcho, PassesLayoutControlsRawAndShowsGlyphsOtherwise) {
    // Code 00h is shown as a blank, since its table entry U+0000 would put a NUL into the output.
    const struct {
        uint8_t code;
        std::string shown;
    } cases[] = {
        {0x07, "\a"}, {0x08, "\b"}, {0x09, "\t"},       {0x0A, "\n"}, {0x0D, "\r"},
        {0x00, " "},  {0x1B, "←"},  {0x01, "☺"},        {0x0C, "♀"},  {0x7F, "⌂"},
        {'A', "A"},   {0xC4, "─"},  {0xFF, "\xC2\xA0"},
    };
    for (const auto& c : cases) {
        std::string out;
        appendConsoleByte(out, c.code);
        EXPECT_EQ(out, c.shown) << "code " << int(c.code);
    }
}

TEST(ConsoleEcho, NoOtherByteReachesTheTerminalAsAControlCharacter) {
    const std::set<int> raw = {0x07, 0x08, 0x09, 0x0A, 0x0D};
    for (int code = 0; code < 256; ++code) {
        std::string out;
        appendConsoleByte(out, code);
        ASSERT_FALSE(out.empty());
        if (raw.count(code)) continue;
        // The bytes are taken as unsigned, because the UTF-8 bytes from 80h up would be negative
        // in a signed char and pass for control codes.
        for (unsigned char b : out) {
            EXPECT_FALSE(b < 0x20 || b == 0x7F) << "code " << code;
        }
    }
}

} // namespace
} // namespace vpc
