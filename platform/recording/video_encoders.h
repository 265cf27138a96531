// The video encoder of this build: FFmpeg's libraries where they were found (a build
// without them, such as the arm64 one, records nothing and says so).
#pragma once

#include "platform/frontend/video_encoder.h"

namespace vpc {

// Empty when this build has no encoder.
VideoEncoderFactory builtInVideoEncoder();

} // namespace vpc
