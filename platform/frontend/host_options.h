// The command line shared by both programs: host options start with "--"; every other
// argument goes to the DOS program as its command tail.
#pragma once

#include "platform/dos/console.h"
#include "platform/dos/dos_version.h"
#include "platform/frontend/key_names.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vpc {

// What the program exits with after a command line error (EX_USAGE).
inline constexpr int usageExitCode = 64;

struct TimeOfDay {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int hundredths = 0;

    uint64_t sinceMidnightNs() const;
};

// A key of --keys.
struct TimedKey {
    uint64_t atNs = 0; // virtual time
    KeyPress press;
    std::string name; // as written, for messages
};

// A screenshot of --shot.
struct TimedShot {
    uint64_t atNs = 0; // virtual time, unless atExit
    bool atExit = false;
    std::string path;
};

struct HostOptions {
    std::string machine;
    bool headless = false;
    bool unthrottled = false;       // --speed=max
    double speed = 1.0;             // virtual seconds per host second while throttled
    std::optional<TimeOfDay> clock; // none: the runner takes the host's local time
    std::vector<TimedKey> keys;     // by time; keys given for the same moment keep their order
    std::vector<TimedShot> shots;   // by time, the ones at exit last
    std::optional<uint64_t> untilNs;
    std::string record;                    // --record's file, "" for none
    int recordScale = 0;                   // --record-scale, 0: the format's own rule
    std::optional<uint64_t> recordUntilNs; // --record-until
    bool stdinInput = false;
    std::string driveC = ".";             // the host directory drive C: shows
    DosVersion dosVersion = dos500;       // the DOS it runs
    std::optional<ConsoleMirror> console; // none given: the runner chooses
    bool help = false;
    bool version = false;
    std::map<std::string, std::string> extra; // the program's own options, by name without "--"
    std::string commandTail;                  // "" or " ARG ARG..." as DOS keeps it
};

struct HostOptionsConfig {
    std::vector<std::string> machines; // the values --machine accepts
    std::string defaultMachine;
    std::vector<std::string> extraOptions; // names (without "--") of the program's own options
                                           // that take a value, e.g. "picture"
    std::string defaultDriveC;             // drive C: when no --drive-c is given ("": ".")
    std::string defaultDriveCHelp;         // its rule for --help after "(default: ", with the ")"
};

struct HostOptionsResult {
    bool ok = false;
    HostOptions options;
    std::string error; // one line starting with the offending argument
};

// Parses the arguments after the program name. "--help" or "--version" anywhere (the first of
// them) wins over errors elsewhere;
// "--" ends the options, so later arguments go to DOS even when they start with "--".
HostOptionsResult parseHostOptions(const std::vector<std::string>& args,
                                   const HostOptionsConfig& config);

// The arguments of main() after the program name.
std::vector<std::string> argumentsOf(int argc, const char* const* argv);

// The help text: every host option, `extraHelpLines` for the program's own options, the
// machines and the window's keys.
std::string hostUsage(std::string_view programName, const HostOptionsConfig& config,
                      const std::vector<std::string>& extraHelpLines = {});

} // namespace vpc
