#include "platform/frontend/host_clock.h"

#include <chrono>
#include <thread>

namespace vpc {

uint64_t SteadyHostClock::nowNs() {
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
}

void SteadyHostClock::sleepNs(uint64_t ns) {
    std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
}

} // namespace vpc
