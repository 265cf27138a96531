// The PC the demo's services run on in the tests: machine, system BIOS, VGA and DOS, with
// the demo's process created and the machine bound for the program's calls. Keys are typed
// whenever the program waits for one; what DOS prints to the console is kept.
#pragma once

#include "demo/services/screen.h"
#include "demo/services/system.h"
#include "platform/bios/system_bios.h"
#include "platform/core/machine.h"
#include "platform/dos/dos.h"
#include "platform/fonts/font_sets.h"
#include "platform/hosted/binding.h"
#include "platform/vga/vga_adapter.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace demo_test {

inline const vpc::FontSets& InstalledFonts() {
    static const vpc::FontSets fonts = [] {
        vpc::FontSets f{};
        std::string error;
        if (!vpc::loadFontSets(f, error)) ADD_FAILURE() << error;
        return f;
    }();
    return fonts;
}

// Types the next queued key when the program waits; with none left the machine goes off.
class KeyTyper : public vpc::FrontEnd {
  public:
    explicit KeyTyper(vpc::SystemBios& bios) : bios_(bios) {}
    void type(uint16_t word) { keys_.push_back(word); }
    int waits() const { return waits_; }
    // Called at every wait, before the key comes.
    std::function<void()> onWait;

    void onRetrace(vpc::Machine&) override {}
    void waitForInput(vpc::Machine& machine) override {
        ++waits_;
        if (onWait) onWait();
        if (keys_.empty()) machine.powerOff(124, "no key left to type");
        machine.clock.advance(3'000'000);
        bios_.pressKey(keys_.front());
        keys_.pop_front();
    }

  private:
    vpc::SystemBios& bios_;
    std::deque<uint16_t> keys_;
    int waits_ = 0;
};

class DemoPc {
  public:
    explicit DemoPc(vpc::DosConfig config = {}, uint32_t powerOnHundredths = 0)
        : bios(machine, powerOnHundredths) {
        machine.setDisplayAdapter(vpc::makeVgaAdapter(InstalledFonts()));
        machine.setFrontEnd(&keys);
        config.consoleSink = [this](std::string_view text) { console += text; };
        config.warningSink = [this](std::string_view line) {
            warnings += std::string(line) + "\n";
        };
        dos.emplace(machine, std::move(config));
        psp = dos->createProcess("C:\\DEMO.EXE", "");
        vpc::bindMachine(&machine);
    }
    ~DemoPc() {
        machine.setFrontEnd(nullptr);
        vpc::bindMachine(nullptr);
    }
    DemoPc(const DemoPc&) = delete;
    DemoPc& operator=(const DemoPc&) = delete;

    vpc::VgaAdapter& vga() { return static_cast<vpc::VgaAdapter&>(machine.display()); }

    uint8_t pixel(int x, int y) { return peek8(0xA000, uint16_t(y * 320 + x)); }
    vpc::DacColour dac(int index) { return vga().registers().dac.colour(uint8_t(index)); }

    uint8_t peek8(uint16_t segment, uint16_t offset) {
        return machine.memory.read8(vpc::AddressSpace::linear(segment, offset));
    }
    uint16_t peek16(uint16_t segment, uint16_t offset) {
        return machine.memory.read16(vpc::AddressSpace::linear(segment, offset));
    }
    void poke8(uint16_t segment, uint16_t offset, uint8_t value) {
        machine.memory.write8(vpc::AddressSpace::linear(segment, offset), value);
    }

    pc::Registers call(uint8_t vector, pc::Registers r) {
        machine.interrupt(vector, r);
        return r;
    }
    pc::Registers call(uint8_t vector, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0,
                       uint16_t dx = 0) {
        pc::Registers r{};
        r.ax = ax;
        r.bx = bx;
        r.cx = cx;
        r.dx = dx;
        return call(vector, r);
    }

    uint8_t videoMode() { return peek8(0x40, 0x49); }
    // The character and the attribute in a cell of the 80-column text screen (1-based).
    uint8_t character(int row, int column) { return peek8(0xB800, TextCell(row, column)); }
    uint8_t attribute(int row, int column) {
        return peek8(0xB800, uint16_t(TextCell(row, column) + 1));
    }
    static uint16_t TextCell(int row, int column) {
        return uint16_t(((row - 1) * 80 + column - 1) * 2);
    }
    // The BIOS cursor of page 0 as a 1-based row and column.
    std::pair<int, int> biosCursor() {
        uint16_t word = peek16(0x40, 0x50);
        return {(word >> 8) + 1, (word & 0xFF) + 1};
    }
    // The paragraphs of the memory block whose PSP is given (its header's size field).
    uint16_t blockParagraphs(uint16_t owner) { return peek16(uint16_t(owner - 1), 3); }

    vpc::Machine machine;
    vpc::SystemBios bios;
    KeyTyper keys{bios};
    std::optional<vpc::Dos> dos;
    uint16_t psp = 0;
    std::string console;
    std::string warnings;
};

// How a call ended when it ended the program.
struct ProgramEnd {
    bool ended = false;
    int code = -1;
};

inline ProgramEnd EndOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const vpc::ProgramExit& exit) {
        return ProgramEnd{true, exit.code};
    }
    return ProgramEnd{};
}

// The demo's process with the services started; ErrorOf runs a call that should end the
// program through the error report.
class ServicesTest : public ::testing::Test {
  protected:
    explicit ServicesTest(vpc::DosConfig config = {}) : pc(std::move(config)) {}
    void SetUp() override { demo::StartProgram(); }

    // The number of the error whose message the report shows, after checking that the call
    // ended the program with exit code 0; 0 when the call returned. A program that ended is
    // started again, as SetUp does.
    int ErrorOf(const std::function<void()>& call) {
        pc.keys.type(0x1C0D); // the key that ends the report's wait
        pc.console.clear();
        ProgramEnd end = EndOf(call);
        if (!end.ended) return 0;
        EXPECT_EQ(end.code, 0);
        SetUp();
        std::size_t start = pc.console.find("\r\n");
        std::size_t stop = pc.console.find(" in module ");
        if (start != 0 || stop == std::string::npos) {
            ADD_FAILURE() << "no error report in: " << pc.console;
            return -1;
        }
        std::string message = pc.console.substr(2, stop - 2);
        for (int n = 0; n < 256; ++n)
            if (message == demo::ErrorMessage(int16_t(n)) && message != "Unprintable error")
                return n;
        return -1;
    }

    DemoPc pc;
};

// The services started and the Screen shown.
class ScreenTest : public ServicesTest {
  protected:
    void SetUp() override {
        ServicesTest::SetUp();
        demo::SetMode(demo::graphicsMode);
    }
};

} // namespace demo_test
