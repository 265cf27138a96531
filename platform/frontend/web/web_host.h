// What a run takes from the web page: the canvas and its keys, the page's clock, the glyphs
// from the file the page loads (build/cp437.fonts, at /fonts in the page's memory file
// system), the console text for the page's console panel, and the screenshots of --shot as
// moments the page's tests wait on: the canvas then shows the display of that moment and
// the run waits until the page goes on.
#pragma once

#include "platform/frontend/runner.h"

namespace vpc {

inline constexpr const char* webFontDirectory = "/fonts";

RunnerHost webRunnerHost();

// Tells the page the run ended with this host exit status.
void reportRunEnd(int status);

} // namespace vpc
