// DrawLine: Cohen-Sutherland clipping against the ClipRectangle, then a solid fill for a
// horizontal run or a stepping rule that moves the minor axis a quarter pixel early.
#include "demo/services/layer.h"
#include "demo/services/screen.h"
#include "demo/services/system.h"
#include "platform/pc.h"

namespace demo {

namespace {

enum Outcode : uint8_t { leftOf = 1, rightOf = 2, above = 4, below = 8 };

struct LineEnd {
    int32_t x, y;
};

uint8_t OutcodeOf(LineEnd p) {
    uint8_t code = 0;
    if (p.x < ClipRectangle.left) code |= leftOf;
    if (p.x > ClipRectangle.right) code |= rightOf;
    if (p.y < ClipRectangle.top) code |= above;
    if (p.y > ClipRectangle.bottom) code |= below;
    return code;
}

uint32_t Magnitude(int64_t v) {
    return uint32_t(v < 0 ? -v : v);
}

unsigned SignificantBits(uint64_t v) {
    unsigned bits = 0;
    for (; v != 0; v >>= 1)
        ++bits;
    return bits;
}

// The 16-bit division of the intersection overflows when its quotient may need more than
// 15 bits, which is judged by the operands' sizes alone.
void CheckQuotient(int64_t dividend, int32_t divisor, const void* failingCall) {
    uint64_t magnitude = uint64_t(dividend < 0 ? -dividend : dividend);
    if (magnitude == 0) return;
    if (SignificantBits(magnitude) > SignificantBits(Magnitude(divisor)) + 14)
        RunTimeError(error::overflow, failingCall);
}

// Where the segment from `from` toward `to` meets the line at `boundary` along the axis
// `along` (x for a vertical boundary): the other coordinate, rounded to the nearest pixel
// by the quotient, the remainder's share and a halving.
int32_t Intersection(int32_t fromAlong, int32_t fromAcross, int32_t toAlong, int32_t toAcross,
                     int32_t boundary, const void* failingCall) {
    int32_t run = toAlong - fromAlong; // never 0: the ends lie on either side
    int32_t rise = toAcross - fromAcross;
    int32_t step = boundary - fromAlong;
    CheckQuotient(rise, run, failingCall);
    int32_t q = rise / run;
    int32_t r = rise % run;
    int64_t share = int64_t(2) * r * step;
    CheckQuotient(share, run, failingCall);
    int32_t v = int32_t(share / run);
    int32_t h = v >= 0 ? (v + 1) >> 1 : v >> 1;
    return int16_t(fromAcross + q * step + h);
}

// Moves the end onto the boundary of the lowest bit of its outcode.
void MoveOntoBoundary(LineEnd& end, LineEnd other, uint8_t code, const void* failingCall) {
    if (code & (leftOf | rightOf)) {
        int32_t boundary = code & leftOf ? ClipRectangle.left : ClipRectangle.right;
        if (end.y != other.y)
            end.y = Intersection(end.x, end.y, other.x, other.y, boundary, failingCall);
        end.x = boundary;
    } else {
        int32_t boundary = code & above ? ClipRectangle.top : ClipRectangle.bottom;
        if (end.x != other.x)
            end.x = Intersection(end.y, end.x, other.y, other.x, boundary, failingCall);
        end.y = boundary;
    }
}

// The lowest set bit alone, so that left, right, top and bottom are taken in that order.
uint8_t LowestBit(uint8_t code) {
    return uint8_t(code & -code);
}

// False when nothing of the segment lies in the ClipRectangle.
bool ClipSegment(LineEnd& a, LineEnd& b, const void* failingCall) {
    // A few moves settle any segment; the bound only guards against a rounding that would
    // send an end back and forth between two boundaries.
    for (int moves = 0; moves < 16; ++moves) {
        uint8_t codeA = OutcodeOf(a), codeB = OutcodeOf(b);
        if ((codeA | codeB) == 0) return true;
        if (codeA & codeB) return false;
        if (codeA != 0)
            MoveOntoBoundary(a, b, LowestBit(codeA), failingCall);
        else
            MoveOntoBoundary(b, a, LowestBit(codeB), failingCall);
    }
    return false;
}

class StyledPen {
  public:
    StyledPen(uint8_t colour, uint16_t style) : colour_(colour), style_(style) {}
    void Plot(int32_t x, int32_t y) {
        if (style_ & 0x8000)
            pc::write8(layer::screenSegment, uint16_t(y * screenWidth + x), colour_);
        style_ = uint16_t(style_ << 1 | style_ >> 15);
    }

  private:
    uint8_t colour_;
    uint16_t style_;
};

void DrawSteppedLine(LineEnd a, LineEnd b, StyledPen& pen) {
    if (a.x == b.x) {
        int32_t yStep = b.y >= a.y ? 1 : -1;
        for (int32_t y = a.y;; y += yStep) {
            pen.Plot(a.x, y);
            if (y == b.y) break;
        }
        return;
    }
    if (b.x < a.x) {
        LineEnd t = a;
        a = b;
        b = t;
    }
    int32_t dx = b.x - a.x;
    int32_t dy = b.y >= a.y ? b.y - a.y : a.y - b.y;
    int32_t yStep = b.y >= a.y ? 1 : -1;
    int32_t x = a.x, y = a.y;
    if (dy < dx) {
        int32_t decision = 4 * dy - dx;
        for (int32_t i = 0; i <= dx; ++i, ++x) {
            pen.Plot(x, y);
            if (decision < 0) {
                decision += 4 * dy;
            } else {
                decision += 4 * (dy - dx);
                y += yStep;
            }
        }
    } else {
        int32_t decision = 4 * dx - dy;
        for (int32_t i = 0; i <= dy; ++i, y += yStep) {
            pen.Plot(x, y);
            if (decision < 0) {
                decision += 4 * dx;
            } else {
                decision += 4 * (dx - dy);
                ++x;
            }
        }
    }
}

} // namespace

void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour, uint16_t style) {
    const void* failingCall = DEMO_RETURN_ADDRESS();
    layer::RequireScreen(failingCall);
    uint8_t pixel = colour == -1 ? layer::display.foreground : uint8_t(colour);
    GraphicsCursor = {x2, y2};
    LineEnd a{x1, y1}, b{x2, y2};
    if (!ClipSegment(a, b, failingCall)) return;
    if (a.y == b.y && style == solidLine) {
        int32_t left = a.x < b.x ? a.x : b.x;
        int32_t right = a.x < b.x ? b.x : a.x;
        pc::fill8(layer::screenSegment, uint16_t(a.y * screenWidth + left), pixel,
                  uint16_t(right - left + 1));
        return;
    }
    StyledPen pen(pixel, style);
    DrawSteppedLine(a, b, pen);
}

} // namespace demo
