// Handle functions on the three standard handles: 0 (input), 1 (output) and 2 (errors) all
// lead to the console, except handle 0 when the host redirected standard input: then it is
// a read-only file holding the host's bytes. No other handle is open.
#include "platform/dos/dos.h"

#include "platform/core/timing.h"

#include <algorithm>

namespace vpc {

namespace {
constexpr uint16_t invalidFunction = 1;
constexpr uint16_t accessDenied = 5;
constexpr uint16_t invalidHandle = 6;
constexpr uint16_t invalidDrive = 15;

constexpr uint16_t standardHandles = 3;
// Device information of CON: a character device (bit 7) that is standard input and output
// (bits 0, 1), served by INT 29h (bit 4), not at end of file (bit 6); bit 5 is raw mode.
constexpr uint16_t consoleDevice = 0x80D3;
constexpr uint16_t rawMode = 0x0020;
// A disk file on C: (drive 2 in bits 0-5) that has not been written (bit 6).
constexpr uint16_t fileOnDriveC = 0x0042;
constexpr std::size_t maxConsoleLine = 126; // with CR and LF it fills DOS's 128-byte buffer
constexpr char endOfFile = 0x1A;
} // namespace

// The host's next byte is read ahead once. Each byte takes its time to arrive, as a typed
// key would, so no read of an endless input holds virtual time still; and what the console
// wrote meanwhile reaches the host before it, as it does before a key wait.
void Dos::readAheadHostByte() {
    if (hostNext_) return;
    console_.flush();
    int c = config_.hostStdin();
    hostNext_ = c < 0 ? -1 : (c & 0xFF);
    if (c >= 0) machine_.clock.advance(timing::stdinByteNs);
}

int Dos::nextHostByte() {
    readAheadHostByte();
    int c = *hostNext_;
    if (c >= 0) hostNext_.reset(); // the end, once seen, stays
    return c;
}

bool Dos::hostStdinAtEnd() {
    readAheadHostByte();
    return *hostNext_ < 0;
}

uint16_t Dos::readHostStdin(uint16_t segment, uint16_t offset, uint16_t count) {
    uint16_t n = 0;
    for (; n < count; ++n) {
        int c = nextHostByte();
        if (c < 0) break;
        poke8(segment, uint16_t(offset + n), uint8_t(c));
    }
    return n;
}

// A cooked console read takes a whole edited line (echoed, with CR LF at its end) and hands
// it out over as many reads as the program makes; a line typed as Ctrl-Z is the end of file.
uint16_t Dos::readConsole(uint16_t segment, uint16_t offset, uint16_t count) {
    if (consoleRaw_) {
        for (uint16_t i = 0; i < count; ++i)
            poke8(segment, uint16_t(offset + i), readInput());
        return count;
    }
    if (consoleLine_.empty()) {
        consoleLine_ = readLine(maxConsoleLine);
        console_.write('\n');
        if (!consoleLine_.empty() && consoleLine_[0] == endOfFile) {
            consoleLine_.clear();
            return 0;
        }
        consoleLine_ += "\r\n";
    }
    uint16_t n = uint16_t(std::min<std::size_t>(count, consoleLine_.size()));
    for (uint16_t i = 0; i < n; ++i)
        poke8(segment, uint16_t(offset + i), uint8_t(consoleLine_[i]));
    consoleLine_.erase(0, n);
    return n;
}

namespace {
// Transfers stay inside the buffer's segment.
uint16_t clipToSegment(uint16_t offset, uint16_t count) {
    return uint16_t(std::min<uint32_t>(count, 0x10000u - offset));
}
} // namespace

void Dos::readHandle(pc::Registers& r) {
    if (r.bx >= standardHandles) return fail(r, invalidHandle);
    uint16_t count = clipToSegment(r.dx, r.cx);
    if (count < r.cx) warn("INT 21h AH=3Fh: the buffer runs past the end of its segment; cut");
    if (stdinRedirected())
        r.ax = readHostStdin(r.ds, r.dx, count);
    else
        r.ax = readConsole(r.ds, r.dx, count);
    succeed(r);
}

void Dos::writeHandle(pc::Registers& r) {
    if (r.bx >= standardHandles) return fail(r, invalidHandle);
    if (r.bx == 0 && stdinRedirected()) return fail(r, accessDenied);
    uint16_t count = clipToSegment(r.dx, r.cx);
    if (count < r.cx) warn("INT 21h AH=40h: the data runs past the end of its segment; cut");
    if (!consoleRaw_) checkBreakKey();
    for (uint16_t i = 0; i < count; ++i)
        console_.write(peek8(r.ds, uint16_t(r.dx + i)));
    r.ax = count;
    succeed(r);
}

uint16_t Dos::deviceInformation(uint16_t handle) {
    if (handle == 0 && stdinRedirected()) return fileOnDriveC;
    return uint16_t(consoleDevice | (consoleRaw_ ? rawMode : 0));
}

void Dos::ioctl(pc::Registers& r) {
    uint8_t function = r.al();
    bool file = r.bx == 0 && stdinRedirected();
    if (function == 0x08) { // removable media? Drive C: (BL 0 = current, 3 = C:) is fixed.
        if (r.bl() != 0 && r.bl() != 3) return fail(r, invalidDrive);
        r.ax = 1;
        return succeed(r);
    }
    if (r.bx >= standardHandles) return fail(r, invalidHandle);
    switch (function) {
    case 0x00:
        r.dx = deviceInformation(r.bx);
        r.ax = r.dx;
        return succeed(r);
    case 0x01:
        if (file || r.dh() != 0) return fail(r, invalidFunction);
        consoleRaw_ = (r.dl() & rawMode) != 0;
        return succeed(r);
    case 0x06: // input status: FFh ready
        r.setAl(inputReady() ? 0xFF : 0x00);
        return succeed(r);
    case 0x07: // output status: the console is always ready
        r.setAl(0xFF);
        return succeed(r);
    default:
        return fail(r, invalidFunction);
    }
}

} // namespace vpc
