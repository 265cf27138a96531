// The viewer with a probe in front of its interrupts that measures how much of its 512-byte
// stack it uses: at its first interrupt the unused part is filled with a pattern, and at
// its end (INT 21h AH=4Ch) the bytes still holding it are counted. The probe prints the
// bytes used and ends with exit code 0 when at least a quarter of the stack stayed unused,
// 1 when not (a real BIOS or an interrupt handler may need more than DOSBox's do).
// Freestanding: built for DOS.
#if !defined(__i386__)
#error "the stack probe reads the 386's stack pointer: it is built for DOS only"
#endif

#include "platform/pc.h"
#include "platform/realdos/start.h"
#include "showpic/picture.h"

extern "C" void __real__ZN2pc9interruptEhRNS_9RegistersE(uint8_t vector, pc::Registers& r);

namespace {

constexpr uint8_t pattern = 0xA5;
constexpr uint16_t leastUnused = showpic::stackSize / 4;
bool filled = false;

uint16_t StackPointer() {
    uint32_t esp;
    asm volatile("movl %%esp, %0" : "=r"(esp));
    return uint16_t(esp);
}

uint8_t* StackBottom() {
    return reinterpret_cast<uint8_t*>(uintptr_t(realdos::stackTop - showpic::stackSize));
}

void FillUnusedStack() {
    uint8_t* end = reinterpret_cast<uint8_t*>(uintptr_t(StackPointer() - 64));
    for (volatile uint8_t* p = StackBottom(); p < end; ++p)
        *p = pattern;
}

uint16_t UnusedStack() {
    uint16_t unused = 0;
    for (const volatile uint8_t* p = StackBottom(); unused < showpic::stackSize && *p == pattern;
         ++p)
        ++unused;
    return unused;
}

void PrintUsed(uint16_t used) {
    static char text[] = "stack used: 000 bytes\r\n$";
    text[12] = char('0' + used / 100);
    text[13] = char('0' + used / 10 % 10);
    text[14] = char('0' + used % 10);
    pc::FarPointer at = pc::addressOf(text, sizeof text);
    pc::Registers r{};
    r.ax = 0x0900;
    r.ds = at.segment;
    r.dx = at.offset;
    __real__ZN2pc9interruptEhRNS_9RegistersE(0x21, r);
}

} // namespace

extern "C" void __wrap__ZN2pc9interruptEhRNS_9RegistersE(uint8_t vector, pc::Registers& r) {
    if (!filled) {
        filled = true;
        FillUnusedStack();
    }
    if (vector == 0x21 && r.ah() == 0x4C) {
        uint16_t unused = UnusedStack();
        PrintUsed(uint16_t(showpic::stackSize - unused));
        r.ax = unused >= leastUnused ? 0x4C00 : 0x4C01;
    }
    __real__ZN2pc9interruptEhRNS_9RegistersE(vector, r);
}
