#include "platform/frontend/sdl/window_icon.h"

namespace vpc {

std::vector<uint32_t> windowIconPixels() {
    std::vector<uint32_t> pixels(windowIconSize * windowIconSize, 0); // transparent
    // Fills columns x0..x1 of rows y0..y1 (inclusive).
    auto fill = [&pixels](int x0, int y0, int x1, int y1, uint32_t argb) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                pixels[y * windowIconSize + x] = argb;
    };
    constexpr uint32_t edge = 0xFF303030, casing = 0xFFC8C8C8, screen = 0xFF0000AA,
                       text = 0xFFAAAAAA, cursor = 0xFFFFFFFF;
    fill(1, 2, 30, 24, edge);
    fill(2, 3, 29, 23, casing);
    fill(5, 6, 26, 20, screen);
    fill(7, 8, 14, 8, text); // "C:\>dir" and a listing
    fill(7, 11, 22, 11, text);
    fill(7, 14, 18, 14, text);
    fill(7, 17, 9, 18, cursor);
    fill(12, 25, 19, 27, edge); // the stand and its foot
    fill(7, 28, 24, 30, edge);
    fill(8, 28, 23, 29, casing);
    return pixels;
}

void setWindowIcon(const SdlLibrary& sdl, SDL_Window* window) {
    std::vector<uint32_t> pixels = windowIconPixels();
    SDL_Surface* icon = sdl.SDL_CreateRGBSurfaceFrom(pixels.data(), windowIconSize, windowIconSize,
                                                     32, windowIconSize * 4, 0x00FF0000, 0x0000FF00,
                                                     0x000000FF, 0xFF000000);
    if (!icon) return; // a window without an icon is still a window
    sdl.SDL_SetWindowIcon(window, icon);
    sdl.SDL_FreeSurface(icon);
}

} // namespace vpc
