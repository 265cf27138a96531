#include "platform/frontend/sdl/sdl_library.h"

#include <dlfcn.h>

namespace vpc {

namespace {

constexpr const char* libraryName = "libSDL2-2.0.so.0";

// The library stays loaded for the rest of the process: SDL keeps threads and handlers
// that must not lose their code.
bool load(SdlLibrary& sdl, std::string& error) {
    void* handle = dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        error = std::string("cannot load SDL2: ") + (reason ? reason : libraryName);
        return false;
    }
#define VPC_SDL_LOOKUP(name)                                                                       \
    sdl.name = reinterpret_cast<decltype(sdl.name)>(dlsym(handle, #name));                         \
    if (!sdl.name) {                                                                               \
        error = std::string(libraryName) + " has no " #name " (SDL 2.0.5 or later is needed)";     \
        return false;                                                                              \
    }
    VPC_SDL_FUNCTIONS(VPC_SDL_LOOKUP)
    VPC_SDL_LOOKUP(SDL_GetWindowWMInfo)
#undef VPC_SDL_LOOKUP
    return true;
}

} // namespace

const SdlLibrary* loadSdlLibrary(std::string& error) {
    static SdlLibrary sdl;
    static std::string failure;
    static bool loaded = load(sdl, failure);
    if (!loaded) error = failure;
    return loaded ? &sdl : nullptr;
}

} // namespace vpc
