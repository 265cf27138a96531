// The CRTC's cursor shape and start address in text modes; the positions per page and the
// cursor location are the shared text services' (platform/bios/video_text_services.cpp).
#include "platform/bios/bios_data_area.h"
#include "platform/core/machine.h"
#include "platform/vga/bios/video_bios.h"
#include "platform/vga/vga_adapter.h"

namespace vpc {

namespace {
constexpr uint8_t cursorHidden = 0x20; // cursor start bit 5

// Cursor emulation: a shape given for an 8-line cell keeps its top lines and moves lines
// 4-7 to the bottom of a taller cell (6-7 becomes 13-14 with 16 lines).
uint8_t emulatedLine(uint8_t line, unsigned height) {
    return line < 4 ? line : uint8_t(line + height - 9);
}
} // namespace

void VideoBios::writeCrtc(uint8_t index, uint8_t value) {
    vga_.writeIndexed(vga_.registers().general.crtcIndexPort(), index, value);
}

void VideoBios::programCursorShape(uint16_t shape) {
    const VideoMode* mode = currentMode();
    if (!mode || !mode->text()) return;
    uint8_t start = uint8_t(shape >> 8), end = uint8_t(shape);
    if ((start & 0x60) == cursorHidden) {
        writeCrtc(Crtc::CursorStart, cursorHidden);
        return;
    }
    start &= 0x1F;
    end &= 0x1F;
    unsigned height = peek16(bios::charHeight);
    bool emulate = (peek8(bios::egaMisc) & 0x01) == 0 && height > 8 && start < 8 && end < 8;
    if (emulate) {
        start = emulatedLine(start, height);
        end = emulatedLine(end, height);
    }
    writeCrtc(Crtc::CursorStart, start);
    writeCrtc(Crtc::CursorEnd, end);
}

void VideoBios::programPageStart() {
    const VideoMode* mode = currentMode();
    if (!mode || !mode->text()) return;
    VideoTextServices::programPageStart();
}

} // namespace vpc
