// Keeps virtual time from running ahead of real time in interactive runs.
#pragma once

#include <cstdint>

namespace vpc {

class Pacing {
  public:
    // speed: virtual seconds per real second; 0 means as fast as the host can (keys are
    // still waited for in real time).
    explicit Pacing(double speed) : speed_(speed) {}

    // The host moment at which the virtual moment is due: the caller waits until then (a
    // moment not after hostNowNs means "go on at once"). `waiting`: the program waits for
    // a key. When the host has fallen far behind, or the kind of run changed, the
    // reference moves instead of racing to catch up.
    uint64_t dueHostNs(uint64_t virtualNs, bool waiting, uint64_t hostNowNs);

    static constexpr uint64_t maxLagNs = 250'000'000;

  private:
    void restart(uint64_t virtualNs, uint64_t hostNowNs);

    double speed_;
    bool started_ = false;
    bool wasWaiting_ = false;
    uint64_t hostStartNs_ = 0;
    uint64_t virtualStartNs_ = 0;
};

} // namespace vpc
