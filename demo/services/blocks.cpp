// CaptureBlock and DrawBlock: rectangles of the Screen to and from caller-owned arrays.
//
// A Block's rows are copied one at a time between display memory and the array, which is
// lent to the copy as a far pointer.
#include "demo/services/layer.h"
#include "demo/services/screen.h"
#include "demo/services/system.h"
#include "platform/pc.h"

namespace demo {

namespace {

constexpr uint32_t headerBytes = 4;
// bitsPerRow is a 16-bit field: 8 times the width must fit.
constexpr uint32_t widestBlock = 0xFFFF / 8;

uint8_t* BytesFrom(int16_t* word) {
    return reinterpret_cast<uint8_t*>(word);
}
const uint8_t* BytesFrom(const int16_t* word) {
    return reinterpret_cast<const uint8_t*>(word);
}

// The array's room from `element` on; error 9 when the element is not in the array.
uint32_t RoomFrom(uint16_t wordCount, int16_t element, const void* failingCall) {
    if (element < 0 || element >= wordCount) RunTimeError(error::subscriptOutOfRange, failingCall);
    return uint32_t(wordCount - element) * 2;
}

// One row of a Block from the Screen; pixels beyond the Screen's edges read as colour 0.
void CaptureRow(int32_t left, int32_t y, uint32_t width, uint8_t* out) {
    int32_t right = left + int32_t(width) - 1;
    int32_t from = left < 0 ? 0 : left;
    int32_t to = right >= screenWidth ? screenWidth - 1 : right;
    if (y < 0 || y >= screenHeight || from > to) {
        from = left;
        to = left - 1; // nothing of the row is on the Screen
    }
    for (int32_t x = left; x < from; ++x)
        out[x - left] = 0;
    for (int32_t x = to + 1; x <= right; ++x)
        out[x - left] = 0;
    if (from > to) return;
    uint16_t count = uint16_t(to - from + 1);
    pc::copy(pc::addressOf(out + (from - left), count),
             pc::FarPointer{layer::screenSegment, uint16_t(y * screenWidth + from)}, count);
}

// The far end of a Block's side, x + w - 1 in 16-bit unsigned arithmetic; false on a carry
// (or a borrow, for an empty side at 0).
bool FarEnd(int16_t start, uint32_t length, int16_t& end) {
    int32_t sum = int32_t(uint16_t(start)) + int32_t(length) - 1;
    if (sum < 0 || sum > 0xFFFF) return false;
    end = int16_t(uint16_t(sum));
    return true;
}

} // namespace

void CaptureBlock(int16_t x1, int16_t y1, int16_t x2, int16_t y2, BlockArray array,
                  int16_t element) {
    const void* failingCall = DEMO_RETURN_ADDRESS();
    layer::RequireScreen(failingCall);
    GraphicsCursor = {x2, y2};
    int32_t left = x1 < x2 ? x1 : x2;
    int32_t top = y1 < y2 ? y1 : y2;
    uint32_t width = uint32_t((x1 < x2 ? x2 - x1 : x1 - x2) + 1);
    uint32_t height = uint32_t((y1 < y2 ? y2 - y1 : y1 - y2) + 1);
    uint32_t room = RoomFrom(array.wordCount, element, failingCall);
    if (width > widestBlock || room < BlockBytes(width, height))
        RunTimeError(error::illegalFunctionCall, failingCall);

    int16_t* header = array.words + element;
    header[0] = int16_t(uint16_t(width * 8));
    header[1] = int16_t(uint16_t(height));
    uint8_t* rows = BytesFrom(header) + headerBytes;
    for (uint32_t row = 0; row < height; ++row)
        CaptureRow(left, top + int32_t(row), width, rows + row * width);
}

void DrawBlock(int16_t x, int16_t y, ConstBlockArray array, DrawMode mode, int16_t element) {
    const void* failingCall = DEMO_RETURN_ADDRESS();
    layer::RequireScreen(failingCall);
    GraphicsCursor = {x, y};
    if (mode != DrawMode::Copy) RunTimeError(error::illegalFunctionCall, failingCall);
    uint32_t room = RoomFrom(array.wordCount, element, failingCall);
    if (room < headerBytes) RunTimeError(error::illegalFunctionCall, failingCall);

    const int16_t* header = array.words + element;
    uint32_t width = uint16_t(header[0]) / 8u;
    uint32_t height = uint16_t(header[1]);
    int16_t right, bottom;
    bool onScreen = FarEnd(x, width, right) && FarEnd(y, height, bottom) &&
                    right >= ClipRectangle.left && right <= ClipRectangle.right &&
                    bottom >= ClipRectangle.top && bottom <= ClipRectangle.bottom;
    // A header that claims more rows than the array holds is refused, not read past.
    if (!onScreen || room < BlockBytes(width, height))
        RunTimeError(error::illegalFunctionCall, failingCall);
    if (width == 0) return;

    const uint8_t* rows = BytesFrom(header) + headerBytes;
    for (uint32_t row = 0; row < height; ++row) {
        uint16_t at = uint16_t((y + int32_t(row)) * screenWidth + x);
        pc::copy(pc::FarPointer{layer::screenSegment, at},
                 pc::addressOf(rows + row * width, uint16_t(width)), uint16_t(width));
    }
}

} // namespace demo
