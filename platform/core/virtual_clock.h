// Virtual time: nanoseconds since power-on, the only time the programs ever see.
//
// Hardware accesses and BIOS services charge their cost with advance(); when time reaches
// the earliest scheduled event, the clock runs the due events in time order. Events are a
// small fixed set of timers (the timer tick, the display's retrace, scripted keys, ...).
#pragma once

#include "platform/core/state_io.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace vpc {

class VirtualClock {
  public:
    using TimerId = std::size_t;
    static constexpr uint64_t never = std::numeric_limits<uint64_t>::max();

    uint64_t nowNs() const { return nowNs_; }

    // Charges the cost of an access; runs events that fall due.
    void advance(uint64_t costNs) {
        uint64_t target = nowNs_ + costNs;
        if (target >= nextDueNs_ && !running_)
            runEventsUntil(target);
        else
            nowNs_ = target;
    }

    // Lets time pass up to the given moment (no-op if it already passed).
    void advanceTo(uint64_t momentNs) {
        if (momentNs > nowNs_) advance(momentNs - nowNs_);
    }

    // A timer calls its action when time reaches its due moment; the action may
    // reschedule the timer. Timers are never removed; an idle timer is due `never`.
    TimerId addTimer(std::function<void()> action);
    void schedule(TimerId timer, uint64_t dueNs);
    void cancel(TimerId timer) { schedule(timer, never); }
    uint64_t dueNs(TimerId timer) const { return timers_[timer].dueNs; }

    // The moment of the earliest scheduled event.
    uint64_t nextEventNs() const { return nextDueNs_; }

    // How many charges of costNs each may be made, one after another, before one of them
    // brings an event due (none while events run). A block move charges that many at once.
    uint64_t quietCharges(uint64_t costNs) const {
        if (running_) return never;
        if (nextDueNs_ <= nowNs_) return 0;
        return costNs == 0 ? never : (nextDueNs_ - nowNs_ - 1) / costNs;
    }

    // The time and every timer's due moment, for a snapshot (see StateIo). Timers added
    // after it was saved are dropped when it is restored.
    void transferState(StateIo& io);

  private:
    struct Timer {
        uint64_t dueNs = never;
        std::function<void()> action;
    };

    void runEventsUntil(uint64_t targetNs);
    void recomputeNextDue();

    uint64_t nowNs_ = 0;
    uint64_t nextDueNs_ = never;
    bool running_ = false;
    std::vector<Timer> timers_;
};

} // namespace vpc
