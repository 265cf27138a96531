// The interactive front-end: a window that opens once the program shows something, keys
// typed there reaching the keyboard BIOS, virtual time paced to real time. How the window
// is made is a Presenter's business (SDL on a desktop); this class decides when it opens,
// what it shows and how long the machine waits.
//
// The window opens at the first retrace after the program set a mode or wrote to the
// screen, or when it waits for a key (the keys come from the window). A program that only
// prints through DOS opens none. A picture is handed on only when it changed (a still one
// is looked at every few retraces only), and between retraces the front-end sleeps in the
// presenter's event wait, so a program that waits costs next to no host time.
//
// Keys typed in the window are never lost: they join the run's key queue (with the scripted
// ones), which feeds the BIOS buffer at every retrace and key wait as it makes room.
#pragma once

#include "platform/core/machine.h"
#include "platform/core/rgb_image.h"
#include "platform/frontend/host_clock.h"
#include "platform/frontend/key_queue.h"
#include "platform/frontend/pacing.h"
#include "platform/frontend/presenter.h"
#include "platform/frontend/screenshots.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace vpc {

// No display could be opened, no window made on it, or the display was lost during the run
// (EX_UNAVAILABLE).
inline constexpr int displayUnavailableExitCode = 69;

struct WindowSettings {
    std::string programName; // for messages: "demo: saved screenshot-001.png"
    std::string title;       // the window's title before " - " and the mode
    double speed = 1.0;      // virtual seconds per real second; 0: as fast as possible
    std::filesystem::path screenshotDirectory = ".";
};

class WindowFrontEnd : public FrontEnd {
  public:
    // Makes the presenter when the window is to open; nothing, with the reason, if none
    // can be had (no window library). Without a window the run ends: one that went on
    // unseen could only be killed.
    using PresenterFactory = std::function<std::unique_ptr<Presenter>(std::string& error)>;
    WindowFrontEnd(Screenshots& shots, KeyQueue& keys, WindowSettings settings,
                   PresenterFactory makePresenter, HostClock& hostClock);
    ~WindowFrontEnd() override;

    void onRetrace(Machine& machine) override;
    void waitForInput(Machine& machine) override;

  private:
    void open(Machine& machine);
    void show(Machine& machine);
    void waitUntilDue(Machine& machine);
    void act(Machine& machine, PresenterEvents& events);

    Screenshots& shots_;
    KeyQueue& keys_;
    WindowSettings settings_;
    PresenterFactory makePresenter_;
    HostClock& hostClock_;
    Pacing pacing_;
    std::unique_ptr<Presenter> presenter_;
    bool waiting_ = false;
    std::string shownMode_;
    int unchangedRetraces_ = 0;
    int quietRetraces_ = 0;
    RgbImage frame_;
    RgbImage shown_;
};

} // namespace vpc
