#include "platform/frontend/sdl/sdl_x11_modifiers.h"

#include <SDL2/SDL_syswm.h>

namespace vpc {

std::optional<uint16_t> x11KeyPressModifiers(const SDL_SysWMmsg& message) {
#if defined(SDL_VIDEO_DRIVER_X11)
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
