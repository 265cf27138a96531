// Screenshots asked for on the command line: the display at a virtual moment, taken at the
// first vertical retrace at or after it, so the same run always gives the same picture.
#pragma once

#include "platform/core/machine.h"
#include "platform/core/rgb_image.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vpc {

struct ShotRequest {
    uint64_t atNs = 0;
    bool atExit = false;
    std::string path;
};

// Where a run's screenshots go: PNG files on a desktop (`pngShotSink`), the canvas on the web
// page.
class ShotSink {
  public:
    virtual ~ShotSink() = default;
    // The display as a --shot asked for it under `path`; false, with a message on stderr naming
    // the file, if it could not be saved.
    virtual bool save(Machine& machine, const std::string& path) = 0;
    // A screenshot the user asked for, under the next free name in `directory`: its path, or
    // nothing with the reason in `error`.
    virtual std::optional<std::filesystem::path>
    saveNumbered(Machine& machine, const std::filesystem::path& directory, std::string& error) = 0;
};

// PNG files (see `saveScreenshot` and `saveNumberedScreenshot`).
ShotSink& pngShotSink();

class Recording;

class Screenshots {
  public:
    explicit Screenshots(std::vector<ShotRequest> requests, ShotSink& sink = pngShotSink());

    // The recording that takes its frames where the shots are taken (none: nullptr).
    void record(Recording* recording) { recording_ = recording; }
    Recording* recording() { return recording_; }

    // Takes the shots that fell due, and the recording's frame; call at every retrace.
    void onRetrace(Machine& machine);
    // Takes the exit shots and reports timed shots that never came.
    void onProgramEnd(Machine& machine);
    bool failed() const { return failed_; } // a shot could not be saved
    ShotSink& sink() { return sink_; }

  private:
    void take(Machine& machine, const std::string& path);

    ShotSink& sink_;
    Recording* recording_ = nullptr;
    std::vector<ShotRequest> timed_; // sorted by time
    std::vector<ShotRequest> atExit_;
    std::size_t next_ = 0;
    bool failed_ = false;
};

// Renders the display and writes it as a PNG (see `writePng`); false with a message on
// stderr naming the file if it fails.
bool saveScreenshot(Machine& machine, const std::string& path);

// The number after the highest of the names screenshot-NNN.png in `directory` (1 when there
// is none).
int nextScreenshotNumber(const std::filesystem::path& directory);
std::string screenshotName(int number); // screenshot-007.png

// Saves the display as the next free screenshot-NNN.png in `directory`, never over a file
// that is there, and gives its path; nothing, with a message in `error`, if it fails.
std::optional<std::filesystem::path> saveNumberedScreenshot(Machine& machine,
                                                            const std::filesystem::path& directory,
                                                            std::string& error);

// Saves `image` under the first free screenshot-NNN.png in `directory` from number `first`
// on: a name taken since `first` was chosen (another run saving there) moves on to the next;
// any other failure ends the search.
std::optional<std::filesystem::path> saveNumberedImage(const RgbImage& image,
                                                       const std::filesystem::path& directory,
                                                       int first, std::string& error);

} // namespace vpc
