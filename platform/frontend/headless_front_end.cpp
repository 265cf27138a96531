#include "platform/frontend/headless_front_end.h"

#include "platform/frontend/stop_signals.h"

namespace vpc {

void HeadlessFrontEnd::onRetrace(Machine& machine) {
    shots_.onRetrace(machine);
    queue_.feed();
    stopOnSignal(machine);
}

void HeadlessFrontEnd::waitForInput(Machine& machine) {
    if (queue_.feed()) return;
    if (!keys_.remaining() && queue_.empty())
        machine.powerOff(stoppedExitCode, "the program waits for a key and no scripted key is left "
                                          "(give one with --keys=T:KEY)");
    machine.clock.advanceTo(machine.clock.nextEventNs());
}

} // namespace vpc
