// The coding of the pixel lines: raw and run-length lines, 1-bit, planar and 8-bit pictures.
#include "picture/picture_file.h"

#include <algorithm>

namespace picture {

namespace {

constexpr uint8_t runFlags = showpic::runFlags;

std::size_t planeBytesFor(int width) {
    return (std::size_t(width) + 7) / 8;
}

bool isPlanar(int bitsPerPixel) {
    return bitsPerPixel >= 2 && bitsPerPixel <= 4;
}

// The decoded bytes of one line (all planes one after the other).
std::vector<uint8_t> decodedLine(const Pixels& pixels, int y, int bitsPerPixel,
                                 std::size_t lineLength) {
    const uint8_t* row = pixels.colours.data() + std::size_t(y) * std::size_t(pixels.width);
    if (bitsPerPixel > 4) {
        std::vector<uint8_t> line(row, row + pixels.width);
        line.resize(lineLength, 0);
        return line;
    }
    int planes = bitsPerPixel == 1 ? 1 : bitsPerPixel;
    std::vector<uint8_t> line(lineLength * std::size_t(planes), 0);
    for (int p = 0; p < planes; ++p) {
        uint8_t* plane = line.data() + std::size_t(p) * lineLength;
        for (int x = 0; x < pixels.width; ++x) {
            bool set = bitsPerPixel == 1 ? row[x] != 0 : ((row[x] >> p) & 1) != 0;
            if (set) plane[x / 8] = uint8_t(plane[x / 8] | (0x80 >> (x % 8)));
        }
    }
    return line;
}

// Colour numbers of one decoded line back into the picture's row.
void storeLine(std::span<const uint8_t> line, int bitsPerPixel, std::size_t lineLength,
               uint8_t* row, int width) {
    for (int x = 0; x < width; ++x) {
        if (bitsPerPixel > 4) {
            row[x] = line[std::size_t(x)];
            continue;
        }
        int planes = bitsPerPixel == 1 ? 1 : bitsPerPixel;
        uint8_t colour = 0;
        for (int p = 0; p < planes; ++p) {
            uint8_t byte = line[std::size_t(p) * lineLength + std::size_t(x / 8)];
            if (byte & (0x80 >> (x % 8))) colour = uint8_t(colour | (1 << p));
        }
        row[x] = colour;
    }
}

// Goes through one line or plane line in run-length code as decodeRunLine describes,
// giving each value with the number of bytes it stands for within the line.
template <typename Emit>
bool walkRunLine(std::span<const uint8_t> stored, std::size_t& at, std::size_t lineLength,
                 Emit emit) {
    std::size_t decoded = 0;
    while (decoded < lineLength) {
        if (at >= stored.size()) return false;
        uint8_t code = stored[at++];
        if (code < runFlags) {
            emit(code, 1);
            ++decoded;
            continue;
        }
        if (at >= stored.size()) return false;
        uint8_t value = stored[at++];
        std::size_t count = code & showpic::runCountMask;
        emit(value, std::min(count, lineLength - decoded));
        decoded += count;
    }
    return true;
}

// Moves `at` past one stored line (all its planes); false with a reason when the line is
// cut short or stored longer than the viewer's line buffer.
bool skipStoredLine(std::span<const uint8_t> stored, std::size_t& at, const LineShape& shape,
                    bool runLength, int y, std::string& error) {
    if (!runLength) {
        at += shape.lineLength * std::size_t(shape.planes);
        return true;
    }
    std::size_t start = at;
    for (int p = 0; p < shape.planes; ++p) {
        if (!walkRunLine(stored, at, shape.lineLength, [](uint8_t, std::size_t) {})) {
            error = "run-length line " + std::to_string(y) + " is cut short by the end of the file";
            return false;
        }
    }
    if (at - start > showpic::longestStoredLine) {
        error = "run-length line " + std::to_string(y) + " takes " + std::to_string(at - start) +
                " bytes, more than " + std::to_string(showpic::longestStoredLine);
        return false;
    }
    return true;
}

// The checks on the amount of stored data that need no walk through the lines.
bool checkStoredSize(const PictureHeader& header, const LineShape& shape, std::size_t storedSize,
                     std::string& error) {
    std::size_t decodedBytes = shape.lineLength * std::size_t(shape.planes);
    if (header.lineEncoding == runLengthLines) {
        // Each 63 decoded bytes of a line take at least one stored byte (a run of 63 takes
        // two, and no run reaches into the next line): lines that would need more bytes
        // than there are cannot be there.
        uint64_t fewest =
            uint64_t((shape.lineLength + showpic::longestRun - 1) / showpic::longestRun) *
            uint64_t(shape.planes) * uint64_t(header.height);
        if (fewest <= storedSize) return true;
        error = std::to_string(header.height) + " run-length lines of " +
                std::to_string(decodedBytes) + " bytes need at least " + std::to_string(fewest) +
                " bytes of pixel data, the file holds " + std::to_string(storedSize);
        return false;
    }
    if (decodedBytes > showpic::longestStoredLine) {
        error = "a line of " + std::to_string(decodedBytes) + " bytes is longer than " +
                std::to_string(showpic::longestStoredLine);
        return false;
    }
    uint64_t needed = uint64_t(decodedBytes) * uint64_t(header.height);
    if (storedSize == needed) return true;
    error = std::to_string(header.height) + " raw lines of " + std::to_string(decodedBytes) +
            " bytes need " + std::to_string(needed) + " bytes of pixel data, the file holds " +
            std::to_string(storedSize);
    return false;
}

} // namespace

std::optional<LineShape> lineShapeOf(const PictureHeader& header, std::string& error) {
    if (header.bitsPerPixel < 1) {
        error = "bitsPerPixel is " + std::to_string(header.bitsPerPixel) +
                "; a picture has 1, 2 to 4 (planar) or 8 bits per pixel";
        return std::nullopt;
    }
    if (header.width < 1) {
        error = "the picture's width is " + std::to_string(header.width);
        return std::nullopt;
    }
    if (header.height < 0) {
        error = "the picture's height is " + std::to_string(header.height);
        return std::nullopt;
    }
    if (isPlanar(header.bitsPerPixel))
        return LineShape{header.bitsPerPixel, planeBytesFor(header.width)};
    std::size_t needed =
        header.bitsPerPixel == 1 ? planeBytesFor(header.width) : std::size_t(header.width);
    if (header.bytesPerLine < 0 || std::size_t(header.bytesPerLine) < needed) {
        error = "bytesPerLine is " + std::to_string(header.bytesPerLine) + ", but " +
                std::to_string(header.width) + " pixels need " + std::to_string(needed);
        return std::nullopt;
    }
    return LineShape{1, std::size_t(header.bytesPerLine)};
}

// Three or more equal bytes make a run; so does any byte that cannot stand as a literal.
void encodeRunLine(std::span<const uint8_t> decoded, std::vector<uint8_t>& out) {
    std::size_t at = 0;
    while (at < decoded.size()) {
        uint8_t value = decoded[at];
        std::size_t run = 1;
        while (at + run < decoded.size() && decoded[at + run] == value && run < showpic::longestRun)
            ++run;
        if (run >= 3 || value >= runFlags) {
            out.push_back(uint8_t(runFlags | run));
            out.push_back(value);
            at += run;
        } else {
            out.push_back(value);
            ++at;
        }
    }
}

bool decodeRunLine(std::span<const uint8_t> stored, std::size_t& at, std::size_t lineLength,
                   std::vector<uint8_t>& out) {
    return walkRunLine(stored, at, lineLength, [&out](uint8_t value, std::size_t count) {
        out.insert(out.end(), count, value);
    });
}

std::vector<uint8_t> encodePixelLines(const Pixels& pixels, int bitsPerPixel, bool runLength,
                                      PictureHeader& header) {
    header.width = int16_t(pixels.width);
    header.height = int16_t(pixels.height);
    header.bitsPerPixel = int16_t(bitsPerPixel);
    header.lineEncoding = runLength ? runLengthLines : rawLines;
    std::size_t lineLength =
        bitsPerPixel > 4 ? std::size_t(pixels.width) : planeBytesFor(pixels.width);
    header.bytesPerLine = int16_t(lineLength);
    int planes = isPlanar(bitsPerPixel) ? bitsPerPixel : 1;
    std::vector<uint8_t> stored;
    for (int y = 0; y < pixels.height; ++y) {
        std::vector<uint8_t> line = decodedLine(pixels, y, bitsPerPixel, lineLength);
        if (!runLength) {
            stored.insert(stored.end(), line.begin(), line.end());
            continue;
        }
        // Each plane line is coded on its own, so no run spans two planes.
        for (int p = 0; p < planes; ++p)
            encodeRunLine(std::span(line).subspan(std::size_t(p) * lineLength, lineLength), stored);
    }
    return stored;
}

bool checkPixelLines(const PictureHeader& header, std::span<const uint8_t> stored,
                     std::string& error) {
    std::optional<LineShape> shape = lineShapeOf(header, error);
    if (!shape || !checkStoredSize(header, *shape, stored.size(), error)) return false;
    bool runLength = header.lineEncoding == runLengthLines;
    std::size_t at = 0;
    for (int y = 0; y < header.height; ++y)
        if (!skipStoredLine(stored, at, *shape, runLength, y, error)) return false;
    if (at != stored.size()) {
        error = "the data goes on for " + std::to_string(stored.size() - at) +
                " bytes after the picture's last line";
        return false;
    }
    return true;
}

std::optional<Pixels> decodePixelLines(const PictureHeader& header, std::span<const uint8_t> stored,
                                       std::string& error) {
    if (!checkPixelLines(header, stored, error)) return std::nullopt;
    LineShape shape = *lineShapeOf(header, error);
    std::size_t decodedBytes = shape.lineLength * std::size_t(shape.planes);
    Pixels pixels;
    pixels.width = header.width;
    pixels.height = header.height;
    pixels.colours.assign(std::size_t(header.width) * std::size_t(header.height), 0);
    std::size_t at = 0;
    std::vector<uint8_t> line;
    for (int y = 0; y < header.height; ++y) {
        line.clear();
        if (header.lineEncoding == runLengthLines) {
            // The lines are whole: checked above.
            for (int p = 0; p < shape.planes; ++p)
                decodeRunLine(stored, at, shape.lineLength, line);
        } else {
            line.assign(stored.begin() + std::ptrdiff_t(at),
                        stored.begin() + std::ptrdiff_t(at + decodedBytes));
            at += decodedBytes;
        }
        storeLine(line, header.bitsPerPixel, shape.lineLength,
                  pixels.colours.data() + std::size_t(y) * std::size_t(header.width), header.width);
    }
    return pixels;
}

} // namespace picture
