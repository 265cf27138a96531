#include "platform/frontend/sdl/sdl_presenter.h"

#include "platform/frontend/sdl/sdl_keys.h"
#include "platform/frontend/sdl/sdl_library.h"
#include "platform/frontend/sdl/sdl_video.h"
#include "platform/frontend/sdl/sdl_x11_modifiers.h"
#include "platform/frontend/sdl/window_icon.h"
#include "platform/frontend/sdl/x11_watch.h"
#include "platform/frontend/window_geometry.h"

#include <chrono>
#include <optional>
#include <thread>

namespace vpc {

namespace {

using Clock = std::chrono::steady_clock;

class SdlPresenter : public Presenter {
  public:
    explicit SdlPresenter(const SdlLibrary& sdl) : sdl_(sdl) {}
    ~SdlPresenter() override;

    bool open(const std::string& title, const RgbImage& first, std::string& error) override;
    void setTitle(const std::string& title) override;
    void present(const RgbImage& frame) override;
    void handleEvents(uint64_t waitNs, PresenterEvents& events) override;

  private:
    Size shown() const { return shownSize({picture_.width, picture_.height}, aspect_); }
    bool fullScreen() const;
    Rect usableArea() const;
    Rect windowRect() const;
    void moveTo(Rect at);
    void place();
    void toggleFullScreen();
    void reportLoss(PresenterEvents& events);
    void upload(const RgbImage& frame);
    void redraw();
    void handle(const SDL_Event& event, PresenterEvents& events);
    bool hostKey(const SDL_KeyboardEvent& key, PresenterEvents& events);
    static int SDLCALL filter(void* self, SDL_Event* event);

    const SdlLibrary& sdl_;
    bool videoStarted_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    Size picture_;
    bool aspect_ = true;
    Rect placed_;             // where the window was last put
    bool userPlaced_ = false; // moved or resized since: it stays where the user put it
    Rect windowed_;           // before full screen
    X11Watch x11_;
    // The window system's modifiers for the key event SDL queues next (see filter()).
    std::optional<uint16_t> pressModifiers_;
};

SdlPresenter::~SdlPresenter() {
    if (videoStarted_) sdl_.SDL_SetEventFilter(nullptr, nullptr);
    if (!x11_.intact()) return; // left to the process's exit
    if (texture_) sdl_.SDL_DestroyTexture(texture_);
    if (renderer_) sdl_.SDL_DestroyRenderer(renderer_);
    if (window_) sdl_.SDL_DestroyWindow(window_);
    x11_.stop();
    if (videoStarted_) sdl_.SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlPresenter::open(const std::string& title, const RgbImage& first, std::string& error) {
    // SIGINT and SIGTERM stay the runner's: SDL would turn them into a closed window.
    sdl_.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Pictures of a few hundred lines are scaled cheaply on the processor; a GL renderer
    // costs many times that where GL itself is software (no GPU, a virtual X server), and
    // the window must cost little while a program waits. SDL_RENDER_DRIVER still chooses.
    sdl_.SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    sdl_.SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!startSdlVideo(sdl_, error)) return false;
    videoStarted_ = true;
    // Keys are taken as key presses only, so no input method may hold them back or turn
    // them into text; the window system's own events pass the filter, for its modifiers.
    // (Setting a filter empties SDL's queue: it comes before the window.)
    sdl_.SDL_StopTextInput();
    sdl_.SDL_SetEventFilter(&SdlPresenter::filter, this);
    sdl_.SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    picture_ = {first.width, first.height};
    placed_ = windowPlacement(shown(), usableArea());
    window_ = sdl_.SDL_CreateWindow(title.c_str(), placed_.x, placed_.y, placed_.width,
                                    placed_.height, SDL_WINDOW_RESIZABLE);
    if (window_) renderer_ = sdl_.SDL_CreateRenderer(window_, -1, 0);
    if (!window_ || !renderer_) {
        error = std::string("no window could be opened (") + sdl_.SDL_GetError() + ")";
        return false;
    }
    setWindowIcon(sdl_, window_);
    x11_.start(sdl_, window_);
    sdl_.SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    upload(first);
    redraw();
    return true;
}

void SdlPresenter::setTitle(const std::string& title) {
    sdl_.SDL_SetWindowTitle(window_, title.c_str());
}

bool SdlPresenter::fullScreen() const {
    return (sdl_.SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

// The desktop's room for windows on the window's display (the first display before there
// is a window); panels and docks are left out.
Rect SdlPresenter::usableArea() const {
    int display = window_ ? sdl_.SDL_GetWindowDisplayIndex(window_) : 0;
    SDL_Rect r{};
    if (display < 0 || sdl_.SDL_GetDisplayUsableBounds(display, &r) != 0) return {0, 0, 640, 480};
    return {r.x, r.y, r.w, r.h};
}

Rect SdlPresenter::windowRect() const {
    Rect r;
    sdl_.SDL_GetWindowPosition(window_, &r.x, &r.y);
    sdl_.SDL_GetWindowSize(window_, &r.width, &r.height);
    return r;
}

void SdlPresenter::moveTo(Rect at) {
    placed_ = at;
    sdl_.SDL_SetWindowSize(window_, at.width, at.height);
    sdl_.SDL_SetWindowPosition(window_, at.x, at.y);
}

// A new size of the picture, or of its aspect: the window is fitted to it again, unless the
// user moved or resized it (it is no longer where it was put), then the picture is
// letterboxed in the user's window from then on.
void SdlPresenter::place() {
    if (fullScreen()) return;
    if (windowRect() != placed_) userPlaced_ = true;
    if (!userPlaced_) moveTo(windowPlacement(shown(), usableArea()));
}

void SdlPresenter::upload(const RgbImage& frame) {
    if (!texture_ || frame.width != picture_.width || frame.height != picture_.height) {
        if (texture_) sdl_.SDL_DestroyTexture(texture_);
        texture_ = sdl_.SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24,
                                          SDL_TEXTUREACCESS_STREAMING, frame.width, frame.height);
        bool resized = frame.width != picture_.width || frame.height != picture_.height;
        picture_ = {frame.width, frame.height};
        if (resized) place();
    }
    if (texture_) sdl_.SDL_UpdateTexture(texture_, nullptr, frame.rgb.data(), frame.width * 3);
}

void SdlPresenter::redraw() {
    Size output;
    sdl_.SDL_GetRendererOutputSize(renderer_, &output.width, &output.height);
    Rect area = pictureArea(shown(), output);
    SDL_Rect to{area.x, area.y, area.width, area.height};
    sdl_.SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    sdl_.SDL_RenderClear(renderer_);
    if (texture_) sdl_.SDL_RenderCopy(renderer_, texture_, nullptr, &to);
    sdl_.SDL_RenderPresent(renderer_);
}

void SdlPresenter::present(const RgbImage& frame) {
    upload(frame);
    redraw();
}

// Full screen is asked of the window manager; the window is also made as large as the
// display first, so that without a window manager (or with one that ignores the request)
// it still covers the screen. The mouse pointer is hidden meanwhile. Back in a window, it is
// where the user had put it, or fitted to the picture (which may have changed meanwhile).
void SdlPresenter::toggleFullScreen() {
    if (fullScreen()) {
        sdl_.SDL_SetWindowFullscreen(window_, 0);
        sdl_.SDL_ShowCursor(SDL_ENABLE);
        moveTo(userPlaced_ ? windowed_ : windowPlacement(shown(), usableArea()));
    } else {
        windowed_ = windowRect();
        if (windowed_ != placed_) userPlaced_ = true;
        SDL_Rect screen{};
        if (sdl_.SDL_GetDisplayBounds(sdl_.SDL_GetWindowDisplayIndex(window_), &screen) == 0) {
            sdl_.SDL_SetWindowPosition(window_, screen.x, screen.y);
            sdl_.SDL_SetWindowSize(window_, screen.w, screen.h);
        }
        sdl_.SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        sdl_.SDL_ShowCursor(SDL_DISABLE);
    }
    redraw();
}

bool SdlPresenter::hostKey(const SDL_KeyboardEvent& key, PresenterEvents& events) {
    bool ctrlAlt = (key.keysym.mod & KMOD_CTRL) && (key.keysym.mod & KMOD_ALT);
    SDL_Scancode code = key.keysym.scancode;
    if (code == SDL_SCANCODE_PRINTSCREEN || (ctrlAlt && code == SDL_SCANCODE_S)) {
        ++events.screenshotRequests;
        return true;
    }
    if (ctrlAlt && code == SDL_SCANCODE_R) {
        ++events.recordRequests;
        return true;
    }
    if (ctrlAlt && code == SDL_SCANCODE_RETURN) {
        toggleFullScreen();
        return true;
    }
    if (ctrlAlt && code == SDL_SCANCODE_A) {
        aspect_ = !aspect_;
        place();
        redraw();
        return true;
    }
    return false;
}

// Runs as SDL queues an event. SDL makes the key event of a key press right after it has
// offered the window system's own event: that one leaves its modifiers here and is dropped
// (queued, each would wake the event wait again), and the key event takes them over.
int SDLCALL SdlPresenter::filter(void* self, SDL_Event* event) {
    auto& presenter = *static_cast<SdlPresenter*>(self);
    if (event->type == SDL_SYSWMEVENT) {
        presenter.x11_.see(*event->syswm.msg);
        presenter.pressModifiers_ = x11KeyPressModifiers(*event->syswm.msg);
        return 0;
    }
    if (event->type == SDL_KEYDOWN && presenter.pressModifiers_) {
        constexpr uint16_t taken = KMOD_SHIFT | KMOD_CTRL | KMOD_ALT;
        uint16_t& mod = event->key.keysym.mod;
        mod = uint16_t((mod & ~taken) | *presenter.pressModifiers_);
    }
    presenter.pressModifiers_.reset();
    return 1;
}

// Every press is a key for the PC, a repeat as well: SDL may take a quick second press of
// a key for one.
void SdlPresenter::handle(const SDL_Event& event, PresenterEvents& events) {
    switch (event.type) {
    case SDL_QUIT:
        events.closeRequested = true;
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            events.closeRequested = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED: // the picture is lost, or has a new size: draw it again
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
            redraw();
            break;
        default: // focus, the pointer coming and going: nothing to draw
            break;
        }
        break;
    case SDL_KEYDOWN:
        if (hostKey(event.key, events)) break;
        if (auto word = biosKeyFromSdl(event.key.keysym.scancode, event.key.keysym.mod))
            events.keys.push_back(*word);
        break;
    default:
        break;
    }
}

// Sleeps in SDL's event wait, which wakes for an event; below a millisecond (SDL's unit)
// the rest is slept plainly.
void SdlPresenter::handleEvents(uint64_t waitNs, PresenterEvents& events) {
    Clock::time_point due = Clock::now() + std::chrono::nanoseconds(waitNs);
    SDL_Event event;
    while (sdl_.SDL_PollEvent(&event))
        handle(event, events);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now());
        if (left.count() < 1) break;
        if (sdl_.SDL_WaitEventTimeout(&event, int(left.count()))) {
            handle(event, events);
            while (sdl_.SDL_PollEvent(&event))
                handle(event, events);
        }
    }
    std::this_thread::sleep_until(due);
    reportLoss(events);
}

// A window destroyed by another client, or whose X connection was closed, was closed; a
// display whose server is gone ends the run as lost.
void SdlPresenter::reportLoss(PresenterEvents& events) {
    std::string what;
    switch (x11_.loss(what)) {
    case X11Watch::Loss::windowClosed:
        events.closeRequested = true;
        break;
    case X11Watch::Loss::displayLost:
        events.displayLost = what;
        break;
    case X11Watch::Loss::none:
        break;
    }
}

} // namespace

std::unique_ptr<Presenter> makeSdlPresenter(std::string& error) {
    const SdlLibrary* sdl = loadSdlLibrary(error);
    if (!sdl) {
        error = "no window could be opened (" + error + ")";
        return nullptr;
    }
    return std::make_unique<SdlPresenter>(*sdl);
}

} // namespace vpc
