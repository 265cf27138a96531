// A restore puts back only the pages written since the snapshot, so every way of writing
// memory or display memory must mark what it writes. Each case writes one way, in a mode
// set before the snapshot, far from what booting and DOS's making touch; after the restore
// all memory and display memory are the snapshot's again, twice over (the second time after
// a restore, when a window mapped straight onto display memory is written unseen).
#include "platform/core/state_io.h"
#include "platform/hosted/virtual_pc.h"
#include "platform/pc_video/crt_adapter.h"
#include "platform/vga/vga_adapter.h"
#include "tests/platform/machine_access.h"
#include "tests/platform/vga_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vpc {
namespace {

struct WritePath {
    const char* name;
    const char* machine;
    uint16_t mode;
    std::vector<std::pair<uint16_t, uint8_t>> ports; // after the mode set
    std::function<void(Machine&, VgaMemory*)> write;
};

void PrintTo(const WritePath& path, std::ostream* out) {
    *out << path.name;
}

const uint8_t someBytes[300] = {1, 2, 3, 4, 5, 6, 7, 8, 9};

// The ET4000 with its key given and the banks apart: reads from bank 3, writes to bank 2,
// so its window is decoded, not mapped straight onto display memory (as it is with the
// banks alike).
const std::vector<std::pair<uint16_t, uint8_t>> et4000Banks = {
    {0x3BF, 0x03}, {0x3D8, 0xA0}, {0x3CD, 0x32}};

const WritePath paths[] = {
    {"MemoryByteAndWord",
     "vga",
     0x03,
     {},
     [](Machine& m, VgaMemory*) {
         m.memory.write8(0x71234, 0x5A);
         m.memory.write16(0x72FFF, 0x1234); // across a page
     }},
    {"MemoryFill",
     "vga",
     0x03,
     {},
     [](Machine& m, VgaMemory*) {
         m.memory.fill(0x7000, 0x0100, 0xAA, 0x3000);
         m.memory.fill(0x8000, 0xFFF0, 0xBB, 0x20); // wraps in its segment: byte by byte
     }},
    {"MemoryCopy",
     "vga",
     0x03,
     {},
     [](Machine& m, VgaMemory*) {
         m.memory.copy(0x7000, 0x0000, 0x0000, 0x0000, 0x2800); // a stretch a page at a time
         m.memory.copy(0x8000, 0x0000, 0xF000, 0x0000, 0x1800); // from ROM
     }},
    {"MemoryBlockAndBacking",
     "vga",
     0x03,
     {},
     [](Machine& m, VgaMemory*) {
         m.memory.writeBlock(0x76F00, someBytes, sizeof someBytes);
         m.memory.writeBlock(0x9FF00, someBytes, sizeof someBytes); // into the window: split
         m.memory.writableBacking(0x7A000, 0x2001)[0x2000] = 0x77;
     }},
    {"RomImage",
     "vga",
     0x03,
     {},
     [](Machine& m, VgaMemory*) { m.memory.writableBacking(0xC4000, 0x100)[0x80] = 0x42; }},
    {"TextModeBlocks",
     "vga",
     0x03,
     {},
     [](Machine& m, VgaMemory* vga) {
         vga->fill(0xB8F01, 0x700, 0x41, 0x1E); // an odd start: its byte is in the pair below
         vga->copy(0xB8000, 0xBB001, 0x900);
         vga->write(0xBC003, someBytes, sizeof someBytes);
         m.memory.write8(0xBD801, 0x33);
         int10(m, 0x0601, 0x4E00, 0x0000, 0x184F); // the BIOS's scroll
     }},
    {"PlanarBlocks",
     "vga",
     0x12,
     {},
     [](Machine& m, VgaMemory* vga) {
         vga->copyPlanes(0x0000, 0x5001, 0x1800, 4);
         vga->copyPlanes(0x0000, 0x7001, 0x0800, 3);
         vga->fillPlanes(0x9003, 0x0900, 4, 0x01020304);
         vga->setPlane(2, 0xB123, 0x99);
         m.memory.write8(0xAC000, 0x55); // through the decode
         int10(m, 0x0941, 0x000C, 3);    // a glyph a plane byte at a time
         int10(m, 0x0702, 0x0000, 0x0000, 0x1D4F);
     }},
    {"PlanesWrapping",
     "vga",
     0x12,
     {},
     [](Machine&, VgaMemory* vga) {
         vga->fillPlanes(0xFF00, 0x0200, 2, 0x0506);
         vga->copyPlanes(0x0000, 0xFFF0, 0x0020, 1);
     }},
    {"OnePlaneScroll",
     "vga",
     0x06,
     {},
     [](Machine& m, VgaMemory*) {
         int10(m, 0x0200, 0, 0, 0x1010);
         int10(m, 0x0941, 0x0001, 1);
         int10(m, 0x0603, 0x0000, 0x0000, 0x184F);
     }},
    {"Chain4BanksApart", "et4000", 0x2E, et4000Banks,
     [](Machine& m, VgaMemory* vga) {
         for (uint32_t i = 0; i < 0x1900; ++i) // something to copy in the read bank
             vga->setPlane((0x30000 + i) & 3, (0x30000 + i) >> 2, uint8_t(i | 1));
         vga->copy(0xA0000, 0xA8001, 0x1900);
         vga->fill(0xA2003, 0x1000, 0x11, 0x11);
         vga->write(0xA5005, someBytes, sizeof someBytes);
         m.memory.write8(0xAF00F, 0x66);
     }},
    // The window on bank 3 at the snapshot, then moved to bank 2.
    {"Chain4Window",
     "et4000",
     0x2E,
     {{0x3BF, 0x03}, {0x3D8, 0xA0}, {0x3CD, 0x33}},
     [](Machine& m, VgaMemory*) {
         m.memory.fill(0xA000, 0x1000, 0x22, 0x8000); // mapped straight onto the planes
         m.memory.write8(0xAFFFF, 0x23);
         m.io.out8(0x3CD, 0x22);
         m.memory.fill(0xA000, 0x3000, 0x24, 0x8000);
     }},
    {"ModeSet", "vga", 0x03, {}, [](Machine& m, VgaMemory*) { int10(m, 0x0012); }},
    {"CgaMemory",
     "cga",
     0x06,
     {},
     [](Machine& m, VgaMemory*) {
         m.memory.fill(0xB800, 0x0100, 0x5A, 0x3000);
         int10(m, 0x0941, 0x0001, 1);
     }},
};

std::unique_ptr<VirtualPc> bootInMode(const WritePath& path) {
    PcConfig config;
    config.machine = path.machine;
    config.driveC = "/nonexistent-snapshot-drive";
    config.consoleMirror = ConsoleMirror::none;
    auto pc = std::make_unique<VirtualPc>(config, vga_test::installedFonts());
    int10(pc->machine, path.mode);
    for (auto [port, value] : path.ports)
        pc->machine.io.out8(port, value);
    return pc;
}

VgaMemory* vgaMemoryOf(VirtualPc& pc) {
    auto* vga = dynamic_cast<VgaAdapter*>(&pc.machine.display());
    return vga ? &vga->memory() : nullptr;
}

// The first byte where two blocks differ, or -1.
long firstDifference(const uint8_t* a, const uint8_t* b, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (a[i] != b[i]) return long(i);
    return -1;
}

struct Contents {
    std::vector<uint8_t> memory, display;
};

Contents contentsOf(VirtualPc& pc) {
    Contents c;
    const uint8_t* backing = pc.machine.memory.backing();
    c.memory.assign(backing, backing + AddressSpace::size);
    if (VgaMemory* vga = vgaMemoryOf(pc))
        c.display.assign(vga->store(), vga->store() + vga->planeSize() * 4);
    if (auto* crt = dynamic_cast<CrtAdapter*>(&pc.machine.display()))
        c.display.assign(crt->memory().begin(), crt->memory().end());
    return c;
}

class SnapshotPages : public ::testing::TestWithParam<WritePath> {};

TEST_P(SnapshotPages, EveryWriteIsPutBack) {
    const WritePath& path = GetParam();
    std::unique_ptr<VirtualPc> pc = bootInMode(path);
    pc->saveSnapshot();
    Contents saved = contentsOf(*pc);
    for (const char* when : {"after a save", "after a restore"}) {
        path.write(pc->machine, vgaMemoryOf(*pc));
        Contents written = contentsOf(*pc);
        ASSERT_TRUE(written.memory != saved.memory || written.display != saved.display)
            << "the case writes nothing";
        pc->restoreSnapshot();
        Contents back = contentsOf(*pc);
        EXPECT_EQ(firstDifference(back.memory.data(), saved.memory.data(), saved.memory.size()), -1)
            << "memory " << when;
        EXPECT_EQ(firstDifference(back.display.data(), saved.display.data(), saved.display.size()),
                  -1)
            << "display memory " << when;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPath, SnapshotPages, ::testing::ValuesIn(paths),
                         [](const auto& info) { return std::string(info.param.name); });

// A block that matched one save is put back whole from another (or from a copy of the
// other), and only its written pages from the one it matched.
TEST(SnapshotPagesSource, AnotherSaveIsRestoredWhole) {
    VirtualClock clock;
    AddressSpace memory(clock);
    memory.write8(0x10000, 1);
    std::vector<uint8_t> first, second;
    StateIo saveFirst = StateIo::saving(first);
    memory.transferState(saveFirst);
    memory.write8(0x20000, 2);
    StateIo saveSecond = StateIo::saving(second);
    memory.transferState(saveSecond);
    std::vector<uint8_t> copyOfFirst = first;

    StateIo restoreFirst = StateIo::restoring(copyOfFirst);
    memory.transferState(restoreFirst);
    EXPECT_EQ(memory.read8(0x20000), 0) << "a page the other save wrote";
    memory.write8(0x30000, 3);
    StateIo restoreSecond = StateIo::restoring(second);
    memory.transferState(restoreSecond);
    EXPECT_EQ(memory.read8(0x20000), 2);
    EXPECT_EQ(memory.read8(0x30000), 0);
    EXPECT_EQ(memory.read8(0x10000), 1);
}

} // namespace
} // namespace vpc
