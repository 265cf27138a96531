// Which of a program's own accesses count as showing something (the window's open rule).
#include "platform/hosted/display_use.h"

#include <gtest/gtest.h>

namespace vpc {
namespace {

TEST(DisplayUse, WritesCountWhereTheyReachDisplayMemory) {
    // Display memory runs from A0000h to BFFFFh, and an address is segment * 16 + offset.
    // 9FFF:000F is 9FFFFh, so one byte misses and two bytes touch. 9A00:FFFF is A9FFFh, a hit on
    // its first byte before the offset wraps. B800:FFFF is C7FFFh, already past the end.
    const struct {
        uint16_t segment, offset;
        uint32_t count;
        bool touches;
    } cases[] = {
        {0xA000, 0, 1, true},
        {0xB800, 0x7FFF, 1, true},
        {0xB800, 0xFFFF, 1, false},
        {0xBFFF, 0x000F, 1, true},
        {0xC000, 0, 0xFFFF, false},
        {0x9FFF, 0x000F, 1, false},
        {0x9FFF, 0x000F, 2, true},
        {0x1000, 0, 0xFFFF, false},
        {0xA000, 0, 0, false},
        // The offset wraps inside its segment: 9000:FFF0 for 32 bytes also writes 9000:0000.
        {0x9000, 0xFFF0, 32, false},
        {0xA000, 0xFFF0, 32, true},
        {0x9A00, 0xFFFF, 2, true},
        {0x8100, 0xFF00, 0x200, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(touchesDisplayMemory(c.segment, c.offset, c.count), c.touches)
            << std::hex << c.segment << ":" << c.offset << " +" << c.count;
    EXPECT_TRUE(isDisplayMemory(0xA0000));
    EXPECT_TRUE(isDisplayMemory(0xBFFFF));
    EXPECT_FALSE(isDisplayMemory(0x9FFFF));
    EXPECT_FALSE(isDisplayMemory(0xC0000));
}

TEST(DisplayUse, VideoCallsThatChangeTheScreenCountQueriesDoNot) {
    // The function in AH is not always enough: 1010h and 1012h set palette colours while 1015h and
    // 1017h read them, and 1104h loads a font while 1130h asks about one.
    const struct {
        uint16_t ax;
        bool shows;
    } cases[] = {
        {0x0013, true},  {0x0003, true},  {0x0E41, true},  {0x0941, true},  {0x0C0F, true},
        {0x0600, true},  {0x1300, true},  {0x1010, true},  {0x1012, true},  {0x1002, true},
        {0x1104, true},  {0x4F02, true},  {0x0F00, false}, {0x0300, false}, {0x0800, false},
        {0x0D00, false}, {0x1A00, false}, {0x1B00, false}, {0x1200, false}, {0x1130, false},
        {0x1015, false}, {0x1017, false}, {0x4F00, false}, {0x4F01, false}, {0x4F05, false},
    };
    for (const auto& c : cases) {
        // The other registers are zero, so the answer rests on AX alone.
        pc::Registers r{};
        r.ax = c.ax;
        EXPECT_EQ(videoCallShows(r), c.shows) << std::hex << c.ax;
    }
}

} // namespace
} // namespace vpc
