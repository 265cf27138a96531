#include "platform/frontend/headless_front_end.h"

#include "platform/frontend/stop_signals.h"

namespace vpc {

void HeadlessFrontEnd::onRetrace(Machine& machine) {
    shots_.onRetrace(machine);
    stopOnSignal(machine);
}

void HeadlessFrontEnd::waitForInput(Machine& machine) {
    if (!keys_.remaining())
        machine.powerOff(stoppedExitCode, "the program waits for a key and no scripted key is left "
                                          "(give one with --keys=T:KEY)");
    machine.clock.advanceTo(machine.clock.nextEventNs());
}

} // namespace vpc
