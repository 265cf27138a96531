// The desktop's host for a run: an SDL window, PNG screenshots, the console fonts.
#include "platform/fonts/font_sets.h"
#include "platform/frontend/runner.h"
#include "platform/frontend/sdl/sdl_presenter.h"

namespace vpc {

int runHostedProgram(const HostedProgram& program, int argc, const char* const* argv,
                     const RunnerHost& given) {
    RunnerHost host = given;
    if (!host.makePresenter) host.makePresenter = makeSdlPresenter;
    if (!host.shots) host.shots = &pngShotSink();
    if (!host.loadFonts)
        host.loadFonts = [](FontSets& fonts, std::string& error) {
            return loadFontSets(fonts, error);
        };
    return runHostedProgramWith(program, argc, argv, host);
}

} // namespace vpc
