// What of a program's own machine accesses shows something on the screen: the open rule of
// the window. Writes into the display memory windows (A000h to BFFFh) and the video BIOS
// calls that set a mode or put something on the screen count; queries do not.
#pragma once

#include "platform/pc.h"

#include <cstdint>

namespace vpc {

constexpr bool isDisplayMemory(uint32_t linear) {
    return linear - 0xA0000u < 0x20000u;
}

constexpr bool overlapsDisplayMemory(uint32_t from, uint32_t to) {
    return from < 0xC0000u && to > 0xA0000u;
}

// A write of `count` bytes at segment:offset, the offset wrapping within the segment.
constexpr bool touchesDisplayMemory(uint16_t segment, uint16_t offset, uint32_t count) {
    uint32_t base = uint32_t(segment) << 4;
    uint32_t end = uint32_t(offset) + count;
    if (end <= 0x10000u) return count != 0 && overlapsDisplayMemory(base + offset, base + end);
    return overlapsDisplayMemory(base + offset, base + 0x10000u) ||
           overlapsDisplayMemory(base, base + (end - 0x10000u));
}

constexpr bool videoCallShows(const pc::Registers& r) {
    switch (r.ah()) {
    case 0x00: // set mode
    case 0x05: // select the shown page
    case 0x06: // scroll up
    case 0x07: // scroll down
    case 0x09: // write character and attribute
    case 0x0A: // write character
    case 0x0B: // border and palette (CGA)
    case 0x0C: // write pixel
    case 0x0E: // teletype
    case 0x13: // write string
        return true;
    case 0x10: // palette and DAC: the set functions; 07h 08h 09h 15h 17h 1Ah read
        return r.al() != 0x07 && r.al() != 0x08 && r.al() != 0x09 && r.al() != 0x15 &&
               r.al() != 0x17 && r.al() != 0x1A;
    case 0x11: // character generator: loading a font (00h to 2Fh); 30h reads
        return r.al() < 0x30;
    case 0x4F: // VESA: set mode
        return r.al() == 0x02;
    default:
        return false;
    }
}

} // namespace vpc
