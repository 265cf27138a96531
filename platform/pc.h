// The machine interface: the only door from program code to the PC.
//
// Programs talk to the machine as DOS programs talk to real hardware: ports, software
// interrupts with a register set, far calls into ROM, and memory at segment:offset.
// This header is freestanding (no library, no heap) so that the same program code can be
// built for the hosted virtual PC (platform/hosted/) and for DOS (platform/realdos/).
#pragma once

#include <stdint.h>

namespace pc {

struct FarPointer {
    uint16_t segment;
    uint16_t offset;
};

constexpr uint16_t carryFlag = 0x0001;
constexpr uint16_t zeroFlag = 0x0040;
constexpr uint16_t interruptFlag = 0x0200;

// The register set handed to and returned by interrupts and far calls.
struct Registers {
    uint16_t ax, bx, cx, dx, si, di, bp, ds, es, flags;

    constexpr uint8_t al() const { return uint8_t(ax); }
    constexpr uint8_t ah() const { return uint8_t(ax >> 8); }
    constexpr uint8_t bl() const { return uint8_t(bx); }
    constexpr uint8_t bh() const { return uint8_t(bx >> 8); }
    constexpr uint8_t cl() const { return uint8_t(cx); }
    constexpr uint8_t ch() const { return uint8_t(cx >> 8); }
    constexpr uint8_t dl() const { return uint8_t(dx); }
    constexpr uint8_t dh() const { return uint8_t(dx >> 8); }
    constexpr void setAl(uint8_t v) { ax = uint16_t((ax & 0xFF00) | v); }
    constexpr void setAh(uint8_t v) { ax = uint16_t((ax & 0x00FF) | (v << 8)); }
    constexpr void setBl(uint8_t v) { bx = uint16_t((bx & 0xFF00) | v); }
    constexpr void setBh(uint8_t v) { bx = uint16_t((bx & 0x00FF) | (v << 8)); }
    constexpr void setCl(uint8_t v) { cx = uint16_t((cx & 0xFF00) | v); }
    constexpr void setCh(uint8_t v) { cx = uint16_t((cx & 0x00FF) | (v << 8)); }
    constexpr void setDl(uint8_t v) { dx = uint16_t((dx & 0xFF00) | v); }
    constexpr void setDh(uint8_t v) { dx = uint16_t((dx & 0x00FF) | (v << 8)); }
    constexpr bool carry() const { return (flags & carryFlag) != 0; }
    constexpr bool zero() const { return (flags & zeroFlag) != 0; }
};

// Ports.
uint8_t in8(uint16_t port);
uint16_t in16(uint16_t port);
void out8(uint16_t port, uint8_t value);
void out16(uint16_t port, uint16_t value);

// Software interrupt (INT n) and far call into a routine (CALL FAR), both with registers.
void interrupt(uint8_t vector, Registers& registers);
void farCall(FarPointer routine, Registers& registers);

// Memory at segment:offset. Offsets wrap inside their segment as string instructions do.
uint8_t read8(uint16_t segment, uint16_t offset);
uint16_t read16(uint16_t segment, uint16_t offset);
void write8(uint16_t segment, uint16_t offset, uint8_t value);
void write16(uint16_t segment, uint16_t offset, uint16_t value);
void fill8(uint16_t segment, uint16_t offset, uint8_t value, uint16_t count);
void copy(FarPointer destination, FarPointer source, uint16_t count);

// The far address of a program object, for services that take one (DS:DX, ES:DI, ...).
// The address stays valid until the next call of addressOf that needs fresh room.
FarPointer addressOf(const void* object, uint16_t size);

// The far address of one of the program's own interrupt handlers, for INT 21h AH=25h.
FarPointer handlerAddress(void (*handler)());

// CLI / STI.
void disableInterrupts();
void enableInterrupts();

// The paragraphs the program occupies from its PSP to the top of its stack, as loaded:
// what it keeps of its memory block when it gives the rest back.
uint16_t programParagraphs();

// The segment of the program's PSP, as every DOS since 2.0 hands it over in DS and ES when
// the program starts.
uint16_t programPsp();

// Where a place in the program's code lies as loaded: the code segment and the offset in
// it. For a DOS executable the offset is the one its link map gives; on the virtual PC it
// is the place's offset in the host executable (as nm shows it), modulo 64 KB.
FarPointer codeAddress(const void* place);

// Called by busy-wait loops: lets time pass until something may have changed.
void idle();

} // namespace pc
