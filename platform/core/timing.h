// What hardware accesses cost in virtual time, calibrated to a 486-class PC with an
// ISA VGA card: port I/O and display memory go over the slow bus, conventional memory
// is as fast as the program itself (free), BIOS and DOS services take a few microseconds.
#pragma once

#include <cstdint>

namespace vpc::timing {

constexpr uint64_t portAccessNs = 600;
// An ISA card behind a 486 moves somewhat under a megabyte a second: a full 64000-byte
// screen takes some 70 ms, and the demo turns some 75 frames a second.
constexpr uint64_t displayMemoryByteNs = 1100;
constexpr uint64_t romByteNs = 60;
constexpr uint64_t biosServiceNs = 4000;
constexpr uint64_t dosServiceNs = 15000;
constexpr uint64_t farCallNs = 1000;
// One pass of a program's busy-wait loop when it has nothing better to do.
constexpr uint64_t idleNs = 2000;
// A byte of redirected standard input arrives as over a serial line at 115200 baud, ten
// bits a byte with its start and stop bits: some 11 500 bytes a virtual second.
constexpr uint64_t stdinByteNs = 86806;

// The PC timer: 1193182 Hz divided by 65536.
constexpr uint64_t pitHz = 1193182;
constexpr uint64_t pitDivisor = 65536;
constexpr uint64_t ticksPerDay = 0x1800B0;

// The moment of timer tick n (integer arithmetic, exact to the nanosecond).
constexpr uint64_t tickMomentNs(uint64_t n) {
    return uint64_t((unsigned __int128)n * pitDivisor * 1000000000u / pitHz);
}

} // namespace vpc::timing
