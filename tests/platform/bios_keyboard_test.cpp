// The keyboard BIOS: the circular buffer in the data area and INT 16h, enhanced and
// original keyboard functions.
#include "platform/bios/bios_data_area.h"
#include "tests/platform/pc_fixture.h"

namespace vpc {
namespace {

using testing::BiosMachine;

constexpr uint16_t keyA = 0x1E61;
constexpr uint16_t keyZ = 0x2C7A;
constexpr uint16_t keyF1 = 0x3B00;
constexpr uint16_t keyF11 = 0x8500;
constexpr uint16_t keyF12 = 0x8600;
constexpr uint16_t grayUp = 0x48E0;

struct Keyboard : ::testing::Test {
    BiosMachine pc;
    uint16_t read(uint8_t function) { return pc.call(0x16, uint16_t(function << 8)).ax; }
};

TEST_F(Keyboard, KeysComeOutInTheOrderTyped) {
    for (uint16_t k : {keyA, keyF1, keyZ})
        ASSERT_TRUE(pc.bios.pressKey(k));
    EXPECT_EQ(read(0x10), keyA);
    EXPECT_EQ(read(0x10), keyF1);
    EXPECT_EQ(read(0x10), keyZ);
    EXPECT_TRUE(pc.call(0x16, 0x1100).zero()) << "empty again";
}

TEST_F(Keyboard, BufferHoldsFifteenKeysAndDropsTheRest) {
    for (int i = 0; i < 15; ++i)
        ASSERT_TRUE(pc.bios.pressKey(uint16_t(0x1E00 + 'a' + i))) << i;
    EXPECT_FALSE(pc.bios.pressKey(keyZ));
    for (int i = 0; i < 15; ++i)
        ASSERT_EQ(read(0x10), 0x1E00 + 'a' + i);
    EXPECT_TRUE(pc.call(0x16, 0x1100).zero()) << "the dropped key never arrives";
    // Around the end of the buffer and back: the pointers wrap.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE(pc.bios.pressKey(uint16_t(0x1000 + i)));
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ(read(0x10), 0x1000 + i);
    }
}

// What the two reading functions make of a stored word; nothing = 00h discards the key.
struct Translation {
    const char* key;
    uint16_t stored;
    uint16_t enhanced;
    std::optional<uint16_t> standard;
};

std::ostream& operator<<(std::ostream& out, const Translation& t) {
    return out << t.key;
}

class KeyTranslation : public Keyboard, public ::testing::WithParamInterface<Translation> {};

TEST_P(KeyTranslation, EnhancedFunctionKeepsTheWordOriginalOneTranslatesOrSkips) {
    const Translation& t = GetParam();
    pc.bios.pressKey(t.stored);
    EXPECT_EQ(read(0x10), t.enhanced);
    pc.bios.pressKey(t.stored);
    pc.bios.pressKey(keyZ);
    EXPECT_EQ(read(0x00), t.standard.value_or(keyZ));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTranslation,
    ::testing::Values(Translation{"a", keyA, keyA, keyA}, Translation{"F1", keyF1, keyF1, keyF1},
                      Translation{"gray Up", grayUp, grayUp, 0x4800},
                      Translation{"Ctrl+gray Home", 0x77E0, 0x77E0, 0x7700},
                      Translation{"keypad Enter", 0xE00D, 0xE00D, 0x1C0D},
                      Translation{"keypad /", 0xE02F, 0xE02F, 0x352F},
                      Translation{"F11", keyF11, keyF11, std::nullopt},
                      Translation{"Shift+F12", 0x8800, 0x8800, std::nullopt},
                      Translation{"Ctrl+gray Up", 0x8DE0, 0x8DE0, std::nullopt},
                      Translation{"Alt+Backspace", 0x0E00, 0x0E00, std::nullopt},
                      Translation{"Alt+Enter", 0x1C00, 0x1C00, std::nullopt},
                      Translation{"Alt+224 (alpha)", 0x00E0, 0x00E0, 0x00E0},
                      Translation{"Ctrl+Break", 0x0000, 0x0000, 0x0000}),
    [](const auto& info) {
        std::string name;
        for (const char* c = info.param.key; *c; ++c)
            name += std::isalnum(uint8_t(*c)) ? *c : '_';
        return name;
    });

TEST_F(Keyboard, PeekReportsTheNextKeyWithoutTakingIt) {
    EXPECT_TRUE(pc.call(0x16, 0x0100).zero());
    EXPECT_TRUE(pc.call(0x16, 0x1100).zero());
    pc.bios.pressKey(grayUp);
    for (int twice = 0; twice < 2; ++twice) {
        pc::Registers r = pc.call(0x16, 0x1100);
        EXPECT_FALSE(r.zero());
        EXPECT_EQ(r.ax, grayUp);
        r = pc.call(0x16, 0x0100);
        EXPECT_FALSE(r.zero());
        EXPECT_EQ(r.ax, 0x4800);
    }
    EXPECT_EQ(read(0x10), grayUp);
}

TEST_F(Keyboard, OriginalPeekDiscardsKeysThatKeyboardLacked) {
    pc.bios.pressKey(keyF11);
    pc.bios.pressKey(keyF12);
    EXPECT_TRUE(pc.call(0x16, 0x0100).zero());
    EXPECT_TRUE(pc.call(0x16, 0x1100).zero()) << "they are gone, not just hidden";
}

// A call costs 5 microseconds (1 the INT, 4 the service); each wait lasts until the
// front-end's key comes, 3 ms on.
TEST_F(Keyboard, ReadWaitsThroughTheFrontEndUntilAKeyComes) {
    const struct {
        const char* what;
        bool buffered;
        uint64_t tookNs;
        int waits;
    } cases[] = {
        {"a key in the buffer", true, 5'000, 0},
        {"a key typed during the wait", false, 3'005'000, 1},
    };
    for (const auto& c : cases) {
        BiosMachine machine;
        if (c.buffered)
            machine.bios.pressKey(keyF1);
        else
            machine.keyboard.type({keyF1});
        uint64_t before = machine.machine.clock.nowNs();
        EXPECT_EQ(machine.call(0x16, 0x0000).ax, keyF1) << c.what;
        EXPECT_EQ(machine.keyboard.waits(), c.waits) << c.what;
        EXPECT_EQ(machine.machine.clock.nowNs() - before, c.tookNs) << c.what;
    }
}

TEST_F(Keyboard, OriginalReadWaitsOnPastKeysItDiscards) {
    pc.keyboard.type({keyF11, keyF12, keyA});
    uint64_t before = pc.machine.clock.nowNs();
    EXPECT_EQ(read(0x00), keyA);
    EXPECT_EQ(pc.keyboard.waits(), 3);
    EXPECT_EQ(pc.machine.clock.nowNs() - before, 9'005'000u);
}

TEST_F(Keyboard, WaitingForAKeyThatCannotComeSwitchesTheMachineOff) {
    try {
        read(0x10);
        FAIL() << "returned without a key";
    } catch (const PowerOff& off) {
        EXPECT_EQ(off.status, 124);
    }
}

TEST_F(Keyboard, WaitingTurnsInterruptsOnAndRestoresTheCallersState) {
    pc.keyboard.type({keyA});
    pc.machine.disableInterrupts();
    uint32_t ticks = pc.bios.tickCount();
    pc.machine.clock.advanceTo(60'000'000); // a tick falls due, held
    EXPECT_EQ(read(0x10), keyA);
    EXPECT_EQ(pc.bios.tickCount(), ticks + 1) << "the held tick came in during the wait";
    EXPECT_FALSE(pc.machine.interruptsEnabled());
}

TEST_F(Keyboard, StoreKeyPutsAWordInTheBufferUntilItIsFull) {
    pc::Registers r{};
    r.ax = 0x0500;
    r.cx = keyZ;
    EXPECT_EQ(pc.call(0x16, r).al(), 0);
    EXPECT_EQ(read(0x10), keyZ);
    for (int i = 0; i < 15; ++i)
        pc.bios.pressKey(keyA);
    EXPECT_EQ(pc.call(0x16, r).al(), 1);
}

TEST_F(Keyboard, ShiftFunctionsReportTheDataAreaBytes) {
    pc.bios.setShiftFlags(0x43, 0x05); // Caps Lock on, both Shifts; left Ctrl and SysRq held
    pc.machine.memory.write8(bios::keyboardStatus, 0x10 | 0x08); // right Alt held
    EXPECT_EQ(pc.call(0x16, 0x0200).al(), 0x43);
    EXPECT_EQ(pc.call(0x16, 0x1200).ax, 0x8943);
}

TEST_F(Keyboard, SpoiledBufferPointersGiveAnEmptyBufferNotAWildAccess) {
    AddressSpace& m = pc.machine.memory;
    m.write16(bios::keyboardHead, 0x1234);
    EXPECT_TRUE(pc.call(0x16, 0x1100).zero());
    EXPECT_EQ(m.read16(bios::keyboardHead), 0x001E);
    m.write16(bios::keyboardBufferStart, 0x0050);
    m.write16(bios::keyboardBufferEnd, 0x0010);
    EXPECT_TRUE(pc.bios.pressKey(keyA)) << "back to the POST buffer";
    EXPECT_EQ(read(0x10), keyA);
}

} // namespace
} // namespace vpc
