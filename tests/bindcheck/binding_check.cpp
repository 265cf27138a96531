#include "tests/bindcheck/binding_check.h"

#include "platform/pc.h"

namespace bindcheck {

namespace {

uint8_t failures = 0;
char line[80];

void Print(const char* text) {
    uint16_t length = 0;
    while (text[length] != 0 && length < sizeof line - 3) {
        line[length] = text[length];
        ++length;
    }
    line[length++] = '\r';
    line[length++] = '\n';
    line[length++] = '$';
    pc::FarPointer at = pc::addressOf(line, length);
    pc::Registers r{};
    r.ax = 0x0900;
    r.ds = at.segment;
    r.dx = at.offset;
    pc::interrupt(0x21, r);
}

void Check(bool passed, const char* what) {
    if (passed) return;
    ++failures;
    Print(what);
}

pc::Registers Dos(uint16_t ax) {
    pc::Registers r{};
    r.ax = ax;
    pc::interrupt(0x21, r);
    return r;
}

// A block of DOS memory larger than one segment, so that offsets can wrap inside it.
uint16_t AllocateBlock(uint16_t paragraphs) {
    pc::Registers r{};
    r.ax = 0x4800;
    r.bx = paragraphs;
    pc::interrupt(0x21, r);
    return r.carry() ? 0 : r.ax;
}

void CheckMemory(uint16_t block) {
    uint16_t s = uint16_t(block + 0x10); // s:0000 and s:FFFF both lie in the block
    pc::write16(s, 0x0100, 0xBEEF);
    Check(pc::read8(s, 0x0100) == 0xEF && pc::read8(s, 0x0101) == 0xBE, "write16 is little-endian");
    Check(pc::read16(uint16_t(s + 0x08), 0x0080) == 0xBEEF,
          "segment:offset names a linear address");
    pc::write16(s, 0xFFFF, 0x1234);
    Check(pc::read8(s, 0xFFFF) == 0x34 && pc::read8(s, 0x0000) == 0x12,
          "a word at offset FFFFh wraps to offset 0");
    Check(pc::read16(s, 0xFFFF) == 0x1234, "read16 at offset FFFFh wraps");

    pc::fill8(s, 0x0000, 0x00, 16);
    pc::fill8(s, 0xFFFE, 0xAA, 4);
    Check(pc::read8(s, 0xFFFE) == 0xAA && pc::read8(s, 0x0001) == 0xAA &&
              pc::read8(s, 0x0002) == 0x00,
          "fill8 wraps inside its segment and stops after count bytes");

    for (uint16_t i = 0; i < 8; ++i)
        pc::write8(s, uint16_t(0x200 + i), uint8_t(i + 1));
    pc::copy({s, 0x201}, {s, 0x200}, 4); // upward, byte by byte: the first byte spreads
    Check(pc::read8(s, 0x201) == 1 && pc::read8(s, 0x204) == 1 && pc::read8(s, 0x205) == 6,
          "copy runs upward byte by byte over an overlap");
    pc::copy({s, 0xFFFF}, {s, 0x205}, 2);
    Check(pc::read8(s, 0xFFFF) == 6 && pc::read8(s, 0x0000) == 7, "copy wraps its destination");

    static uint8_t object[4] = {1, 2, 3, 4};
    pc::FarPointer at = pc::addressOf(object, sizeof object);
    pc::write8(at.segment, uint16_t(at.offset + 2), 0x55);
    Check(pc::read8(at.segment, at.offset) == 1, "addressOf reaches the object");
    pc::copy({s, 0x300}, at, 4);
    Check(pc::read8(s, 0x302) == 0x55, "copy reads from a program object");
}

void CheckInterrupts() {
    pc::Registers version = Dos(0x3000);
    Check(version.al() >= 3, "INT 21h AH=30h gives DOS 3 or later");

    // Carry and AX come back: opening a file that is not there.
    static const char missing[] = "NOSUCH.$$$";
    pc::FarPointer name = pc::addressOf(missing, sizeof missing);
    pc::Registers open{};
    open.ax = 0x3D00;
    open.ds = name.segment;
    open.dx = name.offset;
    pc::interrupt(0x21, open);
    Check(open.carry() && open.ax != 0 && open.ax != 0x3D00, "a failed DOS call sets carry and AX");

    // ES:BX and DS:DX both ways: the vector of 1Ch read, and a vector of our own set.
    pc::Registers tick = Dos(0x351C);
    Check(tick.es != 0 || tick.bx != 0, "INT 21h AH=35h returns ES:BX");
}

volatile uint16_t handlerCalls = 0;
void CountCall() {
    handlerCalls = uint16_t(handlerCalls + 1);
}

// A handler of the program's own on a free vector, reached by INT: the registers of the
// interrupted code survive it.
void CheckHandler() {
    constexpr uint8_t vector = 0x66;
    pc::Registers old = Dos(uint16_t(0x3500 | vector));
    pc::FarPointer handler = pc::handlerAddress(CountCall);
    pc::Registers set{};
    set.ax = uint16_t(0x2500 | vector);
    set.ds = handler.segment;
    set.dx = handler.offset;
    pc::interrupt(0x21, set);
    pc::Registers r{};
    r.ax = 0x1111;
    r.bx = 0x2222;
    r.cx = 0x3333;
    r.dx = 0x4444;
    r.si = 0x5555;
    r.di = 0x6666;
    r.bp = 0x7777;
    pc::interrupt(vector, r);
    pc::interrupt(vector, r);
    Check(handlerCalls == 2, "INT reaches the program's own handler each time");
    Check(r.ax == 0x1111 && r.bx == 0x2222 && r.cx == 0x3333 && r.dx == 0x4444 && r.si == 0x5555 &&
              r.di == 0x6666 && r.bp == 0x7777,
          "the program's handler keeps the registers");
    pc::Registers back{};
    back.ax = uint16_t(0x2500 | vector);
    back.ds = old.es;
    back.dx = old.bx;
    pc::interrupt(0x21, back);
}

// Two functions of different bodies, so that no linker folds them into one.
volatile uint8_t placeReached;
__attribute__((noinline)) void FirstPlace() {
    placeReached = 1;
}
__attribute__((noinline)) void SecondPlace() {
    placeReached = 2;
}

// The PSP DOS gave the program, and the places of its code in the load image after it.
void CheckProgramPlace() {
    uint16_t psp = pc::programPsp();
    Check(psp == Dos(0x6200).bx, "programPsp is the PSP that AH=62h names");
    Check(pc::read8(psp, 0) == 0xCD && pc::read8(psp, 1) == 0x20, "the PSP begins with INT 20h");
    auto first = reinterpret_cast<uintptr_t>(FirstPlace);
    auto second = reinterpret_cast<uintptr_t>(SecondPlace);
    pc::FarPointer a = pc::codeAddress(reinterpret_cast<const void*>(first));
    pc::FarPointer b = pc::codeAddress(reinterpret_cast<const void*>(second));
    Check(a.segment == uint16_t(psp + 0x10) && b.segment == a.segment,
          "codeAddress gives the load image's segment, PSP + 10h");
    Check(uint16_t(b.offset - a.offset) == uint16_t(second - first),
          "codeAddress keeps the distance between two places");
}

void CheckPorts() {
    // The CRTC's cursor location high register, read back, at the port the BIOS data area
    // names (3D4h for colour cards, 3B4h for monochrome ones).
    uint16_t index = pc::read16(0x0040, 0x0063);
    uint16_t data = uint16_t(index + 1);
    pc::out8(index, 0x0E);
    uint8_t saved = pc::in8(data);
    pc::out8(data, 0x05);
    Check(pc::in8(data) == 0x05, "out8 and in8 reach the CRTC");
    pc::out16(index, uint16_t(saved << 8 | 0x0E));
    Check(pc::in8(data) == saved, "out16 writes index and data");
}

} // namespace

void RunBindingCheck() {
    // The program's memory block shrinks to what it occupies, leaving the rest to DOS.
    pc::Registers shrink{};
    shrink.ax = 0x4A00;
    shrink.bx = pc::programParagraphs();
    shrink.es = pc::programPsp();
    pc::interrupt(0x21, shrink);
    Check(!shrink.carry(), "DOS fits the memory block to the program");
    uint16_t block = AllocateBlock(0x1100);
    Check(block != 0, "DOS gives a block of 68 KB");
    if (block != 0) CheckMemory(block);
    CheckInterrupts();
    CheckHandler();
    CheckProgramPlace();
    CheckPorts();
    Print(failures == 0 ? "machine interface: all checks passed"
                        : "machine interface: checks failed");
    pc::Registers end{};
    end.ax = uint16_t(0x4C00 | failures);
    pc::interrupt(0x21, end);
    for (;;)
        pc::idle();
}

} // namespace bindcheck
