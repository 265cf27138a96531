#include "platform/core/virtual_clock.h"

namespace vpc {

VirtualClock::TimerId VirtualClock::addTimer(std::function<void()> action) {
    timers_.push_back(Timer{never, std::move(action)});
    return timers_.size() - 1;
}

void VirtualClock::schedule(TimerId timer, uint64_t dueNs) {
    timers_[timer].dueNs = dueNs;
    recomputeNextDue();
}

void VirtualClock::recomputeNextDue() {
    uint64_t next = never;
    for (const Timer& t : timers_)
        if (t.dueNs < next) next = t.dueNs;
    nextDueNs_ = next;
}

// Events run one at a time in due order, each with the clock standing at its own due
// moment. An event's action may itself charge time (a program's timer-tick handler does
// hardware accesses); such nested charges only add time, and the loop here then picks up
// whatever fell due meanwhile.
void VirtualClock::runEventsUntil(uint64_t targetNs) {
    running_ = true;
    try {
        while (nextDueNs_ <= targetNs) {
            std::size_t earliest = 0;
            for (std::size_t i = 1; i < timers_.size(); ++i)
                if (timers_[i].dueNs < timers_[earliest].dueNs) earliest = i;
            if (timers_[earliest].dueNs > nowNs_) nowNs_ = timers_[earliest].dueNs;
            timers_[earliest].dueNs = never;
            recomputeNextDue();
            timers_[earliest].action();
            if (nowNs_ > targetNs) targetNs = nowNs_;
        }
    } catch (...) {
        running_ = false;
        throw;
    }
    nowNs_ = targetNs;
    running_ = false;
}

void VirtualClock::transferState(StateIo& io) {
    io.field(nowNs_);
    io.field(nextDueNs_);
    io.field(running_);
    std::size_t count = timers_.size();
    io.field(count);
    if (!io.isSaving()) timers_.resize(count);
    for (Timer& timer : timers_)
        io.field(timer.dueNs);
}

} // namespace vpc
