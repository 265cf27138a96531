// What the shared text services (platform/bios/video_text_services.h) need of the system
// ROM: the mode's shape from the mode table (its size is the data area's), text cells in
// the card's memory (wrapping in it) and the 6845's cursor shape. In the CGA's graphics
// mode the cell is a glyph (pc_video_graphics.cpp).
#include "platform/core/machine.h"
#include "platform/pc_video/crt_adapter.h"
#include "platform/pc_video/pc_video_bios.h"

namespace vpc {

namespace {
constexpr uint8_t cursorOff = 0x20; // cursor start bits 6-5 = 01
} // namespace

std::optional<VideoTextServices::ModeShape> PcVideoBios::modeShape() {
    const PcVideoMode* mode = currentMode();
    if (!mode) return std::nullopt;
    return ModeShape{!mode->graphics, mode->pages, mode->segment};
}

uint8_t PcVideoBios::readText(uint32_t address) {
    return videoByte(address);
}

void PcVideoBios::writeText(uint32_t address, uint8_t value) {
    videoByte(address) = value;
}

void PcVideoBios::programCursorShape(uint16_t shape) {
    uint8_t start = uint8_t(shape >> 8), end = uint8_t(shape);
    if ((start & 0x60) == cursorOff) {
        writeCrtc(Mc6845::CursorStart, cursorOff);
        return;
    }
    writeCrtc(Mc6845::CursorStart, uint8_t(start & 0x1F));
    writeCrtc(Mc6845::CursorEnd, uint8_t(end & 0x1F));
}

} // namespace vpc
