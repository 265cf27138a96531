// The screen as the shared text services see it: its size and pages from the data area,
// a text cell as a character and attribute byte pair through the display memory decode,
// as the CPU's accesses would go. Graphics cells are graphics_cells.cpp's.
#include "platform/bios/bios_data_area.h"
#include "platform/core/machine.h"
#include "platform/vga/bios/video_bios.h"
#include "platform/vga/vga_adapter.h"

namespace vpc {

std::optional<VideoTextServices::ScreenLayout> VideoBios::screenLayout() {
    const VideoMode* mode = currentMode();
    if (!mode) return std::nullopt;
    return ScreenLayout{mode->text(), uint8_t(peek16(bios::columns)), peek8(bios::lastRow),
                        mode->pages, peek16(bios::pageSize)};
}

uint32_t VideoBios::textCellAddress(uint8_t page, CursorPosition at) {
    const VideoMode* mode = currentMode();
    return linear(mode->segment, 0) + (page & 7) * uint32_t(peek16(bios::pageSize)) +
           (at.row * uint32_t(peek16(bios::columns)) + at.column) * 2;
}

uint8_t VideoBios::readText(uint32_t address) {
    return vga_.memory().read8(address);
}

void VideoBios::writeText(uint32_t address, uint8_t value) {
    vga_.memory().write8(address, value);
}

} // namespace vpc
