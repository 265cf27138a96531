// The machine interface for programs running on the hosted virtual PC.
#include "platform/core/machine.h"
#include "platform/core/timing.h"
#include "platform/hosted/binding.h"
#include "platform/hosted/display_use.h"
#include "platform/pc.h"

namespace vpc {
namespace {
Machine* bound = nullptr;
} // namespace
void bindMachine(Machine* machine) {
    bound = machine;
}
Machine& boundMachine() {
    return *bound;
}
} // namespace vpc

namespace {

// Where the linker put the start of the executable's image: with it a code address
// becomes the offset nm shows, wherever the image was loaded. WebAssembly's code has no
// addresses in memory; what stands for one there is its offset already.
#if defined(__wasm__)
uintptr_t imageStart() {
    return 0;
}
#else
extern "C" const char __executable_start[];
uintptr_t imageStart() {
    return reinterpret_cast<uintptr_t>(__executable_start);
}
#endif

} // namespace

namespace pc {

using vpc::AddressSpace;

uint8_t in8(uint16_t port) {
    return vpc::bound->io.in8(port);
}
uint16_t in16(uint16_t port) {
    return vpc::bound->io.in16(port);
}
void out8(uint16_t port, uint8_t value) {
    vpc::bound->io.out8(port, value);
}
void out16(uint16_t port, uint16_t value) {
    vpc::bound->io.out16(port, value);
}

void interrupt(uint8_t vector, Registers& registers) {
    if (vector == 0x10 && vpc::videoCallShows(registers)) vpc::bound->noteDisplayUse();
    vpc::bound->interrupt(vector, registers);
}
void farCall(FarPointer routine, Registers& registers) {
    vpc::bound->farCall(routine, registers);
}

uint8_t read8(uint16_t segment, uint16_t offset) {
    return vpc::bound->memory.read8(AddressSpace::linear(segment, offset));
}
uint16_t read16(uint16_t segment, uint16_t offset) {
    uint8_t low = read8(segment, offset);
    return uint16_t(low | (read8(segment, uint16_t(offset + 1)) << 8));
}
void write8(uint16_t segment, uint16_t offset, uint8_t value) {
    uint32_t linear = AddressSpace::linear(segment, offset);
    if (vpc::isDisplayMemory(linear)) vpc::bound->noteDisplayUse();
    vpc::bound->memory.write8(linear, value);
}
void write16(uint16_t segment, uint16_t offset, uint16_t value) {
    write8(segment, offset, uint8_t(value));
    write8(segment, uint16_t(offset + 1), uint8_t(value >> 8));
}
void fill8(uint16_t segment, uint16_t offset, uint8_t value, uint16_t count) {
    if (vpc::touchesDisplayMemory(segment, offset, count)) vpc::bound->noteDisplayUse();
    vpc::bound->memory.fill(segment, offset, value, count);
}
void copy(FarPointer destination, FarPointer source, uint16_t count) {
    if (vpc::touchesDisplayMemory(destination.segment, destination.offset, count))
        vpc::bound->noteDisplayUse();
    vpc::bound->memory.copy(destination.segment, destination.offset, source.segment, source.offset,
                            count);
}

FarPointer addressOf(const void* object, uint16_t size) {
    return vpc::bound->mapProgramData(object, size);
}
FarPointer handlerAddress(void (*handler)()) {
    return vpc::bound->registerProgramHandler(handler);
}

void disableInterrupts() {
    vpc::bound->disableInterrupts();
}
void enableInterrupts() {
    vpc::bound->enableInterrupts();
}
// The program's code and data are not in the PC's memory: it keeps what a program of its
// kind holds, 64 KB.
uint16_t programParagraphs() {
    return 0x1000;
}

// DOS puts the PSP in the 256 bytes below the load image.
uint16_t programPsp() {
    return uint16_t(vpc::bound->programCodeSegment() - 0x10);
}

FarPointer codeAddress(const void* place) {
    uintptr_t offset = reinterpret_cast<uintptr_t>(place) - imageStart();
    return FarPointer{vpc::bound->programCodeSegment(), uint16_t(offset)};
}

void idle() {
    vpc::bound->clock.advance(vpc::timing::idleNs);
}

} // namespace pc
