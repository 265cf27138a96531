// A recording of the display: the picture at every vertical retrace (where --shot takes its
// pictures), timed by the virtual clock, so the same run always gives the same video. A
// picture the same as the retrace's before is no new frame: the frame before lasts on, so
// a still screen costs a comparison a retrace and nothing in the file.
//
// The video's timeline is virtual time since the recording began (power-on for --record).
// A format at the screen's own size (.mkv, .gif) goes on in a new file when the mode's size
// changes: NAME-2.EXT, NAME-3.EXT, ... each exact at its own size, its name said on
// standard error; a scaled one (.mp4, .webm) keeps the size of its first frame and scales
// a later mode into it. A GIF keeps a frame only two hundredths or more after the one
// before (every other retrace at 70 Hz), the rounding carried so the whole lasts as long.
#pragma once

#include "platform/core/machine.h"
#include "platform/core/rgb_image.h"
#include "platform/frontend/video_encoder.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace vpc {

struct RecordingRequest {
    std::string path;
    VideoFormatInfo format;
    int scale = 0;                   // see videoSizeFor
    std::optional<uint64_t> untilNs; // virtual time it ends at, if before the run's end
    bool exclusive = false;          // a numbered recording: never over a file
};

class Recording {
  public:
    // `makeEncoder` empty: this build records nothing (`start` refuses).
    Recording(VideoEncoderFactory makeEncoder, std::string programName);
    ~Recording();

    // Opens the file, so that one that cannot be written is refused before anything is
    // recorded; false with the reason in `error`.
    bool start(const RecordingRequest& request, uint64_t startNs, std::string& error);
    // Takes the retrace's frame; call at every retrace.
    void onRetrace(Machine& machine);
    // Ends the video at `endNs` and gives it its name (a message if that fails).
    void stop(uint64_t endNs);
    bool active() const { return encoder_ != nullptr; }
    bool failed() const { return failed_; } // a file was not made whole (this run)
    bool builtIn() const { return bool(makeEncoder_); }
    const std::string& path() const { return request_.path; }

    // The window's key: starts a recording into the next free recording-NNN.mp4 in
    // `directory`, or stops the one running; says which on standard error.
    void toggle(Machine& machine, const std::filesystem::path& directory);

  private:
    bool openSegment(std::string& error);
    bool flushPending(uint64_t untilNs);
    void fail(const std::string& error, uint64_t atNs);
    int64_t ticksAt(uint64_t ns) const;

    VideoEncoderFactory makeEncoder_;
    std::string programName_;
    RecordingRequest request_;
    uint64_t startNs_ = 0;
    std::unique_ptr<VideoEncoder> encoder_;
    std::string segmentPath_;
    int segment_ = 1;
    VideoSize segmentSize_;
    bool hasPending_ = false;
    int64_t pendingTicks_ = 0;
    RgbImage pending_;
    RgbImage frame_;
    bool failed_ = false;
};

// The number after the highest of the names recording-NNN.mp4 in `directory`.
int nextRecordingNumber(const std::filesystem::path& directory);
std::string recordingName(int number); // recording-007.mp4

} // namespace vpc
