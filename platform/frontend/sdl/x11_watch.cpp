#include "platform/frontend/sdl/x11_watch.h"

#include <SDL2/SDL_syswm.h>

#include <dlfcn.h>

namespace vpc {

namespace {

// The Xlib SDL is linked with, already loaded: the watch never loads a library itself.
struct Xlib {
    decltype(&::XSetErrorHandler) setErrorHandler = nullptr;
    decltype(&::XSetIOErrorHandler) setIoErrorHandler = nullptr;
    decltype(&::XSetIOErrorExitHandler) setIoErrorExitHandler = nullptr; // Xlib 1.7 on
    decltype(&::XOpenDisplay) openDisplay = nullptr;
    decltype(&::XCloseDisplay) closeDisplay = nullptr;
    decltype(&::XSync) sync = nullptr;
};

const Xlib* loadedXlib() {
    static Xlib xlib;
    static bool found = [] {
        void* handle = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
        if (!handle) return false;
        auto look = [handle](auto& pointer, const char* name) {
            pointer =
                reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(dlsym(handle, name));
        };
        look(xlib.setErrorHandler, "XSetErrorHandler");
        look(xlib.setIoErrorHandler, "XSetIOErrorHandler");
        look(xlib.setIoErrorExitHandler, "XSetIOErrorExitHandler");
        look(xlib.openDisplay, "XOpenDisplay");
        look(xlib.closeDisplay, "XCloseDisplay");
        look(xlib.sync, "XSync");
        return xlib.setErrorHandler && xlib.setIoErrorHandler && xlib.openDisplay &&
               xlib.closeDisplay && xlib.sync;
    }();
    return found ? &xlib : nullptr;
}

// Xlib's handlers take no context: the watched window is the process's one.
struct Watched {
    Display* display = nullptr;
    Window window = 0;
    std::string name; // the display's, as it was opened
    XErrorHandler previousError = nullptr;
    XIOErrorHandler previousIoError = nullptr;
    bool windowGone = false;
    bool connectionBroken = false;
} watched;

// A window that is no more: ours (destroyed by another client; SDL's second connection,
// which wakes its event wait by events sent to the window, learns it too), or a window
// manager's frame SDL asks about while the manager takes it down. Once ours is gone, SDL's
// further requests for it fail and say nothing new. Other errors go where they went before.
int onXError(Display* display, XErrorEvent* error) {
    bool noWindow = error->error_code == BadWindow || error->error_code == BadDrawable;
    bool ours = watched.window != 0 && error->resourceid == watched.window;
    if (noWindow && ours) watched.windowGone = true;
    if ((noWindow && ours) || (display == watched.display && (noWindow || watched.windowGone)))
        return 0;
    return watched.previousError ? watched.previousError(display, error) : 0;
}

int onXIoError(Display* display) {
    if (display != watched.display) return watched.previousIoError(display);
    watched.connectionBroken = true;
    return 0;
}

// Returning leaves the connection dead: Xlib's calls on it return at once from then on.
void onXIoExit(Display*, void*) {
    watched.connectionBroken = true;
}

} // namespace

// SDL's video is down by now: the display is closed.
X11Watch::~X11Watch() {
    if (!sdl_) return;
    watched.display = nullptr;
    watched.window = 0;
}

void X11Watch::start(const SdlLibrary& sdl, SDL_Window* window) {
    SDL_SysWMinfo info{};
    SDL_VERSION(&info.version);
    if (!sdl.SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    const Xlib* xlib = loadedXlib();
    if (!xlib) return;
    watched = {};
    watched.display = info.info.x11.display;
    watched.window = info.info.x11.window;
    watched.name = DisplayString(watched.display);
    watched.previousError = xlib->setErrorHandler(onXError);
    if (xlib->setIoErrorExitHandler) {
        watched.previousIoError = xlib->setIoErrorHandler(onXIoError);
        xlib->setIoErrorExitHandler(watched.display, onXIoExit, nullptr);
    }
    sdl_ = &sdl;
}

// A window destroyed while nothing is drawn makes no failed request: its DestroyNotify says
// so.
void X11Watch::see(const SDL_SysWMmsg& message) {
    if (!sdl_ || message.subsystem != SDL_SYSWM_X11) return;
    const XEvent& x = message.msg.x11.event;
    if (x.type == DestroyNotify && x.xdestroywindow.window == watched.window)
        watched.windowGone = true;
}

bool X11Watch::intact() const {
    return !sdl_ || (!watched.windowGone && !watched.connectionBroken);
}

// The failures of the window's own teardown come back here too.
void X11Watch::stop() {
    if (!sdl_) return;
    loadedXlib()->sync(watched.display, False);
}

X11Watch::Loss X11Watch::loss(std::string& what) {
    if (!sdl_) return Loss::none;
    if (watched.windowGone) return Loss::windowClosed;
    if (!watched.connectionBroken) return Loss::none;
    // A server that still takes connections closed this one at another client's request
    // (xkill): to the user, the window was closed. Asked once.
    if (!probed_) {
        probed_ = true;
        const Xlib* xlib = loadedXlib();
        if (Display* again = xlib->openDisplay(watched.name.c_str())) {
            serverAlive_ = true;
            xlib->closeDisplay(again);
        }
    }
    if (serverAlive_) return Loss::windowClosed;
    what = "the connection to the X display " + watched.name + " was lost";
    return Loss::displayLost;
}

} // namespace vpc
