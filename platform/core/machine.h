// The virtual PC: clock, memory, ports, interrupt vectors and the built-in routines behind
// them, plus the devices plugged in (display adapter, BIOS, DOS). One instance per run.
#pragma once

#include "platform/core/address_space.h"
#include "platform/core/display_adapter.h"
#include "platform/core/io_bus.h"
#include "platform/core/routines.h"
#include "platform/core/state_io.h"
#include "platform/core/virtual_clock.h"
#include "platform/pc.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vpc {

// What the machine asks of the front-end that runs it.
class FrontEnd {
  public:
    virtual ~FrontEnd() = default;
    // At the start of every vertical retrace (the picture is complete).
    virtual void onRetrace(Machine& machine) = 0;
    // The program waits for a key and none is buffered: let time pass until one may come.
    virtual void waitForInput(Machine& machine) = 0;
};

// Why the machine was switched off by the host rather than by the program.
inline constexpr int stoppedExitCode = 124;

// Thrown when the program ends (INT 21h AH=4Ch); the runner catches it.
struct ProgramExit {
    uint8_t code;
};

// Thrown when the machine is switched off before the program ended (--until, a key wait
// that can never end); the host process exits with status.
struct PowerOff {
    int status;
    std::string message;
};

class Machine {
  public:
    Machine();
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    VirtualClock clock;
    AddressSpace memory{clock};
    IoBus io{clock};
    RoutineTable routines;

    // Interrupt vectors in the table at 0000:0000.
    pc::FarPointer vector(uint8_t number);
    void setVector(uint8_t number, pc::FarPointer target);

    // INT n and CALL FAR from the program (or from a built-in routine).
    void interrupt(uint8_t number, pc::Registers& registers);
    void farCall(pc::FarPointer target, pc::Registers& registers);

    // The interrupt flag and hardware interrupt requests. A request made while the flag is
    // clear (or while another hardware interrupt is being served) waits until it is set.
    bool interruptsEnabled() const { return interruptsEnabled_; }
    void disableInterrupts() { interruptsEnabled_ = false; }
    void enableInterrupts();
    void requestInterrupt(uint8_t number);

    // Program handlers and program data made visible at far addresses.
    pc::FarPointer registerProgramHandler(void (*handler)());
    pc::FarPointer mapProgramData(const void* object, uint16_t size);
    // The segment of the running program's load image, PSP + 10h (DOS sets it).
    void setProgramCodeSegment(uint16_t segment) { programCodeSegment_ = segment; }
    uint16_t programCodeSegment() const { return programCodeSegment_; }

    // Devices.
    void setDisplayAdapter(std::unique_ptr<DisplayAdapter> adapter);
    DisplayAdapter& display() { return *display_; }
    bool hasDisplay() const { return display_ != nullptr; }

    void setFrontEnd(FrontEnd* frontEnd) { frontEnd_ = frontEnd; }
    FrontEnd* frontEnd() const { return frontEnd_; }

    // Lets time pass while the program waits for a key with nothing in the buffer.
    void waitForInput();

    // Whether the program has shown anything since it started: set a mode, or written to
    // the screen through the video BIOS or display memory. Text that reaches the screen
    // only through DOS's console does not count, so a program that just prints opens no
    // window. startWatchingDisplayUse() is called as the program starts.
    void startWatchingDisplayUse();
    void noteDisplayUse() { displayUsed_ = true; }
    bool displayUsed() const;

    // Starts the retrace events of the display (call after the adapter is attached).
    void startDisplayEvents();

    [[noreturn]] void powerOff(int status, std::string message);

    // Everything of the machine that changes as it runs, for a snapshot (see StateIo):
    // memory and its page table, the clock and its timers, the interrupt state, program
    // handlers and lent data pages, and the display adapter. The built-in routines are not
    // bytes: a snapshot copies `routines` whole. Ports are claimed only as devices attach,
    // and the front-end belongs to whoever runs the machine; neither is part of it.
    void transferState(StateIo& io);

    // The window at E000h where program objects are mapped for services to see.
    static constexpr uint32_t programDataWindow = 0xE0000;
    static constexpr uint32_t programDataWindowSize = 0x10000;

  private:
    void deliverPending();
    void scheduleRetrace();

    bool interruptsEnabled_ = true;
    bool servingHardwareInterrupt_ = false;
    std::vector<uint8_t> pendingInterrupts_;
    struct ProgramHandler {
        void (*handler)();
        pc::FarPointer address;
    };
    std::vector<ProgramHandler> programHandlers_;
    uint16_t programCodeSegment_ = 0x1000;
    uint32_t nextDataPage_ = 0;
    std::unique_ptr<DisplayAdapter> display_;
    FrontEnd* frontEnd_ = nullptr;
    VirtualClock::TimerId retraceTimer_ = 0;
    bool retraceTimerAdded_ = false;
    bool displayUsed_ = false;
    uint32_t modeSetsAtStart_ = 0;
};

} // namespace vpc
