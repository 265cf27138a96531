// window_tool: what the window tests need of the X server that xdotool does not do.
//
//   window_tool close WINDOW   asks the window to close as a window manager does: a
//                              WM_PROTOCOLS client message carrying WM_DELETE_WINDOW
//                              (xdotool's windowclose destroys the window instead)
//   window_tool watch          prints "ready", then a line "mapped 0xID TITLE" for every
//                              window mapped on the screen from then on, until killed
//   window_tool destroy WINDOW destroys the window, as another client may
//   window_tool kill WINDOW    closes the connection of the client that made the window,
//                              as xkill does
//   window_tool cursor hidden|shown   the pointer's image is (is not) wholly transparent
//   window_tool icon WINDOW    the window has an icon (_NET_WM_ICON): prints "icon WxH"
//
// WINDOW is a number as xdotool and xwininfo print it (decimal or 0x hex). Exit status: 0
// done, or what was asked holds; 1 the window is gone or does not take WM_DELETE_WINDOW,
// or what was asked does not hold; 2 a bad command line or no X display.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Set by the error handler: a window may vanish between an event and a look at it.
bool xError = false;

int recordError(Display*, XErrorEvent*) {
    xError = true;
    return 0;
}

int usage() {
    std::fputs("usage: window_tool close|destroy|kill|icon WINDOW | watch | cursor hidden|shown\n",
               stderr);
    return 2;
}

std::string titleOf(Display* display, Window window) {
    XTextProperty text{};
    std::string title;
    Atom utf8Name = XInternAtom(display, "_NET_WM_NAME", False);
    if ((XGetTextProperty(display, window, &text, utf8Name) && text.value) ||
        (XGetWMName(display, window, &text) && text.value)) {
        title.assign(reinterpret_cast<const char*>(text.value), text.nitems);
        XFree(text.value);
    }
    return title;
}

// The title of a window or, for a window manager's frame, of the window inside it.
std::string titleWithin(Display* display, Window window, int depth = 0) {
    std::string title = titleOf(display, window);
    if (!title.empty() || depth > 2) return title;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return title;
    for (unsigned i = 0; i < count && title.empty(); ++i)
        title = titleWithin(display, children[i], depth + 1);
    if (children) XFree(children);
    return title;
}

int closeWindow(Display* display, Window window) {
    Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    Atom* offered = nullptr;
    int count = 0;
    xError = false;
    Status got = XGetWMProtocols(display, window, &offered, &count);
    XSync(display, False);
    if (xError || !got) {
        std::fprintf(stderr, "window_tool: window 0x%lx: no such window or no WM_PROTOCOLS\n",
                     window);
        return 1;
    }
    bool takesDelete = false;
    for (int i = 0; i < count; ++i)
        if (offered[i] == deleteWindow) takesDelete = true;
    if (offered) XFree(offered);
    if (!takesDelete) {
        std::fprintf(stderr, "window_tool: window 0x%lx does not take WM_DELETE_WINDOW\n", window);
        return 1;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(deleteWindow);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    if (xError) {
        std::fprintf(stderr, "window_tool: window 0x%lx went away\n", window);
        return 1;
    }
    return 0;
}

// Destroys the window, or kills the connection of its client; both are done by the time
// the call returns.
int destroyWindow(Display* display, Window window, bool killClient) {
    xError = false;
    if (killClient)
        XKillClient(display, window);
    else
        XDestroyWindow(display, window);
    XSync(display, False);
    if (xError) {
        std::fprintf(stderr, "window_tool: window 0x%lx: no such window\n", window);
        return 1;
    }
    return 0;
}

// The image the pointer shows where it is now (XFixes); hidden when no pixel shows.
int cursor(Display* display, bool wantHidden) {
    int event = 0, error = 0;
    if (!XFixesQueryExtension(display, &event, &error)) {
        std::fputs("window_tool: the X server has no XFixes\n", stderr);
        return 2;
    }
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image) return 1;
    unsigned long shown = 0;
    for (unsigned long i = 0; i < static_cast<unsigned long>(image->width) * image->height; ++i)
        if (image->pixels[i] >> 24) ++shown;
    std::printf("cursor %ux%u, %lu pixels shown\n", image->width, image->height, shown);
    XFree(image);
    return (shown == 0) == wantHidden ? 0 : 1;
}

// _NET_WM_ICON: width, height and their pixels, for one or more sizes.
int icon(Display* display, Window window) {
    Atom property = XInternAtom(display, "_NET_WM_ICON", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    xError = false;
    int got = XGetWindowProperty(display, window, property, 0, 1 << 20, False, XA_CARDINAL, &type,
                                 &format, &count, &after, &data);
    XSync(display, False);
    bool ok = got == Success && !xError && data && format == 32 && count >= 3;
    if (ok) {
        const long* values = reinterpret_cast<const long*>(data);
        unsigned long width = values[0], height = values[1];
        ok = width > 0 && height > 0 && width <= 1024 && height <= 1024 &&
             count >= 2 + width * height;
        if (ok) std::printf("icon %lux%lu\n", width, height);
    }
    if (data) XFree(data);
    if (!ok) std::fprintf(stderr, "window_tool: window 0x%lx has no icon\n", window);
    return ok ? 0 : 1;
}

int watch(Display* display) {
    Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    std::puts("ready");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != MapNotify || event.xmap.event != root) continue;
        xError = false;
        std::string title = titleWithin(display, event.xmap.window);
        std::printf("mapped 0x%lx %s\n", event.xmap.window, title.c_str());
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string command = argv[1];
    bool onWindow =
        command == "close" || command == "destroy" || command == "kill" || command == "icon";
    std::string what = argc == 3 ? argv[2] : "";
    bool onCursor = command == "cursor" && (what == "hidden" || what == "shown");
    if (!(onWindow && argc == 3) && !(command == "watch" && argc == 2) && !onCursor) return usage();
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("window_tool: cannot open the X display\n", stderr);
        return 2;
    }
    XSetErrorHandler(recordError);
    if (command == "watch") return watch(display);
    if (onCursor) return cursor(display, what == "hidden");
    char* end = nullptr;
    unsigned long window = std::strtoul(argv[2], &end, 0);
    if (!*argv[2] || *end || window == 0) return usage();
    int status = command == "close"  ? closeWindow(display, Window(window))
                 : command == "icon" ? icon(display, Window(window))
                                     : destroyWindow(display, Window(window), command == "kill");
    XCloseDisplay(display);
    return status;
}
