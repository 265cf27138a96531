// Frames per second of the whole demo: the hosted program on the virtual PC (headless, so
// never throttled: the speed of --speed=max without a window to draw) against DEMO.EXE in
// DOSBox at cycles=max. Both are the probe builds, which stop after a given number of
// frames; each is run for a short and a long show and the difference is divided by the
// time difference, so that start-up and the emulator's own set-up cancel out.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#ifndef DEMO_PROBE_PATH
#error "DEMO_PROBE_PATH must name the hosted demo probe"
#endif
#if !defined(DOS_DEMO_PROBE_PATH) || !defined(DOSBOX_RUN_PATH)
#error "DOS_DEMO_PROBE_PATH must name DEMOPRB.EXE and DOSBOX_RUN_PATH tests/dosbox/dosbox-run"
#endif

namespace {

namespace fs = std::filesystem;

constexpr int shortShow = 200;

double SecondsFor(const std::string& command) {
    auto start = std::chrono::steady_clock::now();
    int status = std::system((command + " >/dev/null 2>&1").c_str());
    auto end = std::chrono::steady_clock::now();
    if (status != 0) return -1;
    return std::chrono::duration<double>(end - start).count();
}

// Runs `command(frames)` for a short and a long show; reports the frames per second between.
template <typename Command> void FramesPerSecond(benchmark::State& state, Command command) {
    const int longShow = int(state.range(0));
    for (auto _ : state) {
        double shortSeconds = SecondsFor(command(shortShow));
        double longSeconds = SecondsFor(command(longShow));
        if (shortSeconds < 0 || longSeconds < 0) {
            state.SkipWithError("the program did not run to its end");
            return;
        }
        state.SetIterationTime(longSeconds - shortSeconds);
        state.counters["frames_per_second"] =
            double(longShow - shortShow) / (longSeconds - shortSeconds);
    }
}

void HostedDemoFrames(benchmark::State& state) {
    FramesPerSecond(state, [](int frames) {
        return std::string(DEMO_PROBE_PATH) + " --headless --machine=vga " +
               std::to_string(frames) + " E";
    });
}

// DOSBox without a display (tests/dosbox/dosbox-run: SDL's dummy driver, no sound), its
// drive C a directory of its own.
void DosboxDemoFrames(benchmark::State& state) {
    if (std::system("command -v dosbox >/dev/null 2>&1") != 0) {
        state.SkipWithError("dosbox is not installed");
        return;
    }
    fs::path driveC = fs::temp_directory_path() / ("demo-fps-" + std::to_string(::getpid()));
    fs::create_directories(driveC);
    fs::copy_file(DOS_DEMO_PROBE_PATH, driveC / "DEMOPRB.EXE",
                  fs::copy_options::overwrite_existing);
    FramesPerSecond(state, [&](int frames) {
        return std::string(DOSBOX_RUN_PATH) +
               " --machine=vgaonly --cycles=max --timeout=300 --drive-c=\"" + driveC.string() +
               "\" -- DEMOPRB.EXE " + std::to_string(frames) + " E";
    });
    fs::remove_all(driveC);
}

} // namespace

BENCHMARK(HostedDemoFrames)
    ->Arg(20000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(DosboxDemoFrames)
    ->Arg(2000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
