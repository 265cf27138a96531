#include "platform/frontend/scripted_keys.h"

namespace vpc {

ScriptedKeys::ScriptedKeys(Machine& machine, std::vector<ScriptedKey> keys, KeyQueue& queue)
    : machine_(machine), keys_(std::move(keys)), queue_(queue) {
    timer_ = machine_.clock.addTimer([this] {
        while (remaining() && keys_[next_].atNs <= machine_.clock.nowNs())
            queue_.type(keys_[next_++].biosKey);
        arm();
    });
    arm();
}

void ScriptedKeys::arm() {
    if (remaining())
        machine_.clock.schedule(timer_, keys_[next_].atNs);
    else
        machine_.clock.cancel(timer_);
}

} // namespace vpc
