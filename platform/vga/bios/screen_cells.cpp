// What the shared text services need of the VGA's BIOS: the mode's shape from the mode
// table (its size is the data area's), a text cell as a character and attribute byte pair
// through the display memory decode, as the CPU's accesses would go (a block at a time
// where the services move or fill many). Graphics cells are
// graphics_cells.cpp's.
#include "platform/core/machine.h"
#include "platform/vga/bios/video_bios.h"
#include "platform/vga/vga_adapter.h"

namespace vpc {

std::optional<VideoTextServices::ModeShape> VideoBios::modeShape() {
    const VideoMode* mode = currentMode();
    if (!mode) return std::nullopt;
    return ModeShape{mode->text(), mode->pages, mode->segment};
}

uint8_t VideoBios::readText(uint32_t address) {
    return vga_.memory().read8(address);
}

void VideoBios::writeText(uint32_t address, uint8_t value) {
    vga_.memory().write8(address, value);
}

void VideoBios::copyText(uint32_t from, uint32_t to, uint32_t count) {
    vga_.memory().copy(from, to, count);
}

void VideoBios::fillText(uint32_t to, uint32_t cells, uint8_t code, uint8_t attribute) {
    vga_.memory().fill(to, 2 * cells, code, attribute);
}

} // namespace vpc
