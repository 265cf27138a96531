// The ANSI console driver: any bytes written to CON, in a text or a graphics mode chosen by
// the first byte, end with the cursor on the screen and the BIOS data area's mode unchanged,
// and what the host's terminal gets is text and sequences the driver made itself (with the
// sequences on or off, by the first byte too).
#include "fuzz/fuzz_pc.h"
#include "platform/dos/ansi_console.h"
#include "tests/platform/host_mirror_check.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr uint8_t modes[] = {0x03, 0x01, 0x07, 0x13, 0x12, 0x04, 0x06, 0x0D};

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzing::Input in(data, size);
    uint8_t choice = in.byte();
    uint8_t mode = modes[choice % std::size(modes)];
    if (mode == 0x07 || (choice & 0x80 && mode == 0x13)) mode = 0x03;
    fuzzing::FuzzPc& machine = fuzzing::FuzzPc::fresh(choice & 0x80 ? "ega" : "vga", 64, mode);
    vpc::Machine& m = machine.machine();
    mode = m.memory.read8(0x449); // the mode the adapter took
    machine.run([&] {
        vpc::AnsiConsole console(m);
        bool sequences = (choice & 0x40) == 0;
        console.setHostSequences(sequences);
        std::string host;
        auto checkHost = [&] {
            check(vpc::testing::firstUnsafeMirrorByte(host, sequences) == std::string::npos,
                  "the host got bytes the driver did not make");
            host.clear();
        };
        for (std::size_t i = 0; i < in.left(); ++i) {
            console.write(in.rest()[i], host);
            // A sequence is handed on whole by one write, so the text can be checked here.
            if (host.size() > 4096) checkHost();
        }
        checkHost();
        uint8_t columns = m.memory.read8(0x44A);
        uint8_t rows = uint8_t(m.memory.read8(0x484) + 1);
        uint8_t page = m.memory.read8(0x462);
        uint16_t cursor = m.memory.read16(0x450 + 2 * (page & 7));
        check((cursor & 0xFF) < columns, "the cursor's column is off the screen");
        check((cursor >> 8) < std::max<uint8_t>(rows, 25), "the cursor's row is off the screen");
        check(m.memory.read8(0x449) == mode, "the console changed the video mode");
    });
    return 0;
}
