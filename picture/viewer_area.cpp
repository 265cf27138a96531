#include "picture/viewer_area.h"

#include "platform/hosted/carried_file.h"

#include <stdexcept>

VPC_CARRIED_FILE(showpicViewer)

namespace picture {

std::span<const uint8_t> linkedViewer() {
    return showpicViewer();
}

std::optional<ViewerArea> viewerAreaOf(std::span<const uint8_t> linked, std::string& error) {
    if (linked.size() <= showpic::viewerAreaOffset || linked[0] != showpic::jumpOpcode) {
        error = "not a linked viewer (no jump, or nothing past the palette)";
        return std::nullopt;
    }
    ViewerArea area;
    area.bytes.assign(linked.begin() + showpic::viewerAreaOffset, linked.end());
    area.entryOffset = uint16_t(showpic::jumpSize + (linked[1] | linked[2] << 8));
    return area;
}

ViewerArea standardViewerArea() {
    std::string error;
    std::optional<ViewerArea> area = viewerAreaOf(linkedViewer(), error);
    if (!area) throw std::logic_error("the DOS build's viewer: " + error);
    return *area;
}

} // namespace picture
