// SDL's video started on a driver that shows a window. Left to itself SDL falls back to
// drivers that show nothing (offscreen, dummy) when no display can be reached, and the
// program would run unseen until killed: here only the desktop's drivers are tried (x11,
// wayland, in SDL's order, each where its display is named), unless SDL_VIDEODRIVER names
// the driver, which is then SDL's to take as it is, whatever it shows.
#pragma once

#include "platform/frontend/sdl/sdl_library.h"

#include <string>

namespace vpc {

// True when the video subsystem is up; false with the reason in `error`: "no display could
// be opened (the X display :9 cannot be opened)".
bool startSdlVideo(const SdlLibrary& sdl, std::string& error);

} // namespace vpc
