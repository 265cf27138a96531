// What the machine needs of a display adapter. The adapter claims its own ports, maps its
// display memory windows, supplies its video BIOS (INT 10h and the ROM image at C000h) and
// turns its state into a picture.
#pragma once

#include "platform/core/rgb_image.h"
#include "platform/core/state_io.h"

#include <cstdint>
#include <string>

namespace vpc {

class Machine;

// The raster timing of the current mode, all in virtual nanoseconds.
struct DisplayTiming {
    uint64_t frameNs = 14'268'000;   // one whole frame (70 Hz in 400-line modes)
    uint64_t lineNs = 31'778;        // one scan line including horizontal blanking
    uint64_t activeLineNs = 25'422;  // the displayed part of a line
    uint32_t activeLines = 400;      // lines shown per frame
    uint32_t retraceStartLine = 412; // vertical sync starts on this line
    uint32_t retraceLines = 2;
};

class DisplayAdapter {
  public:
    virtual ~DisplayAdapter() = default;

    // Called once at power-on: claim ports, map memory, install the video BIOS.
    virtual void attach(Machine& machine) = 0;

    // The picture the monitor shows now, at the mode's native size.
    virtual void render(RgbImage& out) = 0;

    // The timing of the current mode. Frames count from frameOriginNs().
    virtual const DisplayTiming& timing() const = 0;
    virtual uint64_t frameOriginNs() const = 0;

    // Number of display mode sets so far (the window opens at the first).
    virtual uint32_t modeSetCount() const = 0;

    // The mode shown now in a few words, e.g. "mode 12h, 640 x 480, 16 colours".
    virtual std::string describeMode() const = 0;

    // Every register, display memory and the video BIOS's own state, for a snapshot of
    // the machine (see StateIo); a chip adds its registers to its base's.
    virtual void transferState(StateIo& io) = 0;
};

} // namespace vpc
