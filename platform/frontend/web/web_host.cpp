#include "platform/frontend/web/web_host.h"

#include "platform/fonts/font_pack.h"
#include "platform/frontend/web/web_presenter.h"

#include <emscripten.h>

#include <fstream>
#include <iterator>

namespace vpc {

namespace {

// clang-format off
EM_ASYNC_JS(void, pageShotReached, (const char* name, double virtualSeconds), {
    await Module.vpcPage.shotReached(UTF8ToString(name), virtualSeconds);
});

EM_JS(void, pageConsole, (const char* text, int size), {
    Module.vpcPage.console(UTF8ToString(text, size));
});

EM_JS(void, pageEnded, (int status), {
    Module.vpcPage.ended(status);
});
// clang-format on

// The display as it stands, on the canvas (whether or not a retrace presented it).
void drawDisplay(Machine& machine) {
    if (!machine.hasDisplay()) return;
    RgbImage image;
    machine.display().render(image);
    drawOnCanvas(image);
}

class CanvasShots : public ShotSink {
  public:
    bool save(Machine& machine, const std::string& path) override {
        drawDisplay(machine);
        pageShotReached(path.c_str(), double(machine.clock.nowNs()) / 1e9);
        return true;
    }
    std::optional<std::filesystem::path> saveNumbered(Machine&, const std::filesystem::path&,
                                                      std::string& error) override {
        error = "the page saves its screenshots itself";
        return std::nullopt;
    }
};

bool loadPackedFonts(FontSets& fonts, std::string& error) {
    std::string path = std::string(webFontDirectory) + "/" + fontPackFile;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path + " (the page loads it beside itself)";
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    if (!unpackFontSets(bytes, fonts, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

} // namespace

RunnerHost webRunnerHost() {
    static WebHostClock clock;
    static CanvasShots shots;
    RunnerHost host;
    host.makePresenter = [](std::string&) { return std::make_unique<WebPresenter>(); };
    host.clock = &clock;
    host.console = [](std::string_view text) { pageConsole(text.data(), int(text.size())); };
    host.shots = &shots;
    host.loadFonts = loadPackedFonts;
    // The page's URL gives the options, not a command line: its refusals point at no --help.
    host.helpHintAfterErrors = false;
    host.showEnd = drawDisplay;
    return host;
}

void reportRunEnd(int status) {
    pageEnded(status);
}

} // namespace vpc
