// A build without FFmpeg's libraries: --record is refused.
#include "platform/recording/video_encoders.h"

namespace vpc {

VideoEncoderFactory builtInVideoEncoder() {
    return {};
}

} // namespace vpc
