#include "platform/frontend/runner.h"

#include "platform/fonts/font_sets.h"
#include "platform/frontend/headless_front_end.h"
#include "platform/frontend/recording.h"
#include "platform/frontend/screenshots.h"
#include "platform/frontend/scripted_keys.h"
#include "platform/frontend/stop_signals.h"
#include "platform/frontend/window_front_end.h"
#include "platform/hosted/binding.h"
#include "platform/hosted/virtual_pc.h"
#include "platform/text/shown_name.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#ifndef VPC_VERSION
#error "VPC_VERSION must give the project's version"
#endif

namespace vpc {

namespace {

constexpr int fontsMissingExitCode = 69; // EX_UNAVAILABLE
constexpr int recordingUnavailableExitCode = 69;

uint32_t hostTimeOfDayHundredths() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return uint32_t(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 100);
}

uint32_t powerOnHundredths(const HostOptions& options) {
    if (!options.clock) return hostTimeOfDayHundredths();
    const TimeOfDay& t = *options.clock;
    return uint32_t(((t.hours * 60 + t.minutes) * 60 + t.seconds) * 100 + t.hundredths);
}

std::vector<ShotRequest> shotRequests(const HostOptions& options) {
    std::vector<ShotRequest> requests;
    for (const TimedShot& s : options.shots)
        requests.push_back({s.atNs, s.atExit, s.path});
    return requests;
}

std::vector<ScriptedKey> scriptedKeys(const HostOptions& options) {
    std::vector<ScriptedKey> keys;
    for (const TimedKey& k : options.keys)
        keys.push_back({k.atNs, k.press.biosWord});
    return keys;
}

// A terminal the user watches a window from keeps its screen: only the text reaches it.
// Headless runs and output into files or pipes get the colours and cursor moves as well.
ConsoleMirror consoleMirrorFor(const HostOptions& options) {
    if (options.console) return *options.console;
    if (!options.headless && isatty(STDOUT_FILENO)) return ConsoleMirror::text;
    return ConsoleMirror::ansi;
}

int hostStdinByte() {
    int c = std::fgetc(stdin);
    return c == EOF ? -1 : c;
}

// Runs a step of the program's life until the program ends through DOS, or the machine is
// switched off. A step that neither ends nor stops gives no status.
std::optional<int> runStep(VirtualPc& pc, const std::function<void()>& step) {
    try {
        step();
        return std::nullopt;
    } catch (const ProgramExit& exit) {
        return exit.code;
    } catch (const PowerOff& off) {
        std::fflush(stdout);
        // An empty message: whoever switched the machine off said why.
        if (!off.message.empty())
            std::fprintf(stderr, "\n%s at virtual second %.2f\n", off.message.c_str(),
                         double(pc.machine.clock.nowNs()) / 1e9);
        return off.status;
    }
}

// The display's settings, which every program takes beside its own options.
constexpr const char* granularityOption = "vesa-granularity";
constexpr const char* granularityHelp =
    "--vesa-granularity=KB   the VESA BIOS's window granularity: 1, 2, 4 ... 64 (default 64)";

// A window granularity divides the 64 KB window: a power of two of KB.
bool displayOptionsFrom(const HostOptions& options, DisplayOptions& out, std::string& error) {
    auto given = options.extra.find(granularityOption);
    if (given == options.extra.end()) return true;
    const std::string& text = given->second;
    uint32_t kb = 0;
    bool digits = !text.empty() && text.size() <= 2 &&
                  text.find_first_not_of("0123456789") == std::string::npos;
    if (digits) kb = uint32_t(std::stoul(text));
    if (!digits || kb == 0 || kb > 64 || (kb & (kb - 1)) != 0) {
        error = shownName("--" + std::string(granularityOption) + "=" + text) +
                ": the window granularity must be 1, 2, 4, 8, 16, 32 or 64 (KB)";
        return false;
    }
    out.vesaGranularityKb = kb;
    return true;
}

// Drive C is a directory that is there: a missing one or a file is a mistake in the option.
bool driveCFrom(const HostOptions& options, std::string& error) {
    struct stat found {};
    int problem = ::stat(options.driveC.c_str(), &found) != 0 ? errno
                  : S_ISDIR(found.st_mode)                    ? 0
                                                              : ENOTDIR;
    if (problem == 0) return true;
    error = shownName("--drive-c=" + options.driveC) + ": " + std::strerror(problem);
    return false;
}

} // namespace

int runHostedProgramWith(const HostedProgram& program, int argc, const char* const* argv,
                         const RunnerHost& host) {
    std::vector<std::string> extraOptions = program.extraOptions;
    extraOptions.push_back(granularityOption);
    std::vector<std::string> helpLines = program.extraHelpLines;
    helpLines.push_back(granularityHelp);
    HostOptionsConfig config{program.machines, program.defaultMachine, extraOptions,
                             program.defaultDriveC, program.defaultDriveCHelp};
    HostOptionsResult parsed = parseHostOptions(argumentsOf(argc, argv), config);
    DisplayOptions display;
    if (parsed.ok && !parsed.options.help &&
        (!displayOptionsFrom(parsed.options, display, parsed.error) ||
         !driveCFrom(parsed.options, parsed.error)))
        parsed.ok = false;
    if (!parsed.ok) {
        // The reason alone, so that it stays in sight; --help gives the whole usage.
        std::fprintf(stderr, "%s: %s\n", program.name.c_str(), parsed.error.c_str());
        if (host.helpHintAfterErrors)
            std::fprintf(stderr, "Try '%s --help'.\n", program.name.c_str());
        return usageExitCode;
    }
    const HostOptions& options = parsed.options;
    if (options.help) {
        std::fputs(hostUsage(program.name, config, helpLines).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s %s\n", program.name.c_str(), VPC_VERSION);
        return 0;
    }

    FontSets fonts;
    std::string error;
    if (!host.loadFonts(fonts, error)) {
        std::fprintf(stderr, "%s: %s\n", program.name.c_str(), error.c_str());
        return fontsMissingExitCode;
    }

    PcConfig pcConfig;
    pcConfig.machine = options.machine;
    pcConfig.display = display;
    pcConfig.powerOnHundredths = powerOnHundredths(options);
    pcConfig.driveC = options.driveC;
    pcConfig.dosVersion = options.dosVersion;
    if (options.stdinInput)
        pcConfig.hostStdin = host.standardInput ? host.standardInput : hostStdinByte;
    pcConfig.consoleMirror = consoleMirrorFor(options);
    pcConfig.consoleSink = host.console;
    auto pc = std::make_unique<VirtualPc>(pcConfig, fonts);
    // The program's calls reach this machine until the run ends, however it ends.
    struct Binding {
        explicit Binding(Machine& machine) { bindMachine(&machine); }
        ~Binding() { bindMachine(nullptr); }
    } binding(pc->machine);
    int prepared = 0;
    auto start = [&] {
        pc->startProgram(program.name, options.commandTail);
        if (program.prepare) prepared = program.prepare(*pc, options);
    };
    if (std::optional<int> ended = runStep(*pc, start)) return *ended;
    if (prepared) return prepared;

    Screenshots shots(shotRequests(options), *host.shots);
    // One queue for every key of the run, scripted or typed, so that none is lost.
    KeyQueue keyQueue([&pc](uint16_t word) { return pc->pressKey(word); });
    ScriptedKeys keys(pc->machine, scriptedKeys(options), keyQueue);
    SteadyHostClock steadyClock;
    HostClock& hostClock = host.clock ? *host.clock : steadyClock;
    std::unique_ptr<FrontEnd> frontEnd;
    if (options.headless) {
        frontEnd = std::make_unique<HeadlessFrontEnd>(shots, keys, keyQueue);
    } else {
        WindowSettings window{program.name, program.name + " on " + options.machine,
                              options.unthrottled ? 0.0 : options.speed};
        frontEnd = std::make_unique<WindowFrontEnd>(shots, keyQueue, window, host.makePresenter,
                                                    hostClock);
    }
    pc->machine.setFrontEnd(frontEnd.get());
    if (options.untilNs) {
        uint64_t until = *options.untilNs;
        auto timer = pc->machine.clock.addTimer(
            [&pc] { pc->machine.powerOff(stoppedExitCode, "stopped by --until"); });
        pc->machine.clock.schedule(timer, until);
    }
    StopSignals signals;
    Recording recording(host.makeVideoEncoder, program.name);
    shots.record(&recording);
    if (!options.record.empty()) {
        RecordingRequest request{options.record, *videoFormatFor(options.record),
                                 options.recordScale, options.recordUntilNs, false};
        std::string error;
        if (!recording.start(request, 0, error)) {
            std::fprintf(stderr, "%s: --record=%s: %s\n", program.name.c_str(),
                         options.record.c_str(), error.c_str());
            pc->machine.setFrontEnd(nullptr);
            return recording.builtIn() ? shotFailedExitCode : recordingUnavailableExitCode;
        }
    }
    pc->machine.startDisplayEvents();
    pc->machine.startWatchingDisplayUse();

    // A program that simply returns ends like INT 20h, with code 0.
    int status = runStep(*pc, program.entry).value_or(0);
    std::fflush(stdout);
    shots.onProgramEnd(pc->machine);
    if (host.showEnd) host.showEnd(pc->machine);
    recording.stop(pc->machine.clock.nowNs());
    pc->machine.setFrontEnd(nullptr);
    return shots.failed() || recording.failed() ? shotFailedExitCode : status;
}

} // namespace vpc
