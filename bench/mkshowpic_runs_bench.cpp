// build/mkshowpic run as a command, as people run it: the peak memory of a conversion (the
// largest process's, mkshowpic's or its decoder's; the decoder's alone, run by itself as
// mkshowpic runs it; and the whole process tree's at once, all sampled), of a batch of
// N images, and how a batch of N photographs on N processors compares with one photograph
// on one; and the start of the decoder program, which runs once an image.
#include "bench/mkshowpic_images.h"
#include "tests/showpic/huge_png.h"
#include "tools/mkshowpic/decoder.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#if !defined(MKSHOWPIC_PATH) || !defined(MKSHOWPIC_DECODER_PATH)
#error "MKSHOWPIC_PATH must name build/mkshowpic and MKSHOWPIC_DECODER_PATH its decoder"
#endif

extern char** environ;

namespace {

using Bytes = std::vector<uint8_t>;

// A scratch directory for the images and pictures, removed at exit.
class Scratch {
  public:
    Scratch() {
        char pattern[] = "/tmp/mkshowpic-bench-XXXXXX";
        if (mkdtemp(pattern)) dir_ = pattern;
    }
    ~Scratch() {
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }
    std::string file(const std::string& name) const { return dir_ + "/" + name; }
    bool made() const { return !dir_.empty(); }

  private:
    std::string dir_;
};

Scratch& scratch() {
    static Scratch dir;
    return dir;
}

bool writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

struct Sample {
    const char* name;
    Bytes (*make)();
};

// The images measured: a 12-megapixel camera's JPEG, the PNG bomb, a large WebP and a large
// TIFF (deflated), and a photograph of 1600 x 1200 for the batches.
const Sample samples[] = {
    {"jpeg_4000x3000", [] { return mkshowpic::bench::largeJpeg(); }},
    {"png_9999x9999_16bit_bomb", [] { return showpic::testing::hugePng(); }},
    {"webp_6000x6000", [] { return mkshowpic::bench::savedGradients(6000, 6000, ".webp[Q=80]"); }},
    {"tiff_8000x6000",
     [] {
         return mkshowpic::bench::savedGradients(8000, 6000,
                                                 ".tif[compression=deflate,predictor=horizontal]");
     }},
    {"jpeg_1600x1200", [] { return mkshowpic::bench::savedGradients(1600, 1200, ".jpg[Q=90]"); }},
};
constexpr int photoSample = 4;

// The sample's file in the scratch directory (made once); empty when it cannot be made.
const std::string& sampleFile(int index) {
    static std::string paths[std::size(samples)];
    std::string& path = paths[index];
    if (path.empty() && scratch().made()) {
        Bytes bytes = samples[index].make();
        std::string name = scratch().file(samples[index].name);
        if (!bytes.empty() && writeFile(name, bytes)) path = name;
    }
    return path;
}

// The processors this process may use, the last `count` of them (the first ones take more
// of the system's interrupts); fewer when there are not so many.
std::vector<int> lastProcessors(std::size_t count) {
    cpu_set_t set;
    std::vector<int> all;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &set)) all.push_back(cpu);
    if (all.size() > count) all.erase(all.begin(), all.end() - long(count));
    return all;
}

// A field of /proc/PID/FILE in kB ("Pss:", "VmHWM:"); 0 when it is not there.
long procKb(pid_t pid, const char* file, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return 0;
}

// A process and all its descendants, sampled: what they hold at once (their PSS, each shared
// page counted once among those who share it), and the largest one's peak so far (its
// VmHWM: the peak of its own memory since its exec, which wait4's ru_maxrss is not, as it
// keeps the peak of the process that spawned it).
struct TreeSample {
    long pssKb = 0, largestKb = 0;
};

void sampleTree(pid_t pid, TreeSample& sample) {
    sample.pssKb += procKb(pid, "smaps_rollup", "Pss:");
    sample.largestKb = std::max(sample.largestKb, procKb(pid, "status", "VmHWM:"));
    std::error_code failure;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", failure)) {
        std::ifstream children(task.path() / "children");
        for (pid_t child; children >> child;)
            sampleTree(child, sample);
    }
}

struct Run {
    int status = -1; // the exit status; -1 when it could not start or was killed
    double seconds = 0;
    long largestKb = 0; // the largest process's peak, sampled every 2 ms (when asked)
    long treeKb = 0;    // the tree's PSS at its largest, sampled so
};

// Runs `argv` with standard input `input` (or /dev/null), its output to `output` (or
// /dev/null), on the processors given (any when none), in this environment or `environment`.
Run runCommand(const std::vector<std::string>& argv, int input, const std::vector<int>& cpus,
               bool sampling, int output = -1, const char* const* environment = nullptr) {
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    Run run;
    // Spawned (no copy of this large process's pages), with this thread's processors for the
    // while.
    cpu_set_t before, wanted;
    sched_getaffinity(0, sizeof before, &before);
    CPU_ZERO(&wanted);
    for (int cpu : cpus)
        CPU_SET(cpu, &wanted);
    if (!cpus.empty()) sched_setaffinity(0, sizeof wanted, &wanted);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0)
        posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (output >= 0)
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(),
                             const_cast<char**>(environment ? environment : environ));
    posix_spawn_file_actions_destroy(&actions);
    if (!cpus.empty()) sched_setaffinity(0, sizeof before, &before);
    if (failed) return run;
    int status = 0;
    for (;;) {
        pid_t ended = waitpid(pid, &status, sampling ? WNOHANG : 0);
        if (ended == pid) break;
        if (ended < 0 && errno != EINTR) return run;
        if (sampling) {
            TreeSample sample;
            sampleTree(pid, sample);
            run.treeKb = std::max(run.treeKb, sample.pssKb);
            run.largestKb = std::max(run.largestKb, sample.largestKb);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::vector<std::string> convertCommand(const std::string& output,
                                        const std::vector<std::string>& images) {
    std::vector<std::string> command = {MKSHOWPIC_PATH, "--target=vesa", "-o", output};
    command.insert(command.end(), images.begin(), images.end());
    return command;
}

// The decoder program alone, as mkshowpic runs it for --target=vesa (its environment, its
// limits), the image as its standard input; its status 0 when it sent pixels.
Run runDecoderAlone(const std::string& image, const std::vector<int>& cpus = {}) {
    mkshowpic::MakeOptions options;
    options.target = mkshowpic::Target::vesa;
    std::vector<std::string> command = mkshowpic::decoderArguments(options, {});
    command.insert(command.begin(), MKSHOWPIC_DECODER_PATH);
    // The reply through a pipe, as mkshowpic reads it (the decoder may write no file),
    // read by a thread of its own as it comes.
    int input = open(image.c_str(), O_RDONLY), reply[2] = {-1, -1};
    if (input < 0 || pipe2(reply, O_CLOEXEC) != 0) {
        if (input >= 0) close(input);
        return {};
    }
    mkshowpic::DecoderReply header;
    std::size_t got = 0;
    std::thread reader([&] {
        char buffer[65536];
        for (ssize_t n; (n = read(reply[0], buffer, sizeof buffer)) > 0; got += std::size_t(n))
            if (got < sizeof header)
                std::memcpy(reinterpret_cast<char*>(&header) + got, buffer,
                            std::min(sizeof header - got, std::size_t(n)));
    });
    // Sampled unless timed.
    Run run =
        runCommand(command, input, cpus, cpus.empty(), reply[1], mkshowpic::decoderEnvironment);
    close(reply[1]);
    reader.join();
    close(reply[0]);
    close(input);
    if (got < sizeof header || std::memcmp(header.magic, "MKSD", 4) != 0 || header.status != 0)
        run.status = -1;
    return run;
}

// Peak memory of one conversion to the vesa screen; the time is the whole command's.
void mkshowpicPeakMemory(benchmark::State& state) {
    const int index = int(state.range(0));
    state.SetLabel(samples[index].name);
    const std::string& image = sampleFile(index);
    if (image.empty()) return state.SkipWithError("the image could not be made");
    Run largest, decoder;
    for (auto _ : state) {
        Run run = runCommand(convertCommand(scratch().file("OUT.EXE"), {image}), -1, {}, true);
        Run alone = runDecoderAlone(image);
        if (run.status != 0 || alone.status != 0)
            return state.SkipWithError("mkshowpic or its decoder failed on the image");
        state.SetIterationTime(run.seconds);
        largest.largestKb = std::max(largest.largestKb, run.largestKb);
        largest.treeKb = std::max(largest.treeKb, run.treeKb);
        decoder.largestKb = std::max(decoder.largestKb, alone.largestKb);
    }
    state.counters["largest_process_MB"] = double(largest.largestKb) / 1024;
    state.counters["decoder_MB"] = double(decoder.largestKb) / 1024;
    state.counters["tree_MB"] = double(largest.treeKb) / 1024;
}
BENCHMARK(mkshowpicPeakMemory)
    ->DenseRange(0, 4)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// N copies of an image, named for a batch.
std::vector<std::string> copiesOf(const std::string& image, int count, const char* stem) {
    std::vector<std::string> copies;
    for (int i = 0; i < count; ++i) {
        std::string copy = scratch().file(std::string(stem) + std::to_string(i) + ".img");
        std::error_code failure;
        std::filesystem::copy_file(image, copy, std::filesystem::copy_options::overwrite_existing,
                                   failure);
        if (failure) return {};
        copies.push_back(copy);
    }
    return copies;
}

// A batch of N 12-megapixel JPEGs on N processors: the whole tree's memory at its largest
// (mkshowpic, its N children and their decoders at once).
void mkshowpicBatchMemory(benchmark::State& state) {
    const int count = int(state.range(0));
    const std::string& image = sampleFile(0);
    std::vector<std::string> batch =
        image.empty() ? std::vector<std::string>{} : copiesOf(image, count, "large");
    if (batch.empty()) return state.SkipWithError("the images could not be made");
    const std::string out = scratch().file("large-out") + "/";
    std::filesystem::create_directories(out);
    long treeKb = 0;
    for (auto _ : state) {
        Run run = runCommand(convertCommand(out, batch), -1, lastProcessors(count), true);
        if (run.status != 0) return state.SkipWithError("the batch failed");
        state.SetIterationTime(run.seconds);
        treeKb = std::max(treeKb, run.treeKb);
    }
    state.counters["tree_MB"] = double(treeKb) / 1024;
    state.counters["tree_MB_per_image"] = double(treeKb) / 1024 / count;
}
BENCHMARK(mkshowpicBatchMemory)
    ->RangeMultiplier(2)
    ->Range(1, 8)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A batch of N photographs (1600 x 1200 JPEGs) kept to N processors against one of them
// kept to one, the two alternating so that both meet the same load on the machine. The
// speed-up is N times the one's time over the batch's, from the best of each (the runs least
// disturbed by the machine's other work) and from the means; the goal is 0.9 N or more.
void mkshowpicBatchScaling(benchmark::State& state) {
    const int count = int(state.range(0));
    const std::string& image = sampleFile(photoSample);
    std::vector<std::string> batch =
        image.empty() ? std::vector<std::string>{} : copiesOf(image, count, "photo");
    const std::vector<int> cpus = lastProcessors(count);
    if (batch.empty()) return state.SkipWithError("the images could not be made");
    if (int(cpus.size()) < count) return state.SkipWithError("fewer processors than images");
    const std::string out = scratch().file("photo-out") + "/";
    std::filesystem::create_directories(out);
    double bestOne = 1e9, bestBatch = 1e9, oneTotal = 0, batchTotal = 0;
    for (auto _ : state) {
        Run one = runCommand(convertCommand(scratch().file("ONE.EXE"), {batch[0]}), -1,
                             {cpus.back()}, false);
        Run all = runCommand(convertCommand(out, batch), -1, cpus, false);
        if (one.status != 0 || all.status != 0) return state.SkipWithError("mkshowpic failed");
        state.SetIterationTime(all.seconds);
        bestOne = std::min(bestOne, one.seconds);
        bestBatch = std::min(bestBatch, all.seconds);
        oneTotal += one.seconds;
        batchTotal += all.seconds;
    }
    state.counters["one_image_one_cpu_ms"] = bestOne * 1e3;
    state.counters["speedup_best"] = count * bestOne / bestBatch;
    state.counters["speedup_mean"] = count * oneTotal / batchTotal;
}
BENCHMARK(mkshowpicBatchScaling)
    ->RangeMultiplier(2)
    ->Range(1, 8)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The decoder program's start for each image: exec'd, dynamically linked and refusing its
// command line at once (the loader's share), and decoding a 16 x 16 PNG (all of its start:
// libvips and its modules, the confinement), each kept to one processor.
void mkshowpicDecoderStart(benchmark::State& state) {
    const bool decode = state.range(0) == 1;
    state.SetLabel(decode ? "a 16 x 16 PNG decoded" : "exec and exit");
    static const std::string tiny = [] {
        std::string path = scratch().file("tiny.png");
        Bytes png = mkshowpic::bench::savedGradients(16, 16, ".png");
        return !png.empty() && writeFile(path, png) ? path : std::string();
    }();
    if (tiny.empty()) return state.SkipWithError("the image could not be made");
    const std::vector<int> cpu = lastProcessors(1);
    for (auto _ : state) {
        Run run;
        if (decode) {
            run = runDecoderAlone(tiny, cpu);
        } else {
            run = runCommand({MKSHOWPIC_DECODER_PATH}, -1, cpu, false, -1,
                             mkshowpic::decoderEnvironment);
            if (run.status == mkshowpic::usageExit) run.status = 0;
        }
        if (run.status != 0) return state.SkipWithError("the decoder failed");
        state.SetIterationTime(run.seconds);
    }
}
BENCHMARK(mkshowpicDecoderStart)
    ->DenseRange(0, 1)
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
