// SHOWPIC.EXE: the viewer on a real PC, from the start code to the viewer's own end.
#include "platform/pc.h"
#include "platform/realdos/start.h"
#include "showpic/options.h"
#include "showpic/picture.h"

namespace {
constexpr uint16_t memoryTopOffset = 0x0002; // PSP: the paragraph past the memory block
} // namespace

extern "C" [[noreturn]] void vpc_dos_start_viewer(uint32_t psp, uint32_t stackTop,
                                                  uint32_t codeSegment, uint32_t stackSegment,
                                                  uint32_t stackPointer) {
    realdos::pspSegment = uint16_t(psp);
    realdos::stackTop = uint16_t(stackTop);
    showpic::startRegisters = {uint16_t(codeSegment), uint16_t(stackSegment),
                               uint16_t(stackPointer)};
    // DOS keeps no record of the file's size in memory: the pixel lines end at the latest
    // where the memory block does.
    uint16_t memoryTop = pc::read16(uint16_t(psp), memoryTopOffset);
    showpic::loadImageSize = uint32_t(uint16_t(memoryTop - codeSegment)) * 16;
    showpic::RunViewer(); // ends through DOS
    for (;;) {
    }
}
