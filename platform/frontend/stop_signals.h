// SIGHUP, SIGINT and SIGTERM during a run: the handler only notes the signal; the front-end
// switches the machine off at its next chance (a retrace, a wait), so the run ends through the
// same path as --until, with the screenshots at exit taken and the usual statuses 129, 130 and
// 143.
#pragma once

#include "platform/core/machine.h"

namespace vpc {

class StopSignals {
  public:
    StopSignals();  // installs the handlers
    ~StopSignals(); // puts the previous ones back
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
};

// Switches the machine off when a stop signal came: status 128 + the signal's number.
void stopOnSignal(Machine& machine);

} // namespace vpc
