// Small DOS programs for whole runs through the runner: they reach the machine through the
// program interface only, as the real programs do.
#pragma once

#include "platform/pc.h"

#include <cstdint>

namespace vpc::testing {

inline void exitWith(uint8_t code) {
    pc::Registers r{};
    r.ax = uint16_t(0x4C00 | code);
    pc::interrupt(0x21, r);
}

// Waits for a key (INT 16h AH=00h) and ends with its character as the exit code.
inline void keyToExitCode() {
    pc::Registers r{};
    r.ax = 0x0000;
    pc::interrupt(0x16, r);
    exitWith(r.al());
}

// Prints one line through DOS and ends with 7.
inline void printsAndEnds() {
    static const char text[] = "Hello, \x82t\xE9!\r\n$";
    pc::FarPointer at = pc::addressOf(text, sizeof text);
    pc::Registers r{};
    r.ax = 0x0900;
    r.ds = at.segment;
    r.dx = at.offset;
    pc::interrupt(0x21, r);
    exitWith(7);
}

// Standard input read for ever: by lines (AH=0Ah), by reads of handle 0 (AH=3Fh) or by
// characters with echo (AH=01h).
inline void readsLinesForever() {
    static uint8_t line[2 + 128];
    line[0] = 128;
    pc::FarPointer at = pc::addressOf(line, sizeof line);
    for (;;) {
        pc::Registers r{};
        r.ax = 0x0A00;
        r.ds = at.segment;
        r.dx = at.offset;
        pc::interrupt(0x21, r);
    }
}

inline void readsHandleZeroForever() {
    static uint8_t buffer[0x8000];
    pc::FarPointer at = pc::addressOf(buffer, sizeof buffer);
    for (;;) {
        pc::Registers r{};
        r.ax = 0x3F00;
        r.cx = sizeof buffer;
        r.ds = at.segment;
        r.dx = at.offset;
        pc::interrupt(0x21, r);
    }
}

inline void readsCharactersForever() {
    for (;;) {
        pc::Registers r{};
        r.ax = 0x0100;
        pc::interrupt(0x21, r);
    }
}

inline void spinsForever() {
    for (;;)
        pc::in8(0x3DA);
}

inline void setMode(uint8_t mode) {
    pc::Registers r{};
    r.ax = mode;
    pc::interrupt(0x10, r);
}

} // namespace vpc::testing
