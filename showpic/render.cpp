#include "showpic/render.h"

#include "showpic/modes.h"
#include "showpic/options.h"
#include "showpic/picture.h"

namespace showpic {

pc::FarPointer sourcePointer{};
uint16_t lineIndex = 0;
int16_t planeBytes = 0;
int16_t lineLength = 0;
int16_t visibleBytes = 0;
uint16_t sourceAdvance = 0;
uint32_t sourceLeft = 0;

namespace {

constexpr uint16_t sequencerIndexPort = 0x3C4;
constexpr uint16_t sequencerDataPort = 0x3C5;
constexpr uint8_t mapMaskIndex = 2;
constexpr uint8_t allPlanes = 0x0F;

// Where decoded bytes go: the count decoded so far against `visibleBytes`, the visible ones
// gathered in the line buffer and not yet written, and the window test of the lines that may
// cross the end of a bank.
struct Destination {
    uint16_t segment;
    uint16_t offset;
    bool windowTest;
    int16_t decoded;
    uint16_t buffered;
};

// The stored bytes ahead of the source position, read in blocks so that the decoder looks
// at each code byte in its own memory; refilled from the image as the line goes on.
constexpr uint16_t readAheadSize = 512;
uint8_t readAhead[readAheadSize];
uint16_t readAheadAt = 0;
uint16_t readAheadCount = 0;

// The visible bytes of a line as they are decoded, moved to display memory in one block when
// the line ends (or the data does, or the buffer is full): as wide as the widest screen line.
constexpr uint16_t lineBufferSize = 640;
uint8_t lineBuffer[lineBufferSize];

bool RefillReadAhead(pc::FarPointer source) {
    if (sourceLeft == 0) return false;
    uint16_t count = sourceLeft < readAheadSize ? uint16_t(sourceLeft) : readAheadSize;
    pc::copy(pc::addressOf(readAhead, count), source, count);
    readAheadAt = 0;
    readAheadCount = count;
    return true;
}

// The source position moves on by `count` bytes of the read-ahead block.
void Consume(pc::FarPointer& source, uint16_t count) {
    readAheadAt = uint16_t(readAheadAt + count);
    source.offset = uint16_t(source.offset + count);
    sourceLeft -= count;
    sourceAdvance = uint16_t(sourceAdvance + count);
}

bool TakeByte(pc::FarPointer& source, uint8_t& value) {
    if (readAheadAt == readAheadCount && !RefillReadAhead(source)) return false;
    value = readAhead[readAheadAt];
    Consume(source, 1);
    return true;
}

// Byte by byte, moving the window on when the offset wraps to 0.
void PutTested(Destination& to, uint8_t value) {
    pc::write8(to.segment, to.offset, value);
    to.offset = uint16_t(to.offset + 1);
    if (to.offset == 0) SelectBank(uint16_t(currentBank + 1));
}

// The buffered bytes to display memory: one copy, or through the window test.
void Flush(Destination& to) {
    if (to.buffered == 0) return;
    if (to.windowTest) {
        for (uint16_t i = 0; i < to.buffered; ++i)
            PutTested(to, lineBuffer[i]);
    } else {
        pc::copy({to.segment, to.offset}, pc::addressOf(lineBuffer, to.buffered), to.buffered);
        to.offset = uint16_t(to.offset + to.buffered);
    }
    to.buffered = 0;
}

// How many of `count` decoded bytes still fall within `visibleBytes`.
uint16_t VisiblePart(const Destination& to, uint16_t count) {
    int16_t room = int16_t(visibleBytes - to.decoded);
    if (room <= 0) return 0;
    return uint16_t(room) < count ? uint16_t(room) : count;
}

// Room for up to `wanted` more bytes at the end of the line buffer, flushing it when full.
uint16_t BufferRoom(Destination& to, uint16_t wanted) {
    if (to.buffered == lineBufferSize) Flush(to);
    uint16_t room = uint16_t(lineBufferSize - to.buffered);
    return wanted < room ? wanted : room;
}

void PutRun(Destination& to, uint8_t value, uint16_t count) {
    for (uint16_t shown = VisiblePart(to, count); shown != 0;) {
        uint16_t part = BufferRoom(to, shown);
        uint8_t* at = lineBuffer + to.buffered;
        for (uint16_t i = 0; i < part; ++i)
            at[i] = value;
        to.buffered = uint16_t(to.buffered + part);
        shown = uint16_t(shown - part);
    }
    to.decoded = int16_t(to.decoded + count);
}

// `count` literal bytes from `from`.
void PutLiterals(Destination& to, const uint8_t* from, uint16_t count) {
    for (uint16_t shown = VisiblePart(to, count); shown != 0;) {
        uint16_t part = BufferRoom(to, shown);
        uint8_t* at = lineBuffer + to.buffered;
        for (uint16_t i = 0; i < part; ++i)
            at[i] = from[i];
        from += part;
        to.buffered = uint16_t(to.buffered + part);
        shown = uint16_t(shown - part);
    }
    to.decoded = int16_t(to.decoded + count);
}

// A stretch of literals from `in`, as far as the line and the block go, through PutLiterals.
const uint8_t* PutStretch(Destination& to, const uint8_t* in, const uint8_t* end) {
    uint16_t room = uint16_t(int16_t(lineLength - to.decoded));
    const uint8_t* stop = end - in > room ? in + room : end;
    const uint8_t* last = in + 1;
    while (last != stop && *last < runFlags)
        ++last;
    PutLiterals(to, in, uint16_t(last - in));
    return last;
}

// The codes that lie whole in the read-ahead block, until the line is decoded; gives the
// stored bytes they take. Stops short only at a run code that is the block's last byte.
// While the decoded bytes are visible and fit the line buffer they go straight there; a
// code that reaches past that goes through PutRun or PutLiterals.
uint16_t DecodeBlock(Destination& to) {
    const uint8_t* start = readAhead + readAheadAt;
    const uint8_t* end = readAhead + readAheadCount;
    const uint8_t* in = start;
    while (to.decoded < lineLength && in != end) {
        // The bytes that may go straight on: visible, within the line and the buffer's room.
        uint8_t* out = lineBuffer + to.buffered;
        uint16_t window = 0;
        if (to.decoded >= 0) {
            window = VisiblePart(to, uint16_t(lineBufferSize - to.buffered));
            uint16_t lineLeft = uint16_t(lineLength - to.decoded);
            if (window > lineLeft) window = lineLeft;
        }
        uint16_t done = 0;
        while (in != end && done < window) {
            uint8_t code = *in;
            if (code < runFlags) {
                uint16_t limit = uint16_t(window - done);
                const uint8_t* stop = end - in > limit ? in + limit : end;
                do
                    out[done++] = *in++;
                while (in != stop && *in < runFlags);
                continue;
            }
            if (end - in < 2) break;
            uint16_t count = code & runCountMask;
            if (count > window - done) break;
            uint8_t value = in[1];
            for (uint16_t i = 0; i < count; ++i)
                out[done + i] = value;
            done = uint16_t(done + count);
            in += 2;
        }
        to.buffered = uint16_t(to.buffered + done);
        to.decoded = int16_t(to.decoded + done);
        if (to.decoded >= lineLength || in == end) break;
        uint8_t code = *in;
        if (code < runFlags) {
            in = PutStretch(to, in, end);
            continue;
        }
        if (end - in < 2) break;
        PutRun(to, in[1], code & runCountMask);
        in += 2;
    }
    return uint16_t(in - start);
}

// The next line starts `sourceAdvance` bytes after this one; the position is normalised so
// that a line of up to 65520 bytes never wraps its offset.
void AdvanceSource(pc::FarPointer lineStart) {
    sourcePointer.segment = uint16_t(lineStart.segment + lineStart.offset / 16);
    sourcePointer.offset = uint16_t(lineStart.offset % 16 + sourceAdvance);
}

bool DrawLine(uint16_t destination, bool runLength) {
    pc::FarPointer source = sourcePointer;
    return runLength ? DecodeRunLine(source, destination, false) : CopyRawLine(source, destination);
}

bool DrawPlanes(uint16_t destination, bool runLength, int16_t planes) {
    pc::FarPointer source = sourcePointer;
    bool whole = true;
    for (int16_t p = 0; p < planes && whole; ++p) {
        SetPlaneMask(uint8_t(1 << p));
        whole = runLength ? DecodeRunLine(source, destination, false)
                          : CopyRawLine(source, destination);
    }
    SetPlaneMask(allPlanes);
    return whole;
}

} // namespace

void SetPlaneMask(uint8_t mask) {
    pc::out8(sequencerIndexPort, mapMaskIndex);
    pc::out8(sequencerDataPort, mask);
}

bool CopyRawLine(pc::FarPointer& source, uint16_t destination) {
    uint16_t length = lineLength > 0 ? uint16_t(lineLength) : 0;
    uint16_t shown = visibleBytes > 0 ? uint16_t(visibleBytes) : 0;
    bool whole = sourceLeft >= length;
    if (shown > sourceLeft) shown = uint16_t(sourceLeft);
    if (shown != 0) pc::copy({displayGeometry.videoSegment, destination}, source, shown);
    uint16_t taken = whole ? length : uint16_t(sourceLeft);
    source.offset = uint16_t(source.offset + taken);
    sourceLeft -= taken;
    return whole;
}

// A literal is below C0h; a code of C0h or above is a run of its low 6 bits (0 writes
// nothing) of the byte after it. The end of the line is tested after each whole run, so a
// run past it is cut there and the next line starts with a fresh byte.
bool DecodeRunLine(pc::FarPointer& source, uint16_t destination, bool windowTest) {
    Destination to{displayGeometry.videoSegment, destination, windowTest, 0, 0};
    readAheadAt = readAheadCount = 0;
    while (to.decoded < lineLength) {
        if (readAheadAt == readAheadCount && !RefillReadAhead(source)) break;
        Consume(source, DecodeBlock(to));
        if (readAheadAt == readAheadCount || to.decoded >= lineLength) continue;
        // A run code at the block's end: its value comes with the next block.
        uint8_t code = 0, value = 0;
        if (!TakeByte(source, code) || !TakeByte(source, value)) break;
        PutRun(to, value, code & runCountMask);
    }
    // What was decoded is drawn, whether the line ended or the data did.
    Flush(to);
    return to.decoded >= lineLength;
}

bool DrawBankedLine(uint16_t line) {
    uint16_t offset = BankedLineOffset(line);
    SelectBank(BankedLineBank(line));
    bool runLength = HeaderField(field::lineEncoding) == runLengthLines;
    if (BankedLineCrossing(line) == 0) return DrawLine(offset, runLength);
    pc::FarPointer source = sourcePointer;
    if (runLength) return DecodeRunLine(source, offset, true);
    uint16_t length = lineLength > 0 ? uint16_t(lineLength) : 0;
    uint16_t shown = visibleBytes > 0 ? uint16_t(visibleBytes) : 0;
    bool whole = sourceLeft >= length;
    if (shown > sourceLeft) shown = uint16_t(sourceLeft);
    Destination to{displayGeometry.videoSegment, offset, true, 0, 0};
    for (uint16_t i = 0; i < shown; ++i)
        PutTested(to, pc::read8(source.segment, uint16_t(source.offset + i)));
    sourceLeft -= whole ? length : sourceLeft;
    return whole;
}

void DrawPicture() {
    int16_t height = HeaderField(field::height);
    int16_t width = HeaderField(field::width);
    int16_t bytesPerLine = HeaderField(field::bytesPerLine);
    int16_t bitsPerPixel = HeaderField(field::bitsPerPixel);
    bool runLength = HeaderField(field::lineEncoding) == runLengthLines;
    bool planar = bitsPerPixel >= 2 && bitsPerPixel <= 4;
    int16_t pitch = int16_t(displayGeometry.screenPitch);

    sourcePointer = {ImageSegment(), uint16_t(HeaderField(field::pixelDataOffset))};
    sourceLeft = PixelDataBytes();
    lineIndex = 0;
    planeBytes = int16_t((width + 7) / 8);
    lineLength = planar ? planeBytes : bytesPerLine;
    visibleBytes = lineLength < pitch ? lineLength : pitch;
    uint16_t rawAdvance = uint16_t(planar ? planeBytes * bitsPerPixel : bytesPerLine);
    sourceAdvance = rawAdvance;

    for (int16_t left = height; left > 0; --left, ++lineIndex) {
        if (lineIndex >= displayGeometry.screenHeight) return;
        if (runLength) sourceAdvance = 0;
        uint32_t leftBefore = sourceLeft;
        bool whole;
        if (bankedMode != 0)
            whole = DrawBankedLine(lineIndex);
        else if (planar)
            whole = DrawPlanes(LineOffset(lineIndex), runLength, bitsPerPixel);
        else
            whole = DrawLine(LineOffset(lineIndex), runLength);
        if (!whole) return;
        // Raw lines are taken at their stored size, whatever was read of them.
        if (!runLength) sourceLeft = leftBefore >= rawAdvance ? leftBefore - rawAdvance : 0;
        AdvanceSource(sourcePointer);
    }
}

} // namespace showpic
