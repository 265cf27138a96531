// The delivered picture file, carried in the executable's read-only data.
#include "programs/showpic_program.h"

#include "platform/hosted/carried_file.h"

#ifndef SHOWPIC_PICTURE_FILE
#error "SHOWPIC_PICTURE_FILE must name the picture file to carry"
#endif

VPC_CARRIED_FILE(showpicPictureFile, SHOWPIC_PICTURE_FILE)

namespace vpc {

std::span<const uint8_t> embeddedPictureFile() {
    return showpicPictureFile();
}

} // namespace vpc
