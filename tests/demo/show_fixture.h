// The show's steps on a shown Screen, with the show's counters as a fresh run has them and
// the texts loaded; and how to look for a character on the Screen.
#pragma once

#include "demo/show/show.h"
#include "tests/demo/demo_pc.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>

namespace demo_test {

class ShowTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        demo::ShowCounters = {};
        demo::LoadTexts();
    }
};

// Whether the 8 x 8 pixels from (left, top) show the glyph of `code` (from the set INT 43h
// points to) in `colour` on colour 0.
inline bool GlyphAt(DemoPc& pc, int left, int top, uint8_t code, uint8_t colour) {
    uint16_t offset = pc.peek16(0, 0x43 * 4), segment = pc.peek16(0, 0x43 * 4 + 2);
    for (int y = 0; y < 8; ++y) {
        uint8_t bits = pc.peek8(segment, uint16_t(offset + code * 8 + y));
        for (int x = 0; x < 8; ++x)
            if (pc.pixel(left + x, top + y) != ((bits & (0x80 >> x)) ? colour : 0)) return false;
    }
    return true;
}

// Whether the text stands in the cells from a 1-based text row and column.
inline bool TextAt(DemoPc& pc, int row, int column, const std::string& text, uint8_t colour) {
    for (size_t i = 0; i < text.size(); ++i)
        if (!GlyphAt(pc, (column - 1 + int(i)) * 8, (row - 1) * 8, uint8_t(text[i]), colour))
            return false;
    return true;
}

inline std::string GreetingLine(int index) {
    return std::string(demo::GreetingLines[index], 20);
}

} // namespace demo_test
