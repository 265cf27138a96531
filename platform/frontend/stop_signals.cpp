#include "platform/frontend/stop_signals.h"

#include <csignal>
#include <string>

namespace vpc {

namespace {

volatile std::sig_atomic_t noted = 0;
struct sigaction previousInterrupt {};
struct sigaction previousTerminate {};

extern "C" void noteStopSignal(int signal) {
    noted = signal;
}

const char* signalName(int signal) {
    return signal == SIGINT ? "SIGINT" : "SIGTERM";
}

} // namespace

StopSignals::StopSignals() {
    noted = 0;
    struct sigaction action {};
    action.sa_handler = noteStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousInterrupt);
    sigaction(SIGTERM, &action, &previousTerminate);
}

StopSignals::~StopSignals() {
    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGTERM, &previousTerminate, nullptr);
}

void stopOnSignal(Machine& machine) {
    int signal = noted;
    if (signal == 0) return;
    noted = 0;
    machine.powerOff(128 + signal, std::string("stopped by ") + signalName(signal));
}

} // namespace vpc
