#include "showpic/wait.h"

#include "showpic/options.h"

namespace showpic {

volatile uint16_t tickCount = 0;
pc::FarPointer savedTickVector{};

namespace {

constexpr uint8_t tickVector = 0x1C;

// DOS AH=35h: the vector in ES:BX.
pc::FarPointer GetTickVector() {
    pc::Registers r{};
    r.ax = uint16_t(0x3500 | tickVector);
    pc::interrupt(0x21, r);
    return {r.es, r.bx};
}

// DOS AH=25h: the vector from DS:DX.
void SetTickVector(pc::FarPointer handler) {
    pc::Registers r{};
    r.ax = uint16_t(0x2500 | tickVector);
    r.ds = handler.segment;
    r.dx = handler.offset;
    pc::interrupt(0x21, r);
}

} // namespace

void HoldPicture() {
    if (waitSeconds == waitForKey) {
        pc::Registers r{};
        r.ax = 0x0000; // waits for a key and takes it out of the buffer
        pc::interrupt(0x16, r);
        exitCode = r.al();
    } else if (waitSeconds != 0) {
        TimedWait();
    }
}

// Each vector access runs with interrupts off, so that no tick finds it half written. The
// handler is in place before the count is set; a tick in between finds 0 and does nothing.
void TimedWait() {
    pc::disableInterrupts();
    pc::FarPointer old = GetTickVector();
    pc::enableInterrupts();
    savedTickVector = old;

    pc::disableInterrupts();
    SetTickVector(pc::handlerAddress(TickHandler));
    pc::enableInterrupts();

    tickCount = uint16_t(waitSeconds * ticksPerSecond);
    while (tickCount != 0)
        pc::idle();

    pc::disableInterrupts();
    SetTickVector(savedTickVector);
    pc::enableInterrupts();
}

// A key is only looked at (AH=01h), never read, so it stays for whoever reads the keyboard
// next. Setting the count to 1 lets this tick's decrement end the wait. The previous
// handler on 1Ch is not called. (Registers are the machine's own here; the DOS build saves
// the ones it uses.)
void TickHandler() {
    pc::enableInterrupts(); // the keyboard and the rest are served meanwhile
    if (tickCount == 0) return;
    if (keyEndsWait != 0) {
        pc::Registers r{};
        r.ax = 0x0100;
        pc::interrupt(0x16, r);
        if (!r.zero()) {
            tickCount = 1;
            exitCode = r.al();
        }
    }
    tickCount = uint16_t(tickCount - 1);
}

} // namespace showpic
