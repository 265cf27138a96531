// The viewer's drawing and fades on the host: the delivered picture drawn into the VESA
// machine's banked 640 x 480 mode beside a plain copy of its 307200 bytes, a run-length
// picture of the same size decoded into that mode, and the 256 steps of a fade.
#include "hosted_viewer/showpic_program.h"
#include "picture/picture_file.h"
#include "platform/fonts/font_sets.h"
#include "platform/hosted/binding.h"
#include "platform/hosted/virtual_pc.h"
#include "showpic/adapters.h"
#include "showpic/fades.h"
#include "showpic/modes.h"
#include "showpic/options.h"
#include "showpic/picture.h"
#include "showpic/render.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const vpc::FontSets& fonts() {
    static const vpc::FontSets sets = [] {
        vpc::FontSets f{};
        std::string error;
        if (!vpc::loadFontSets(f, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
        return f;
    }();
    return sets;
}

constexpr int64_t pictureBytes = 640 * 480;

// The VESA machine with a picture loaded and mode 101h set, as the viewer sets it.
struct ViewerBench {
    explicit ViewerBench(std::span<const uint8_t> file, bool fade = false) {
        vpc::PcConfig config;
        config.machine = "vesa";
        pc = std::make_unique<vpc::VirtualPc>(config, fonts());
        vpc::bindMachine(&pc->machine);
        std::string error;
        if (!vpc::loadPictureProcess(*pc, file, "C:\\SHOWPIC.EXE", "", error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
        pc->machine.startDisplayEvents();
        showpic::ResetSettings();
        showpic::FixPixelDataOffset();
        showpic::AdapterCode = showpic::adapter::vesa;
        showpic::bankedMode = showpic::flagSet;
        showpic::fadeRequested = fade ? showpic::flagSet : 0;
        if (!showpic::SetDisplayMode()) std::exit(1);
    }
    ~ViewerBench() { vpc::bindMachine(nullptr); }
    std::unique_ptr<vpc::VirtualPc> pc;
};

// The delivered picture's pixels stored run-length.
std::vector<uint8_t> runLengthFile() {
    std::string error;
    std::optional<picture::PictureFile> file =
        picture::readPictureFile(vpc::embeddedPictureFile(), error);
    if (!file) std::exit(1);
    std::optional<picture::Pixels> pixels =
        picture::decodePixelLines(file->header, file->pixelLines, error);
    if (!pixels) std::exit(1);
    file->pixelLines = picture::encodePixelLines(*pixels, 8, true, file->header);
    std::optional<std::vector<uint8_t>> bytes = picture::writePictureFile(*file, error);
    if (!bytes) std::exit(1);
    return *bytes;
}

void BM_DrawPictureBanked(benchmark::State& state) {
    ViewerBench bench(vpc::embeddedPictureFile());
    for (auto _ : state)
        showpic::DrawPicture();
    state.SetBytesProcessed(state.iterations() * pictureBytes);
}
BENCHMARK(BM_DrawPictureBanked);

// What DrawPicture is measured against: one host copy of the same bytes.
void BM_MemcpyPictureBytes(benchmark::State& state) {
    std::vector<uint8_t> from(pictureBytes, 7), to(pictureBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * pictureBytes);
}
BENCHMARK(BM_MemcpyPictureBytes);

// Decoded bytes a second of a run-length 640 x 480 picture drawn into the banked mode.
void BM_DrawPictureRunLength(benchmark::State& state) {
    std::vector<uint8_t> file = runLengthFile();
    ViewerBench bench(file);
    for (auto _ : state)
        showpic::DrawPicture();
    state.SetBytesProcessed(state.iterations() * pictureBytes);
    state.counters["fileBytes"] = double(file.size());
}
BENCHMARK(BM_DrawPictureRunLength);

// A whole fade of 256 steps of 256 entries; items are steps.
void BM_FadeIn(benchmark::State& state) {
    ViewerBench bench(vpc::embeddedPictureFile(), true);
    for (auto _ : state) {
        std::memset(showpic::fadePalette, 0, sizeof showpic::fadePalette);
        showpic::FadeIn();
    }
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_FadeIn);

} // namespace
