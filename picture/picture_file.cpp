// The layout of the file: MZ header, jump, `PictureHeader`, `palette`, viewer, stack, lines.
#include "picture/picture_file.h"

#include <algorithm>
#include <cstring>

namespace picture {

namespace {

using showpic::mzHeaderSize;
using showpic::viewerAreaOffset;

constexpr uint32_t pageSize = 512;

// Low byte first, as the MZ header and the picture header store their words. There is no bounds
// check: `at` + 1 must lie inside the bytes.
uint16_t get16(std::span<const uint8_t> bytes, std::size_t at) {
    return uint16_t(bytes[at] | (bytes[at + 1] << 8));
}

void put16(std::vector<uint8_t>& bytes, std::size_t at, uint16_t value) {
    bytes[at] = uint8_t(value);
    bytes[at + 1] = uint8_t(value >> 8);
}

// The loop runs at least once, so 0 gives "0h" and not a bare "h"; 512 gives "200h".
std::string hex(uint32_t value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), digits[value % 16]);
        value /= 16;
    } while (value);
    return text + "h";
}

// The MZ fields: their offsets in the header.
namespace mz {
constexpr std::size_t signature = 0x00, lastPageBytes = 0x02, pages = 0x04, relocations = 0x06,
                      headerParagraphs = 0x08, minExtra = 0x0A, maxExtra = 0x0C, ss = 0x0E,
                      sp = 0x10, checksum = 0x12, ip = 0x14, cs = 0x16, relocationTable = 0x18,
                      overlay = 0x1A;
}

// The load image of a valid file, laid out from its parts.
std::vector<uint8_t> loadImageFor(const PictureFile& file, const Layout& layout) {
    // Zero-filled, so the padding before the stack, the stack itself and the rest of a short
    // creator text need no writes of their own. The copies below check nothing: they rely on
    // `writePictureFile` having refused a long creator text, a stray entry offset and a layout too
    // large for the 16-bit fields.
    std::vector<uint8_t> image(std::size_t(layout.imageSize), 0);
    image[showpic::field::jump] = showpic::jumpOpcode;
    // The jump's distance counts from the byte after the jump, so its size is taken off here and
    // added back in `partsOf`.
    put16(image, showpic::field::jump + 1, uint16_t(file.viewer.entryOffset - showpic::jumpSize));
    const PictureHeader& h = file.header;
    put16(image, showpic::field::signature, h.signature);
    put16(image, showpic::field::versionMajor, h.versionMajor);
    put16(image, showpic::field::versionMinor, h.versionMinor);
    // The offset comes from the layout; whatever the caller left in the header's own field is
    // ignored.
    put16(image, showpic::field::pixelDataOffset, uint16_t(layout.pixelDataOffset));
    put16(image, showpic::field::width, uint16_t(h.width));
    put16(image, showpic::field::height, uint16_t(h.height));
    put16(image, showpic::field::bytesPerLine, uint16_t(h.bytesPerLine));
    put16(image, showpic::field::bitsPerPixel, uint16_t(h.bitsPerPixel));
    put16(image, showpic::field::lineEncoding, uint16_t(h.lineEncoding));
    std::copy(h.reserved.begin(), h.reserved.end(), image.begin() + showpic::field::reserved);
    std::copy(h.creator.begin(), h.creator.end(), image.begin() + showpic::field::creator);
    std::copy(file.palette.begin(), file.palette.end(), image.begin() + showpic::paletteOffset);
    std::copy(file.viewer.bytes.begin(), file.viewer.bytes.end(), image.begin() + viewerAreaOffset);
    std::copy(file.pixelLines.begin(), file.pixelLines.end(),
              image.begin() + std::ptrdiff_t(layout.pixelDataOffset));
    return image;
}

// Copies the fields without judging them. The sizes pass through int16_t, so a stored FFFFh
// becomes -1 and not 65535. The image must already be known to reach past the creator field.
PictureHeader headerFrom(std::span<const uint8_t> image) {
    PictureHeader h;
    h.signature = get16(image, showpic::field::signature);
    h.versionMajor = get16(image, showpic::field::versionMajor);
    h.versionMinor = get16(image, showpic::field::versionMinor);
    h.pixelDataOffset = get16(image, showpic::field::pixelDataOffset);
    h.width = int16_t(get16(image, showpic::field::width));
    h.height = int16_t(get16(image, showpic::field::height));
    h.bytesPerLine = int16_t(get16(image, showpic::field::bytesPerLine));
    h.bitsPerPixel = int16_t(get16(image, showpic::field::bitsPerPixel));
    h.lineEncoding = int16_t(get16(image, showpic::field::lineEncoding));
    std::copy_n(image.begin() + showpic::field::reserved, h.reserved.size(), h.reserved.begin());
    const uint8_t* creator = image.data() + showpic::field::creator;
    std::size_t length = 0;
    // At most 24 characters and the NUL: a field without its NUL is read to its 24th.
    while (length < showpic::creatorSize - 1 && creator[length] != 0)
        ++length;
    h.creator.assign(creator, creator + length);
    return h;
}

// The MZ fields the layout relies on, checked against the file's real size.
bool checkMzHeader(const MzHeader& m, uint64_t fileSize, std::string& error) {
    if (m.signature != 0x5A4D) {
        error = "not a DOS executable (no \"MZ\" at its start)";
        return false;
    }
    // The layout has no relocations, starts at the jump at image offset 0 and has a stack of fixed
    // size, so any other value here means some other DOS program. The initial SS is the one start
    // register that varies, and `partsOf` checks it.
    if (m.headerParagraphs != mzHeaderSize / 16 || m.relocations != 0 || m.initialCs != 0 ||
        m.initialIp != 0 || m.initialSp != showpic::stackSize) {
        error = "a DOS executable, but not a self-displaying picture (its header has " +
                std::to_string(m.headerParagraphs) + " paragraphs, " +
                std::to_string(m.relocations) + " relocations, CS:IP " + hex(m.initialCs) + ":" +
                hex(m.initialIp) + ", SP " + hex(m.initialSp) +
                "; a picture has 32, 0, 0h:0h and 200h)";
        return false;
    }
    // With 0 pages, `fileSizeOf` would subtract a page from nothing and wrap around, so this has
    // to come before the count.
    if (m.pages == 0 || m.lastPageBytes >= pageSize) {
        error = "its MZ header gives an impossible size (" + std::to_string(m.pages) + " pages, " +
                std::to_string(m.lastPageBytes) + " bytes in the last)";
        return false;
    }
    // The count must match exactly in both directions. The pixel lines run to the end of the file,
    // so surplus bytes would be taken for lines, and missing ones would cut the lines short.
    uint64_t counted = fileSizeOf(m);
    if (counted > fileSize) {
        error = "the file is cut short: its header counts " + std::to_string(counted) +
                " bytes, the file has " + std::to_string(fileSize);
        return false;
    }
    if (counted < fileSize) {
        error = "the file has " + std::to_string(fileSize - counted) +
                " bytes more than its header counts (" + std::to_string(counted) + ")";
        return false;
    }
    return true;
}

} // namespace

// Worked through with a viewer area of 1000 bytes and 32 bytes of lines: the area starts at 822
// (336h) and ends at 1822, the stack starts at 1824, the lines at 2336, the image ends at 2368 and
// the file has 2880 bytes. The sums are 64-bit and nothing is refused here; `writePictureFile`
// applies the limits.
Layout layoutFor(std::size_t viewerAreaBytes, std::size_t pixelLineBytes) {
    Layout l;
    l.codeAndDataEnd = uint64_t(viewerAreaOffset) + viewerAreaBytes;
    // Rounded up to a multiple of 16, because SS can only name a whole paragraph.
    l.stackOffset = (l.codeAndDataEnd + 15) & ~uint64_t(15);
    l.pixelDataOffset = l.stackOffset + showpic::stackSize;
    l.imageSize = l.pixelDataOffset + pixelLineBytes;
    l.fileSize = mzHeaderSize + l.imageSize;
    return l;
}

// A file of 2880 bytes with its stack at 1824 gets 6 pages, 320 bytes in the last one and an
// initial SS of 114 (72h). The remaining fields keep the defaults of `MzHeader`.
MzHeader mzHeaderFor(const Layout& layout) {
    MzHeader m;
    m.lastPageBytes = uint16_t(layout.fileSize % pageSize);
    m.pages = uint16_t((layout.fileSize + pageSize - 1) / pageSize);
    m.initialSs = uint16_t(layout.stackOffset / 16);
    return m;
}

// The inverse of the page count above: 6 pages with 320 bytes in the last give 3072 - 512 + 320 =
// 2880, and 6 pages with 0 give the full 3072. It needs at least one page when the last page is
// partial.
uint64_t fileSizeOf(const MzHeader& m) {
    uint64_t whole = uint64_t(m.pages) * pageSize;
    return m.lastPageBytes == 0 ? whole : whole - pageSize + m.lastPageBytes;
}

std::array<uint8_t, mzHeaderSize> encodeMzHeader(const MzHeader& m) {
    // A vector because `put16` takes one; the result is copied to the array at the end. Bytes of
    // the 512 that belong to no field stay zero.
    std::vector<uint8_t> bytes(mzHeaderSize, 0);
    put16(bytes, mz::signature, m.signature);
    put16(bytes, mz::lastPageBytes, m.lastPageBytes);
    put16(bytes, mz::pages, m.pages);
    put16(bytes, mz::relocations, m.relocations);
    put16(bytes, mz::headerParagraphs, m.headerParagraphs);
    put16(bytes, mz::minExtra, m.minExtraParagraphs);
    put16(bytes, mz::maxExtra, m.maxExtraParagraphs);
    put16(bytes, mz::ss, m.initialSs);
    put16(bytes, mz::sp, m.initialSp);
    put16(bytes, mz::checksum, m.checksum);
    put16(bytes, mz::ip, m.initialIp);
    put16(bytes, mz::cs, m.initialCs);
    put16(bytes, mz::relocationTable, m.relocationTableOffset);
    put16(bytes, mz::overlay, m.overlay);
    std::array<uint8_t, mzHeaderSize> out{};
    std::copy(bytes.begin(), bytes.end(), out.begin());
    return out;
}

// The span's fixed extent guarantees that the field offsets lie inside it. The values are taken as
// they are; `checkMzHeader` judges them.
MzHeader decodeMzHeader(std::span<const uint8_t, mzHeaderSize> bytes) {
    MzHeader m;
    m.signature = get16(bytes, mz::signature);
    m.lastPageBytes = get16(bytes, mz::lastPageBytes);
    m.pages = get16(bytes, mz::pages);
    m.relocations = get16(bytes, mz::relocations);
    m.headerParagraphs = get16(bytes, mz::headerParagraphs);
    m.minExtraParagraphs = get16(bytes, mz::minExtra);
    m.maxExtraParagraphs = get16(bytes, mz::maxExtra);
    m.initialSs = get16(bytes, mz::ss);
    m.initialSp = get16(bytes, mz::sp);
    m.checksum = get16(bytes, mz::checksum);
    m.initialIp = get16(bytes, mz::ip);
    m.initialCs = get16(bytes, mz::cs);
    m.relocationTableOffset = get16(bytes, mz::relocationTable);
    m.overlay = get16(bytes, mz::overlay);
    return m;
}

std::span<const uint8_t> loadImageOf(std::span<const uint8_t> bytes) {
    // The length test comes first because a subspan that starts past the end is undefined.
    return bytes.size() <= mzHeaderSize ? std::span<const uint8_t>{} : bytes.subspan(mzHeaderSize);
}

// The checks all come before the first byte is laid out, since `loadImageFor` copies without
// bounds checks and narrows offsets to 16 bits.
std::optional<std::vector<uint8_t>> writePictureFile(const PictureFile& file, std::string& error) {
    // The field's size includes the closing NUL, so a text as long as the field is already too
    // long.
    if (file.header.creator.size() >= showpic::creatorSize) {
        error = "the creator text \"" + file.header.creator + "\" is longer than " +
                std::to_string(showpic::creatorSize - 1) + " characters";
        return std::nullopt;
    }
    std::size_t viewerEnd = viewerAreaOffset + file.viewer.bytes.size();
    // An area of 1000 bytes allows entry offsets from 336h to 71Dh. An empty area allows none, so
    // a file without a viewer is refused here.
    if (file.viewer.entryOffset < viewerAreaOffset || file.viewer.entryOffset >= viewerEnd) {
        error = "the viewer's start code (image offset " + hex(file.viewer.entryOffset) +
                ") lies outside its area";
        return std::nullopt;
    }
    // Decoded only to prove that the lines match the header; the pixels themselves are dropped.
    if (!decodePixelLines(file.header, file.pixelLines, error)) return std::nullopt;
    Layout layout = layoutFor(file.viewer.bytes.size(), file.pixelLines.size());
    // The header stores this offset in 16 bits. It is a multiple of 16, so the highest that passes
    // is FFF0h, which leaves a viewer area of at most 64186 bytes.
    if (layout.pixelDataOffset > 0xFFFF) {
        error = "a viewer of " + std::to_string(file.viewer.bytes.size()) +
                " bytes puts the pixel lines past image offset FFFFh";
        return std::nullopt;
    }
    // This limit also keeps the page count within its 16-bit field: the largest file has 1201
    // pages.
    if (layout.imageSize > maxLoadImageBytes) {
        error = "the picture needs " + std::to_string(layout.imageSize) +
                " bytes of memory; a DOS program has " + std::to_string(maxLoadImageBytes);
        return std::nullopt;
    }
    std::array<uint8_t, mzHeaderSize> mz = encodeMzHeader(mzHeaderFor(layout));
    std::vector<uint8_t> bytes(mz.begin(), mz.end());
    std::vector<uint8_t> image = loadImageFor(file, layout);
    bytes.insert(bytes.end(), image.begin(), image.end());
    return bytes;
}

namespace {

// Where the parts of a file lie, once its MZ header, jump and picture header are checked.
struct Parts {
    PictureHeader header;
    uint16_t entry = 0;
    uint32_t stackOffset = 0;
    uint32_t pixelDataOffset = 0;
};

// The order matters: each check makes the reads after it valid. The length test covers the MZ
// header and the fixed fields up to the viewer, the MZ check ties the image's size to the header,
// and the stack test places the pixel lines inside the image. The lines themselves are left to
// `checkLinesOf`.
std::optional<Parts> partsOf(std::span<const uint8_t> bytes, std::string& error) {
    if (bytes.size() < uint64_t(mzHeaderSize) + viewerAreaOffset) {
        error = "the file is " + std::to_string(bytes.size()) +
                " bytes, too short for a picture's header and palette (" +
                std::to_string(mzHeaderSize + viewerAreaOffset) + ")";
        return std::nullopt;
    }
    MzHeader m = decodeMzHeader(bytes.first<mzHeaderSize>());
    if (!checkMzHeader(m, bytes.size(), error)) return std::nullopt;
    std::span<const uint8_t> image = loadImageOf(bytes);
    if (image.size() > maxLoadImageBytes) {
        error = "its load image of " + std::to_string(image.size()) +
                " bytes does not fit in the " + std::to_string(maxLoadImageBytes) +
                " bytes of conventional memory a DOS program has";
        return std::nullopt;
    }
    Parts parts;
    // The parts are found from SS, not from the picture header's pixel data offset, which is
    // returned as stored and not compared. The product is 32-bit, so an SS of FFFFh becomes FFFF0h
    // and fails the test below instead of wrapping to a small offset.
    parts.stackOffset = uint32_t(m.initialSs) * 16;
    parts.pixelDataOffset = parts.stackOffset + showpic::stackSize;
    // A stack that starts right at the viewer area's offset would leave a viewer of no bytes, so
    // equality is refused there. Lines that start exactly at the image's end pass, and the empty
    // rest goes to the line check.
    if (parts.stackOffset <= viewerAreaOffset || parts.pixelDataOffset > 0xFFFF ||
        parts.pixelDataOffset > image.size()) {
        error = "its stack segment " + hex(m.initialSs) +
                " leaves no room for the viewer, or lies past the end of the file";
        return std::nullopt;
    }
    // The sum wraps at 16 bits, as the processor's IP does, and the range test then applies to the
    // address the jump would really reach.
    parts.entry = uint16_t(get16(image, showpic::field::jump + 1) + showpic::jumpSize);
    if (image[showpic::field::jump] != showpic::jumpOpcode || parts.entry < viewerAreaOffset ||
        parts.entry >= parts.stackOffset) {
        error = "a DOS executable, but not a self-displaying picture (it does not begin with "
                "a jump into its viewer)";
        return std::nullopt;
    }
    // The word after the jump is the making tool's own and the viewer never reads it, so
    // a file from another maker may carry any value there.
    parts.header = headerFrom(image);
    return parts;
}

bool checkLinesOf(const Parts& parts, std::span<const uint8_t> bytes, std::string& error) {
    // The reason gets a string of its own, so that `error` can put it after a prefix. The subspan
    // is valid because `partsOf` has placed the start of the lines within the image.
    std::string lines;
    if (checkPixelLines(parts.header, loadImageOf(bytes).subspan(parts.pixelDataOffset), lines))
        return true;
    error = "its pixel lines do not match its header: " + lines;
    return false;
}

} // namespace

std::optional<PictureFile> readPictureFile(std::span<const uint8_t> bytes, std::string& error) {
    std::optional<Parts> parts = partsOf(bytes, error);
    if (!parts || !checkLinesOf(*parts, bytes, error)) return std::nullopt;
    std::span<const uint8_t> image = loadImageOf(bytes);
    PictureFile file;
    file.header = parts->header;
    std::copy_n(image.begin() + showpic::paletteOffset, file.palette.size(), file.palette.begin());
    // The area is taken up to the stack, so it includes the padding: an area written with 1000
    // bytes reads back with 1002. Writing it again gives the same offsets, since 1824 is already a
    // multiple of 16. The stack's bytes are not kept, and the writer fills them with zeros.
    file.viewer.bytes.assign(image.begin() + viewerAreaOffset, image.begin() + parts->stackOffset);
    file.viewer.entryOffset = parts->entry;
    file.pixelLines.assign(image.begin() + parts->pixelDataOffset, image.end());
    return file;
}

bool checkPictureFile(std::span<const uint8_t> bytes, std::string& error) {
    std::optional<Parts> parts = partsOf(bytes, error);
    // `checkLinesOf` runs only when there are parts to look at; otherwise `error` keeps the reason
    // from `partsOf`.
    return parts && checkLinesOf(*parts, bytes, error);
}

} // namespace picture
