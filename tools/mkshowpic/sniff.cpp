/*
 * Tells an image's format from its leading bytes and, for netpbm, checks that the data is long
 * enough for the size in the header. sniffImage hands BMP, ILBM, PCX and TGA to parsers that also
 * read the size; these go through sized, which turns an impossible size into an unknown format.
 * netpbmHoldsItsSamples works separately, stepping through the text header with HeaderReader
 * before comparing the promised amount of data with what is there.
 */
#include "tools/mkshowpic/sniff.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace mkshowpic {

namespace {

using Bytes = std::span<const uint8_t>;

bool startsWith(Bytes bytes, std::string_view magic, std::size_t at = 0) {
    return bytes.size() >= at + magic.size() &&
           std::memcmp(bytes.data() + at, magic.data(), magic.size()) == 0;
}

// These four readers check no bounds: the caller must already know that the 2 or 4 bytes from at
// exist.
unsigned little16(Bytes b, std::size_t at) {
    return unsigned(b[at]) | unsigned(b[at + 1]) << 8;
}
uint32_t little32(Bytes b, std::size_t at) {
    return uint32_t(little16(b, at)) | uint32_t(little16(b, at + 2)) << 16;
}
unsigned big16(Bytes b, std::size_t at) {
    return unsigned(b[at]) << 8 | unsigned(b[at + 1]);
}
uint32_t big32(Bytes b, std::size_t at) {
    return uint32_t(big16(b, at)) << 16 | uint32_t(big16(b, at + 2));
}

// A side that fits an int and is at least 1 (what the size checks take); 0 otherwise.
int side(int64_t length) {
    return length >= 1 && length <= 0x7FFFFFFF ? int(length) : 0;
}

Sniffed sized(ImageFormat format, int64_t width, int64_t height) {
    if (!side(width) || !side(height)) return {};
    return {format, side(width), side(height)};
}

// Windows' header (40 bytes and its later 52 to 124), OS/2 1.x's (12, 16-bit sizes) and
// OS/2 2.x's (16 or 64). A height below 0 is a picture stored top line first.
Sniffed bmp(Bytes b) {
    if (!startsWith(b, "BM") || b.size() < 26) return {};
    uint32_t header = little32(b, 14);
    if (header == 12) return sized(ImageFormat::bmp, little16(b, 18), little16(b, 20));
    const uint32_t known[] = {16, 40, 52, 56, 64, 108, 124};
    if (std::find(std::begin(known), std::end(known), header) == std::end(known)) return {};
    int32_t height = int32_t(little32(b, 22));
    // The height is negated in 64 bits, as -2147483648 has no positive int32_t; the resulting
    // 2147483648 is then refused by side.
    return sized(ImageFormat::bmp, int32_t(little32(b, 18)),
                 height < 0 ? -int64_t(height) : height);
}

Sniffed pcx(Bytes b) {
    if (b.size() < 128 || b[0] != 0x0A || b[1] > 5 || b[1] == 1 || b[2] > 1) return {};
    if (b[3] != 1 && b[3] != 2 && b[3] != 4 && b[3] != 8) return {};
    if (b[65] < 1 || b[65] > 4) return {};
    // The header holds inclusive corners: 0 to 319 is 319 - 0 + 1 = 320 wide. Signed arithmetic
    // lets swapped corners come out as 0 or less, which sized refuses.
    return sized(ImageFormat::pcx, int64_t(little16(b, 8)) - little16(b, 4) + 1,
                 int64_t(little16(b, 10)) - little16(b, 6) + 1);
}

// TGA has no signature: its header's fields must agree with each other, and it is tried
// after every format that has one.
Sniffed tga(Bytes b) {
    if (b.size() < 18 || b[1] > 1 || (b[17] & 0xC0) != 0) return {};
    // Bit 3 marks the run-length coded variant, so clearing it lets 9, 10 and 11 be judged as 1, 2
    // and 3.
    unsigned type = b[2] & ~8u, depth = b[16];
    bool mapped = type == 1 && b[1] == 1 && depth == 8 &&
                  (b[7] == 15 || b[7] == 16 || b[7] == 24 || b[7] == 32);
    bool trueColour = type == 2 && (depth == 15 || depth == 16 || depth == 24 || depth == 32);
    bool grey = type == 3 && (depth == 8 || depth == 16);
    if ((b[2] & ~11u) != 0 || !(mapped || trueColour || grey)) return {};
    return sized(ImageFormat::tga, little16(b, 12), little16(b, 14));
}

// FORM ILBM or FORM PBM, its size from the BMHD chunk before the BODY.
Sniffed ilbm(Bytes b) {
    if (!startsWith(b, "FORM") || !(startsWith(b, "ILBM", 8) || startsWith(b, "PBM ", 8)))
        return {};
    // The match at offset 8 proved at least 12 bytes, so the subtraction cannot wrap on entry; the
    // break below guards the later rounds.
    for (std::size_t at = 12; b.size() - at >= 8 && !startsWith(b, "BODY", at);) {
        uint64_t length = big32(b, at + 4);
        if (startsWith(b, "BMHD", at))
            return b.size() - at >= 12 && length >= 20
                       ? sized(ImageFormat::ilbm, big16(b, at + 8), big16(b, at + 10))
                       : Sniffed{};
        // An odd-sized chunk is followed by a pad byte that its length leaves out: length 5 moves
        // on by 8 + 5 + 1 = 14.
        at += 8 + length + (length & 1);
        if (at > b.size()) break;
    }
    return {};
}

bool isSpace(uint8_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// XML whose first element, after the prolog, comments and a doctype, is <svg: looked for
// in the first 64 KiB (an editor's comments and metadata come before it).
bool svg(Bytes b) {
    std::size_t at = startsWith(b, "\xEF\xBB\xBF") ? 3 : 0;
    while (at < b.size() && isSpace(b[at]))
        ++at;
    if (at >= b.size() || b[at] != '<') return false;
    std::string_view text(reinterpret_cast<const char*>(b.data()) + at,
                          std::min<std::size_t>(b.size() - at, 65536));
    for (std::size_t tag = 0; (tag = text.find('<', tag)) != std::string_view::npos; ++tag) {
        std::string_view rest = text.substr(tag + 1);
        // The character after the name must end it, so an element like <svgfoo is not taken for
        // <svg.
        if (rest.starts_with("svg") && rest.size() > 3 &&
            (isSpace(uint8_t(rest[3])) || rest[3] == '>' || rest[3] == '/'))
            return true;
        if (rest.starts_with("?") || rest.starts_with("!")) continue; // prolog, comment, doctype
        return false;                                                 // another element first
    }
    return false;
}

bool heif(Bytes b) {
    if (!startsWith(b, "ftyp", 4) || b.size() < 12) return false;
    // Only the major brand at offset 8 is compared; the compatible brands after it are not looked
    // at.
    const char* brands[] = {"heic", "heix", "hevc", "hevx", "heim", "heis",
                            "hevm", "hevs", "mif1", "msf1", "avif", "avis"};
    for (const char* brand : brands)
        if (startsWith(b, brand, 8)) return true;
    return false;
}

} // namespace

// The order matters: signatures come first and the looser tests last. A file starting with BM or
// FORM is settled by its own parser, and a failure there gives unknown without trying PCX or TGA.
Sniffed sniffImage(Bytes b) {
    if (startsWith(b, "\xFF\xD8\xFF")) return {ImageFormat::jpeg};
    if (startsWith(b, "\x89PNG\r\n\x1A\n")) return {ImageFormat::png};
    if (startsWith(b, "GIF87a") || startsWith(b, "GIF89a")) return {ImageFormat::gif};
    if (startsWith(b, "RIFF") && startsWith(b, "WEBP", 8)) return {ImageFormat::webp};
    // The lengths are spelled out because a string_view made from a plain literal would stop at
    // the NUL inside the magic.
    if (startsWith(b, std::string_view("II*\0", 4)) ||
        startsWith(b, std::string_view("MM\0*", 4)) ||
        startsWith(b, std::string_view("II+\0", 4)) || startsWith(b, std::string_view("MM\0+", 4)))
        return {ImageFormat::tiff};
    if (heif(b)) return {ImageFormat::heif};
    if (startsWith(b, "BM")) return bmp(b);
    if (startsWith(b, "FORM")) return ilbm(b);
    if (b.size() >= 3 && b[0] == 'P' && isSpace(b[2])) {
        if (b[1] >= '1' && b[1] <= '6') return {ImageFormat::netpbm};
        if (b[1] == '7') return {ImageFormat::pam};
    }
    if (svg(b)) return {ImageFormat::svg};
    if (Sniffed s = pcx(b); s.format != ImageFormat::unknown) return s;
    return tga(b);
}

namespace {

// Reads the header's numbers: whitespace and # comments between them.
class HeaderReader {
  public:
    explicit HeaderReader(Bytes b) : b_(b) {}
    bool number(uint64_t& value) {
        for (;;) {
            while (at_ < b_.size() && isSpace(b_[at_]))
                ++at_;
            if (at_ < b_.size() && b_[at_] == '#') {
                while (at_ < b_.size() && b_[at_] != '\n' && b_[at_] != '\r')
                    ++at_;
                continue;
            }
            break;
        }
        std::size_t from = at_;
        value = 0;
        // Stopping once the value reaches 2^40 keeps it from overflowing, however many digits
        // follow; such a value is beyond every limit the caller sets.
        while (at_ < b_.size() && b_[at_] >= '0' && b_[at_] <= '9' && value < (uint64_t(1) << 40))
            value = value * 10 + (b_[at_++] - '0');
        return at_ > from;
    }
    std::size_t at() const { return at_; }

  private:
    Bytes b_;
    std::size_t at_ = 2;
};

// The samples written in decimal (P1's digits may stand without spaces between them).
uint64_t plainSamples(Bytes data, bool bits, uint64_t wanted) {
    uint64_t count = 0;
    for (std::size_t i = 0; i < data.size() && count < wanted; ++i) {
        bool digit = data[i] >= '0' && data[i] <= '9';
        // A number counts at its first digit: "12 7" is two samples, while with bits set "1011" is
        // four.
        if (digit && (bits || i == 0 || !(data[i - 1] >= '0' && data[i - 1] <= '9'))) ++count;
    }
    return count;
}

} // namespace

bool netpbmHoldsItsSamples(Bytes b, std::string& error) {
    if (b.size() < 3 || b[0] != 'P' || b[1] < '1' || b[1] > '6') return true;
    const char kind = char(b[1]);
    const bool bits = kind == '1' || kind == '4', raw = kind >= '4';
    const uint64_t channels = kind == '3' || kind == '6' ? 3 : 1;
    HeaderReader header(b);
    uint64_t width = 0, height = 0, maxval = 1;
    if (!header.number(width) || !header.number(height) || (!bits && !header.number(maxval)) ||
        width == 0 || height == 0 || maxval == 0 || maxval > 65535) {
        error = "its netpbm header is damaged";
        return false;
    }
    // With both sides at most 2^24, the products below stay under 2^51 and cannot overflow 64
    // bits.
    if (width > (1u << 24) || height > (1u << 24)) return true; // the size check refuses it
    // The min keeps data within b when the file ends with its header, so neither the subtraction
    // nor the subspan below runs past the end.
    std::size_t data = std::min(b.size(), header.at() + 1);     // one whitespace ends the header
    uint64_t wanted = width * height * channels, have = 0;
    if (raw) {
        // Raw data is counted in bytes. Rows of bits are padded to whole bytes, so 10 pixels take
        // 2; 10 pixels of P6 take 30, or 60 with a maxval above 255.
        uint64_t line = bits ? (width + 7) / 8 : width * channels * (maxval > 255 ? 2 : 1);
        wanted = line * height;
        have = b.size() - data;
    } else {
        have = plainSamples(b.subspan(data), bits, wanted);
    }
    if (have >= wanted) return true;
    error = "it is cut short: its header promises " + std::to_string(width) + " x " +
            std::to_string(height) + " pixels";
    return false;
}

} // namespace mkshowpic
