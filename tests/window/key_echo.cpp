// keyecho: a program for the window tests that prints every key it is typed, in the order
// it gets them, while it keeps the machine busy in the ways programs do.
//
//   keyecho [SEED]
//
// It sets mode 13h and then, for each key: prints "key WORD" (the BIOS word, four hex
// digits) on the DOS console, draws for 0 to 20 frames without looking at the keyboard (keys
// typed meanwhile pile up in the BIOS buffer), and then takes the next key either in the
// BIOS's key wait (INT 16h AH=10h) or by polling (AH=11h between frames, as the demo's show
// does). Its choices come from a generator seeded with SEED (the command tail, decimal), so
// a run can be replayed. Esc prints "end" and ends the program with code 0.
#include "platform/pc.h"

namespace {

constexpr uint16_t screenSegment = 0xA000;
constexpr uint16_t escapeWord = 0x011B;

uint32_t state = 1;

uint16_t nextRandom(uint16_t below) {
    state = state * 1103515245u + 12345u;
    return uint16_t((state >> 16) % below);
}

uint32_t seedFromCommandTail() {
    uint16_t psp = pc::programPsp();
    uint8_t length = pc::read8(psp, 0x80);
    uint32_t seed = 0;
    for (uint16_t i = 0; i < length && i < 127; ++i) {
        uint8_t c = pc::read8(psp, uint16_t(0x81 + i));
        if (c >= '0' && c <= '9') seed = seed * 10 + (c - '0');
    }
    return seed;
}

void printDos(const char* text, uint16_t length) {
    pc::FarPointer at = pc::addressOf(text, length);
    pc::Registers r{};
    r.ax = 0x0900;
    r.ds = at.segment;
    r.dx = at.offset;
    pc::interrupt(0x21, r);
}

void printKey(uint16_t word) {
    static char line[] = "key 0000\r\n$";
    static const char digits[] = "0123456789ABCDEF";
    for (int i = 0; i < 4; ++i)
        line[4 + i] = digits[(word >> (12 - 4 * i)) & 0xF];
    printDos(line, sizeof line);
}

// One frame: waits for the start of the next retrace, then repaints a band below the text.
void drawFrame() {
    static uint8_t colour = 0;
    while (pc::in8(0x3DA) & 0x08)
        pc::idle();
    while (!(pc::in8(0x3DA) & 0x08))
        pc::idle();
    pc::fill8(screenSegment, 320 * 180, ++colour, 320 * 20);
}

bool keyWaiting() {
    pc::Registers r{};
    r.ax = 0x1100;
    pc::interrupt(0x16, r);
    return !r.zero();
}

uint16_t readKey() {
    pc::Registers r{};
    r.ax = 0x1000;
    pc::interrupt(0x16, r);
    return r.ax;
}

uint16_t nextKey() {
    for (uint16_t frames = nextRandom(21); frames > 0; --frames)
        drawFrame();
    if (nextRandom(2) == 0) return readKey();
    while (!keyWaiting())
        drawFrame();
    return readKey();
}

void endProgram() {
    pc::Registers r{};
    r.ax = 0x4C00;
    pc::interrupt(0x21, r);
}

} // namespace

void KeyEchoMain() {
    state = seedFromCommandTail();
    pc::Registers r{};
    r.ax = 0x0013;
    pc::interrupt(0x10, r);
    for (;;) {
        uint16_t word = nextKey();
        printKey(word);
        if (word == escapeWord) break;
    }
    static const char end[] = "end\r\n$";
    printDos(end, sizeof end);
    endProgram();
}

// The hosted program: the runner gives it the virtual PC and the window.
#include "platform/frontend/runner.h"

int main(int argc, char** argv) {
    vpc::HostedProgram program;
    program.name = "keyecho";
    program.entry = KeyEchoMain;
    return vpc::runHostedProgram(program, argc, argv);
}
