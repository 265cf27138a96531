// The cost of a recorded frame in each format (FFV1, GIF, H.264 at 960 x 720, VP9 at
// 960 x 720) beside the frame's own cost (rendering it): a mode 13h picture whose band of
// 8 lines changes every frame, as the demo's scroller does, so no frame is a repeat.
#include "platform/core/machine.h"
#include "platform/pc.h"
#include "platform/recording/video_encoders.h"
#include "platform/vga/vga_adapter.h"

#include "bench/bench_fonts.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace vpc {
namespace {

struct ChangingPicture {
    ChangingPicture() {
        machine.setDisplayAdapter(makeVgaAdapter(bench::installedFonts()));
        pc::Registers r{};
        r.ax = 0x13;
        machine.interrupt(0x10, r);
        VgaMemory& memory = vga().memory();
        for (uint32_t offset = 0; offset < memory.planeSize(); ++offset)
            for (unsigned p = 0; p < 4; ++p)
                memory.setPlane(p, offset, uint8_t(offset * 7 + p * 61));
    }
    VgaAdapter& vga() { return static_cast<VgaAdapter&>(machine.display()); }
    // The next frame: the band moved on by a pixel; then the picture.
    void next(RgbImage& image) {
        ++frame;
        VgaMemory& memory = vga().memory();
        for (uint32_t pixel = 96 * 320; pixel < 104 * 320; ++pixel)
            memory.setPlane(pixel & 3, pixel >> 2, uint8_t(pixel + frame));
        machine.display().render(image);
    }
    Machine machine;
    int frame = 0;
};

void BM_RecordingFrameRendered(benchmark::State& state) {
    ChangingPicture picture;
    RgbImage image;
    for (auto _ : state) {
        picture.next(image);
        benchmark::DoNotOptimize(image.rgb.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordingFrameRendered);

// Rendered and encoded, one retrace apart (14 268 us); the file lies in the temporary
// directory and is finished after the timed frames.
void recordFrames(benchmark::State& state, const char* name) {
    VideoEncoderFactory factory = builtInVideoEncoder();
    if (!factory) {
        state.SkipWithError("recording is not built in");
        return;
    }
    std::string path =
        (std::filesystem::temp_directory_path() / ("vpc-bench-" + std::to_string(getpid()) + name))
            .string();
    VideoTarget target{path, *videoFormatFor(path), 0, false};
    std::string error;
    std::unique_ptr<VideoEncoder> encoder = factory(target, error);
    if (!encoder) {
        state.SkipWithError(error.c_str());
        return;
    }
    ChangingPicture picture;
    RgbImage image;
    int64_t atNs = 0;
    const int64_t frameNs = 14'268'000, perSecond = target.format.ticksPerSecond;
    for (auto _ : state) {
        picture.next(image);
        int64_t ticks = atNs * perSecond / 1'000'000'000;
        int64_t next = (atNs + frameNs) * perSecond / 1'000'000'000;
        if (!encoder->addFrame(image, ticks, std::max<int64_t>(next - ticks, 1), error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        atNs += frameNs;
    }
    // The frames still in the encoder count: their time is outside the loop's, so the
    // figure for H.264 and VP9 is a little low for short runs.
    if (!encoder->finish(error)) state.SkipWithError(error.c_str());
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations());
}

void BM_RecordingFrameFfv1(benchmark::State& state) {
    recordFrames(state, ".mkv");
}
void BM_RecordingFrameGif(benchmark::State& state) {
    recordFrames(state, ".gif");
}
void BM_RecordingFrameH264(benchmark::State& state) {
    recordFrames(state, ".mp4");
}
void BM_RecordingFrameVp9(benchmark::State& state) {
    recordFrames(state, ".webm");
}
BENCHMARK(BM_RecordingFrameFfv1)->UseRealTime();
BENCHMARK(BM_RecordingFrameGif)->UseRealTime();
BENCHMARK(BM_RecordingFrameH264)->UseRealTime()->MinTime(2);
BENCHMARK(BM_RecordingFrameVp9)->UseRealTime()->MinTime(2);

} // namespace
} // namespace vpc
