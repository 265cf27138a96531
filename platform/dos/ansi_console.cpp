#include "platform/dos/ansi_console.h"

#include "platform/bios/bios_data_area.h"
#include "platform/text/cp437.h"

#include <algorithm>
#include <cstdio>

namespace vpc {

namespace {
constexpr uint8_t escape = 0x1B;
constexpr uint8_t bellCode = 0x07, backspaceCode = 0x08, tabCode = 0x09, lineFeedCode = 0x0A;
constexpr uint8_t carriageReturnCode = 0x0D;
constexpr int tabWidth = 8;
constexpr int wrapMode = 7;
constexpr int reportCursor = 6;

// ANSI colour numbers (black red green yellow blue magenta cyan white) as PC colours.
constexpr uint8_t pcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Without a video BIOS the data area holds zeroes; a screen of 80 x 25 is assumed then.
constexpr int defaultColumns = 80, defaultRows = 25;

bool isParameterDigit(uint8_t c) {
    return c >= '0' && c <= '9';
}
bool isMarker(uint8_t c) {
    return c >= 0x3C && c <= 0x3F;
}
bool isIntermediate(uint8_t c) {
    return c >= 0x20 && c <= 0x2F;
}
bool isFinal(uint8_t c) {
    return c >= 0x40 && c <= 0x7E;
}
} // namespace

// clang-format off
const AnsiConsole::Command AnsiConsole::commands[] = {
    {'A', &AnsiConsole::cursorUp,        true,  1},
    {'B', &AnsiConsole::cursorDown,      true,  1},
    {'C', &AnsiConsole::cursorForward,   true,  1},
    {'D', &AnsiConsole::cursorBack,      true,  1},
    {'H', &AnsiConsole::cursorPosition,  true,  2},
    {'f', &AnsiConsole::cursorPosition,  true,  2},
    {'J', &AnsiConsole::eraseDisplay,    true,  1},
    {'K', &AnsiConsole::eraseLine,       true,  1},
    {'m', &AnsiConsole::selectRendition, true,  maxParameters},
    {'s', &AnsiConsole::saveCursor,      true,  0},
    {'u', &AnsiConsole::restoreCursor,   true,  0},
    {'n', &AnsiConsole::statusReport,    false, 0}, // the host's answer would land in its input
    {'h', &AnsiConsole::setMode,         false, 0},
    {'l', &AnsiConsole::resetMode,       false, 0},
};
// clang-format on

AnsiConsole::AnsiConsole(Machine& machine) : machine_(machine) {}

void AnsiConsole::write(uint8_t byte, std::string& host) {
    switch (state_) {
    case State::text:
        return writeText(byte, host);
    case State::escape:
        return writeEscape(byte, host);
    case State::sequence:
        return writeSequence(byte, host);
    }
}

uint8_t AnsiConsole::attribute() const {
    uint8_t foreground = rendition_.foreground, background = rendition_.background;
    if (rendition_.reverse) std::swap(foreground, background);
    bool bright = rendition_.bright;
    if (rendition_.concealed) {
        foreground = background;
        bright = false;
    }
    return uint8_t((rendition_.blink ? 0x80 : 0) | background << 4 | (bright ? 0x08 : 0) |
                   foreground);
}

// Parsing ----------------------------------------------------------------------------------

void AnsiConsole::writeText(uint8_t byte, std::string& host) {
    if (byte == escape) {
        state_ = State::escape;
        return;
    }
    Screen s = screen();
    Position at = cursor(s);
    switch (byte) {
    case bellCode:
        break; // no speaker; the host's terminal may ring
    case backspaceCode:
        moveCursor(s, {at.row, std::max(at.column - 1, 0)});
        break;
    case lineFeedCode:
        newLine(s, at);
        break;
    case carriageReturnCode:
        moveCursor(s, {at.row, 0});
        break;
    case tabCode: // DOS expands tabs before they come here; this is for direct writers
        for (int i = at.column % tabWidth; i < tabWidth; ++i) {
            putGlyph(' ');
            host += ' ';
        }
        return;
    default:
        putGlyph(byte);
        break;
    }
    appendConsoleByte(host, byte);
}

// Only ESC [ starts a sequence this driver knows; any other two-byte sequence is dropped.
void AnsiConsole::writeEscape(uint8_t byte, std::string& host) {
    if (byte == '[') {
        startSequence();
        state_ = State::sequence;
    } else if (byte == escape) {
        return; // the first ESC led nowhere; this one may
    } else if (byte >= 0x30 && byte <= 0x7E) {
        state_ = State::text;
    } else {
        state_ = State::text;
        writeText(byte, host);
    }
}

void AnsiConsole::writeSequence(uint8_t byte, std::string& host) {
    if (++sequenceLength_ > maxSequenceLength) {
        state_ = State::text; // no sequence is this long: what follows is text again
        return writeText(byte, host);
    }
    if (isParameterDigit(byte)) {
        addDigit(uint8_t(byte - '0'));
    } else if (byte == ';') {
        nextParameter();
    } else if (isMarker(byte) && sequenceLength_ == 1) {
        marker_ = char(byte);
    } else if (isMarker(byte) || byte == ':' || isIntermediate(byte)) {
        malformed_ = true; // nothing here uses these; the sequence runs on to its end
    } else if (isFinal(byte)) {
        state_ = State::text;
        finishSequence(byte, host);
    } else {
        state_ = State::text; // a control character or 80h+ breaks the sequence off
        writeText(byte, host);
    }
}

void AnsiConsole::startSequence() {
    parameters_[0] = -1;
    fields_ = 1;
    sequenceLength_ = 0;
    marker_ = 0;
    malformed_ = false;
}

void AnsiConsole::addDigit(uint8_t digit) {
    if (fields_ > maxParameters) return;
    int& value = parameters_[fields_ - 1];
    value = std::min(std::max(value, 0) * 10 + digit, maxParameterValue);
}

void AnsiConsole::nextParameter() {
    if (fields_ > maxParameters) return;
    if (fields_ < maxParameters) parameters_[fields_] = -1;
    ++fields_;
}

void AnsiConsole::finishSequence(uint8_t final, std::string& host) {
    if (malformed_) return;
    bool modes = final == 'h' || final == 'l';
    if (marker_ && !modes) return;
    for (const Command& command : commands) {
        if (command.final != char(final)) continue;
        ignored_ = false;
        (this->*command.action)();
        if (command.toHost && hostSequences_ && !ignored_)
            passToHost(final, command.hostParameters, host);
        return;
    }
}

void AnsiConsole::passToHost(uint8_t final, std::size_t parameters, std::string& host) const {
    host += char(escape);
    host += '[';
    std::size_t count = std::min({fields_, maxParameters, parameters});
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) host += ';';
        if (parameters_[i] >= 0) host += std::to_string(parameters_[i]);
    }
    host += char(final);
}

int AnsiConsole::parameter(std::size_t index, int fallback) const {
    if (index >= std::min(fields_, maxParameters) || parameters_[index] < 0) return fallback;
    return parameters_[index];
}

int AnsiConsole::count() const {
    return std::max(parameter(0, 1), 1);
}

// Commands ---------------------------------------------------------------------------------

void AnsiConsole::cursorUp() {
    Screen s = screen();
    Position at = cursor(s);
    moveCursor(s, {std::max(at.row - count(), 0), at.column});
}

void AnsiConsole::cursorDown() {
    Screen s = screen();
    Position at = cursor(s);
    moveCursor(s, {std::min(at.row + count(), s.rows - 1), at.column});
}

void AnsiConsole::cursorForward() {
    Screen s = screen();
    Position at = cursor(s);
    moveCursor(s, {at.row, std::min(at.column + count(), s.columns - 1)});
}

void AnsiConsole::cursorBack() {
    Screen s = screen();
    Position at = cursor(s);
    moveCursor(s, {at.row, std::max(at.column - count(), 0)});
}

void AnsiConsole::cursorPosition() {
    Screen s = screen();
    int row = std::clamp(parameter(0, 1), 1, s.rows);
    int column = std::clamp(parameter(1, 1), 1, s.columns);
    moveCursor(s, {row - 1, column - 1});
}

void AnsiConsole::eraseDisplay() {
    Screen s = screen();
    Position at = cursor(s);
    switch (parameter(0, 0)) {
    case 0:
        return fillCells(s, at, (s.rows - at.row) * s.columns - at.column);
    case 1:
        return fillCells(s, {0, 0}, at.row * s.columns + at.column + 1);
    case 2:
        clearWindow(s, 0, s.rows - 1);
        return moveCursor(s, {0, 0});
    default: // 3J, the terminal's scrollback, is not the PC's to erase
        ignored_ = true;
        return;
    }
}

void AnsiConsole::eraseLine() {
    Screen s = screen();
    Position at = cursor(s);
    switch (parameter(0, 0)) {
    case 0:
        return fillCells(s, at, s.columns - at.column);
    case 1:
        return fillCells(s, {at.row, 0}, at.column + 1);
    case 2:
        return fillCells(s, {at.row, 0}, s.columns);
    default:
        ignored_ = true;
        return;
    }
}

void AnsiConsole::selectRendition() {
    std::size_t count = std::min(fields_, maxParameters);
    for (std::size_t i = 0; i < count; ++i)
        applyRendition(parameter(i, 0));
}

// Codes this display cannot show (underline, faint, fonts, ...) change nothing.
void AnsiConsole::applyRendition(int code) {
    struct Flag {
        int code;
        bool Rendition::*flag;
        bool value;
    };
    // clang-format off
    static constexpr Flag flags[] = {
        {1, &Rendition::bright, true},   {22, &Rendition::bright, false},
        {5, &Rendition::blink, true},    {6, &Rendition::blink, true},
        {25, &Rendition::blink, false},  {7, &Rendition::reverse, true},
        {27, &Rendition::reverse, false}, {8, &Rendition::concealed, true},
        {28, &Rendition::concealed, false},
    };
    // clang-format on
    if (code == 0) rendition_ = {};
    if (code >= 30 && code <= 37) rendition_.foreground = pcColour[code - 30];
    if (code >= 40 && code <= 47) rendition_.background = pcColour[code - 40];
    if (code == 39) rendition_.foreground = Rendition{}.foreground;
    if (code == 49) rendition_.background = Rendition{}.background;
    for (const Flag& f : flags)
        if (f.code == code) rendition_.*f.flag = f.value;
}

void AnsiConsole::saveCursor() {
    saved_ = cursor(screen());
}

// The saved place may lie outside a screen made smaller since.
void AnsiConsole::restoreCursor() {
    Screen s = screen();
    moveCursor(s, {std::min(saved_.row, s.rows - 1), std::min(saved_.column, s.columns - 1)});
}

// As ANSI.SYS answers: the report is typed into the keyboard buffer for the program to read.
void AnsiConsole::statusReport() {
    if (parameter(0, 0) != reportCursor) return;
    Position at = cursor(screen());
    char report[16];
    int length = std::snprintf(report, sizeof report, "\x1B[%02d;%02dR", at.row + 1, at.column + 1);
    for (int i = 0; i < length; ++i) {
        pc::Registers r{};
        r.setAh(0x05);
        r.cx = uint8_t(report[i]);
        machine_.interrupt(0x16, r);
        if (r.al() != 0) return; // the buffer is full
    }
}

void AnsiConsole::setMode() {
    lineWrap(true);
}

void AnsiConsole::resetMode() {
    lineWrap(false);
}

// Only wrapping is a mode of the console; ANSI.SYS's screen modes are the video BIOS's job.
void AnsiConsole::lineWrap(bool on) {
    std::size_t count = std::min(fields_, maxParameters);
    for (std::size_t i = 0; i < count; ++i)
        if (parameter(i, 0) == wrapMode) wrap_ = on;
}

// The screen -------------------------------------------------------------------------------

AnsiConsole::Screen AnsiConsole::screen() const {
    AddressSpace& m = machine_.memory;
    uint8_t mode = m.read8(bios::videoMode);
    int columns = std::min<int>(m.read16(bios::columns), 255);
    int lastRow = m.read8(bios::lastRow);
    return Screen{columns ? columns : defaultColumns, lastRow ? lastRow + 1 : defaultRows,
                  uint8_t(m.read8(bios::activePage) & 7), mode <= 3 || mode == 7};
}

// A cursor that a program put off the screen counts as at its edge.
AnsiConsole::Position AnsiConsole::cursor(const Screen& s) const {
    uint16_t word = machine_.memory.read16(bios::cursorPositions + s.page * 2u);
    return {std::min<int>(word >> 8, s.rows - 1), std::min<int>(word & 0xFF, s.columns - 1)};
}

void AnsiConsole::moveCursor(const Screen& s, Position at) {
    pc::Registers r{};
    r.setAh(0x02);
    r.setBh(s.page);
    r.setDh(uint8_t(at.row));
    r.setDl(uint8_t(at.column));
    video(r);
}

// Writes at the cursor, then moves on; at the end of the line the cursor wraps, or, with
// wrapping off, stays in the last column so that what follows overwrites it.
void AnsiConsole::putGlyph(uint8_t code) {
    Screen s = screen();
    Position at = cursor(s);
    pc::Registers r{};
    r.setAh(0x09);
    r.setAl(code);
    r.setBh(s.page);
    r.setBl(s.text ? attribute() : uint8_t(attribute() & 0x0F)); // bit 7 would XOR in graphics
    r.cx = 1;
    video(r);
    if (++at.column < s.columns) return moveCursor(s, at);
    if (!wrap_) return moveCursor(s, {at.row, s.columns - 1});
    newLine(s, {at.row, 0});
}

// Below the last row the whole screen moves up; the new row takes the current attribute.
void AnsiConsole::newLine(const Screen& s, Position at) {
    if (at.row + 1 < s.rows) return moveCursor(s, {at.row + 1, at.column});
    pc::Registers r{};
    r.setAh(0x06);
    r.setAl(1);
    r.setBh(fillAttribute(s));
    r.setDh(uint8_t(s.rows - 1));
    r.setDl(uint8_t(s.columns - 1));
    video(r);
    moveCursor(s, at);
}

// Blanks `cells` cells from `from` on, row after row; the cursor stays where it is.
void AnsiConsole::fillCells(const Screen& s, Position from, int cells) {
    if (cells <= 0) return;
    Position at = cursor(s);
    moveCursor(s, from);
    pc::Registers r{};
    r.setAh(0x09);
    r.setAl(' ');
    r.setBh(s.page);
    r.setBl(s.text ? attribute() : fillAttribute(s));
    r.cx = uint16_t(cells);
    video(r);
    moveCursor(s, at);
}

void AnsiConsole::clearWindow(const Screen& s, int top, int bottom) {
    pc::Registers r{};
    r.setAh(0x06);
    r.setAl(0);
    r.setBh(fillAttribute(s));
    r.setCh(uint8_t(top));
    r.setDh(uint8_t(bottom));
    r.setDl(uint8_t(s.columns - 1));
    video(r);
}

// Cleared text cells take the current attribute, as ANSI.SYS clears them; in graphics
// modes they take the background colour.
uint8_t AnsiConsole::fillAttribute(const Screen& s) const {
    return s.text ? attribute() : uint8_t((attribute() >> 4) & 0x07);
}

void AnsiConsole::video(pc::Registers& r) {
    machine_.interrupt(0x10, r);
}

} // namespace vpc
