// The machine interface on a real PC under DOS: ports, memory through FS (a segment
// register the compiler never uses), interrupts off and on. Interrupts and far calls with
// a whole register set go through the doors in machine.S.
#include "platform/pc.h"
#include "platform/realdos/start.h"

extern "C" {
void vpc_dos_interrupt(pc::Registers* registers, uint32_t vector);
void vpc_dos_far_call(pc::Registers* registers, uint32_t routine);
void vpc_handler_entry0();
void vpc_handler_entry1();
void vpc_handler_entry2();
void vpc_handler_entry3();
// Read by the handler entries: the C++ function of each slot, and the handlers' stack.
void (*vpc_handlers[4])() = {};
uint8_t vpc_handler_stack[512];
extern uint8_t vpc_handler_stack_top[];
}
asm(".globl vpc_handler_stack_top\n\t.set vpc_handler_stack_top, vpc_handler_stack + 512");

namespace realdos {
uint16_t pspSegment = 0;
uint16_t stackTop = 0;
} // namespace realdos

namespace pc {

namespace {

uint16_t DataSegment() {
    uint16_t ds;
    asm volatile("movw %%ds, %0" : "=r"(ds));
    return ds;
}

uint16_t CodeSegment() {
    uint16_t cs;
    asm volatile("movw %%cs, %0" : "=r"(cs));
    return cs;
}

// The offset goes in a 32-bit register (upper half 0) for the 32-bit addressing gcc uses.
uint32_t Near(uint16_t offset) {
    return offset;
}

} // namespace

uint8_t in8(uint16_t port) {
    uint8_t value;
    asm volatile("inb %w1, %b0" : "=a"(value) : "Nd"(port));
    return value;
}

uint16_t in16(uint16_t port) {
    uint16_t value;
    asm volatile("inw %w1, %w0" : "=a"(value) : "Nd"(port));
    return value;
}

void out8(uint16_t port, uint8_t value) {
    asm volatile("outb %b0, %w1" : : "a"(value), "Nd"(port));
}

void out16(uint16_t port, uint16_t value) {
    asm volatile("outw %w0, %w1" : : "a"(value), "Nd"(port));
}

void interrupt(uint8_t vector, Registers& registers) {
    vpc_dos_interrupt(&registers, vector);
}

void farCall(FarPointer routine, Registers& registers) {
    vpc_dos_far_call(&registers, uint32_t(routine.segment) << 16 | routine.offset);
}

uint8_t read8(uint16_t segment, uint16_t offset) {
    uint8_t value;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%k2), %b0"
                 : "=q"(value)
                 : "r"(segment), "r"(Near(offset))
                 : "memory");
    return value;
}

// A word at offset FFFFh takes its high byte from offset 0 of the same segment.
uint16_t read16(uint16_t segment, uint16_t offset) {
    if (offset == 0xFFFF) return uint16_t(read8(segment, offset) | read8(segment, 0) << 8);
    uint16_t value;
    asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%k2), %w0"
                 : "=r"(value)
                 : "r"(segment), "r"(Near(offset))
                 : "memory");
    return value;
}

void write8(uint16_t segment, uint16_t offset, uint8_t value) {
    asm volatile("movw %w0, %%fs\n\tmovb %b2, %%fs:(%k1)"
                 :
                 : "r"(segment), "r"(Near(offset)), "q"(value)
                 : "memory");
}

void write16(uint16_t segment, uint16_t offset, uint16_t value) {
    if (offset == 0xFFFF) {
        write8(segment, offset, uint8_t(value));
        write8(segment, 0, uint8_t(value >> 8));
        return;
    }
    asm volatile("movw %w0, %%fs\n\tmovw %w2, %%fs:(%k1)"
                 :
                 : "r"(segment), "r"(Near(offset)), "r"(value)
                 : "memory");
}

// The string instructions in 16-bit code count in DI, SI and CX, so offsets wrap inside
// the segment by themselves.
void fill8(uint16_t segment, uint16_t offset, uint8_t value, uint16_t count) {
    uint32_t di = offset, cx = count;
    asm volatile("pushw %%es\n\tmovw %w2, %%es\n\trep stosb\n\tpopw %%es"
                 : "+D"(di), "+c"(cx)
                 : "r"(segment), "a"(value)
                 : "memory");
}

void copy(FarPointer destination, FarPointer source, uint16_t count) {
    uint32_t di = destination.offset, si = source.offset, cx = count;
    asm volatile("pushw %%ds\n\tpushw %%es\n\tmovw %w3, %%es\n\tmovw %w4, %%ds\n\t"
                 "rep movsb\n\tpopw %%es\n\tpopw %%ds"
                 : "+D"(di), "+S"(si), "+c"(cx)
                 : "a"(destination.segment), "d"(source.segment)
                 : "memory");
}

FarPointer addressOf(const void* object, uint16_t) {
    return FarPointer{DataSegment(), uint16_t(reinterpret_cast<uintptr_t>(object))};
}

FarPointer handlerAddress(void (*handler)()) {
    static void (*const entries[4])() = {vpc_handler_entry0, vpc_handler_entry1, vpc_handler_entry2,
                                         vpc_handler_entry3};
    unsigned slot = 0;
    while (slot < 3 && vpc_handlers[slot] != nullptr && vpc_handlers[slot] != handler)
        ++slot;
    vpc_handlers[slot] = handler;
    return FarPointer{CodeSegment(), uint16_t(reinterpret_cast<uintptr_t>(entries[slot]))};
}

void disableInterrupts() {
    asm volatile("cli" : : : "memory");
}

void enableInterrupts() {
    asm volatile("sti" : : : "memory");
}

// A real PC's time passes by itself; busy-wait loops only must not be optimised away.
void idle() {
    asm volatile("" : : : "memory");
}

uint16_t programParagraphs() {
    return uint16_t(DataSegment() - realdos::pspSegment + (uint32_t(realdos::stackTop) + 15) / 16);
}

uint16_t programPsp() {
    return realdos::pspSegment;
}

// The code is linked at offset 0 of its segment, so a code address is its offset in CS.
FarPointer codeAddress(const void* place) {
    return FarPointer{CodeSegment(), uint16_t(reinterpret_cast<uintptr_t>(place))};
}

} // namespace pc
