#include "platform/frontend/pacing.h"

namespace vpc {

void Pacing::restart(uint64_t virtualNs, uint64_t hostNowNs) {
    hostStartNs_ = hostNowNs;
    virtualStartNs_ = virtualNs;
    started_ = true;
}

uint64_t Pacing::dueHostNs(uint64_t virtualNs, bool waiting, uint64_t hostNowNs) {
    double speed = speed_ > 0 ? speed_ : (waiting ? 1.0 : 0.0);
    if (!started_ || waiting != wasWaiting_ || virtualNs < virtualStartNs_)
        restart(virtualNs, hostNowNs);
    wasWaiting_ = waiting;
    if (speed == 0) return hostNowNs;
    uint64_t due = hostStartNs_ + uint64_t(double(virtualNs - virtualStartNs_) / speed);
    if (hostNowNs > due + maxLagNs) {
        restart(virtualNs, hostNowNs);
        return hostNowNs;
    }
    return due;
}

} // namespace vpc
