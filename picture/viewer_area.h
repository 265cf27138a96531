// The viewer's area of the pictures we make: the DOS viewer itself (its texts, tables,
// zeroed working storage and code), as the DOS build links it.
#pragma once

#include "picture/picture_file.h"

#include <optional>
#include <span>
#include <string>

namespace picture {

// The linked viewer from image offset 0: its jump, room for the header and palette, then
// the viewer area up to where its code and data end.
std::span<const uint8_t> linkedViewer();

// The viewer area of a linked viewer: image offsets 0x336 to the end of its code and data,
// and the start code's offset (where the linked jump leads). Nothing for bytes that do not
// begin a picture's image.
std::optional<ViewerArea> viewerAreaOf(std::span<const uint8_t> linked, std::string& error);

// The viewer area of the viewer the DOS build linked.
ViewerArea standardViewerArea();

} // namespace picture
