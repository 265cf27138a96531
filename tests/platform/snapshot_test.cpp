// A PC put back to its snapshot is the PC its boot made. On every machine, a run changes the
// mode, display memory, banks, the DAC and the attribute flip-flop, vectors, the BIOS data
// area and keyboard buffer, DOS's memory, process and console, the clock, its timers and
// the interrupt state, routines and lent pages; then the restored PC and a freshly booted
// one must answer every probe alike (all memory as the processor reads it, every register
// through its ports, the display memory, the picture, the clock, DOS), before and after the
// same run is made on both again.
#include "platform/bios/system_bios.h"
#include "platform/cga/cga_adapter.h"
#include "platform/dos/dos.h"
#include "platform/hercules/mda_adapter.h"
#include "platform/hosted/virtual_pc.h"
#include "platform/pc_video/crt_adapter.h"
#include "platform/vga/chips/super_vga.h"
#include "platform/vga/vga_adapter.h"
#include "tests/platform/vga_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vpc {
namespace {

constexpr int readPort = -1;

struct PortStep {
    uint16_t port;
    int value; // readPort: an IN
};

struct MachineCase {
    const char* machine;
    uint16_t modeAx; // INT 10h: AH=00h with a BIOS mode, or 4F02h for the VESA mode in BX
    uint16_t modeBx;
    std::vector<PortStep> banks; // the chip's own registers after the mode set
};

const MachineCase cases[] = {
    {"vesa", 0x4F02, 0x0101, {}}, // the window moves through INT 10h AX=4F05h below
    {"vga", 0x0013, 0, {}},
    // The key opens the extended CRTC registers; extended sequencer and attribute
    // registers; a bank apart for reads and writes.
    {"et4000",
     0x002E,
     0,
     {{0x3BF, 0x03},
      {0x3D8, 0xA0},
      {0x3D4, 0x32},
      {0x3D5, 0x5A},
      {0x3C4, 0x06},
      {0x3C5, 0x44},
      {0x3DA, readPort},
      {0x3C0, 0x16},
      {0x3C0, 0x5A},
      {0x3CD, 0x32}}},
    // A bank in the new mode registers, then back to the old ones with another value; an
    // extended sequencer and CRTC register.
    {"trident",
     0x005D,
     0,
     {{0x3C4, 0x0B},
      {0x3C5, readPort},
      {0x3C4, 0x0E},
      {0x3C5, 0x05},
      {0x3C4, 0x0B},
      {0x3C5, 0x00},
      {0x3C4, 0x0E},
      {0x3C5, 0x07},
      {0x3C4, 0x0C},
      {0x3C5, 0x33},
      {0x3D4, 0x1E},
      {0x3D5, 0x20}}},
    {"paradise", 0x005F, 0, {{0x3CE, 0x0F}, {0x3CF, 0x05}, {0x3CE, 0x09}, {0x3CF, 0x11}}},
    {"ati", 0x0062, 0, {{0x1CE, 0xB2}, {0x1CF, 0x06}}},
    {"oak", 0x0053, 0, {{0x3DE, 0x11}, {0x3DF, 0x21}}},
    {"ega", 0x0010, 0, {}},
    {"cga", 0x0006, 0, {{0x3D9, 0x15}}},
    {"hercules", 0x0007, 0, {{0x3BF, 0x03}, {0x3B8, 0x8A}}},
    {"mda", 0x0007, 0, {}},
};

void PrintTo(const MachineCase& c, std::ostream* out) {
    *out << c.machine;
}

void tickHandler() {}
// Lent to services through the E000h window: a whole page of its own, which the memory
// probe reads through.
alignas(AddressSpace::pageSize) uint8_t lentBytes[AddressSpace::pageSize];
pc::FarPointer handlerAddress; // where the run's program handler was put

std::unique_ptr<VirtualPc> boot(const MachineCase& c) {
    PcConfig config;
    config.machine = c.machine;
    config.powerOnHundredths = 12 * 360000 + 34 * 6000; // 12:34:00
    config.driveC = "/nonexistent-snapshot-drive";
    config.consoleMirror = ConsoleMirror::none;
    return std::make_unique<VirtualPc>(config, vga_test::installedFonts());
}

pc::Registers call(Machine& m, uint8_t vector, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0,
                   uint16_t dx = 0, uint16_t ds = 0) {
    pc::Registers r{};
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    r.ds = ds;
    m.interrupt(vector, r);
    return r;
}

// Everything a program (and a front-end) could tell apart afterwards.
void disturb(VirtualPc& pc, const MachineCase& c) {
    Machine& m = pc.machine;
    call(m, 0x10, c.modeAx, c.modeBx);
    if (c.modeAx == 0x4F02) call(m, 0x10, 0x4F05, 0, 0, 3);
    for (const PortStep& step : c.banks)
        if (step.value == readPort)
            m.io.in8(step.port);
        else
            m.io.out8(step.port, uint8_t(step.value));
    for (uint32_t i = 0; i < 64; ++i)
        for (uint32_t window : {0xA0000u, 0xB0000u, 0xB8000u})
            m.memory.write8(window + i * 0x1F1, uint8_t(i * 7 + 1));
    m.io.out8(0x3C8, 5); // a colour left two thirds written
    m.io.out8(0x3C9, 40);
    m.io.out8(0x3C9, 20);
    m.io.in8(0x3DA);
    m.io.out8(0x3C0, 0x11); // the attribute controller left waiting for data
    call(m, 0x10, 0x0200, 0, 0, 0x0507);
    call(m, 0x21, 0x2560, 0, 0, 0x5678, 0x1234);
    pc.pressKey(0x1E61);
    pc.pressKey(0x3062);
    pc.bios->setShiftFlags(0x03, 0x03);
    pc.dos->createProcess("C:\\RUN.EXE", "/TAIL");
    call(m, 0x21, 0x4800, 0x0100);
    for (char byte : std::string("ab\x1b[3"))
        call(m, 0x21, 0x0200, 0, 0, uint8_t(byte)); // an escape sequence left open
    handlerAddress = m.registerProgramHandler(tickHandler);
    m.mapProgramData(lentBytes, sizeof lentBytes);
    VirtualClock::TimerId timer = m.clock.addTimer([] {});
    m.clock.schedule(timer, m.clock.nowNs() + 5'000'000'000);
    m.clock.advance(2'000'000'000);
    m.disableInterrupts();
    m.requestInterrupt(0x60);
}

using Observation = std::map<std::string, std::vector<uint8_t>>;

void append(std::vector<uint8_t>& out, uint64_t value) {
    for (int i = 0; i < 8; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

Observation observe(VirtualPc& pc) {
    Machine& m = pc.machine;
    Observation o;
    append(o["clock"], m.clock.nowNs());
    append(o["clock"], m.clock.nextEventNs());
    append(o["clock"], pc.bios->tickCount());
    o["interrupts"].push_back(m.interruptsEnabled());
    append(o["routines"], m.routines.has(handlerAddress));

    DisplayAdapter& display = m.display();
    std::string mode = display.describeMode();
    o["display"].assign(mode.begin(), mode.end());
    append(o["display"], display.modeSetCount());
    append(o["display"], display.frameOriginNs());
    append(o["display"], display.timing().frameNs);
    if (auto* vga = dynamic_cast<VgaAdapter*>(&display)) {
        const VgaMemory& planes = vga->memory();
        o["display memory"].assign(planes.store(), planes.store() + planes.planeSize() * 4);
        append(o["display"], planes.latches());
    }
    if (auto* chip = dynamic_cast<SuperVga*>(&display)) {
        append(o["display"], chip->readBank());
        append(o["display"], chip->writeBank());
    }
    if (auto* cga = dynamic_cast<CgaAdapter*>(&display)) append(o["display"], cga->colourSelect());
    if (auto* card = dynamic_cast<HerculesAdapter*>(&display))
        append(o["display"], card->configuration());
    if (auto* crt = dynamic_cast<CrtAdapter*>(&display))
        o["display memory"].assign(crt->memory().begin(), crt->memory().end());
    RgbImage picture;
    display.render(picture);
    o["picture"] = picture.rgb;
    append(o["picture"], uint64_t(picture.width) << 32 | uint32_t(picture.height));

    // First what the ports show where the run left their indices; which of the Trident's
    // mode control registers a write reaches (old or new); whether half the ET4000's key
    // opens it, then every index of every indexed block with the key whole.
    std::vector<uint8_t>& ports = o["ports"];
    for (uint16_t port : {0x1CE, 0x1CF})
        ports.push_back(m.io.in8(port));
    for (uint16_t port = 0x3B0; port <= 0x3DF; ++port)
        ports.push_back(m.io.in8(port));
    pc::Registers window = call(m, 0x10, 0x4F05, 0x0100);
    append(ports, uint64_t(window.ax) << 16 | window.dx);
    for (PortStep step : {PortStep{0x3C4, 0x0E},
                          {0x3C5, 0x03},
                          {0x3C4, 0x0B},
                          {0x3C5, 0x00},
                          {0x3C4, 0x0E},
                          {0x3C5, readPort},
                          {0x3BF, 0x03},
                          {0x3D4, 0x32},
                          {0x3D5, readPort},
                          {0x3D8, 0xA0}})
        if (step.value == readPort)
            ports.push_back(m.io.in8(step.port));
        else
            m.io.out8(step.port, uint8_t(step.value));
    for (uint16_t port : {0x3C4, 0x3CE, 0x3D4, 0x3B4, 0x3DE, 0x1CE})
        for (int index = 0; index < 256; ++index) {
            m.io.out8(port, uint8_t(index));
            ports.push_back(m.io.in8(uint16_t(port + 1)));
        }
    for (uint8_t index = 0; index < 0x20; ++index) {
        m.io.in8(0x3DA);
        m.io.out8(0x3C0, index);
        ports.push_back(m.io.in8(0x3C1));
    }
    for (int colour = 0; colour < 256; ++colour) {
        m.io.out8(0x3C7, uint8_t(colour));
        for (int component = 0; component < 3; ++component)
            ports.push_back(m.io.in8(0x3C9));
    }

    std::vector<uint8_t>& memory = o["memory"];
    for (uint32_t at = 0; at < AddressSpace::size; ++at)
        memory.push_back(m.memory.read8(at));

    append(o["dos"], pc.dos->currentPsp());
    append(o["dos"], pc.dos->memory().largestFree());
    return o;
}

void expectSame(const Observation& restored, const Observation& booted, const char* when) {
    for (const auto& [part, bytes] : booted)
        EXPECT_TRUE(restored.at(part) == bytes) << part << " differs " << when;
}

class Snapshot : public ::testing::TestWithParam<MachineCase> {};

TEST_P(Snapshot, RestoredPcIsTheBootedOne) {
    const MachineCase& c = GetParam();
    std::unique_ptr<VirtualPc> restored = boot(c);
    restored->saveSnapshot();
    disturb(*restored, c);
    restored->restoreSnapshot();
    std::unique_ptr<VirtualPc> booted = boot(c);

    expectSame(observe(*restored), observe(*booted), "after the restore");
    disturb(*restored, c);
    disturb(*booted, c);
    expectSame(observe(*restored), observe(*booted), "after the same run on both");

    // A second restore starts from the same bytes as the first.
    restored->restoreSnapshot();
    std::unique_ptr<VirtualPc> again = boot(c);
    expectSame(observe(*restored), observe(*again), "after a second restore");
}

INSTANTIATE_TEST_SUITE_P(EveryMachine, Snapshot, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.machine); });

TEST(SnapshotRules, OnlyBeforeDosStartsAProgram) {
    std::unique_ptr<VirtualPc> pc = boot(cases[0]);
    EXPECT_THROW(pc->restoreSnapshot(), std::logic_error);
    pc->dos->createProcess("C:\\RUN.EXE", "");
    EXPECT_THROW(pc->saveSnapshot(), std::logic_error);
}

} // namespace
} // namespace vpc
