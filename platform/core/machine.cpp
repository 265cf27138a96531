#include "platform/core/machine.h"

#include "platform/core/timing.h"

#include <algorithm>
#include <cstdio>

namespace vpc {

Machine::Machine() = default;
Machine::~Machine() = default;

pc::FarPointer Machine::vector(uint8_t number) {
    uint32_t at = uint32_t(number) * 4;
    return pc::FarPointer{memory.read16(at + 2), memory.read16(at)};
}

void Machine::setVector(uint8_t number, pc::FarPointer target) {
    uint32_t at = uint32_t(number) * 4;
    memory.write16(at, target.offset);
    memory.write16(at + 2, target.segment);
}

void Machine::interrupt(uint8_t number, pc::Registers& registers) {
    clock.advance(timing::farCallNs);
    routines.call(vector(number), registers);
}

void Machine::farCall(pc::FarPointer target, pc::Registers& registers) {
    clock.advance(timing::farCallNs);
    routines.call(target, registers);
}

void Machine::enableInterrupts() {
    interruptsEnabled_ = true;
    if (!pendingInterrupts_.empty() && !servingHardwareInterrupt_) deliverPending();
}

// A hardware interrupt runs between two of the program's accesses, with the interrupt flag
// cleared as the processor does on entry; the handler may set it again. Requests that come
// while one is served wait, as the interrupt controller holds them until the end.
void Machine::requestInterrupt(uint8_t number) {
    if (!interruptsEnabled_ || servingHardwareInterrupt_) {
        if (std::find(pendingInterrupts_.begin(), pendingInterrupts_.end(), number) ==
            pendingInterrupts_.end())
            pendingInterrupts_.push_back(number);
        return;
    }
    servingHardwareInterrupt_ = true;
    interruptsEnabled_ = false;
    pc::Registers registers{};
    registers.flags = pc::interruptFlag;
    try {
        interrupt(number, registers);
    } catch (...) {
        servingHardwareInterrupt_ = false;
        interruptsEnabled_ = true;
        throw;
    }
    servingHardwareInterrupt_ = false;
    interruptsEnabled_ = true; // IRET restores the flag the interrupted code had: set
    if (!pendingInterrupts_.empty()) deliverPending();
}

void Machine::deliverPending() {
    while (!pendingInterrupts_.empty() && interruptsEnabled_ && !servingHardwareInterrupt_) {
        uint8_t number = pendingInterrupts_.front();
        pendingInterrupts_.erase(pendingInterrupts_.begin());
        requestInterrupt(number);
    }
}

// A handler keeps the address it was first given, in the code segment of the program that
// was running then.
pc::FarPointer Machine::registerProgramHandler(void (*handler)()) {
    for (const ProgramHandler& known : programHandlers_)
        if (known.handler == handler) return known.address;
    pc::FarPointer at{programCodeSegment_, uint16_t(0x10 + programHandlers_.size() * 16)};
    programHandlers_.push_back({handler, at});
    routines.install(at, [handler](pc::Registers&) { handler(); });
    return at;
}

// Program objects live in host memory; services reach them through the E000h window,
// whose pages are pointed at the host pages holding the object. Mappings are handed out
// round-robin, so an address stays good for the next few calls.
pc::FarPointer Machine::mapProgramData(const void* object, uint16_t size) {
    constexpr uint32_t windowPages = programDataWindowSize / AddressSpace::pageSize;
    auto address = reinterpret_cast<uintptr_t>(object);
    uintptr_t hostPage = address & ~uintptr_t(AddressSpace::pageSize - 1);
    uint32_t inPage = uint32_t(address - hostPage);
    uint32_t pages = (inPage + size + AddressSpace::pageSize - 1) / AddressSpace::pageSize;
    if (pages == 0) pages = 1;
    if (pages > windowPages) powerOff(70, "a program object too large to lend to a service");
    if (nextDataPage_ + pages > windowPages) nextDataPage_ = 0;
    uint32_t base = programDataWindow + nextDataPage_ * AddressSpace::pageSize;
    memory.mapDirect(base, pages * AddressSpace::pageSize, reinterpret_cast<uint8_t*>(hostPage),
                     true, 0);
    pc::FarPointer at{uint16_t(base >> 4), uint16_t(inPage)};
    nextDataPage_ += pages;
    return at;
}

void Machine::setDisplayAdapter(std::unique_ptr<DisplayAdapter> adapter) {
    display_ = std::move(adapter);
    display_->attach(*this);
}

void Machine::waitForInput() {
    if (!frontEnd_) powerOff(stoppedExitCode, "the program waits for a key and no key can come");
    frontEnd_->waitForInput(*this);
}

void Machine::startWatchingDisplayUse() {
    displayUsed_ = false;
    modeSetsAtStart_ = display_ ? display_->modeSetCount() : 0;
}

// A mode set counts however it was made (INT 10h, VESA, a program's own register writes
// through the BIOS of a card); the power-on mode set came before the program.
bool Machine::displayUsed() const {
    return displayUsed_ || (display_ && display_->modeSetCount() != modeSetsAtStart_);
}

void Machine::startDisplayEvents() {
    if (!display_) return;
    if (!retraceTimerAdded_) {
        retraceTimer_ = clock.addTimer([this] {
            if (frontEnd_) frontEnd_->onRetrace(*this);
            scheduleRetrace();
        });
        retraceTimerAdded_ = true;
    }
    scheduleRetrace();
}

// The next start of vertical retrace after now, counted from the mode's frame origin.
void Machine::scheduleRetrace() {
    const DisplayTiming& t = display_->timing();
    uint64_t origin = display_->frameOriginNs();
    uint64_t offset = uint64_t(t.retraceStartLine) * t.lineNs;
    uint64_t now = clock.nowNs();
    uint64_t frame = now < origin + offset ? 0 : (now - origin - offset) / t.frameNs + 1;
    clock.schedule(retraceTimer_, origin + offset + frame * t.frameNs);
}

void Machine::transferState(StateIo& io) {
    memory.transferState(io);
    clock.transferState(io);
    io.field(interruptsEnabled_);
    io.field(servingHardwareInterrupt_);
    io.vector(pendingInterrupts_);
    io.vector(programHandlers_);
    io.field(programCodeSegment_);
    io.field(nextDataPage_);
    io.field(retraceTimer_);
    io.field(retraceTimerAdded_);
    io.field(displayUsed_);
    io.field(modeSetsAtStart_);
    if (display_) display_->transferState(io);
}

void Machine::powerOff(int status, std::string message) {
    throw PowerOff{status, std::move(message)};
}

} // namespace vpc
