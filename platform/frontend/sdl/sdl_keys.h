// Host keys (SDL) to PC keyboard scan codes (set 1) and BIOS buffer words.
#pragma once

#include "platform/frontend/key_names.h"

#include <SDL2/SDL.h>

#include <cstdint>
#include <optional>

namespace vpc {

std::optional<PcKey> pcKeyFromSdl(SDL_Scancode scancode);

// The word the keyboard BIOS stores for a key press with the given host modifiers;
// nothing for keys that store no word (modifier keys themselves).
std::optional<uint16_t> biosKeyFromSdl(SDL_Scancode scancode, uint16_t sdlModifiers);

} // namespace vpc
