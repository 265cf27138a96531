#include "platform/dos/dos.h"

#include "platform/core/timing.h"

#include <cstdio>

namespace vpc {

namespace {

void writeToStdout(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void writeToStderr(std::string_view line) {
    std::fprintf(stderr, "DOS: %.*s\n", int(line.size()), line.data());
}

constexpr uint8_t iretOpcode = 0xCF;

} // namespace

Dos::Dos(Machine& machine, DosConfig config)
    : machine_(machine), config_(std::move(config)),
      console_(machine, config_.consoleSink ? config_.consoleSink : writeToStdout,
               config_.consoleMirror),
      driveC_(config_.driveC), arena_(machine.memory, firstMemoryBlock, memoryTop) {
    if (!config_.warningSink) config_.warningSink = writeToStderr;
    installServices();
    installVectors();
}

void Dos::installVectors() {
    RoutineTable& routines = machine_.routines;
    routines.install(terminateEntry, [this](pc::Registers&) { terminate(0, Termination::normal); });
    routines.install(serviceEntry, [this](pc::Registers& r) { service(r); });
    // The default Ctrl-C handler ends the program, as COMMAND.COM's does.
    routines.install(breakEntry, [this](pc::Registers&) { terminate(0, Termination::controlC); });
    // The default critical error handler fails the call (AL = 3): there are no disks to retry.
    routines.install(criticalEntry, [](pc::Registers& r) { r.setAl(3); });
    routines.install(fastOutputEntry, [this](pc::Registers& r) { fastOutput(r); });
    // A real IRET at each entry, for programs that look at what a vector points to.
    for (pc::FarPointer entry :
         {terminateEntry, serviceEntry, exitAddress, breakEntry, criticalEntry, fastOutputEntry})
        poke8(entry.segment, entry.offset, iretOpcode);
    machine_.setVector(0x20, terminateEntry);
    machine_.setVector(0x21, serviceEntry);
    machine_.setVector(0x22, exitAddress);
    machine_.setVector(0x23, breakEntry);
    machine_.setVector(0x24, criticalEntry);
    machine_.setVector(0x29, fastOutputEntry);
}

void Dos::installServices() {
    services_[0x00] = &Dos::endProgram;
    services_[0x01] = &Dos::readWithEcho;
    services_[0x02] = &Dos::writeCharacter;
    services_[0x06] = &Dos::directConsole;
    services_[0x07] = &Dos::readRaw;
    services_[0x08] = &Dos::readWithoutEcho;
    services_[0x09] = &Dos::writeString;
    services_[0x0A] = &Dos::bufferedInput;
    services_[0x0B] = &Dos::inputStatus;
    services_[0x0C] = &Dos::flushAndRead;
    services_[0x25] = &Dos::setVector;
    services_[0x29] = &Dos::parseFileName;
    services_[0x2C] = &Dos::getTime;
    services_[0x30] = &Dos::getVersion;
    services_[0x33] = &Dos::breakState;
    services_[0x35] = &Dos::getVector;
    services_[0x3F] = &Dos::readHandle;
    services_[0x40] = &Dos::writeHandle;
    services_[0x44] = &Dos::ioctl;
    services_[0x48] = &Dos::allocate;
    services_[0x49] = &Dos::release;
    services_[0x4A] = &Dos::resize;
    services_[0x4B] = &Dos::exec;
    services_[0x4C] = &Dos::exitProcess;
    services_[0x4D] = &Dos::returnCode;
    services_[0x50] = &Dos::setPsp;
    services_[0x51] = &Dos::getPsp;
    services_[0x62] = &Dos::getPsp;
}

// INT 21h. Text a call wrote reaches the host when the call returns.
void Dos::service(pc::Registers& r) {
    machine_.clock.advance(timing::dosServiceNs);
    uint8_t function = r.ah();
    bool consoleFunction = function >= 0x01 && function <= 0x0C;
    bool checksBreak = consoleFunction ? function != 0x06 && function != 0x07
                                       : breakChecking_ && function != 0x4C && function != 0x33;
    if (checksBreak) checkBreakKey();
    Service s = services_[function];
    if (s)
        (this->*s)(r);
    else
        unsupported(r);
    console_.flush();
}

void Dos::unsupported(pc::Registers& r) {
    uint8_t function = r.ah();
    if (warnedFunctions_.insert(function).second) {
        char line[80];
        std::snprintf(line, sizeof line,
                      "INT 21h function %02Xh is not supported here (carry set, AX = 1)", function);
        warn(line);
    }
    fail(r, 1);
}

void Dos::warn(const std::string& message) {
    config_.warningSink(message);
}

void Dos::succeed(pc::Registers& r) {
    r.flags &= uint16_t(~pc::carryFlag);
}

void Dos::fail(pc::Registers& r, uint16_t error) {
    r.flags |= pc::carryFlag;
    r.ax = error;
}

uint8_t Dos::peek8(uint16_t segment, uint16_t offset) {
    return machine_.memory.read8(AddressSpace::linear(segment, offset));
}

uint16_t Dos::peek16(uint16_t segment, uint16_t offset) {
    return uint16_t(peek8(segment, offset) | peek8(segment, uint16_t(offset + 1)) << 8);
}

void Dos::poke8(uint16_t segment, uint16_t offset, uint8_t value) {
    machine_.memory.write8(AddressSpace::linear(segment, offset), value);
}

void Dos::poke16(uint16_t segment, uint16_t offset, uint16_t value) {
    poke8(segment, offset, uint8_t(value));
    poke8(segment, uint16_t(offset + 1), uint8_t(value >> 8));
}

} // namespace vpc
