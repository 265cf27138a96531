// The fatal error path: the ErrorReport through DOS direct console output, the key wait,
// and the end of the program.
//
// The failing call's location is the return address of the call, in the program's code
// segment as loaded and at the offset the DOS executable's link map gives it: the map's
// function that holds the offset made the call.
#include "demo/services/layer.h"
#include "demo/services/system.h"
#include "platform/pc.h"

namespace demo {

namespace {

constexpr char moduleName[] = "DEMO    "; // the main module, in 8 characters
// A short pause before the key wait, so that a key still held is let go first.
constexpr int delayPasses = 200;
constexpr int delayLoops = 1000;

void WriteByte(uint8_t byte) {
    layer::Dos(0x0600, 0, 0, byte);
}

void Write(const char* text) {
    for (; *text != 0; ++text)
        WriteByte(uint8_t(*text));
}

void WriteHex(uint16_t value) {
    constexpr char digits[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4)
        WriteByte(uint8_t(digits[(value >> shift) & 0xF]));
}

void WriteReport(int16_t number, const void* failingCall) {
    Write("\r\n");
    Write(ErrorMessage(number));
    Write(" in ");
    Write("module ");
    Write(moduleName);
    Write(" at address ");
    pc::FarPointer location = pc::codeAddress(failingCall);
    WriteHex(location.segment);
    Write(":");
    WriteHex(location.offset);
    Write("\r\n");
}

void WaitForKey() {
    Write("\r\nHit any key to return to system");
    for (int pass = 0; pass < delayPasses; ++pass)
        for (int loop = 0; loop < delayLoops; ++loop)
            pc::idle();
    layer::Dos(0x0C07); // the type-ahead goes, then one key without echo
    Write("\r\n");
}

} // namespace

const char* ErrorMessage(int16_t number) {
    switch (number) {
    case error::illegalFunctionCall:
        return "Illegal function call";
    case error::overflow:
        return "Overflow";
    case error::outOfMemory:
        return "Out of memory";
    case error::subscriptOutOfRange:
        return "Subscript out of range";
    case error::divisionByZero:
        return "Division by zero";
    case error::outOfStringSpace:
        return "Out of string space";
    default:
        return "Unprintable error";
    }
}

void RunTimeError(int16_t number, const void* failingCall) {
    WriteReport(number, failingCall);
    if (layer::startup.consoleInput && layer::startup.consoleOutput) WaitForKey();
    // The cursor goes below the report, where DOS's output left it, so that the next
    // prompt does not overwrite it.
    layer::TakeBiosCursor();
    layer::FinishProgram();
}

} // namespace demo
