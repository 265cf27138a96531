// The page's viewer carries no picture: the page hands the delivered one, a file beside it,
// to --picture.
#include "hosted_viewer/showpic_program.h"

namespace vpc {

std::span<const uint8_t> embeddedPictureFile() {
    return {};
}

} // namespace vpc
