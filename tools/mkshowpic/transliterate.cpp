#include "tools/mkshowpic/transliterate.h"

#include "platform/text/cp437.h"

#include <array>

namespace mkshowpic {

namespace {

// The capital letters of U+00C0 to U+017F (Latin-1's letters and Latin Extended-A) without
// their accents: A for À Á Â Ã Ä Å Ā Ă Ą, AE for Æ, SS for ß, TH for Þ, OE for Œ, IJ for Ĳ;
// "" for × and ÷.
constexpr const char* latinLetters[] = {
    "A", "A", "A",  "A",  "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I",  "I",  // U+00C0
    "D", "N", "O",  "O",  "O", "O", "O",  "",  "O", "U", "U", "U", "U", "Y", "TH", "SS", // U+00D0
    "A", "A", "A",  "A",  "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I",  "I",  // U+00E0
    "D", "N", "O",  "O",  "O", "O", "O",  "",  "O", "U", "U", "U", "U", "Y", "TH", "Y",  // U+00F0
    "A", "A", "A",  "A",  "A", "A", "C",  "C", "C", "C", "C", "C", "C", "C", "D",  "D",  // U+0100
    "D", "D", "E",  "E",  "E", "E", "E",  "E", "E", "E", "E", "E", "G", "G", "G",  "G",  // U+0110
    "G", "G", "G",  "G",  "H", "H", "H",  "H", "I", "I", "I", "I", "I", "I", "I",  "I",  // U+0120
    "I", "I", "IJ", "IJ", "J", "J", "K",  "K", "K", "L", "L", "L", "L", "L", "L",  "L",  // U+0130
    "L", "L", "L",  "N",  "N", "N", "N",  "N", "N", "N", "N", "N", "O", "O", "O",  "O",  // U+0140
    "O", "O", "OE", "OE", "R", "R", "R",  "R", "R", "R", "S", "S", "S", "S", "S",  "S",  // U+0150
    "S", "S", "T",  "T",  "T", "T", "T",  "T", "U", "U", "U", "U", "U", "U", "U",  "U",  // U+0160
    "U", "U", "U",  "U",  "W", "W", "Y",  "Y", "Y", "Z", "Z", "Z", "Z", "Z", "Z",  "S",  // U+0170
};
static_assert(std::size(latinLetters) == 0x180 - 0xC0);

// The letters and digits of U+00A0 to U+00BF: the ordinal indicators and the superscripts.
const char* latin1Sign(char32_t c) {
    switch (c) {
    case 0xAA:
        return "A"; // ª
    case 0xBA:
        return "O"; // º
    case 0xB9:
        return "1";
    case 0xB2:
        return "2";
    case 0xB3:
        return "3";
    default:
        return "";
    }
}

} // namespace

std::string withoutAccents(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = 0;
        std::size_t length = vpc::decodeUtf8(text, at, c);
        if (length == 0) { // not UTF-8: a byte with no letter to keep
            ++at;
            continue;
        }
        at += length;
        if (c < 0x80)
            out += char(c);
        else if (c >= 0xA0 && c < 0xC0)
            out += latin1Sign(c);
        else if (c >= 0xC0 && c < 0x180)
            out += latinLetters[c - 0xC0];
    }
    return out;
}

} // namespace mkshowpic
