// Where the picture goes on the desktop and in the window: sizes by whole scales, so the
// pixels stay sharp, letterboxed in whatever room there is.
#pragma once

namespace vpc {

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

// The picture as shown: with the 4:3 correction a monitor's, its width kept and its
// height made three quarters of it (320 x 200 is shown as 320 x 240); without, as stored.
Size shownSize(Size picture, bool aspectCorrection);

// The first window: the largest whole scale of `shown` that fits `usable`, centred on it.
// A picture larger than the room is fitted into it instead, keeping its proportions.
Rect windowPlacement(Size shown, Rect usable);

// The picture's place in a window's drawable area: the largest whole scale of `shown` that
// fits, centred, the rest black; fitted with its proportions when not even one fits.
Rect pictureArea(Size shown, Size output);

} // namespace vpc
