// The BIOS data area at 0040:0000, as linear addresses: the system BIOS's fields (equipment,
// memory, keyboard, timer) and the video fields that the video BIOS of each adapter keeps
// in it.
#pragma once

#include <cstdint>

namespace vpc::bios {

constexpr uint16_t dataSegment = 0x0040;

// The system BIOS.
constexpr uint32_t equipment = 0x410;           // word, what INT 11h reports
constexpr uint32_t memorySizeKb = 0x413;        // word, what INT 12h reports
constexpr uint32_t shiftFlags = 0x417;          // byte: Ins Caps Num Scroll Alt Ctrl LShift RShift
constexpr uint32_t keysHeld = 0x418;            // byte: which shift and lock keys are down
constexpr uint32_t keyboardHead = 0x41A;        // word, offset in segment 0040h: next key to take
constexpr uint32_t keyboardTail = 0x41C;        // word, offset in segment 0040h: next free slot
constexpr uint32_t keyboardBuffer = 0x41E;      // 16 words
constexpr uint32_t tickCount = 0x46C;           // dword, timer ticks since midnight
constexpr uint32_t midnightFlag = 0x470;        // byte, set when the tick count wrapped
constexpr uint32_t keyboardBufferStart = 0x480; // word, offset in segment 0040h
constexpr uint32_t keyboardBufferEnd = 0x482;   // word, offset just past the buffer
constexpr uint32_t keyboardStatus = 0x496;      // byte: bit 4 enhanced keyboard, bits 2-3 right
                                                // Ctrl / Alt held

constexpr uint16_t defaultBufferStart = 0x001E;
constexpr uint16_t defaultBufferEnd = 0x003E;
constexpr uint8_t enhancedKeyboard = 0x10;

// The video BIOS.
constexpr uint32_t videoMode = 0x449;       // byte
constexpr uint32_t columns = 0x44A;         // word
constexpr uint32_t pageSize = 0x44C;        // word, bytes
constexpr uint32_t pageStart = 0x44E;       // word, offset of the active page
constexpr uint32_t cursorPositions = 0x450; // 8 words: low byte column, high byte row
constexpr uint32_t cursorShape = 0x460;     // word: low byte end line, high byte start line
constexpr uint32_t activePage = 0x462;      // byte
constexpr uint32_t crtcPort = 0x463;        // word
constexpr uint32_t modeControl = 0x465;     // byte, the CGA mode register's value
constexpr uint32_t colourSelect = 0x466;    // byte, the CGA colour register's value
constexpr uint32_t lastRow = 0x484;         // byte, rows - 1
constexpr uint32_t charHeight = 0x485;      // word
constexpr uint32_t egaMisc = 0x487;         // byte: bit 7 memory kept at the last mode set
constexpr uint32_t egaSwitches = 0x488;     // byte
constexpr uint32_t vgaFlags = 0x489;        // byte: bits 7,4 scan lines, bit 3 no palette load

// egaMisc: 256 KB of display memory (bits 6-5), the adapter active, colour, emulated cursor.
constexpr uint8_t egaMiscDefault = 0x60;
constexpr uint8_t egaMiscKeepMemory = 0x80;
// egaSwitches: the switch setting of a colour display with an enhanced monitor.
constexpr uint8_t egaSwitchesDefault = 0x09;
// vgaFlags: 400 scan lines (bit 4), VGA active (bit 0).
constexpr uint8_t vgaFlagsDefault = 0x11;
constexpr uint8_t vgaFlagsScanLineBits = 0x90;
constexpr uint8_t vgaFlags400Lines = 0x10;
constexpr uint8_t vgaFlagsNoPaletteLoad = 0x08;

} // namespace vpc::bios
