#include "tools/mkshowpic/preview.h"

#include "hosted_viewer/showpic_program.h"
#include "platform/fonts/font_sets.h"
#include "platform/frontend/headless_front_end.h"
#include "platform/frontend/png_file.h"
#include "platform/hosted/binding.h"
#include "platform/hosted/virtual_pc.h"
#include "showpic/options.h"

#include <memory>
#include <mutex>

namespace mkshowpic {

namespace {

// The viewer's state is the program's own, and the machine interface is bound to one
// machine at a time: one preview runs at a time.
std::mutex previewing;

// The viewer's words on its console, as one line.
std::string oneLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

} // namespace

bool writePreview(std::span<const uint8_t> pictureFile, const std::string& machine,
                  const std::string& pngPath, std::string& error, bool& cannotWrite) {
    cannotWrite = false;
    std::lock_guard<std::mutex> one(previewing);
    static vpc::FontSets fonts;
    static std::string fontError;
    static const bool fontsLoaded = vpc::loadFontSets(fonts, fontError);
    if (!fontsLoaded) {
        error = "no preview: " + fontError;
        return false;
    }
    vpc::PcConfig config;
    config.machine = machine;
    std::string said;
    config.consoleSink = [&said](std::string_view text) { said += text; };
    auto pc = std::make_unique<vpc::VirtualPc>(config, fonts);
    vpc::Screenshots noShots{{}};
    vpc::KeyQueue noQueue([](uint16_t) { return false; });
    vpc::ScriptedKeys noKeys(pc->machine, {}, noQueue);
    vpc::HeadlessFrontEnd frontEnd(noShots, noKeys, noQueue);
    vpc::bindMachine(&pc->machine);
    pc->machine.setFrontEnd(&frontEnd);
    struct Unbind {
        vpc::Machine& machine;
        ~Unbind() {
            machine.setFrontEnd(nullptr);
            vpc::bindMachine(nullptr);
        }
    } unbind{pc->machine};
    // Shown at once and left on the screen: no wait, and no return to text mode.
    if (!vpc::loadPictureProcess(*pc, pictureFile, "C:\\PREVIEW.EXE", " /DIS /W00", error))
        return false;
    pc->machine.startDisplayEvents();
    int exitCode = -1;
    try {
        showpic::RunViewer();
    } catch (const vpc::ProgramExit& exit) {
        exitCode = exit.code;
    } catch (const vpc::PowerOff& off) {
        error = "no preview: the machine stopped (" + off.message + ")";
        return false;
    }
    if (exitCode != 0) {
        error = "no preview: the viewer on " + machine + " says \"" + oneLine(said) +
                "\" (exit code " + std::to_string(exitCode) + ")";
        return false;
    }
    vpc::RgbImage screen;
    pc->machine.display().render(screen);
    if (!vpc::writePng(pngPath, screen, error)) {
        cannotWrite = true;
        return false;
    }
    return true;
}

} // namespace mkshowpic
