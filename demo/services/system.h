// Text in 8 x 8 cells on the Screen, key polling, the clock and the random generator, the
// real-number helpers, the 80-column switch, running a command through the command
// interpreter, the program's start and end, and the fatal error report.
#pragma once

#include <stdint.h>

#if defined(DEMO_SOFT_REALS)
#include "demo/services/soft_extended.h"
#endif

namespace demo {

// The extended real of the show's arithmetic: the coprocessor's own, or the same format and
// rounding in software where there is no coprocessor.
#if defined(DEMO_SOFT_REALS)
using Real = SoftExtended;
#else
using Real = long double;
#endif

// ---- Program start and end ----

// The start-up the rest relies on; call it first. Checks the DOS version, fits the program's
// memory block and then takes all free memory, records the display mode, takes the text
// cursor from the BIOS, takes over Ctrl-Break and switches DOS's Ctrl-Break checking off.
void StartProgram();

// Restores the start-up display, the interrupt vectors and the Ctrl-Break checking state,
// and returns to DOS with exit code 0.
[[noreturn]] void EndProgram();

// The fatal error path: writes the ErrorReport for `number` with the location of the call
// that failed (a return address in the program's code), waits for a key when the console
// is both input and output, then ends as EndProgram does.
[[noreturn]] void RunTimeError(int16_t number, const void* failingCall);

// The return address of the function it stands in, for RunTimeError. WebAssembly's code has
// no addresses a program can read (a lookup through the host's stack trace costs a
// millisecond a call); there the report names offset 0.
#if defined(__wasm__)
#define DEMO_RETURN_ADDRESS() static_cast<const void*>(nullptr)
#else
#define DEMO_RETURN_ADDRESS() __builtin_return_address(0)
#endif

namespace error {
constexpr int16_t illegalFunctionCall = 5;
constexpr int16_t overflow = 6;
constexpr int16_t outOfMemory = 7;
constexpr int16_t subscriptOutOfRange = 9;
constexpr int16_t divisionByZero = 11;
constexpr int16_t outOfStringSpace = 14;
} // namespace error

// The report's message for an error number.
const char* ErrorMessage(int16_t number);

// ---- Texts ----

// A text value: bytes that are not the program's to keep (a view), 0..32767 of them.
struct Text {
    const char* bytes;
    int16_t length;
};

constexpr Text TextOf(const char* terminated) {
    int16_t length = 0;
    while (terminated[length] != 0)
        ++length;
    return Text{terminated, length};
}

// Copies the text into a fixed-length field, padding with spaces (a longer text is cut).
void AssignText(char* field, int16_t fieldLength, Text value);
// The one-byte text at `position` (1-based); empty beyond the end; error 5 below 1.
Text CharacterAt(Text text, int16_t position);
bool TextsEqual(Text a, Text b);

// ---- Text output ----

struct TextPosition {
    uint8_t row, column; // 1-based
};

// Where the next character goes. Owned by this layer: read it, never write it.
extern TextPosition TextCursor;

void SetTextCursor(int16_t row, int16_t column);
void SetTextColour(int16_t colour);
// Prints the text from the TextCursor, then ends the line.
void PrintText(Text text);
// -1 keeps the current value. In text mode 40 or 80 columns and 25 rows.
void SetTextWidth(int16_t columns, int16_t rows = -1);

// ---- Keyboard ----

// The waiting key's text (one byte, or 0 and the scan code), or the empty text when no key
// is waiting; never waits. The bytes stay valid until the next PollKey.
Text PollKey();

// ---- The command interpreter ----

// Runs the command through the interpreter COMSPEC names ("/C command"); an empty command
// starts an interactive one.
void RunShellCommand(Text command);

// ---- Clock and random numbers ----

float SecondsSinceMidnight();
void SeedRandom(double value);
// The next number of the generator, in [0, 1).
float NextRandom();

// ---- Reals, in the coprocessor's extended precision ----

Real Sine(Real radians);
Real Cosine(Real radians);
// The largest integer not greater than the argument.
Real Floor(Real value);
// The nearest integer, ties to even; error 6 when it does not fit.
int16_t RoundToInt16(Real value);
int32_t RoundToInt32(Real value);
// The nearest single; error 6 when it is too large for one.
float ToSingle(Real value);
// Error 11 for a zero divisor.
Real Divide(Real dividend, Real divisor);

} // namespace demo
