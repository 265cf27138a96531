#include "platform/frontend/screenshots.h"

#include "platform/frontend/recording.h"
#include "platform/text/shown_name.h"

#include <algorithm>
#include <cstdio>

namespace vpc {

Screenshots::Screenshots(std::vector<ShotRequest> requests, ShotSink& sink) : sink_(sink) {
    for (ShotRequest& r : requests)
        (r.atExit ? atExit_ : timed_).push_back(std::move(r));
    std::stable_sort(timed_.begin(), timed_.end(),
                     [](const ShotRequest& a, const ShotRequest& b) { return a.atNs < b.atNs; });
}

void Screenshots::onRetrace(Machine& machine) {
    while (next_ < timed_.size() && timed_[next_].atNs <= machine.clock.nowNs())
        take(machine, timed_[next_++].path);
    if (recording_) recording_->onRetrace(machine);
}

void Screenshots::onProgramEnd(Machine& machine) {
    for (const ShotRequest& r : atExit_)
        take(machine, r.path);
    for (std::size_t i = next_; i < timed_.size(); ++i)
        std::fprintf(stderr, "screenshot %s not taken: the program ended at %.2f s\n",
                     shownName(timed_[i].path).c_str(), double(machine.clock.nowNs()) / 1e9);
}

void Screenshots::take(Machine& machine, const std::string& path) {
    if (!sink_.save(machine, path)) failed_ = true;
}

} // namespace vpc
