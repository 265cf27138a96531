#include "platform/frontend/window_front_end.h"

#include "platform/frontend/recording.h"
#include "platform/frontend/stop_signals.h"

#include <cstdio>

namespace vpc {

namespace {

constexpr int windowClosedExitCode = 130;
// A picture that stayed the same for this many retraces is then looked at only every few
// retraces: a program waiting on a still screen costs little, and a change after the quiet
// spell shows a few frames late at most.
constexpr int quietAfterRetraces = 2;
constexpr int quietLookEvery = 4;

bool samePicture(const RgbImage& a, const RgbImage& b) {
    return a.width == b.width && a.height == b.height && a.rgb == b.rgb;
}

} // namespace

WindowFrontEnd::WindowFrontEnd(Screenshots& shots, KeyQueue& keys, WindowSettings settings,
                               PresenterFactory makePresenter, HostClock& hostClock)
    : shots_(shots), keys_(keys), settings_(std::move(settings)),
      makePresenter_(std::move(makePresenter)), hostClock_(hostClock), pacing_(settings_.speed) {}

WindowFrontEnd::~WindowFrontEnd() = default;

// The presenter's reason says what failed ("no display could be opened (...)"); the message
// is the program's own, and the run ends there without another.
void WindowFrontEnd::open(Machine& machine) {
    std::string error;
    std::unique_ptr<Presenter> presenter = makePresenter_(error);
    machine.display().render(frame_);
    shownMode_ = machine.display().describeMode();
    if (!presenter || !presenter->open(settings_.title + " - " + shownMode_, frame_, error)) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s; --headless runs without a window\n",
                     settings_.programName.c_str(), error.c_str());
        machine.powerOff(displayUnavailableExitCode, "");
    }
    presenter_ = std::move(presenter);
    shown_ = frame_;
}

// The title names the program, the machine and the mode shown.
void WindowFrontEnd::show(Machine& machine) {
    if (unchangedRetraces_ >= quietAfterRetraces && ++quietRetraces_ % quietLookEvery != 0) return;
    machine.display().render(frame_);
    if (samePicture(frame_, shown_)) {
        ++unchangedRetraces_;
    } else {
        presenter_->present(frame_);
        std::swap(shown_, frame_);
        unchangedRetraces_ = 0;
    }
    std::string mode = machine.display().describeMode();
    if (mode != shownMode_) {
        shownMode_ = mode;
        presenter_->setTitle(settings_.title + " - " + mode);
    }
}

void WindowFrontEnd::act(Machine& machine, PresenterEvents& events) {
    for (uint16_t key : events.keys)
        keys_.type(key);
    keys_.feed();
    for (; events.screenshotRequests > 0; --events.screenshotRequests) {
        std::string error;
        auto saved = shots_.sink().saveNumbered(machine, settings_.screenshotDirectory, error);
        if (saved)
            std::fprintf(stderr, "%s: saved %s\n", settings_.programName.c_str(),
                         saved->lexically_normal().string().c_str());
        else
            std::fprintf(stderr, "%s: screenshot not saved: %s\n", settings_.programName.c_str(),
                         error.c_str());
    }
    for (; events.recordRequests > 0; --events.recordRequests)
        if (Recording* recording = shots_.recording())
            recording->toggle(machine, settings_.screenshotDirectory);
    if (!events.displayLost.empty())
        machine.powerOff(displayUnavailableExitCode, events.displayLost);
    if (events.closeRequested) machine.powerOff(windowClosedExitCode, "the window was closed");
}

// Real time catches up with the virtual moment in the presenter's event wait, so keys and
// window requests are served while the machine sleeps. Without a window there is nothing
// to serve and the wait is a plain one.
void WindowFrontEnd::waitUntilDue(Machine& machine) {
    uint64_t due = pacing_.dueHostNs(machine.clock.nowNs(), waiting_, hostClock_.nowNs());
    PresenterEvents events;
    for (;;) {
        uint64_t now = hostClock_.nowNs();
        uint64_t left = due > now ? due - now : 0;
        if (presenter_)
            presenter_->handleEvents(left, events);
        else if (left > 0)
            hostClock_.sleepNs(left);
        act(machine, events);
        events = {};
        stopOnSignal(machine);
        if (hostClock_.nowNs() >= due) return;
    }
}

void WindowFrontEnd::onRetrace(Machine& machine) {
    shots_.onRetrace(machine);
    stopOnSignal(machine);
    if (!presenter_ && machine.displayUsed()) open(machine);
    if (presenter_) show(machine);
    waitUntilDue(machine);
}

// Without a window there is nowhere to type a key; with one, a key the buffer had no room
// for goes in at once, or else time passes in real time until the next event and the
// retrace handler serves the window.
void WindowFrontEnd::waitForInput(Machine& machine) {
    if (!presenter_) open(machine);
    if (keys_.feed()) return;
    waiting_ = true;
    try {
        machine.clock.advanceTo(machine.clock.nextEventNs());
    } catch (...) {
        waiting_ = false;
        throw;
    }
    waiting_ = false;
}

} // namespace vpc
