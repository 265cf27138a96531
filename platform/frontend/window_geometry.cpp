#include "platform/frontend/window_geometry.h"

#include <algorithm>
#include <cstdint>

namespace vpc {

namespace {

// The size of `shown` scaled to fit `room`: by the largest whole factor, or shrunk with
// its proportions when it does not fit once.
Size scaledToFit(Size shown, Size room) {
    if (shown.width <= 0 || shown.height <= 0 || room.width <= 0 || room.height <= 0)
        return {std::max(room.width, 0), std::max(room.height, 0)};
    int scale = std::min(room.width / shown.width, room.height / shown.height);
    if (scale >= 1) return {shown.width * scale, shown.height * scale};
    // Compare the proportions in 64-bit integers: the narrower bound wins.
    if (int64_t(room.width) * shown.height <= int64_t(room.height) * shown.width)
        return {room.width, std::max(1, int(int64_t(room.width) * shown.height / shown.width))};
    return {std::max(1, int(int64_t(room.height) * shown.width / shown.height)), room.height};
}

Rect centred(Size size, Rect room) {
    return {room.x + (room.width - size.width) / 2, room.y + (room.height - size.height) / 2,
            size.width, size.height};
}

} // namespace

Size shownSize(Size picture, bool aspectCorrection) {
    if (!aspectCorrection) return picture;
    return {picture.width, picture.width * 3 / 4};
}

Rect windowPlacement(Size shown, Rect usable) {
    return centred(scaledToFit(shown, {usable.width, usable.height}), usable);
}

Rect pictureArea(Size shown, Size output) {
    return centred(scaledToFit(shown, output), {0, 0, output.width, output.height});
}

} // namespace vpc
