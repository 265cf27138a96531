#include "platform/frontend/host_options.h"

#include "platform/frontend/video_encoder.h"
#include "platform/text/cp437.h"
#include "platform/text/shown_name.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <set>

namespace vpc {

namespace {

constexpr uint64_t nsPerSecond = 1'000'000'000;
// The PSP holds the tail's length in a byte and ends it with CR within 128 bytes.
constexpr size_t maxCommandTail = 126;

constexpr std::string_view timeHint = "must be virtual seconds such as 2 or 2.5";
constexpr std::string_view keyHint =
    "is not a key: a character, or Esc Enter Space Tab Backspace F1..F12 Up Down Left Right Home "
    "End PgUp PgDn Ins Del Comma Colon, optionally after Ctrl+ Alt+ Shift+";

bool isDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<uint64_t> parseUnsigned(std::string_view s) {
    uint64_t value = 0;
    if (!isDigits(s)) return std::nullopt;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// Decimal seconds ("2", "2.5", up to nanoseconds) as nanoseconds, exactly.
std::optional<uint64_t> parseSeconds(std::string_view text) {
    size_t dot = text.find('.');
    std::string_view whole = text.substr(0, dot);
    std::string_view fraction = dot == std::string_view::npos ? "" : text.substr(dot + 1);
    std::optional<uint64_t> seconds = parseUnsigned(whole);
    if (!seconds || *seconds > UINT64_MAX / nsPerSecond - 1) return std::nullopt;
    if (dot != std::string_view::npos && (!isDigits(fraction) || fraction.size() > 9)) {
        return std::nullopt;
    }
    uint64_t ns = 0;
    for (size_t i = 0; i < 9; ++i)
        ns = ns * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    return *seconds * nsPerSecond + ns;
}

// A positive decimal number: digits with an optional fraction, nothing else.
std::optional<double> parseSpeed(std::string_view text) {
    size_t dot = text.find('.');
    if (!isDigits(text.substr(0, dot))) return std::nullopt;
    if (dot != std::string_view::npos && !isDigits(text.substr(dot + 1))) return std::nullopt;
    // strtod, not from_chars: some standard libraries (emscripten's) lack it for doubles. The
    // text is checked above, so the C locale's reading is the whole of it.
    std::string digits(text);
    char* end = nullptr;
    double value = std::strtod(digits.c_str(), &end);
    if (end != digits.c_str() + digits.size() || !(value > 0)) return std::nullopt;
    return value;
}

// H:MM:SS or HH:MM:SS, optionally followed by .hh.
std::optional<TimeOfDay> parseClock(std::string_view text) {
    size_t dot = text.find('.');
    std::string_view hms = text.substr(0, dot);
    size_t c1 = hms.find(':');
    size_t c2 = c1 == std::string_view::npos ? c1 : hms.find(':', c1 + 1);
    if (c2 == std::string_view::npos || c1 < 1 || c1 > 2 || hms.size() != c2 + 3 || c2 != c1 + 3) {
        return std::nullopt;
    }
    // A field that is no number reads as 99, which the range checks below reject.
    auto number = [](std::string_view s) { return parseUnsigned(s).value_or(99); };
    TimeOfDay time;
    time.hours = int(number(hms.substr(0, c1)));
    time.minutes = int(number(hms.substr(c1 + 1, 2)));
    time.seconds = int(number(hms.substr(c2 + 1, 2)));
    if (dot != std::string_view::npos) {
        std::string_view hundredths = text.substr(dot + 1);
        if (hundredths.size() != 2) return std::nullopt;
        time.hundredths = int(number(hundredths));
    }
    if (time.hours > 23 || time.minutes > 59 || time.seconds > 59 || time.hundredths > 99) {
        return std::nullopt;
    }
    return time;
}

bool endsWithPng(std::string_view file) {
    if (file.size() <= 4) return false;
    std::string ext(file.substr(file.size() - 4));
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](char c) { return char(std::tolower(c)); });
    return ext == ".png";
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names)
        out += (out.empty() ? "" : ", ") + name;
    return out;
}

class Parser {
  public:
    explicit Parser(const HostOptionsConfig& config) : config_(config) {
        options.machine = config.defaultMachine;
        if (!config.defaultDriveC.empty()) options.driveC = config.defaultDriveC;
    }

    bool parse(const std::vector<std::string>& args);

    HostOptions options;
    std::string error;

  private:
    enum class Kind { Flag, Value, Repeatable };
    using Handler = std::string (Parser::*)(std::string_view value);
    struct Option {
        std::string_view name;
        Kind kind;
        Handler handle;
        std::string_view valueHint;
    };
    static const Option table[];

    bool option(const std::string& arg);
    bool extraOption(std::string_view name, std::string_view value, bool hasValue);
    bool fail(std::string_view arg, std::string_view problem) {
        error = shownName(arg) + ": " + std::string(problem);
        return false;
    }
    bool firstTime(std::string_view name) { return given_.insert(std::string(name)).second; }

    std::string machine(std::string_view value);
    std::string headless(std::string_view) {
        options.headless = true;
        return "";
    }
    std::string speed(std::string_view value);
    std::string clock(std::string_view value);
    std::string keys(std::string_view value);
    std::string shot(std::string_view value);
    std::string until(std::string_view value);
    std::string record(std::string_view value);
    std::string recordScale(std::string_view value);
    std::string recordUntil(std::string_view value);
    std::string standardInput(std::string_view) {
        options.stdinInput = true;
        return "";
    }
    std::string driveC(std::string_view value);
    std::string dosVersion(std::string_view value);
    std::string console(std::string_view value);

    const HostOptionsConfig& config_;
    std::set<std::string> given_;
};

const Parser::Option Parser::table[] = {
    {"machine", Kind::Value, &Parser::machine, "NAME"},
    {"headless", Kind::Flag, &Parser::headless, ""},
    {"speed", Kind::Value, &Parser::speed, "FACTOR|max"},
    {"clock", Kind::Value, &Parser::clock, "HH:MM:SS[.hh]"},
    {"keys", Kind::Repeatable, &Parser::keys, "T:KEY,T:KEY,..."},
    {"shot", Kind::Repeatable, &Parser::shot, "T:FILE.png or --shot=exit:FILE.png"},
    {"until", Kind::Value, &Parser::until, "T"},
    {"record", Kind::Value, &Parser::record, "FILE.mkv|.gif|.mp4|.webm"},
    {"record-scale", Kind::Value, &Parser::recordScale, "N"},
    {"record-until", Kind::Value, &Parser::recordUntil, "T"},
    {"stdin", Kind::Flag, &Parser::standardInput, ""},
    {"drive-c", Kind::Value, &Parser::driveC, "DIR"},
    {"dos-version", Kind::Value, &Parser::dosVersion, "5.00|2.11"},
    {"console", Kind::Value, &Parser::console, "ansi|text|none"},
};

std::string Parser::machine(std::string_view value) {
    const std::vector<std::string>& known = config_.machines;
    if (known.empty() || std::find(known.begin(), known.end(), value) != known.end()) {
        options.machine = value;
        return "";
    }
    return "unknown machine; the machines are " + joined(known);
}

std::string Parser::speed(std::string_view value) {
    if (value == "max") {
        options.unthrottled = true;
        return "";
    }
    std::optional<double> factor = parseSpeed(value);
    if (!factor) return "the speed must be a positive number or max";
    options.speed = *factor;
    return "";
}

std::string Parser::clock(std::string_view value) {
    options.clock = parseClock(value);
    if (!options.clock) return "the time of day must be HH:MM:SS or HH:MM:SS.hh (24-hour clock)";
    return "";
}

std::string Parser::keys(std::string_view value) {
    for (size_t start = 0; start <= value.size();) {
        size_t comma = std::min(value.find(',', start), value.size());
        std::string_view item = value.substr(start, comma - start);
        size_t colon = item.find(':');
        if (colon == std::string_view::npos) {
            return "\"" + shownName(item) + "\" must be T:KEY (a comma is written Comma)";
        }
        std::string_view when = item.substr(0, colon);
        std::optional<uint64_t> at = parseSeconds(when);
        if (!at) return "the time \"" + shownName(when) + "\" " + std::string(timeHint);
        std::string_view name = item.substr(colon + 1);
        std::optional<KeyPress> press = keyFromName(name);
        if (!press) return "\"" + shownName(name) + "\" " + std::string(keyHint);
        options.keys.push_back({*at, *press, std::string(name)});
        start = comma + 1;
    }
    return "";
}

std::string Parser::shot(std::string_view value) {
    size_t colon = value.find(':');
    if (colon == std::string_view::npos) return "must be T:FILE.png or exit:FILE.png";
    std::string_view when = value.substr(0, colon);
    TimedShot shot{0, when == "exit", std::string(value.substr(colon + 1))};
    if (!shot.atExit) {
        std::optional<uint64_t> at = parseSeconds(when);
        if (!at) {
            return "the time \"" + shownName(when) + "\" " + std::string(timeHint) + " or exit";
        }
        shot.atNs = *at;
    }
    if (!endsWithPng(shot.path)) return "the screenshot file must be named *.png";
    for (const TimedShot& other : options.shots) {
        if (other.path == shot.path)
            return shownName(shot.path) + " is already the file of another --shot";
    }
    options.shots.push_back(shot);
    return "";
}

std::string Parser::until(std::string_view value) {
    options.untilNs = parseSeconds(value);
    if (!options.untilNs) return "the time " + std::string(timeHint);
    return "";
}

std::string Parser::record(std::string_view value) {
    if (!videoFormatFor(value)) return "the recording's file must end in " + videoExtensions();
    options.record = value;
    return "";
}

// A whole scale up to 4 (a 720 x 400 screen gives 2880 x 2160 there).
std::string Parser::recordScale(std::string_view value) {
    std::optional<uint64_t> scale = parseUnsigned(value);
    if (!scale || *scale < 1 || *scale > 4) return "the scale must be a whole number from 1 to 4";
    options.recordScale = int(*scale);
    return "";
}

std::string Parser::recordUntil(std::string_view value) {
    options.recordUntilNs = parseSeconds(value);
    if (!options.recordUntilNs) return "the time " + std::string(timeHint);
    return "";
}

std::string Parser::driveC(std::string_view value) {
    if (value.empty()) return "needs a directory";
    options.driveC = value;
    return "";
}

std::string Parser::dosVersion(std::string_view value) {
    if (value == "5.00")
        options.dosVersion = dos500;
    else if (value == "2.11")
        options.dosVersion = dos211;
    else
        return "the DOS versions are 5.00 and 2.11";
    return "";
}

std::string Parser::console(std::string_view value) {
    if (value == "ansi")
        options.console = ConsoleMirror::ansi;
    else if (value == "text")
        options.console = ConsoleMirror::text;
    else if (value == "none")
        options.console = ConsoleMirror::none;
    else
        return "the console mirror is ansi, text or none";
    return "";
}

bool Parser::extraOption(std::string_view name, std::string_view value, bool hasValue) {
    std::string arg = "--" + std::string(name) + (hasValue ? "=" + std::string(value) : "");
    if (!hasValue || value.empty()) {
        return fail(arg, "needs a value: --" + std::string(name) + "=...");
    }
    if (!firstTime(name)) return fail(arg, "given more than once");
    options.extra[std::string(name)] = value;
    return true;
}

bool Parser::option(const std::string& arg) {
    std::string_view body = std::string_view(arg).substr(2);
    size_t equals = body.find('=');
    bool hasValue = equals != std::string_view::npos;
    std::string_view name = body.substr(0, equals);
    std::string_view value = hasValue ? body.substr(equals + 1) : "";
    for (const Option& o : table) {
        if (o.name != name) continue;
        if (o.kind == Kind::Flag && hasValue) return fail(arg, "takes no value");
        if (o.kind != Kind::Flag && !hasValue) {
            return fail(arg,
                        "needs a value: --" + std::string(name) + "=" + std::string(o.valueHint));
        }
        if (o.kind == Kind::Value && !firstTime(name)) return fail(arg, "given more than once");
        std::string problem = (this->*o.handle)(value);
        return problem.empty() || fail(arg, problem);
    }
    const std::vector<std::string>& extra = config_.extraOptions;
    if (std::find(extra.begin(), extra.end(), name) != extra.end()) {
        return extraOption(name, value, hasValue);
    }
    return fail(arg, "unknown option");
}

bool Parser::parse(const std::vector<std::string>& args) {
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg.starts_with("--")) {
            if (!option(arg)) return false;
        } else {
            options.commandTail += " " + utf8ToCp437(arg); // DOS reads CP437 bytes
        }
    }
    if (options.commandTail.size() > maxCommandTail) {
        return fail("DOS arguments",
                    "the command tail has " + std::to_string(options.commandTail.size()) +
                        " characters, DOS takes at most " + std::to_string(maxCommandTail));
    }
    if (options.record.empty() && (options.recordScale || options.recordUntilNs)) {
        return fail(options.recordScale ? "--record-scale" : "--record-until",
                    "goes with --record=FILE");
    }
    std::stable_sort(options.keys.begin(), options.keys.end(),
                     [](const TimedKey& a, const TimedKey& b) { return a.atNs < b.atNs; });
    auto shotOrder = [](const TimedShot& s) { return s.atExit ? UINT64_MAX : s.atNs; };
    std::stable_sort(
        options.shots.begin(), options.shots.end(),
        [&](const TimedShot& a, const TimedShot& b) { return shotOrder(a) < shotOrder(b); });
    return true;
}

// --help or --version before any "--": the first of them, or "" when neither is asked for.
std::string_view infoAskedFor(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--") return "";
        if (arg == "--help" || arg == "--version") return arg;
    }
    return "";
}

} // namespace

uint64_t TimeOfDay::sinceMidnightNs() const {
    uint64_t total = (uint64_t(hours) * 60 + uint64_t(minutes)) * 60 + uint64_t(seconds);
    return total * nsPerSecond + uint64_t(hundredths) * (nsPerSecond / 100);
}

HostOptionsResult parseHostOptions(const std::vector<std::string>& args,
                                   const HostOptionsConfig& config) {
    HostOptionsResult result;
    Parser parser(config);
    std::string_view info = infoAskedFor(args);
    if (!info.empty()) {
        result.ok = true;
        result.options = parser.options;
        result.options.help = info == "--help";
        result.options.version = info == "--version";
        return result;
    }
    result.ok = parser.parse(args);
    if (result.ok) result.options = std::move(parser.options);
    result.error = std::move(parser.error);
    return result;
}

std::vector<std::string> argumentsOf(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return args;
}

std::string hostUsage(std::string_view programName, const HostOptionsConfig& config,
                      const std::vector<std::string>& extraHelpLines) {
    std::string text =
        "usage: " + std::string(programName) + " [options] [--] [DOS arguments...]\n";
    text +=
        R"(
  --machine=NAME          the PC to run on (see the machines below)
  --headless              no window
  --speed=FACTOR|max      virtual seconds per real second (default 1); max: as fast as possible
  --clock=HH:MM:SS[.hh]   time of day at power-on (default: the host's local time)
  --keys=T:KEY,...        type KEY at virtual second T (such as 2 or 2.5); repeatable
  --shot=T:FILE.png       save the screen at virtual second T; repeatable
  --shot=exit:FILE.png    save the screen when the program ends
  --until=T               stop after T virtual seconds
  --record=FILE           record the screen, its picture at every retrace (a still one adds
                          no frame), timed by the virtual clock, until the run ends:
                          FILE.mkv (FFV1, lossless) or FILE.gif (the screen's own colours,
                          at most 50 frames a second) at the screen's own size, going on in
                          FILE-2.mkv, ... when the mode's size changes; FILE.mp4 (H.264) or
                          FILE.webm (VP9) scaled with the 4:3 correction to 720 lines or
                          more, a later mode scaled into that size
  --record-scale=N        the recording N times the screen's width, 4:3 (1 to 4)
  --record-until=T        end the recording at virtual second T
  --stdin                 the host's standard input becomes DOS standard input
  --drive-c=DIR           the directory that is drive C: (default: )" +
        (config.defaultDriveCHelp.empty() ? "the current directory)\n"
                                          : config.defaultDriveCHelp + "\n") +
        R"(  --dos-version=5.00|2.11  the DOS the PC runs (default 5.00); 2.11 lacks what DOS 3 brought
  --console=ansi|text|none  what of the DOS console reaches standard output: the text with
                          its colours and cursor moves (ansi), the text alone (text), nothing
                          (default: text when a window may open and standard output is a
                          terminal, else ansi)
  --help                  show this text
  --version               show the program's version
)";
    for (const std::string& line : extraHelpLines)
        text += "  " + line + "\n";
    if (!config.machines.empty()) {
        text += "\nMachines (--machine=NAME";
        if (!config.defaultMachine.empty()) text += ", default " + config.defaultMachine;
        text += "):\n  " + joined(config.machines) + "\n";
    }
    text += R"(
KEY is a character, or Esc Enter Space Tab Backspace F1..F12 Up Down Left Right Home End
PgUp PgDn Ins Del Comma Colon, optionally after Ctrl+ Alt+ Shift+ (Alt+Enter, Shift+F1).
Arguments not starting with -- are passed to the DOS program.

In the window: Ctrl+Alt+Enter full screen on and off, Ctrl+Alt+A 4:3 aspect correction on
and off, Print Screen or Ctrl+Alt+S a screenshot (the next free screenshot-NNN.png in the
current directory), Ctrl+Alt+R a recording started and stopped (the next free
recording-NNN.mp4 there); every other key goes to the PC. Closing the window ends the run
(status 130), as do SIGHUP (129), SIGINT (130) and SIGTERM (143). A window is opened only
on an X or Wayland display (or with the SDL_VIDEODRIVER the environment names): without
one, or when the display is lost, the run ends with status 69; --headless needs none.
)";
    return text;
}

} // namespace vpc
