#include "tools/mkshowpic/ilbm_load.h"

#include <SDL.h>
#include <SDL_image.h>
#include <dlfcn.h>

#include <cstring>

namespace mkshowpic {

namespace {

constexpr const char* libraryName = "libSDL2_image-2.0.so.0";

struct IlbmReader {
    decltype(&IMG_LoadLBM_RW) load = nullptr;
    decltype(&SDL_RWFromConstMem) fromMemory = nullptr;
    decltype(&SDL_RWclose) close = nullptr;
    decltype(&SDL_ConvertSurfaceFormat) convert = nullptr;
    decltype(&SDL_FreeSurface) freeSurface = nullptr;
    decltype(&SDL_GetError) lastError = nullptr;
};

// Stays loaded for the rest of the process; SDL's own functions come from the library
// SDL_image brings in.
const IlbmReader* reader(std::string& error) {
    static std::string failure;
    static const IlbmReader* loaded = []() -> const IlbmReader* {
        void* handle = dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            failure = std::string("IFF pictures need ") + libraryName + " (SDL2_image)";
            return nullptr;
        }
        static IlbmReader r;
        auto find = [&](auto& function, const char* name) {
            function =
                reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
            return function != nullptr;
        };
        if (!find(r.load, "IMG_LoadLBM_RW") || !find(r.fromMemory, "SDL_RWFromConstMem") ||
            !find(r.close, "SDL_RWclose") || !find(r.convert, "SDL_ConvertSurfaceFormat") ||
            !find(r.freeSurface, "SDL_FreeSurface") || !find(r.lastError, "SDL_GetError")) {
            failure = std::string(libraryName) + " has no IFF reader";
            return nullptr;
        }
        return &r;
    }();
    if (!loaded) error = failure;
    return loaded;
}

unsigned big16(const uint8_t* p) {
    return unsigned(p[0]) << 8 | p[1];
}

// The header fields the reader trusts without a check of its own: 1 to 8 bit planes or 24,
// a stencil plane or a transparent colour at most, ByteRun1 or no compression, and HAM
// (CAMG's 0x800) only with 5 to 8 planes. Anything else it would read past its buffers.
bool headerIsReadable(std::span<const uint8_t> b, std::string& error) {
    bool ham = false;
    int planes = -1, mask = 0, compression = 0;
    for (std::size_t at = 12; at <= b.size() && b.size() - at >= 8;) {
        const uint8_t* chunk = b.data() + at;
        uint64_t length = uint64_t(big16(chunk + 4)) << 16 | big16(chunk + 6);
        if (std::memcmp(chunk, "BODY", 4) == 0) break;
        if (length > b.size() - at - 8) break;
        if (std::memcmp(chunk, "BMHD", 4) == 0 && length >= 20) {
            planes = chunk[16];
            mask = chunk[17];
            compression = chunk[18];
        }
        if (std::memcmp(chunk, "CAMG", 4) == 0 && length >= 4) ham = (chunk[10] & 0x08) != 0;
        at += 8 + length + (length & 1);
    }
    bool planesRead = (planes >= 1 && planes <= 8) || planes == 24;
    if (planesRead && mask <= 3 && compression <= 1 && (!ham || (planes >= 5 && planes <= 8)))
        return true;
    error = "its BMHD holds what the IFF reader does not take (" + std::to_string(planes) +
            " planes, mask " + std::to_string(mask) + ", compression " +
            std::to_string(compression) + (ham ? ", HAM)" : ")");
    return false;
}

} // namespace

bool loadIlbmReader(std::string& error) {
    return reader(error) != nullptr;
}

std::optional<std::vector<uint8_t>> decodeIlbm(std::span<const uint8_t> bytes, int width,
                                               int height, std::string& error) {
    const IlbmReader* r = reader(error);
    if (!r || !headerIsReadable(bytes, error)) return std::nullopt;
    SDL_RWops* source = r->fromMemory(bytes.data(), int(bytes.size()));
    SDL_Surface* picture = source ? r->load(source) : nullptr;
    if (source) r->close(source);
    if (!picture) {
        error = r->lastError();
        return std::nullopt;
    }
    // Byte order R, G, B, A; a colour key becomes alpha 0.
    SDL_Surface* rgba = r->convert(picture, SDL_PIXELFORMAT_ABGR8888, 0);
    r->freeSurface(picture);
    if (!rgba) {
        error = r->lastError();
        return std::nullopt;
    }
    // The reader's lines are a multiple of 16 pixels wide: the picture is their left part.
    std::optional<std::vector<uint8_t>> pixels;
    if (rgba->w >= width && rgba->h == height) {
        pixels.emplace(std::size_t(width) * std::size_t(height) * 4);
        for (int y = 0; y < height; ++y)
            std::memcpy(pixels->data() + std::size_t(y) * std::size_t(width) * 4,
                        static_cast<const uint8_t*>(rgba->pixels) + std::size_t(y) * rgba->pitch,
                        std::size_t(width) * 4);
    } else {
        error = "its BODY does not match its BMHD";
    }
    r->freeSurface(rgba);
    return pixels;
}

} // namespace mkshowpic
