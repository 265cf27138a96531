#include "platform/frontend/sdl/sdl_video.h"

#include <cstdlib>
#include <string_view>

namespace vpc {

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The display a desktop driver connects to, as its variable names it ("" when unset).
std::string displayOf(std::string_view driver) {
    return environment(driver == "x11" ? "DISPLAY" : "WAYLAND_DISPLAY");
}

// Why a named display cannot serve before SDL tries it; "" when it may. Wayland's client
// library prints its own complaint about a missing runtime directory, so that case is
// not tried.
std::string unreachable(std::string_view driver, const std::string& display) {
    if (driver == "wayland" && display[0] != '/' && environment("XDG_RUNTIME_DIR").empty())
        return "the Wayland display " + display + " needs XDG_RUNTIME_DIR, which is not set";
    return "";
}

std::string failure(std::string_view driver, const std::string& display) {
    if (driver == "x11") return "the X display " + display + " cannot be opened";
    return "the Wayland display " + display + " cannot be reached";
}

bool startAsked(const SdlLibrary& sdl, const std::string& asked, std::string& error) {
    if (sdl.SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    error =
        "no display could be opened (SDL_VIDEODRIVER=" + asked + ": " + sdl.SDL_GetError() + ")";
    return false;
}

} // namespace

bool startSdlVideo(const SdlLibrary& sdl, std::string& error) {
    std::string asked = environment("SDL_VIDEODRIVER");
    if (!asked.empty()) return startAsked(sdl, asked, error);
    std::string reasons;
    for (int i = 0; i < sdl.SDL_GetNumVideoDrivers(); ++i) {
        std::string_view driver = sdl.SDL_GetVideoDriver(i);
        if (driver != "x11" && driver != "wayland") continue;
        std::string display = displayOf(driver);
        if (display.empty()) continue;
        std::string reason = unreachable(driver, display);
        if (reason.empty()) {
            // Above the variable too, which is set but empty when this runs.
            sdl.SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, std::string(driver).c_str(),
                                        SDL_HINT_OVERRIDE);
            if (sdl.SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
            reason = failure(driver, display);
        }
        reasons += (reasons.empty() ? "" : "; ") + reason;
    }
    if (reasons.empty())
        reasons = displayOf("x11").empty() && displayOf("wayland").empty()
                      ? "neither DISPLAY nor WAYLAND_DISPLAY is set"
                      : "this SDL has neither an x11 nor a wayland video driver";
    error = "no display could be opened (" + reasons + ")";
    return false;
}

} // namespace vpc
