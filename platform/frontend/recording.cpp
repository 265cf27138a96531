/*
 * Turns the pictures seen at successive retraces into a video, timed in the format's ticks since
 * the recording began. One frame is held back, because its duration is known only when a different
 * picture, a size change or the end arrives; flushPending then hands it to the encoder. encoder_
 * doubles as the running state: while it is null, onRetrace and stop do nothing. start must
 * succeed first, and stop must be called to finish the last file.
 */
#include "platform/frontend/recording.h"

#include "platform/frontend/numbered_names.h"

#include <cstdio>
#include <utility>

namespace vpc {

namespace {

constexpr uint64_t nsPerSecond = 1'000'000'000;
constexpr std::string_view recordingPrefix = "recording-";
constexpr std::string_view recordingSuffix = ".mp4";

bool samePicture(const RgbImage& a, const RgbImage& b) {
    // The sizes count too: a 2 x 3 and a 3 x 2 picture hold the same number of bytes.
    return a.width == b.width && a.height == b.height && a.rgb == b.rgb;
}

// NAME.EXT as NAME-N.EXT for the file of the recording's segment N (1: NAME.EXT itself).
std::string segmentName(const std::string& path, std::string_view extension, int segment) {
    if (segment == 1) return path;
    // The path must end in the extension, whose length gives the cut: a.mkv with .mkv and segment
    // 2 is cut at 5 - 4 = 1 and becomes a-2.mkv.
    std::size_t dot = path.size() - extension.size();
    return path.substr(0, dot) + "-" + std::to_string(segment) + path.substr(dot);
}

} // namespace

Recording::Recording(VideoEncoderFactory makeEncoder, std::string programName)
    : makeEncoder_(std::move(makeEncoder)), programName_(std::move(programName)) {}

Recording::~Recording() = default;

bool Recording::start(const RecordingRequest& request, uint64_t startNs, std::string& error) {
    if (!builtIn()) {
        error = "recording is not built in (this build has no video encoder)";
        return false;
    }
    request_ = request;
    startNs_ = startNs;
    // Clears what an earlier recording on this object left, so that its held frame does not get
    // into this one. failed_ stays, as it speaks for the whole run.
    segment_ = 1;
    hasPending_ = false;
    segmentSize_ = {};
    return openSegment(error);
}

bool Recording::openSegment(std::string& error) {
    segmentPath_ = segmentName(request_.path, request_.format.extension, segment_);
    VideoTarget target{segmentPath_, request_.format, request_.scale, request_.exclusive};
    encoder_ = makeEncoder_(target, error);
    return encoder_ != nullptr;
}

// Whole seconds and the remainder are converted apart, so that a long run does not overflow the
// product. At 100 ticks a second, 1,014,000,000 ns gives 100 + (1,400,000,000 + 500,000,000) /
// 1,000,000,000 = 101. The subtraction is unsigned, so ns must not lie before startNs_.
int64_t Recording::ticksAt(uint64_t ns) const {
    uint64_t since = ns - startNs_;
    uint64_t perSecond = uint64_t(request_.format.ticksPerSecond);
    // Rounded to the nearest tick: the rounding of one frame is carried into the next.
    return int64_t((since / nsPerSecond) * perSecond +
                   ((since % nsPerSecond) * perSecond + nsPerSecond / 2) / nsPerSecond);
}

// The frame held back is encoded once the time it is shown for is known.
bool Recording::flushPending(uint64_t untilNs) {
    int64_t untilTicks = ticksAt(untilNs);
    if (!hasPending_) return true;
    hasPending_ = false;
    std::string error;
    // At least one tick, even when both times round to the same one: a frame held from tick 7 and
    // ended at tick 7 lasts 1.
    int64_t duration = std::max<int64_t>(untilTicks - pendingTicks_, 1);
    if (encoder_->addFrame(pending_, pendingTicks_, duration, error)) return true;
    fail(error, untilNs);
    return false;
}

// Call it while segmentPath_ still names the file that failed. With encoder_ gone, later retraces
// and a later stop do nothing.
void Recording::fail(const std::string& error, uint64_t atNs) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: recording stopped at virtual second %.2f: %s; %s not made\n",
                 programName_.c_str(), double(atNs) / 1e9, error.c_str(), segmentPath_.c_str());
    encoder_.reset(); // the temporary goes with it
    failed_ = true;
}

void Recording::onRetrace(Machine& machine) {
    if (!encoder_) return;
    uint64_t now = machine.clock.nowNs();
    if (request_.untilNs && now >= *request_.untilNs) {
        // The last frame is closed at the end asked for, not at this retrace, which may come
        // later.
        stop(*request_.untilNs);
        return;
    }
    int64_t ticks = ticksAt(now);
    // Tested before rendering, so a retrace that comes too soon costs little. With a minimum of 2
    // and a frame held from tick 10, tick 11 is passed over and tick 12 is looked at.
    if (hasPending_ && ticks < pendingTicks_ + request_.format.minFrameTicks) return;
    if (!machine.hasDisplay()) return;
    machine.display().render(frame_);
    VideoSize size{frame_.width, frame_.height};
    bool newSize = segmentSize_.width != 0 && !(size == segmentSize_);
    if (newSize && request_.format.ownSize && request_.scale == 0) {
        // The segment ends where the new mode's first frame begins.
        if (!flushPending(now)) return;
        std::string error;
        // Copied, since openSegment puts the next name into segmentPath_.
        std::string ended = segmentPath_;
        bool finished = encoder_->finish(error);
        encoder_.reset();
        if (!finished) return fail(error, now);
        ++segment_;
        if (!openSegment(error)) return fail(error, now);
        std::fprintf(stderr,
                     "%s: %s ends at virtual second %.2f; the %d x %d picture goes on in %s\n",
                     programName_.c_str(), ended.c_str(), double(now) / 1e9, size.width,
                     size.height, segmentPath_.c_str());
        segmentSize_ = size;
    }
    if (segmentSize_.width == 0) segmentSize_ = size;
    // A picture that did not change is no new frame: the one held lasts on.
    if (hasPending_ && samePicture(frame_, pending_)) return;
    if (!flushPending(now)) return;
    // The old frame had to be encoded first, as its buffer now becomes the one the next render
    // writes to; swapping avoids copying the picture.
    std::swap(frame_, pending_);
    pendingTicks_ = ticks;
    hasPending_ = true;
}

void Recording::stop(uint64_t endNs) {
    if (!encoder_) return;
    if (!hasPending_ && segmentSize_.width == 0) { // a program that never showed a picture
        std::fprintf(stderr, "%s: nothing recorded (the display showed no frame); %s not made\n",
                     programName_.c_str(), segmentPath_.c_str());
        encoder_.reset();
        return;
    }
    if (!flushPending(endNs)) return;
    std::string error;
    if (!encoder_->finish(error)) return fail(error, endNs);
    encoder_.reset();
}

void Recording::toggle(Machine& machine, const std::filesystem::path& directory) {
    uint64_t now = machine.clock.nowNs();
    // The virtual seconds are said too: a host that cannot keep pace lets virtual time fall
    // behind real time, and the file is as long as the virtual time it holds.
    if (encoder_) {
        bool failedBefore = failed_;
        stop(now);
        if (failed_ == failedBefore)
            std::fprintf(stderr, "%s: saved %s at virtual second %.2f\n", programName_.c_str(),
                         segmentPath_.c_str(), double(now) / 1e9);
        return;
    }
    RecordingRequest request;
    request.path =
        (directory / recordingName(nextRecordingNumber(directory))).lexically_normal().string();
    // The result is dereferenced untested, so videoFormatFor must know the suffix that
    // recordingName gives.
    request.format = *videoFormatFor(request.path);
    request.exclusive = true;
    std::string error;
    if (start(request, now, error))
        std::fprintf(stderr,
                     "%s: recording into %s from virtual second %.2f (the same key stops it)\n",
                     programName_.c_str(), request.path.c_str(), double(now) / 1e9);
    else
        std::fprintf(stderr, "%s: recording not started: %s\n", programName_.c_str(),
                     error.c_str());
}

int nextRecordingNumber(const std::filesystem::path& directory) {
    return nextNameNumber(directory, recordingPrefix, recordingSuffix);
}

std::string recordingName(int number) {
    return numberedName(recordingPrefix, number, recordingSuffix);
}

} // namespace vpc
