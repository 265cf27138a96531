// The ANSI console driver: what DOS writes to CON, with the escape sequences of ANSI.SYS
// acted on. Characters go to the screen through the video BIOS at the cursor of the active
// page, in the current attribute (in graphics modes: its foreground colour); the cursor
// follows them, wrapping at the end of a line and scrolling the whole screen at the bottom.
// Rows scrolled in and cells cleared take the current attribute, as with ANSI.SYS, so a
// background colour set before a line feed fills the new row. CR, LF and BS move the cursor;
// BEL only reaches the host. Control sequences (ESC [ parameters final):
//
//   ESC[r;cH, ESC[r;cf  cursor to row r, column c (from 1)
//   ESC[nA B C D        cursor up, down, right, left by n (it stops at the screen's edge)
//   ESC[2J              clear the screen, cursor home; 0J / 1J: from the cursor to the end /
//                       from the start to the cursor
//   ESC[K               clear to the end of the line; 1K / 2K: to the cursor / the whole line
//   ESC[p;...m          attributes: 0 normal, 1 bright, 5 blink, 7 reverse, 8 concealed,
//                       22 25 27 28 undo them, 30-37 / 40-47 colours, 39 / 49 default colours
//   ESC[s, ESC[u        save and restore the cursor position
//   ESC[6n              report the cursor as ESC[rr;ccR typed on the keyboard
//   ESC[=7h, ESC[=7l    line wrap on / off ('?' or no marker works too); other modes ignored
//
// Missing parameters take their defaults, too large ones are clamped, and those after the
// 16th are ignored. A sequence that is not understood is dropped whole; one broken off by a
// control character or a byte of 80h and above is dropped and that byte then acts as usual,
// and so does the byte that would make a sequence longer than 128 bytes.
//
// The host's terminal gets the same text as UTF-8, with the cursor, clear and attribute
// sequences passed on (the parameters the driver uses, as given, clamped), so it shows the
// colours too. A clear with a parameter the driver ignores (ESC[3J, which a terminal takes
// as erasing its scrollback) is not passed on.
#pragma once

#include "platform/core/machine.h"

#include <array>
#include <cstdint>
#include <string>

namespace vpc {

class AnsiConsole {
  public:
    explicit AnsiConsole(Machine& machine);

    // Acts on one byte written to the console; appends what the host should show to `host`.
    void write(uint8_t byte, std::string& host);

    // The attribute characters are written in now (07h at start).
    uint8_t attribute() const;

    // Whether the host gets the sequences too (on at start), or the text alone.
    void setHostSequences(bool on) { hostSequences_ = on; }

  private:
    enum class State : uint8_t { text, escape, sequence };
    struct Position {
        int row = 0, column = 0;
    };
    struct Screen {
        int columns, rows;
        uint8_t page;
        bool text;
    };
    // Attribute state as SGR sets it, in the PC's colour numbers.
    struct Rendition {
        uint8_t foreground = 7, background = 0;
        bool bright = false, blink = false, reverse = false, concealed = false;
    };
    using Action = void (AnsiConsole::*)();
    struct Command {
        char final;
        Action action;
        bool toHost;                // the host's terminal understands it as we do
        std::size_t hostParameters; // the parameters it uses, the ones the host gets
    };
    static const Command commands[];

    // Parsing.
    void writeText(uint8_t byte, std::string& host);
    void writeEscape(uint8_t byte, std::string& host);
    void writeSequence(uint8_t byte, std::string& host);
    void startSequence();
    void addDigit(uint8_t digit);
    void nextParameter();
    void finishSequence(uint8_t final, std::string& host);
    void passToHost(uint8_t final, std::size_t parameters, std::string& host) const;
    int parameter(std::size_t index, int fallback) const;
    int count() const; // the first parameter as a repeat count: at least 1

    // Commands.
    void cursorUp();
    void cursorDown();
    void cursorForward();
    void cursorBack();
    void cursorPosition();
    void eraseDisplay();
    void eraseLine();
    void selectRendition();
    void applyRendition(int code);
    void saveCursor();
    void restoreCursor();
    void statusReport();
    void setMode();
    void resetMode();
    void lineWrap(bool on);

    // The screen, through the BIOS data area and INT 10h.
    Screen screen() const;
    Position cursor(const Screen& s) const;
    void moveCursor(const Screen& s, Position at);
    void putGlyph(uint8_t code);
    void newLine(const Screen& s, Position at);
    void fillCells(const Screen& s, Position from, int cells);
    void clearWindow(const Screen& s, int top, int bottom);
    uint8_t fillAttribute(const Screen& s) const;
    void video(pc::Registers& r);

    static constexpr std::size_t maxParameters = 16;
    static constexpr int maxParameterValue = 9999;
    static constexpr std::size_t maxSequenceLength = 128;

    Machine& machine_;
    State state_ = State::text;
    std::array<int, maxParameters> parameters_{}; // -1: not given
    std::size_t fields_ = 0; // parameters seen; those beyond maxParameters are ignored
    std::size_t sequenceLength_ = 0;
    char marker_ = 0; // '=', '?', '<' or '>' right after the '['
    bool malformed_ = false;
    bool ignored_ = false; // the command ignored its parameters: the host gets nothing either
    Rendition rendition_;
    Position saved_;
    bool wrap_ = true;
    bool hostSequences_ = true;
};

} // namespace vpc
