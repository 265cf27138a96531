// Runs one DOS program on a freshly powered-on virtual PC, as the host process.
#pragma once

#include "platform/frontend/host_clock.h"
#include "platform/frontend/host_options.h"
#include "platform/frontend/screenshots.h"
#include "platform/frontend/video_encoder.h"
#include "platform/frontend/window_front_end.h"
#include "platform/hosted/display_factory.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vpc {

class Machine;
class VirtualPc;
struct FontSets;

struct HostedProgram {
    std::string name; // shown in the usage text and the window title
    void (*entry)();  // the program's entry; it ends through DOS (INT 21h AH=4Ch)
    std::vector<std::string> machines = displayMachineNames();
    std::string defaultMachine = defaultDisplayMachine();
    // The program's own host options taking a value, and their lines for --help; every
    // program takes --vesa-granularity=KB (the VESA BIOS's window granularity) besides.
    std::vector<std::string> extraOptions;
    std::vector<std::string> extraHelpLines;
    // Drive C: when no --drive-c is given; "" for the current directory.
    std::string defaultDriveC;
    std::string defaultDriveCHelp; // the rule for --help, after "(default: " ("": the current one)
    // Called once the machine is on and the process created, before the entry runs (for
    // example to load a picture file into the program's memory). Returns 0 to go on, or
    // the host exit status after printing a message.
    std::function<int(VirtualPc&, const HostOptions&)> prepare;
};

// What a run takes from its host besides the command line. Unset, the desktop's: an SDL
// window, the process's monotonic clock, its standard input for --stdin (a byte a call, -1
// at the end), its standard output for the console (tests give their own), PNG files for
// the screenshots and the glyphs from the console fonts; no video encoder (a program that
// records gives its own, platform/recording/video_encoders.h).
struct RunnerHost {
    WindowFrontEnd::PresenterFactory makePresenter;
    HostClock* clock = nullptr;
    std::function<int()> standardInput;
    std::function<void(std::string_view)> console;
    ShotSink* shots = nullptr;
    std::function<bool(FontSets&, std::string& error)> loadFonts;
    VideoEncoderFactory makeVideoEncoder;
    // Bad options are said in one line, followed by "Try 'NAME --help'." unless the host
    // takes its options from elsewhere (the web page's URL) and the hint would mislead.
    bool helpHintAfterErrors = true;
    // Called once the program has ended (after the --shot=exit shots), with the display as
    // it stands: a host that shows only presented frames shows the last words too.
    std::function<void(Machine&)> showEnd;
};

// A --shot or a recording that could not be saved: the run goes on, and ends with this
// status (a --record whose file cannot be written gives it before the run).
inline constexpr int shotFailedExitCode = 73; // EX_CANTCREAT

// Parses the host options, builds the machine, runs the program, takes the screenshots and
// returns the process exit status: the program's DOS exit code, 64 for bad options (a
// --drive-c that is no directory among them), 124 when the machine was stopped (--until, a
// headless key wait no key can end), 130 when the window was closed, 69 when it could not
// be opened (no display, no SDL2) or its display was lost, 128 + the signal's number for
// SIGHUP, SIGINT and SIGTERM; in place of any of these after the run, 73 when a --shot or the
// recording could not be saved (a file-size limit or a FIFO whose reader left among the
// causes). A --record that cannot be made is refused before the run: 73 for a file that
// cannot be written, 69 in a build that records nothing.
int runHostedProgram(const HostedProgram& program, int argc, const char* const* argv,
                     const RunnerHost& host = {});

// The same on a host that gives everything: its presenter, screenshot sink and fonts (the
// web page's; the desktop's are filled in by `runHostedProgram`, in a file of its own, so
// that a host without SDL or PNG files links none of them).
int runHostedProgramWith(const HostedProgram& program, int argc, const char* const* argv,
                         const RunnerHost& host);

} // namespace vpc
