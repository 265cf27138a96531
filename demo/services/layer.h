// What the services share among their files: the display and text state, the record of
// the machine taken at start, and small helpers for BIOS and DOS calls. Not for the show.
#pragma once

#include "demo/services/screen.h"
#include "platform/pc.h"

#include <stdint.h>

namespace demo::layer {

constexpr uint16_t screenSegment = 0xA000;
constexpr uint8_t textWindowRows = 24; // rows 1..24 scroll; row 25 stays
constexpr uint8_t screenTextColumns = 40;

struct DisplayState {
    uint8_t screenMode;  // 13 the Screen, 0 text
    uint8_t foreground;  // printed text and the default drawing colour
    uint8_t background;  // ErasePixel, ClearScreen; 0 on the Screen
    uint8_t textColumns; // 40 or 80
    uint8_t textRows;    // 25
};
extern DisplayState display;

// What StartProgram found, for the restores of RunShellCommand and EndProgram.
struct StartupRecord {
    uint8_t mode;
    bool colour;
    uint8_t columns;
    uint8_t rows;
    uint8_t page;
    uint16_t cursorShape;
    bool vga;              // the video BIOS answers the functionality call
    bool consoleInput;     // standard input is the console
    bool consoleOutput;    // standard output is the console
    uint8_t breakChecking; // DOS's Ctrl-Break checking at start
    uint16_t psp;
    uint16_t heldParagraphs; // the memory block's size with the dynamic storage
    bool taken;              // all of the above is known
};
extern StartupRecord startup;

// The random generator's 24-bit state, and its value before any seeding.
constexpr uint32_t startSeed = 327680;
extern uint32_t randomSeed;

inline bool ScreenShown() {
    return display.screenMode == graphicsMode;
}

// INT 10h and INT 21h with the registers a call needs.
inline pc::Registers VideoBios(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    pc::Registers r{};
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    pc::interrupt(0x10, r);
    return r;
}
inline pc::Registers Dos(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    pc::Registers r{};
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    pc::interrupt(0x21, r);
    return r;
}

// The 16 attribute palette registers of colour text, then the overscan colour.
extern const uint8_t StandardAttributes[17];
void LoadStandardAttributes();

// The BIOS cursor of page 0 to the TextCursor.
void PlaceBiosCursor();
// The TextCursor from the BIOS cursor of the page shown, where DOS's output left it.
void TakeBiosCursor();
// Column 1 of the next row; on row 24 (or 25) rows 1..24 scroll up and the row stays 24.
void EndOfLine();
// The attribute (text) or colour (Screen) that printed characters take.
uint8_t TextColour();

// The program's own vectors out and DOS's Ctrl-Break checking as at start, and back again.
void RestoreSystemState();
void RetakeSystemState();
// The dynamic storage's free part back to DOS, and taken again.
void GiveBackMemory();
void RetakeMemory();

// Restores the start-up display and system state and exits with code 0.
[[noreturn]] void FinishProgram();

// RunTimeError 5 when the Screen is not shown.
void RequireScreen(const void* failingCall);

} // namespace demo::layer
