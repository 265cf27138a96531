// Image files in the formats of old PCs' paint programs (BMP, PCX, TGA, IFF ILBM and PBM),
// netpbm's, and SVG, written here byte by byte from a small test image, so that a test
// knows every pixel the file holds.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace showpic::testing::old_formats {

using Bytes = std::vector<uint8_t>;
using Colour = std::array<uint8_t, 3>;

// Builds small test images and encodes them into the bytes of old paint program formats, netpbm
// and SVG. An image comes from `indexedImage` or `trueColourImage` and passes unchanged to one of
// the file writers, which returns the whole file as `Bytes`. Both makers fill `colours`, so a test
// can compare any decoded picture with it; `indices` and `palette` are there only for indexed
// images, and the writers' indexed modes read them without a check. The writers share the little-
// and big-endian `put` helpers, and most of the run-length coders share `runsOf`. Nothing is kept
// between calls.
struct TestImage {
    int width = 0, height = 0;
    std::vector<Colour> palette;  // an indexed image's colours
    std::vector<uint8_t> indices; // one a pixel, rows top first; empty for true colour
    std::vector<Colour> colours;  // every pixel's colour, rows top first
    uint8_t index(int x, int y) const { return indices[std::size_t(y * width + x)]; }
    Colour at(int x, int y) const { return colours[std::size_t(y * width + x)]; }
};

// `count` colours in a pattern of runs and single pixels, so that run-length coders meet
// both; black and white for two.
inline TestImage indexedImage(int width, int height, int count) {
    TestImage image{width, height, {}, {}, {}};
    // For more than two colours the red values differ for up to 256 entries, because 53 is odd and
    // so i * 53 does not repeat modulo 256. Entry 0 is (40, 255, 11). Distinct entries let a wrong
    // index show up as a wrong colour.
    for (int i = 0; i < count; ++i)
        image.palette.push_back(
            count == 2 ? Colour{uint8_t(i * 255), uint8_t(i * 255), uint8_t(i * 255)}
                       : Colour{uint8_t((i * 53 + 40) % 256), uint8_t(255 - (i * 29) % 200),
                                uint8_t((i * 97 + 11) % 256)});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The first four pixels of a line share the index y % count, which makes a run; after
            // them the index moves by 3 a pixel. With 16 colours, x = 5 and y = 2 give (15 + 10) %
            // 16 = 9. An index is one byte, so `count` must be 1 to 256.
            uint8_t i = uint8_t(x < 4 ? y % count : (x * 3 + y * 5) % count);
            image.indices.push_back(i);
            image.colours.push_back(image.palette[i]);
        }
    return image;
}

// Colours that `bits` bits a component keep exactly (each the 8-bit value that its top bits
// widen back to), with a run at each line's start.
inline TestImage trueColourImage(int width, int height, int bits = 8) {
    TestImage image{width, height, {}, {}, {}};
    // Cuts a value to its low `bits` bits and fills the byte by repeating the top bits below. With
    // 5 bits, 21 becomes 21 << 3 | 21 >> 2 = 173, and 173 >> 3 is 21 again. The right shift needs
    // `bits` to be at least 4. Masking also brings the negative values of 255 - k * 11 into range.
    auto widen = [bits](int v) {
        v &= (1 << bits) - 1;
        return uint8_t(bits == 8 ? v : (v << (8 - bits)) | (v >> (2 * bits - 8)));
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Pixels 0 to 2 take k from the line alone, so all three components agree and the
            // pixels form a run; from x = 3 on, k changes with each pixel.
            int k = x < 3 ? y : x * 7 + y * 3;
            image.colours.push_back(
                {widen(k * 37 + 5), widen(255 - k * 11), widen(k * k * 3 + y * 19)});
        }
    return image;
}

// Little-endian, as BMP, PCX pixels' neighbours and TGA need: 0x1234 goes out as 34 12. Bits above
// the low 16 are dropped.
inline void put16(Bytes& out, unsigned v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void put32(Bytes& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
inline void putBig16(Bytes& out, unsigned v) {
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}
// High half first, for the IFF chunk sizes: 0x00000080 goes out as 00 00 00 80.
inline void putBig32(Bytes& out, uint32_t v) {
    putBig16(out, v >> 16);
    putBig16(out, v & 0xFFFF);
}
inline void append(Bytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
}

// Runs of equal values: (length, value) for each, `longest` at most.
template <class Emit> void runsOf(const Bytes& values, unsigned longest, Emit emit) {
    for (std::size_t at = 0; at < values.size();) {
        // A run is at least 1, so the loop always moves on; empty input emits nothing. A stretch
        // longer than `longest` is split: 300 equal bytes with a limit of 255 give runs of 255 and
        // 45.
        unsigned run = 1;
        while (at + run < values.size() && values[at + run] == values[at] && run < longest)
            ++run;
        emit(run, values[at]);
        at += run;
    }
}

// ---- BMP ----------------------------------------------------------------------------------

enum class BmpCoding { rgb, rle8, rle4, bitfields };

struct BmpKind {
    int bits;
    // The enumerators' order matters: `bmpFile` uses this value as an index into its table of
    // compression codes.
    BmpCoding coding = BmpCoding::rgb;
    // Only the 40-byte header can tell a reader about this, by a negative height.
    bool topDown = false;
    bool os2 = false; // OS/2 1.x: a 12-byte header, 16-bit sizes, 3-byte palette entries
};

inline Bytes bmpLine(const TestImage& image, int y, const BmpKind& kind) {
    Bytes line;
    for (int x = 0; x < image.width; ++x) {
        Colour c = image.at(x, y);
        if (kind.bits <= 8) {
            int perByte = 8 / kind.bits;
            if (x % perByte == 0) line.push_back(0);
            // The leftmost pixel goes into the highest bits. With 4 bits a pixel, x = 0 shifts by
            // 4 and x = 1 by 0; a new zero byte is begun whenever x reaches a multiple of
            // `perByte`, so there is always a last byte to OR into.
            line.back() |= uint8_t(image.index(x, y) << (8 - kind.bits * (x % perByte + 1)));
        } else if (kind.bits == 16) {
            // Bit fields give green 6 bits (5-6-5), plain 16-bit colour gives it 5 (5-5-5). The
            // shifts of the first form must agree with the masks that `bmpFile` writes.
            unsigned v = kind.coding == BmpCoding::bitfields
                             ? (c[0] >> 3) << 11 | (c[1] >> 2) << 5 | c[2] >> 3
                             : (c[0] >> 3) << 10 | (c[1] >> 3) << 5 | c[2] >> 3;
            put16(line, v);
        } else {
            // BMP stores blue first, then green and red.
            line.insert(line.end(), {c[2], c[1], c[0]});
            if (kind.bits == 32) line.push_back(255);
        }
    }
    // Each uncompressed line fills a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and
    // get one zero.
    while (line.size() % 4)
        line.push_back(0);
    return line;
}

inline Bytes bmpRunLengthLine(const TestImage& image, int y, bool fourBits) {
    Bytes indices, out;
    for (int x = 0; x < image.width; ++x)
        indices.push_back(image.index(x, y));
    // A count byte and a value byte for each run, so 255 is the limit. In the 4-bit form the value
    // byte holds two pixels that are painted in turn, so the index is put in both halves: five
    // pixels of index 9 become 05 99. A count of 0 would start an escape code, and `runsOf` never
    // emits one.
    runsOf(indices, 255, [&](unsigned run, uint8_t i) {
        out.push_back(uint8_t(run));
        out.push_back(fourBits ? uint8_t(i << 4 | i) : i);
    });
    out.insert(out.end(), {0, 0}); // the line's end
    return out;
}

inline Bytes bmpFile(const TestImage& image, const BmpKind& kind) {
    Bytes pixels;
    for (int row = 0; row < image.height; ++row) {
        // BMP lines run from the bottom up unless the file says otherwise, so the first line
        // written is normally the image's last.
        int y = kind.topDown ? row : image.height - 1 - row;
        Bytes line = kind.coding == BmpCoding::rle8   ? bmpRunLengthLine(image, y, false)
                     : kind.coding == BmpCoding::rle4 ? bmpRunLengthLine(image, y, true)
                                                      : bmpLine(image, y, kind);
        pixels.insert(pixels.end(), line.begin(), line.end());
    }
    if (kind.coding == BmpCoding::rle8 || kind.coding == BmpCoding::rle4)
        pixels.insert(pixels.end(), {0, 1}); // the bitmap's end
    Bytes header;
    // Indexed by `BmpCoding`: rgb 0, rle8 1, rle4 2, bitfields 3. Reordering the enum without this
    // table would label the pixels with the wrong coding.
    const unsigned compression[] = {0, 1, 2, 3};
    if (kind.os2) {
        put32(header, 12);
        put16(header, unsigned(image.width));
        put16(header, unsigned(image.height));
        put16(header, 1);
        put16(header, unsigned(kind.bits));
    } else {
        put32(header, 40);
        put32(header, uint32_t(image.width));
        // A negative height marks lines stored from the top down, matching the row order chosen
        // above.
        put32(header, uint32_t(kind.topDown ? -image.height : image.height));
        put16(header, 1);
        put16(header, unsigned(kind.bits));
        put32(header, compression[int(kind.coding)]);
        put32(header, uint32_t(pixels.size()));
        put32(header, 2835);
        put32(header, 2835);
        put32(header, kind.bits <= 8 ? uint32_t(image.palette.size()) : 0);
        put32(header, 0);
        // The three masks, red, green and blue, follow the 40 bytes directly and come before the
        // pixels. As they are part of `header`, the sizes and the pixel offset below count them.
        if (kind.coding == BmpCoding::bitfields) {
            put32(header, kind.bits == 16 ? 0xF800 : 0xFF0000);
            put32(header, kind.bits == 16 ? 0x07E0 : 0x00FF00);
            put32(header, kind.bits == 16 ? 0x001F : 0x0000FF);
        }
    }
    // Palette entries are blue, green, red, with a fourth zero byte except in the OS/2 form. A
    // true colour image has an empty palette and writes none.
    for (const Colour& c : image.palette) {
        header.insert(header.end(), {c[2], c[1], c[0]});
        if (!kind.os2) header.push_back(0);
    }
    Bytes file = {'B', 'M'};
    put32(file, uint32_t(14 + header.size() + pixels.size()));
    put32(file, 0);
    // Where the pixels begin, counted from the file's start: 14 bytes of file header plus
    // everything in `header`. An OS/2 file with 256 colours gives 14 + 12 + 768 = 794.
    put32(file, uint32_t(14 + header.size()));
    file.insert(file.end(), header.begin(), header.end());
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

// ---- PCX ----------------------------------------------------------------------------------

// bits per pixel in each of `planes` planes: 1 x 1 (two colours), 2 x 1 (CGA's four), 1 x 4
// (EGA's sixteen), 8 x 1 (256, the palette after the pixels) and 8 x 3 (24-bit colour).
inline Bytes pcxFile(const TestImage& image, int bits, int planes) {
    // Bytes in one plane's line, rounded up to an even number: 17 pixels of 1 bit need 3 bytes and
    // take 4.
    const int lineBytes = ((image.width * bits + 7) / 8 + 1) & ~1;
    Bytes file(128, 0);
    file[0] = 0x0A;
    file[1] = 5;
    file[2] = 1;
    file[3] = uint8_t(bits);
    auto set16 = [&](std::size_t at, unsigned v) {
        file[at] = uint8_t(v);
        file[at + 1] = uint8_t(v >> 8);
    };
    // The window's corners are inclusive, and its left and top stay 0 from the zeroed header, so
    // the right and bottom edges are size - 1.
    set16(8, unsigned(image.width - 1));
    set16(10, unsigned(image.height - 1));
    set16(12, 72);
    set16(14, 72);
    // The header has room for 16 colours, in bytes 16 to 63. More would run over the fields from
    // byte 64 on, so a 256-colour palette goes at the file's end instead.
    for (std::size_t i = 0; i < image.palette.size() && i < 16; ++i)
        for (int c = 0; c < 3; ++c)
            file[16 + i * 3 + std::size_t(c)] = image.palette[i][std::size_t(c)];
    file[65] = uint8_t(planes);
    set16(66, unsigned(lineBytes));
    set16(68, 1);
    for (int y = 0; y < image.height; ++y) {
        for (int p = 0; p < planes; ++p) {
            Bytes line(std::size_t(lineBytes), 0);
            for (int x = 0; x < image.width; ++x) {
                // What a plane holds depends on the mode: one colour component for 8 x 3, bit p of
                // the index when there are several planes of an indexed image, or the whole index
                // when there is just one plane.
                unsigned v = bits == 8 && planes == 3 ? image.at(x, y)[std::size_t(p)]
                             : planes > 1             ? (image.index(x, y) >> p) & 1
                                                      : image.index(x, y);
                int bit = x * bits;
                // Leftmost pixel in the highest bits. With 2 bits a pixel, x = 1 starts at bit 2
                // and shifts by 8 - 2 - 2 = 4.
                line[std::size_t(bit / 8)] |= uint8_t(v << (8 - bits - bit % 8));
            }
            // Each plane's line is coded by itself, so no run crosses into the next one.
            runsOf(line, 63, [&](unsigned run, uint8_t v) {
                // A byte with both top bits set is a count, which leaves 6 bits for the length and
                // sets the limit of 63. A single value of 0xC0 or more would be read as a count,
                // so it also gets one: a lone 0xC5 becomes C1 C5.
                if (run > 1 || v >= 0xC0) file.push_back(uint8_t(0xC0 | run));
                file.push_back(v);
            });
        }
    }
    // The marker 0x0C and exactly 768 bytes end the file, so that a reader can find the palette by
    // counting back from the end. Entries that the image lacks are black.
    if (bits == 8 && planes == 1) {
        file.push_back(0x0C);
        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < 3; ++c)
                file.push_back(std::size_t(i) < image.palette.size()
                                   ? image.palette[std::size_t(i)][std::size_t(c)]
                                   : 0);
    }
    return file;
}

// ---- TGA ----------------------------------------------------------------------------------

// Colour-mapped (8 bits), true colour (16, 24 or 32 bits) or grey (8 bits), raw or
// run-length coded, stored bottom line first unless `topDown`.
struct TgaKind {
    enum { mapped = 1, trueColour = 2, grey = 3 } type;
    int bits;
    bool runLength = false;
    bool topDown = false;
};

// One pixel as its bytes in the file, which `tgaFile` also compares to find runs. Grey takes the
// red component alone, so the image's colours should themselves be grey.
inline Bytes tgaPixel(const TestImage& image, int x, int y, const TgaKind& kind) {
    Colour c = image.at(x, y);
    if (kind.type == TgaKind::mapped || kind.type == TgaKind::grey)
        return {kind.type == TgaKind::mapped ? image.index(x, y) : c[0]};
    if (kind.bits == 16) {
        // Five bits a component with the top bit as the attribute bit, always set; the word is
        // stored low byte first.
        unsigned v = 0x8000 | (c[0] >> 3) << 10 | (c[1] >> 3) << 5 | c[2] >> 3;
        return {uint8_t(v), uint8_t(v >> 8)};
    }
    Bytes pixel = {c[2], c[1], c[0]};
    if (kind.bits == 32) pixel.push_back(255);
    return pixel;
}

inline Bytes tgaFile(const TestImage& image, const TgaKind& kind) {
    // An empty ID field, whether there is a colour map, and the image type. Run-length coding adds
    // 8 to the type, so true colour 2 becomes 10.
    Bytes file = {0, uint8_t(kind.type == TgaKind::mapped),
                  uint8_t(kind.type | (kind.runLength ? 8 : 0))};
    put16(file, 0);
    put16(file, kind.type == TgaKind::mapped ? unsigned(image.palette.size()) : 0);
    file.push_back(kind.type == TgaKind::mapped ? 24 : 0);
    put16(file, 0);
    put16(file, 0);
    put16(file, unsigned(image.width));
    put16(file, unsigned(image.height));
    file.push_back(uint8_t(kind.bits));
    // The low bits tell how many attribute bits a pixel has, in step with what `tgaPixel` adds: 8
    // for 32-bit pixels and 1 for 16-bit ones. 0x20 marks the top line as first.
    file.push_back(uint8_t((kind.bits == 32   ? 8
                            : kind.bits == 16 ? 1
                                              : 0) |
                           (kind.topDown ? 0x20 : 0)));
    if (kind.type == TgaKind::mapped)
        for (const Colour& c : image.palette)
            file.insert(file.end(), {c[2], c[1], c[0]});
    for (int row = 0; row < image.height; ++row) {
        int y = kind.topDown ? row : image.height - 1 - row;
        for (int x = 0; x < image.width;) {
            Bytes pixel = tgaPixel(image, x, y, kind);
            int run = 1;
            // Runs count whole pixels, not bytes, so `runsOf` does not fit here. They stop at the
            // line's end and at 128, since 7 bits hold the length less 1. Without run-length
            // coding `run` stays 1.
            while (kind.runLength && x + run < image.width && run < 128 &&
                   tgaPixel(image, x + run, y, kind) == pixel)
                ++run;
            // A run of 4 gets the packet byte 0x83 and one pixel. A pixel that does not repeat
            // gets a raw packet of its own, with packet byte 0.
            if (kind.runLength) file.push_back(uint8_t(run > 1 ? 0x80 | (run - 1) : 0));
            file.insert(file.end(), pixel.begin(), pixel.end());
            x += run;
        }
    }
    return file;
}

// ---- IFF ILBM and PBM ---------------------------------------------------------------------

inline void iffChunk(Bytes& out, const char* type, const Bytes& data) {
    out.insert(out.end(), type, type + 4);
    // The size leaves out the padding byte added below, which only keeps the next chunk at an even
    // offset. `type` must have four characters.
    putBig32(out, uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() & 1) out.push_back(0);
}

// ByteRun1: a repeat as 1 - n and the byte, anything else as n - 1 and the bytes.
[[gnu::noinline]] inline Bytes byteRun1(const Bytes& row) {
    Bytes out, literal;
    auto flush = [&] {
        if (literal.empty()) return;
        out.push_back(uint8_t(literal.size() - 1));
        out.insert(out.end(), literal.begin(), literal.end());
        literal.clear();
    };
    // Single bytes collect in `literal` until a run or 128 bytes force them out. The row 5 5 5 7 8
    // becomes FE 05 01 07 08: the repeat of three, then two literal bytes.
    runsOf(row, 128, [&](unsigned run, uint8_t v) {
        if (run == 1) {
            literal.push_back(v);
            if (literal.size() == 128) flush();
            return;
        }
        // The waiting literals come before this run in the row, so they must go out first.
        flush();
        // 1 - n as a signed byte: a run of 3 gives 254, which is -2. Runs of 2 to 128 give 255
        // down to 129, so the code 128 never appears.
        out.push_back(uint8_t(257 - run));
        out.push_back(v);
    });
    flush();
    return out;
}

// An ILBM of `planes` bit planes (24: red, green and blue planes of 8 each, no palette) or,
// with `packed`, a PBM of one byte a pixel; `extraHalfBright` marks 6 planes as EHB (the
// palette's 32 colours, then each at half brightness).
struct IlbmKind {
    int planes;
    bool compressed = false;
    bool packed = false;
    bool extraHalfBright = false;
};

inline Bytes ilbmFile(const TestImage& image, const IlbmKind& kind) {
    Bytes header;
    putBig16(header, unsigned(image.width));
    putBig16(header, unsigned(image.height));
    putBig32(header, 0);
    // Planes, no mask, compression 0 or 1, and a padding byte.
    header.insert(header.end(), {uint8_t(kind.planes), 0, uint8_t(kind.compressed), 0});
    putBig16(header, 0);
    header.insert(header.end(), {10, 11});
    putBig16(header, unsigned(image.width));
    putBig16(header, unsigned(image.height));
    Bytes form;
    append(form, kind.packed ? "PBM " : "ILBM");
    iffChunk(form, "BMHD", header);
    // Pixels of 24 planes carry their colours themselves. For EHB just the first 32 entries are
    // stored, since a reader derives the other half, so the palette must have at least 32.
    if (kind.planes != 24) {
        Bytes map;
        std::size_t shown = kind.extraHalfBright ? 32 : image.palette.size();
        for (std::size_t i = 0; i < shown; ++i)
            map.insert(map.end(), image.palette[i].begin(), image.palette[i].end());
        iffChunk(form, "CMAP", map);
    }
    if (kind.extraHalfBright) {
        Bytes mode;
        putBig32(mode, 0x80);
        iffChunk(form, "CAMG", mode);
    }
    // A plane's row fills whole 16-bit words: 17 pixels take 4 bytes.
    const std::size_t rowBytes = std::size_t((image.width + 15) / 16 * 2);
    Bytes body;
    for (int y = 0; y < image.height; ++y) {
        for (int p = 0; p < (kind.packed ? 1 : kind.planes); ++p) {
            Bytes row(kind.packed ? rowBytes * 8 : rowBytes, 0);
            for (int x = 0; x < image.width; ++x) {
                if (kind.packed) {
                    row[std::size_t(x)] = image.index(x, y);
                    continue;
                }
                // Planes go from the lowest bit up. With 24 planes, 0 to 7 are red's bits, 8 to 15
                // green's and 16 to 23 blue's, so plane 15 is green's top bit.
                unsigned v = kind.planes == 24 ? image.at(x, y)[std::size_t(p / 8)] >> (p % 8)
                                               : image.index(x, y) >> p;
                if (v & 1) row[std::size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
            }
            // Each row of each plane is compressed alone, so no repeat or literal crosses into the
            // next.
            if (kind.compressed) row = byteRun1(row);
            body.insert(body.end(), row.begin(), row.end());
        }
    }
    iffChunk(form, "BODY", body);
    Bytes file;
    // The form's size covers its four type letters and all the chunks, so it can be written only
    // once they are complete.
    iffChunk(file, "FORM", form);
    return file;
}

// ---- netpbm -------------------------------------------------------------------------------

// P1 to P6 (`kind` its digit) with `maxval` (255 or 65535; PBM has none), or P7 with its
// tuple type.
inline Bytes netpbmFile(const TestImage& image, char kind, unsigned maxval = 255,
                        const std::string& tupleType = "") {
    // Digits compare as characters: '1' to '3' are the text forms, '4' and up the binary ones.
    const bool bits = kind == '1' || kind == '4', plain = kind <= '3';
    const bool grey = kind == '2' || kind == '5' || tupleType == "GRAYSCALE";
    Bytes file;
    if (kind == '7') {
        const int depth = tupleType == "RGB_ALPHA" ? 4 : grey ? 1 : 3;
        append(file, "P7\nWIDTH " + std::to_string(image.width) + "\nHEIGHT " +
                         std::to_string(image.height) + "\nDEPTH " + std::to_string(depth) +
                         "\nMAXVAL " + std::to_string(maxval) + "\nTUPLTYPE " + tupleType +
                         "\nENDHDR\n");
    } else {
        append(file, std::string("P") + kind + "\n# made by the test\n" +
                         std::to_string(image.width) + " " + std::to_string(image.height) + "\n");
        if (!bits) append(file, std::to_string(maxval) + "\n");
    }
    auto sample = [&](unsigned v8) {
        // Multiplying by 257 repeats the byte in both halves, so 0x80 becomes 0x8080 and 255
        // becomes exactly 65535. Every `maxval` but 255 gets this scaling.
        unsigned v = maxval == 255 ? v8 : v8 * 257;
        if (plain) {
            append(file, std::to_string(v) + " ");
        } else if (maxval > 255) {
            putBig16(file, v);
        } else {
            file.push_back(uint8_t(v));
        }
    };
    for (int y = 0; y < image.height; ++y) {
        uint8_t packed = 0;
        for (int x = 0; x < image.width; ++x) {
            Colour c = image.at(x, y);
            if (bits) { // 1 is black
                bool black = c[0] < 128;
                if (plain) append(file, black ? "1" : "0");
                packed |= uint8_t(black ? 0x80 >> (x % 8) : 0);
                // A byte goes out when it is full or the line ends, so lines start on whole bytes;
                // 10 pixels take 2 bytes, the last with six zero bits.
                if (!plain && (x % 8 == 7 || x == image.width - 1)) {
                    file.push_back(packed);
                    packed = 0;
                }
                continue;
            }
            if (grey) {
                sample(c[0]);
            } else {
                for (uint8_t v : c)
                    sample(v);
            }
            // Opaque alpha goes through `sample` as well, so it follows `maxval`: 255 or 65535.
            if (tupleType == "RGB_ALPHA") sample(255);
        }
        if (plain) file.push_back('\n');
    }
    return file;
}

// ---- SVG ----------------------------------------------------------------------------------

// One square a pixel, on whole pixels: drawn 1:1, each pixel is its square's colour.
inline Bytes svgFile(const TestImage& image) {
    std::string text = "<?xml version=\"1.0\"?>\n<!-- made by the test -->\n"
                       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                       std::to_string(image.width) + "\" height=\"" + std::to_string(image.height) +
                       "\" shape-rendering=\"crispEdges\">\n";
    // Seven characters of #rrggbb and the closing zero.
    char colour[8];
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            Colour c = image.at(x, y);
            std::snprintf(colour, sizeof colour, "#%02x%02x%02x", c[0], c[1], c[2]);
            text += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
                    "\" width=\"1\" height=\"1\" fill=\"" + colour + "\"/>\n";
        }
    text += "</svg>\n";
    return Bytes(text.begin(), text.end());
}

} // namespace showpic::testing::old_formats
