#include "platform/frontend/stop_signals.h"

#include <csignal>
#include <iterator>
#include <string>

namespace vpc {

namespace {

// The signals a user, a terminal or a session sends to stop a program.
constexpr int stopSignals[] = {SIGHUP, SIGINT, SIGTERM};
constexpr std::size_t stopSignalCount = std::size(stopSignals);

volatile std::sig_atomic_t noted = 0;
struct sigaction previousActions[stopSignalCount] = {};

extern "C" void noteStopSignal(int signal) {
    noted = signal;
}

const char* signalName(int signal) {
    switch (signal) {
    case SIGHUP:
        return "SIGHUP";
    case SIGINT:
        return "SIGINT";
    default:
        return "SIGTERM";
    }
}

} // namespace

StopSignals::StopSignals() {
    noted = 0;
    struct sigaction action {};
    action.sa_handler = noteStopSignal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < stopSignalCount; ++i)
        sigaction(stopSignals[i], &action, &previousActions[i]);
}

StopSignals::~StopSignals() {
    for (std::size_t i = 0; i < stopSignalCount; ++i)
        sigaction(stopSignals[i], &previousActions[i], nullptr);
}

void stopOnSignal(Machine& machine) {
    int signal = noted;
    if (signal == 0) return;
    noted = 0;
    machine.powerOff(128 + signal, std::string("stopped by ") + signalName(signal));
}

} // namespace vpc
