// Keys typed by a script (--keys) at given virtual moments.
#pragma once

#include "platform/core/machine.h"
#include "platform/frontend/key_queue.h"

#include <cstdint>
#include <vector>

namespace vpc {

struct ScriptedKey {
    uint64_t atNs = 0;
    uint16_t biosKey = 0; // scan code << 8 | character, as the keyboard BIOS stores it
};

class ScriptedKeys {
  public:
    // Keys must be sorted by time; each is typed into `queue` at its moment.
    ScriptedKeys(Machine& machine, std::vector<ScriptedKey> keys, KeyQueue& queue);

    // True while a key of the script has yet to come.
    bool remaining() const { return next_ < keys_.size(); }

  private:
    void arm();

    Machine& machine_;
    std::vector<ScriptedKey> keys_;
    KeyQueue& queue_;
    std::size_t next_ = 0;
    VirtualClock::TimerId timer_;
};

} // namespace vpc
