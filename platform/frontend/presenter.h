// What a window system gives the interactive front-end: a place to show the display's
// picture, and the keys typed there. The front-end decides when to open, what to show and
// how long to wait; a presenter only shows and listens. Presentation settings (full screen,
// the 4:3 correction, the window's size) are the presenter's own, changed by its host keys.
#pragma once

#include "platform/core/rgb_image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vpc {

// What happened in the window while the front-end waited.
struct PresenterEvents {
    std::vector<uint16_t> keys; // BIOS words of PC keys typed, in order
    bool closeRequested = false;
    std::string displayLost; // the display went away (its server ended): which, how
    int screenshotRequests = 0;
    int recordRequests = 0; // the record key: a recording started or stopped
};

class Presenter {
  public:
    virtual ~Presenter() = default;

    // Opens the window for this first picture; false with the reason in `error`.
    virtual bool open(const std::string& title, const RgbImage& first, std::string& error) = 0;
    virtual void setTitle(const std::string& title) = 0;
    // Shows a new picture (its size may differ from the last one's).
    virtual void present(const RgbImage& frame) = 0;
    // Handles the window's events for up to waitNs of real time (0: those already there),
    // adding what the user asked for to `events`.
    virtual void handleEvents(uint64_t waitNs, PresenterEvents& events) = 0;
};

} // namespace vpc
