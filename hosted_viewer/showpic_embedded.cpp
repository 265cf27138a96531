// The delivered picture file, carried in the executable's read-only data.
#include "hosted_viewer/showpic_program.h"

#include "platform/hosted/carried_file.h"

VPC_CARRIED_FILE(showpicPictureFile)

namespace vpc {

std::span<const uint8_t> embeddedPictureFile() {
    return showpicPictureFile();
}

} // namespace vpc
