// The console device (CON): text goes through the ANSI console driver to the screen (by the
// video BIOS) and, as UTF-8, to the host's terminal; keys come from the keyboard BIOS. Both
// go through the interrupt vectors, so a program's own INT 10h or INT 16h handler sees them.
#pragma once

#include "platform/core/machine.h"
#include "platform/dos/ansi_console.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vpc {

// What of the console's output the host's terminal gets: the text with the cursor, clear
// and attribute sequences re-made from what the driver understood (ansi), the text alone
// (text: the terminal is never cleared or repainted), or nothing.
enum class ConsoleMirror : uint8_t { ansi, text, none };

class Console {
  public:
    using HostSink = std::function<void(std::string_view utf8)>;

    Console(Machine& machine, HostSink hostSink, ConsoleMirror mirror = ConsoleMirror::ansi);

    // Output. Tabs become blanks up to the next multiple of 8, as DOS expands them by its
    // own count of the column (which counts the bytes of escape sequences too, as DOS does).
    void write(uint8_t byte);
    void write(std::string_view text);
    // Hands the text gathered for the host to its sink.
    void flush();

    // Input, one byte per call: an extended key (no character) gives 0, then its scan code at
    // the next call. Ctrl-Break gives Ctrl-C (03h).
    std::optional<uint8_t> poll(); // nothing when no key is waiting
    uint8_t read();                // waits for a key
    bool ready();
    // Takes a waiting Ctrl-C out of the buffer: true when there was one.
    bool takeBreakKey();
    // Drops the type-ahead and a held scan code.
    void discardInput();

  private:
    void emit(uint8_t byte);
    std::optional<uint16_t> peekKey();
    uint16_t readKey();
    uint8_t toByte(uint16_t word);
    uint8_t readFunction();

    Machine& machine_;
    AnsiConsole ansi_;
    HostSink hostSink_;
    ConsoleMirror mirror_;
    std::string hostText_;
    unsigned column_ = 0;
    std::optional<uint8_t> heldScan_;
};

} // namespace vpc
