#include "platform/frontend/sdl/sdl_x11_modifiers.h"

// SDL's window-system header needs Xlib's where SDL has X11; a build without Xlib's headers
// (a cross build's sysroot) goes without the X server's state.
#if __has_include(<X11/Xlib.h>)
#include <SDL2/SDL_syswm.h>
#endif
#if __has_include(<X11/Xlib.h>) && defined(SDL_VIDEO_DRIVER_X11)
#define VPC_X11_KEY_STATE 1
#else
#define VPC_X11_KEY_STATE 0
#endif

namespace vpc {

std::optional<uint16_t> x11KeyPressModifiers(const SDL_SysWMmsg& message) {
#if VPC_X11_KEY_STATE
    if (message.subsystem != SDL_SYSWM_X11) return std::nullopt;
    const XEvent& event = message.msg.x11.event;
    if (event.type != KeyPress) return std::nullopt;
    unsigned state = event.xkey.state;
    uint16_t modifiers = 0;
    if (state & ShiftMask) modifiers |= KMOD_SHIFT;
    if (state & ControlMask) modifiers |= KMOD_CTRL;
    if (state & Mod1Mask) modifiers |= KMOD_ALT; // Alt, in every common keymap
    return modifiers;
#else
    (void)message;
    return std::nullopt;
#endif
}

} // namespace vpc
