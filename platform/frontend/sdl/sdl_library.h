// SDL2 loaded at run time, when the first window opens: headless runs and programs that
// never show anything map no windowing library at all. The functions the presenter calls
// are looked up by name into a table with the types SDL's own header declares.
#pragma once

#include <SDL2/SDL.h>

#include <string>

// SDL_syswm.h brings the window systems' own headers: only the file that needs them
// includes it.
struct SDL_SysWMinfo;

namespace vpc {

// The list is expanded twice, with a different macro as X: in SdlLibrary each name becomes a
// pointer member, in load() a lookup of the same name. X(SDL_GetError), for one, gives a member
// SDL_GetError and a dlsym of "SDL_GetError", so a function added here needs no other edit to be
// loaded. Nothing separates the entries, so X has to bring its own semicolon. Each name must be
// declared by SDL.h, and each is required: one the installed library lacks makes the whole load
// fail, even if it would seldom be called.
#define VPC_SDL_FUNCTIONS(X)                                                                       \
    X(SDL_GetError)                                                                                \
    X(SDL_SetHint)                                                                                 \
    X(SDL_SetHintWithPriority)                                                                     \
    X(SDL_GetNumVideoDrivers)                                                                      \
    X(SDL_GetVideoDriver)                                                                          \
    X(SDL_GetCurrentVideoDriver)                                                                   \
    X(SDL_EventState)                                                                              \
    X(SDL_SetEventFilter)                                                                          \
    X(SDL_StopTextInput)                                                                           \
    X(SDL_InitSubSystem)                                                                           \
    X(SDL_QuitSubSystem)                                                                           \
    X(SDL_GetDisplayBounds)                                                                        \
    X(SDL_GetDisplayUsableBounds)                                                                  \
    X(SDL_GetWindowDisplayIndex)                                                                   \
    X(SDL_CreateWindow)                                                                            \
    X(SDL_DestroyWindow)                                                                           \
    X(SDL_GetWindowFlags)                                                                          \
    X(SDL_GetWindowPosition)                                                                       \
    X(SDL_GetWindowSize)                                                                           \
    X(SDL_SetWindowIcon)                                                                           \
    X(SDL_CreateRGBSurfaceFrom)                                                                    \
    X(SDL_FreeSurface)                                                                             \
    X(SDL_ShowCursor)                                                                              \
    X(SDL_SetWindowFullscreen)                                                                     \
    X(SDL_SetWindowSize)                                                                           \
    X(SDL_SetWindowPosition)                                                                       \
    X(SDL_SetWindowTitle)                                                                          \
    X(SDL_CreateRenderer)                                                                          \
    X(SDL_DestroyRenderer)                                                                         \
    X(SDL_GetRendererOutputSize)                                                                   \
    X(SDL_CreateTexture)                                                                           \
    X(SDL_DestroyTexture)                                                                          \
    X(SDL_UpdateTexture)                                                                           \
    X(SDL_SetRenderDrawColor)                                                                      \
    X(SDL_RenderClear)                                                                             \
    X(SDL_RenderCopy)                                                                              \
    X(SDL_RenderPresent)                                                                           \
    X(SDL_PollEvent)                                                                               \
    X(SDL_WaitEventTimeout)

// Members bear SDL's own names, so a call reads sdl.SDL_PollEvent(&event) but goes through the
// pointer, and the program needs no link to SDL. All pointers start null; loadSdlLibrary() returns
// the table only when every one is set, so callers need not test them one by one.
struct SdlLibrary {
// The leading :: names SDL's global function rather than the member of the same name being
// declared. decltype does not evaluate its operand, so only the type is taken and no reference to
// the symbol is left for the linker.
#define VPC_SDL_POINTER(name) decltype(&::name) name = nullptr;
    // SDL_GetWindowWMInfo stands outside the list because SDL_syswm.h declares it, so its type is
    // written by hand. load() casts the looked-up address to whatever type the member has, so the
    // compiler cannot notice a signature that differs from SDL's.
    VPC_SDL_FUNCTIONS(VPC_SDL_POINTER)
#undef VPC_SDL_POINTER
    SDL_bool(SDLCALL* SDL_GetWindowWMInfo)(SDL_Window*, SDL_SysWMinfo*) = nullptr;
};

// Loads SDL2 (once per process); nullptr, with the reason in `error`, when it is not there
// or lacks a function.
const SdlLibrary* loadSdlLibrary(std::string& error);

} // namespace vpc
