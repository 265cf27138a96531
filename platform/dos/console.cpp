#include "platform/dos/console.h"

#include "platform/bios/bios_data_area.h"

#include <utility>

namespace vpc {

namespace {
constexpr uint8_t controlC = 0x03;
constexpr uint8_t grayKeyMark = 0xE0;
constexpr int maxKeysDiscarded = 64; // a buffer holds 15; a handler that never empties it
                                     // must not keep DOS here forever
} // namespace

Console::Console(Machine& machine, HostSink hostSink, ConsoleMirror mirror)
    : machine_(machine), ansi_(machine), hostSink_(std::move(hostSink)), mirror_(mirror) {
    ansi_.setHostSequences(mirror == ConsoleMirror::ansi);
}

void Console::write(uint8_t byte) {
    if (byte != '\t') return emit(byte);
    emit(' ');
    while (column_ % 8 != 0)
        emit(' ');
}

void Console::write(std::string_view text) {
    for (char c : text)
        write(uint8_t(c));
}

void Console::emit(uint8_t byte) {
    ansi_.write(byte, hostText_);
    if (byte == '\r')
        column_ = 0;
    else if (byte == '\b')
        column_ = column_ ? column_ - 1 : 0;
    else if (byte >= 0x20 || byte == 0)
        ++column_;
}

void Console::flush() {
    if (hostText_.empty()) return;
    if (mirror_ == ConsoleMirror::none) return hostText_.clear();
    std::string text;
    text.swap(hostText_);
    hostSink_(text);
}

// The enhanced keyboard's functions when the BIOS reports that keyboard, as DOS uses them.
uint8_t Console::readFunction() {
    bool enhanced = machine_.memory.read8(bios::keyboardStatus) & bios::enhancedKeyboard;
    return enhanced ? 0x10 : 0x00;
}

std::optional<uint16_t> Console::peekKey() {
    pc::Registers r{};
    r.setAh(uint8_t(readFunction() + 1));
    machine_.interrupt(0x16, r);
    if (r.zero()) return std::nullopt;
    return r.ax;
}

uint16_t Console::readKey() {
    pc::Registers r{};
    r.setAh(readFunction());
    machine_.interrupt(0x16, r);
    return r.ax;
}

uint8_t Console::toByte(uint16_t word) {
    if (word == 0x0000) return controlC; // Ctrl-Break
    uint8_t character = uint8_t(word);
    uint8_t scan = uint8_t(word >> 8);
    if (character == grayKeyMark && scan != 0) character = 0;
    if (character == 0) heldScan_ = scan;
    return character;
}

std::optional<uint8_t> Console::poll() {
    if (heldScan_) return std::exchange(heldScan_, std::nullopt);
    if (!peekKey()) return std::nullopt;
    return toByte(readKey());
}

uint8_t Console::read() {
    if (heldScan_) return *std::exchange(heldScan_, std::nullopt);
    flush(); // the prompt is on the host's terminal before the wait
    return toByte(readKey());
}

bool Console::ready() {
    return heldScan_ || peekKey();
}

bool Console::takeBreakKey() {
    if (heldScan_) return false;
    std::optional<uint16_t> key = peekKey();
    if (!key || (*key != 0x0000 && uint8_t(*key) != controlC)) return false;
    readKey();
    return true;
}

void Console::discardInput() {
    heldScan_.reset();
    for (int i = 0; i < maxKeysDiscarded && peekKey(); ++i)
        readKey();
}

} // namespace vpc
