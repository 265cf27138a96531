// The program's start and end: the DOS version, the memory block, the record of the display
// found at start, the Ctrl-Break vector and checking state, and their restores.
#include "demo/services/layer.h"
#include "demo/services/screen.h"
#include "demo/services/system.h"
#include "platform/pc.h"

namespace demo {

namespace {

constexpr uint16_t biosDataSegment = 0x0040;
constexpr uint16_t lastRowOffset = 0x0084;
constexpr uint8_t firstDosWithHandles = 2;
constexpr uint8_t breakVector = 0x23;
constexpr uint16_t stdinDevice = 0x0081;  // a character device that is standard input
constexpr uint16_t stdoutDevice = 0x0082; // a character device that is standard output

pc::FarPointer originalBreakVector;

// What DOS sees of the program in its memory block: the PSP, code, data and a stack. The
// dynamic storage above it is everything else DOS has free.
uint16_t ResidentParagraphs() {
    return pc::programParagraphs();
}

// Ctrl-C and Ctrl-Break are ignored, so that the program always ends through its own
// restores.
void IgnoreBreak() {}

uint16_t Resize(uint16_t paragraphs, bool& done) {
    pc::Registers r{};
    r.ax = 0x4A00;
    r.bx = paragraphs;
    r.es = layer::startup.psp;
    pc::interrupt(0x21, r);
    done = !r.carry();
    return r.bx; // on failure the largest size DOS could give
}

// Grows the block to all the memory DOS can give it.
void TakeAllMemory() {
    bool done;
    uint16_t largest = Resize(0xFFFF, done);
    if (!done) Resize(largest, done);
    layer::startup.heldParagraphs = done ? largest : ResidentParagraphs();
}

bool IsConsole(uint16_t handle, uint16_t device) {
    pc::Registers r = layer::Dos(0x4400, handle);
    return !r.carry() && (r.dx & device) == device;
}

void SetVector(uint8_t number, pc::FarPointer handler) {
    pc::Registers r{};
    r.ax = uint16_t(0x2500 | number);
    r.ds = handler.segment;
    r.dx = handler.offset;
    pc::interrupt(0x21, r);
}

pc::FarPointer GetVector(uint8_t number) {
    pc::Registers r = layer::Dos(uint16_t(0x3500 | number));
    return pc::FarPointer{r.es, r.bx};
}

struct DisplayMode {
    uint8_t mode, columns, page, rows;
};

DisplayMode CurrentDisplayMode() {
    pc::Registers r = layer::VideoBios(0x0F00);
    uint8_t lastRow = pc::read8(biosDataSegment, lastRowOffset);
    // BIOSes before the EGA keep no row count: they have 25.
    return DisplayMode{uint8_t(r.al() & 0x7F), r.ah(), r.bh(),
                       uint8_t(lastRow == 0 ? 25 : lastRow + 1)};
}

// Modes 0 and 2 are colour text with the colour burst off; 7 and 0Fh are monochrome.
bool IsColour(uint8_t mode) {
    return mode != 0x00 && mode != 0x02 && mode != 0x07 && mode != 0x0F;
}

bool HasVga() {
    static uint8_t state[64];
    pc::FarPointer buffer = pc::addressOf(state, sizeof state);
    pc::Registers r{};
    r.ax = 0x1B00;
    r.bx = 0;
    r.es = buffer.segment;
    r.di = buffer.offset;
    pc::interrupt(0x10, r);
    return r.al() == 0x1B;
}

void RecordDisplay() {
    DisplayMode now = CurrentDisplayMode();
    layer::StartupRecord& s = layer::startup;
    s.mode = now.mode;
    s.colour = IsColour(now.mode);
    s.columns = now.columns;
    s.rows = now.rows;
    s.page = now.page;
    s.cursorShape = layer::VideoBios(0x0300, uint16_t(now.page << 8)).cx;
    s.vga = HasVga();
    layer::display = {0, 7, 0, now.columns, now.rows};
    layer::TakeBiosCursor();
}

// The start-up mode again if the display is not in it; the attribute registers, page and
// cursor as at start in any case.
void RestoreDisplay() {
    const layer::StartupRecord& s = layer::startup;
    DisplayMode now = CurrentDisplayMode();
    if (now.mode != s.mode || IsColour(now.mode) != s.colour || now.columns != s.columns ||
        now.rows != s.rows)
        layer::VideoBios(s.mode);
    layer::LoadStandardAttributes();
    layer::VideoBios(uint16_t(0x0500 | s.page));
    uint8_t column = TextCursor.column > s.columns ? s.columns : TextCursor.column;
    layer::VideoBios(0x0200, uint16_t(s.page << 8), 0,
                     uint16_t((TextCursor.row - 1) << 8 | (column - 1)));
    layer::VideoBios(0x0100, 0, s.cursorShape);
}

} // namespace

namespace layer {

StartupRecord startup = {};

void RestoreSystemState() {
    SetVector(breakVector, originalBreakVector);
    Dos(0x3301, 0, 0, startup.breakChecking);
}

void RetakeSystemState() {
    SetVector(breakVector, pc::handlerAddress(IgnoreBreak));
    Dos(0x3301, 0, 0, 0);
}

void GiveBackMemory() {
    bool done;
    Resize(ResidentParagraphs(), done);
}

void RetakeMemory() {
    bool done;
    Resize(startup.heldParagraphs, done);
    if (!done) TakeAllMemory(); // someone kept part of it
}

void FinishProgram() {
    if (startup.taken) {
        RestoreDisplay();
        RestoreSystemState();
    }
    pc::Registers r{};
    r.ax = 0x4C00;
    pc::interrupt(0x21, r);
    for (;;)
        pc::idle(); // DOS does not come back from function 4Ch
}

} // namespace layer

void StartProgram() {
    layer::startup = {};
    layer::randomSeed = layer::startSeed;
    ClipRectangle = {0, screenWidth - 1, 0, screenHeight - 1};
    GraphicsCursor = {screenWidth / 2, screenHeight / 2};
    pc::Registers version = layer::Dos(0x3000);
    if (version.al() < firstDosWithHandles) {
        pc::Registers r{};
        pc::interrupt(0x20, r); // DOS 1 ends a program only this way
    }
    layer::startup.psp = pc::programPsp();
    RecordDisplay();
    layer::startup.consoleInput = IsConsole(0, stdinDevice);
    layer::startup.consoleOutput = IsConsole(1, stdoutDevice);
    originalBreakVector = GetVector(breakVector);
    layer::startup.breakChecking = layer::Dos(0x3300).dl();
    layer::startup.taken = true;
    // The block shrinks to the program and then grows over all free memory.
    bool done;
    Resize(ResidentParagraphs(), done);
    if (!done) RunTimeError(error::outOfMemory, DEMO_RETURN_ADDRESS());
    TakeAllMemory();
    layer::RetakeSystemState();
}

void EndProgram() {
    layer::FinishProgram();
}

} // namespace demo
