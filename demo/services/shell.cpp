// RunShellCommand: the command interpreter named by COMSPEC runs "/C command" as a child
// process, with the program's own vectors, Ctrl-Break setting and spare memory handed back
// to DOS for the time it runs.
#include "demo/services/layer.h"
#include "demo/services/system.h"
#include "platform/pc.h"

#include <stddef.h>

namespace demo {

namespace {

// With its length byte and CR the tail must fit the 128 bytes at PSP:80h, so "/C " and the
// command may be at most 126 bytes long.
constexpr int16_t longestCommand = 126 - 3;
constexpr uint16_t notEnoughMemory = 8;
constexpr uint16_t environmentLimit = 0x8000;
constexpr char comspecName[] = "COMSPEC=";
constexpr int comspecNameLength = sizeof comspecName - 1;
constexpr char defaultInterpreter[] = "\\COMMAND.COM";
constexpr uint8_t parseSkippingSeparators = 0x01;

struct FarAddress {
    uint16_t offset, segment;
};

// All that DOS reads during the call, in one object so that one far address reaches it.
struct ShellCall {
    struct {
        uint16_t environment; // 0: a copy of the program's own
        FarAddress tail, firstFcb, secondFcb;
    } parameters;
    uint8_t tail[128];
    uint8_t firstFcb[37];
    uint8_t secondFcb[37];
    char interpreter[sizeof defaultInterpreter];
    // DOS may look a whole command line ahead of the name it parses.
    uint8_t parseLookAhead[128];
};

ShellCall call;

pc::FarPointer FieldAddress(pc::FarPointer base, size_t offset) {
    return pc::FarPointer{base.segment, uint16_t(base.offset + offset)};
}

FarAddress AsFarAddress(pc::FarPointer p) {
    return FarAddress{p.offset, p.segment};
}

// The tail: length, "/C ", the command, CR; the length counts neither itself nor the CR.
void BuildTail(Text command) {
    if (command.length == 0) {
        call.tail[0] = 0;
        call.tail[1] = '\r';
        return;
    }
    call.tail[0] = uint8_t(3 + command.length);
    call.tail[1] = '/';
    call.tail[2] = 'C';
    call.tail[3] = ' ';
    for (int16_t i = 0; i < command.length; ++i)
        call.tail[4 + i] = uint8_t(command.bytes[i]);
    call.tail[4 + command.length] = '\r';
}

bool IsSeparator(uint8_t c) {
    return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '=';
}

// The offset in the tail just after the command's first word.
size_t AfterFirstWord(Text command) {
    size_t at = command.length == 0 ? 1 : 4;
    while (call.tail[at] != '\r' && IsSeparator(call.tail[at]))
        ++at;
    while (call.tail[at] != '\r' && !IsSeparator(call.tail[at]))
        ++at;
    return at;
}

// Parses one file name from DS:SI into the FCB; returns SI after it.
uint16_t ParseIntoFcb(pc::FarPointer text, pc::FarPointer fcb) {
    pc::Registers r{};
    r.ax = uint16_t(0x2900 | parseSkippingSeparators);
    r.ds = text.segment;
    r.si = text.offset;
    r.es = fcb.segment;
    r.di = fcb.offset;
    pc::interrupt(0x21, r);
    return r.si;
}

void FillFcbs(pc::FarPointer base, Text command) {
    for (uint8_t& b : call.firstFcb)
        b = 0;
    for (uint8_t& b : call.secondFcb)
        b = 0;
    pc::FarPointer text = FieldAddress(base, offsetof(ShellCall, tail) + AfterFirstWord(command));
    text.offset = ParseIntoFcb(text, FieldAddress(base, offsetof(ShellCall, firstFcb)));
    ParseIntoFcb(text, FieldAddress(base, offsetof(ShellCall, secondFcb)));
}

// The interpreter's path: the value of the first environment string that begins with
// "COMSPEC=", where it lies in the environment, else our own default.
pc::FarPointer InterpreterPath(pc::FarPointer base) {
    uint16_t environment = pc::read16(layer::startup.psp, 0x2C);
    uint16_t at = 0;
    while (at < environmentLimit && pc::read8(environment, at) != 0) {
        int i = 0;
        while (i < comspecNameLength && pc::read8(environment, uint16_t(at + i)) == comspecName[i])
            ++i;
        if (i == comspecNameLength) return pc::FarPointer{environment, uint16_t(at + i)};
        while (at < environmentLimit && pc::read8(environment, at) != 0)
            ++at;
        ++at;
    }
    for (size_t i = 0; i < sizeof defaultInterpreter; ++i)
        call.interpreter[i] = defaultInterpreter[i];
    return FieldAddress(base, offsetof(ShellCall, interpreter));
}

void ShowHardwareCursor() {
    layer::PlaceBiosCursor();
    pc::Registers shape = layer::VideoBios(0x0300);
    layer::VideoBios(0x0100, 0, uint16_t(shape.cx & ~0x2000));
}

} // namespace

void RunShellCommand(Text command) {
    const void* failingCall = DEMO_RETURN_ADDRESS();
    if (command.length < 0 || command.length > longestCommand)
        RunTimeError(error::illegalFunctionCall, failingCall);
    BuildTail(command);
    pc::FarPointer base = pc::addressOf(&call, sizeof call);
    FillFcbs(base, command);
    call.parameters.environment = 0;
    call.parameters.tail = AsFarAddress(FieldAddress(base, offsetof(ShellCall, tail)));
    call.parameters.firstFcb = AsFarAddress(FieldAddress(base, offsetof(ShellCall, firstFcb)));
    call.parameters.secondFcb = AsFarAddress(FieldAddress(base, offsetof(ShellCall, secondFcb)));
    pc::FarPointer path = InterpreterPath(base);

    ShowHardwareCursor();
    layer::GiveBackMemory();
    layer::RestoreSystemState();

    pc::Registers r{};
    r.ax = 0x4B00;
    r.ds = path.segment;
    r.dx = path.offset;
    r.es = base.segment;
    r.bx = uint16_t(base.offset + offsetof(ShellCall, parameters));
    pc::interrupt(0x21, r);

    layer::RetakeSystemState();
    layer::RetakeMemory();
    // The TextCursor follows what the interpreter printed. A cursor it left on row 25 (below
    // a full-screen picture) stays there: moving on to a fresh line would scroll the picture.
    layer::TakeBiosCursor();

    if (r.carry())
        RunTimeError(r.ax == notEnoughMemory ? error::outOfMemory : error::illegalFunctionCall,
                     failingCall);
}

} // namespace demo
