#include "platform/text/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace vpc {

namespace {

// clang-format off
constexpr std::array<char32_t, 256> unicodeOf = {
    // 00: NUL ☺ ☻ ♥ ♦ ♣ ♠ •
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    // 08: ◘ ○ ◙ ♂ ♀ ♪ ♫ ☼
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    // 10: ► ◄ ↕ ‼ ¶ § ▬ ↨
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    // 18: ↑ ↓ → ← ∟ ↔ ▲ ▼
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    // 20: SP ! " # $ % & '
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    // 28: ( ) * + , - . /
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    // 30: 0 1 2 3 4 5 6 7
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    // 38: 8 9 : ; < = > ?
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    // 40: @ A B C D E F G
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    // 48: H I J K L M N O
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    // 50: P Q R S T U V W
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    // 58: X Y Z [ \ ] ^ _
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    // 60: ` a b c d e f g
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    // 68: h i j k l m n o
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    // 70: p q r s t u v w
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    // 78: x y z { | } ~ ⌂
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    // 80: Ç ü é â ä à å ç
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    // 88: ê ë è ï î ì Ä Å
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    // 90: É æ Æ ô ö ò û ù
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    // 98: ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    // A0: á í ó ú ñ Ñ ª º
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    // A8: ¿ ⌐ ¬ ½ ¼ ¡ « »
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    // B0: ░ ▒ ▓ │ ┤ ╡ ╢ ╖
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    // B8: ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    // C0: └ ┴ ┬ ├ ─ ┼ ╞ ╟
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    // C8: ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    // D0: ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    // D8: ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // E0: α ß Γ π Σ σ µ τ
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    // E8: Φ Θ Ω δ ∞ φ ε ∩
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    // F0: ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    // F8: ° ∙ · √ ⁿ ² ■ NBSP
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

// Sorted by character for the reverse lookup; CP437 shows no character twice.
using ReverseEntry = std::pair<char32_t, uint8_t>;

std::array<ReverseEntry, 256> makeReverseTable() {
    std::array<ReverseEntry, 256> table{};
    for (int code = 0; code < 256; ++code)
        table[code] = {unicodeOf[code], uint8_t(code)};
    std::sort(table.begin(), table.end());
    return table;
}

bool isConsoleControl(uint8_t code) {
    return code == 0x07 || code == 0x08 || code == 0x09 || code == 0x0A || code == 0x0D;
}

} // namespace

char32_t cp437ToUnicode(uint8_t code) {
    return unicodeOf[code];
}

int unicodeToCp437(char32_t character) {
    static const std::array<ReverseEntry, 256> reverse = makeReverseTable();
    auto it = std::lower_bound(reverse.begin(), reverse.end(), ReverseEntry{character, 0});
    if (it == reverse.end() || it->first != character) return -1;
    return it->second;
}

void appendUtf8(std::string& out, char32_t c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

std::size_t decodeUtf8(std::string_view text, std::size_t at, char32_t& c) {
    uint8_t lead = uint8_t(text[at]);
    std::size_t length = lead < 0x80    ? 1
                         : lead >= 0xF0 ? 4
                         : lead >= 0xE0 ? 3
                         : lead >= 0xC0 ? 2
                                        : 0;
    if (length == 0 || at + length > text.size()) return 0;
    c = length == 1 ? lead : char32_t(lead & (0x7F >> length));
    for (std::size_t i = 1; i < length; ++i) {
        uint8_t next = uint8_t(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        c = c << 6 | (next & 0x3F);
    }
    static constexpr char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < shortest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return length;
}

std::string utf8ToCp437(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = 0;
        std::size_t length = decodeUtf8(text, at, c);
        if (length == 0) {
            out += '?';
            ++at;
            continue;
        }
        int code = c < 0x80 ? int(c) : unicodeToCp437(c);
        out += code < 0 ? '?' : char(code);
        at += length;
    }
    return out;
}

void appendConsoleByte(std::string& out, uint8_t code) {
    if (isConsoleControl(code)) {
        out += char(code);
    } else if (code == 0x00) {
        out += ' '; // shown blank; a NUL byte would only upset the host's text tools
    } else {
        appendUtf8(out, cp437ToUnicode(code));
    }
}

} // namespace vpc
