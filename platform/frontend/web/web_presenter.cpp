#include "platform/frontend/web/web_presenter.h"

#include "platform/frontend/key_names.h"

#include <emscripten.h>

#include <cstring>
#include <optional>
#include <string_view>

namespace vpc {

namespace {

// A program that never waits (a run at --speed=max) still lets the page breathe this often.
constexpr double longestRunMs = 50;

// clang-format off
// `presented`: a frame the program's display presented (not a shot or the end's display).
EM_JS(void, pageDrawRgba, (const uint8_t* rgba, int width, int height, int presented), {
    Module.vpcPage.draw(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4),
                        width, height, presented);
});

EM_JS(void, pageSetTitle, (const char* title), {
    Module.vpcPage.setTitle(UTF8ToString(title));
});

// The next key's name (as --keys names keys) into `name`: its length, or -1 for none.
EM_JS(int, pageTakeKey, (char* name, int size), {
    const key = Module.vpcPage.takeKey();
    if (key === null) return -1;
    return stringToUTF8(key, name, size);
});

EM_ASYNC_JS(void, pageNextFrame, (), {
    await Module.vpcPage.nextFrame();
});

EM_ASYNC_JS(void, pageYield, (), {
    await Module.vpcPage.yieldNow();
});
// clang-format on

// A word at a time (WebAssembly is little-endian): a third of the time of byte stores.
void toRgba(const RgbImage& image, std::vector<uint8_t>& rgba) {
    std::size_t pixels = std::size_t(image.width) * std::size_t(image.height);
    rgba.resize(pixels * 4);
    const uint8_t* in = image.rgb.data();
    uint8_t* out = rgba.data();
    for (std::size_t i = 0; i < pixels; ++i, in += 3, out += 4) {
        uint32_t pixel =
            uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | 0xFF000000u;
        std::memcpy(out, &pixel, 4);
    }
}

} // namespace

bool WebPresenter::open(const std::string& title, const RgbImage& first, std::string&) {
    setTitle(title);
    present(first);
    draw();
    lastYieldMs_ = emscripten_get_now();
    return true;
}

void WebPresenter::setTitle(const std::string& title) {
    pageSetTitle(title.c_str());
}

void WebPresenter::present(const RgbImage& frame) {
    toRgba(frame, rgba_);
    width_ = frame.width;
    height_ = frame.height;
    drawn_ = false;
}

void WebPresenter::draw() {
    if (drawn_) return;
    pageDrawRgba(rgba_.data(), width_, height_, 1);
    drawn_ = true;
}

void WebPresenter::handleEvents(uint64_t waitNs, PresenterEvents& events) {
    double now = emscripten_get_now();
    if (waitNs > 0 || now - lastYieldMs_ >= longestRunMs) {
        draw();
        if (waitNs > 0)
            pageNextFrame();
        else
            pageYield();
        lastYieldMs_ = emscripten_get_now();
    }
    char name[32];
    for (int size = pageTakeKey(name, sizeof name); size >= 0;
         size = pageTakeKey(name, sizeof name))
        if (std::optional<uint16_t> word = biosKeyFromName(std::string_view(name, size)))
            events.keys.push_back(*word);
}

void drawOnCanvas(const RgbImage& image) {
    std::vector<uint8_t> rgba;
    toRgba(image, rgba);
    pageDrawRgba(rgba.data(), image.width, image.height, 0);
}

uint64_t WebHostClock::nowNs() {
    return uint64_t(emscripten_get_now() * 1e6);
}

void WebHostClock::sleepNs(uint64_t) {
    pageNextFrame();
}

} // namespace vpc
