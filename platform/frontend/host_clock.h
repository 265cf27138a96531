// The host's real time as the interactive front-ends see it: a monotonic count of
// nanoseconds, and a sleep. Injected, so that pacing can be driven by a test's own clock.
#pragma once

#include <cstdint>

namespace vpc {

class HostClock {
  public:
    virtual ~HostClock() = default;
    virtual uint64_t nowNs() = 0;
    virtual void sleepNs(uint64_t ns) = 0;
};

// The process's monotonic clock.
class SteadyHostClock : public HostClock {
  public:
    uint64_t nowNs() override;
    void sleepNs(uint64_t ns) override;
};

} // namespace vpc
