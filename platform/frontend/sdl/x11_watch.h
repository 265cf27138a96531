// What becomes of an X11 window while it is shown. Left to Xlib, a window destroyed by
// another client ends the process at SDL's next request for it ("X Error of failed
// request: BadWindow", status 1), and so does a broken connection (the X server ended, or
// another client killed the connection, as xkill does) after Xlib's own report. The watch
// takes over Xlib's handlers: they only note what happened, the connection of a broken
// display is left dead but the process running (Xlib 1.7 and later; older ones keep their
// own ending), and the presenter asks at its next event wait, so the run ends through the
// front-end with its own message and status.
#pragma once

#include "platform/frontend/sdl/sdl_library.h"

#include <string>

namespace vpc {

class X11Watch {
  public:
    enum class Loss {
        none,
        windowClosed, // destroyed, or its connection closed while the server stays
        displayLost,  // the server is gone
    };

    X11Watch() = default;
    ~X11Watch();
    X11Watch(const X11Watch&) = delete;
    X11Watch& operator=(const X11Watch&) = delete;

    // Watches `window` if SDL made it on X11; does nothing on other drivers. One window
    // at a time.
    void start(const SdlLibrary& sdl, SDL_Window* window);
    // An X event SDL passed on (SDL_SYSWMEVENT; the presenter's event filter hands each
    // over, since SDL's queue is not given them).
    void see(const SDL_SysWMmsg& message);
    // Neither the window nor its connection lost (or nothing watched). SDL's teardown of
    // a lost one would wait on the dead connection for events that never come, or read the
    // failures of its wake-up requests on its second connection after taking its error
    // handler back (Xlib's report and status 1): the process is ending, so a lost window
    // and SDL's connections are left to its exit.
    bool intact() const;
    // Once the window is destroyed and before SDL's video is shut down: stops watching, and
    // takes the errors the teardown's requests made.
    void stop();
    // What became of the window so far; for a lost display, `what` says which.
    Loss loss(std::string& what);

  private:
    const SdlLibrary* sdl_ = nullptr;
    bool probed_ = false;
    bool serverAlive_ = false;
};

} // namespace vpc
