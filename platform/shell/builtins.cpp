// The built-in commands. Each gets what follows its name on the line, starting with the
// character that ended the name.
#include "platform/shell/command_interpreter.h"

#include "platform/shell/command_line.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace vpc {

using namespace shell;

namespace {
constexpr char endOfFile = 0x1A; // Ctrl-Z: TYPE stops there, as DOS's does
} // namespace

// TYPE name: the file's bytes to standard output, up to its first Ctrl-Z.
void CommandInterpreter::type(std::string_view arguments) {
    std::string_view name = firstWord(arguments);
    if (name.empty()) return write("Required parameter missing\r\n");
    if (!typeFile(std::string(name))) write("File not found - " + upperCase(name) + "\r\n");
}

bool CommandInterpreter::typeFile(const std::string& dosName) {
    std::optional<DriveEntry> file = dos_.driveC().open(dosName);
    if (!file) return false;
    std::array<char, transferSize> chunk;
    while (std::size_t n = file->read(chunk.data(), chunk.size())) {
        std::string_view part(chunk.data(), n);
        std::size_t end = part.find(endOfFile);
        write(part.substr(0, end));
        if (end != std::string_view::npos) break;
    }
    return true;
}

// ECHO shows its state, ECHO ON / OFF sets it, ECHO text writes the text (after the one
// character that ended the name), ECHO. writes an empty line.
void CommandInterpreter::echo(std::string_view arguments) {
    if (trimBlanks(arguments).empty()) {
        write(echo_ ? "ECHO is on\r\n" : "ECHO is off\r\n");
        return;
    }
    std::string_view text = arguments.substr(1);
    std::string_view word = trimBlanks(text);
    bool blank = isBlank(arguments.front());
    if (blank && sameIgnoringCase(word, "ON")) {
        echo_ = true;
    } else if (blank && sameIgnoringCase(word, "OFF")) {
        echo_ = false;
    } else {
        write(std::string(text) + "\r\n");
    }
}

// The console driver clears the screen in the current attribute and homes the cursor.
void CommandInterpreter::cls(std::string_view) {
    write("\x1B[2J");
}

void CommandInterpreter::ver(std::string_view) {
    pc::Registers r{};
    r.ax = 0x3000;
    r = dos(r);
    char line[64];
    std::snprintf(line, sizeof line, "\r\nVirtual PC DOS Version %u.%02u\r\n\r\n", r.al(), r.ah());
    write(line);
}

void CommandInterpreter::rem(std::string_view) {}

void CommandInterpreter::exit(std::string_view) {
    exit_ = true;
}

} // namespace vpc
