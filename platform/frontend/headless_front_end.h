// A run without a window: never throttled, so the same options give the same run on any
// host. Waiting for a key skips ahead to the next event; a wait that no scripted key can
// end switches the machine off. Keys the BIOS buffer had no room for go in at each retrace
// and at a key wait, as in the window.
#pragma once

#include "platform/core/machine.h"
#include "platform/frontend/screenshots.h"
#include "platform/frontend/scripted_keys.h"

namespace vpc {

class HeadlessFrontEnd : public FrontEnd {
  public:
    HeadlessFrontEnd(Screenshots& shots, const ScriptedKeys& keys, KeyQueue& queue)
        : shots_(shots), keys_(keys), queue_(queue) {}

    void onRetrace(Machine& machine) override;
    void waitForInput(Machine& machine) override;

  private:
    Screenshots& shots_;
    const ScriptedKeys& keys_;
    KeyQueue& queue_;
};

} // namespace vpc
