// The modifiers the X server reports with a key press, for the key event SDL makes of it.
//
// SDL keeps its own modifier state from the key events it has passed on, and on X11 it
// takes a key's release for half of a key repeat, and drops it, when another press of the
// same key within 2 ms is already queued. A Shift or Ctrl released and pressed again that
// fast (a program or a scanner typing, the window's process behind on its events) then
// stays down in SDL's state for the keys in between: they would reach the PC shifted, or
// as a host key. The X server's state that comes with each press is always the right one.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <optional>

namespace vpc {

// For an X key press, the SDL modifiers (KMOD_SHIFT, KMOD_CTRL, KMOD_ALT) held with it;
// nothing for any other event or window system.
std::optional<uint16_t> x11KeyPressModifiers(const SDL_SysWMmsg& message);

} // namespace vpc
