// The window's icon: a small monitor showing a DOS prompt, drawn here (no picture file).
#pragma once

#include "platform/frontend/sdl/sdl_library.h"

#include <cstdint>
#include <vector>

namespace vpc {

inline constexpr int windowIconSize = 32;

// The icon's pixels, windowIconSize squared, row by row, 0xAARRGGBB.
std::vector<uint32_t> windowIconPixels();

// Gives the window the icon (the window manager's _NET_WM_ICON on X11).
void setWindowIcon(const SdlLibrary& sdl, SDL_Window* window);

} // namespace vpc
