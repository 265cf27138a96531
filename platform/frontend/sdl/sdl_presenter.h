// The desktop window, by SDL2 (loaded when the window opens).
//
// The first window is the largest whole scale of the picture (with the 4:3 correction when
// it is on) that fits the desktop's usable area, centred on it; when the mode's size
// changes the window is fitted again, unless the user moved or resized it: then it stays
// as the user left it, the picture letterboxed by whole scales. Host keys: Ctrl+Alt+Enter
// full screen (without the mouse pointer), Ctrl+Alt+A the 4:3 correction, Print Screen or
// Ctrl+Alt+S a screenshot, Ctrl+Alt+R a recording started or stopped; every other key goes
// to the PC.
#pragma once

#include "platform/frontend/presenter.h"

#include <memory>
#include <string>

namespace vpc {

// Nothing, with the reason, when SDL2 cannot be loaded.
std::unique_ptr<Presenter> makeSdlPresenter(std::string& error);

} // namespace vpc
