// Start-to-exit time of build/showpic (headless, the viewer's /VER: it prints its version
// and ends) against a plain C++ program that only returns, each run as a child process with
// its standard output to /dev/null. What showpic takes beyond the plain program is its own
// start: the dynamic loader's work for its libraries, the fonts, the machine, the picture.
// The aim is 5 ms or less for showpic.
#include <benchmark/benchmark.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#if !defined(SHOWPIC_PATH) || !defined(PLAIN_START_PATH)
#error "SHOWPIC_PATH must name build/showpic and PLAIN_START_PATH build/plain_start"
#endif

extern char** environ;

namespace {

const std::vector<std::string> showpicRun = {SHOWPIC_PATH, "--headless", "/VER"};
const std::vector<std::string> plainRun = {PLAIN_START_PATH};

// Runs the program to its end; its exit status, or -1 when it could not start or was killed.
int RunToExit(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& a : command)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The seconds from starting the program to its exit; negative when it did not end with 0.
double SecondsToExit(const std::vector<std::string>& command) {
    auto start = std::chrono::steady_clock::now();
    int status = RunToExit(command);
    std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
    return status == 0 ? taken.count() : -1;
}

void PlainProgramStartToExit(benchmark::State& state) {
    for (auto _ : state) {
        double seconds = SecondsToExit(plainRun);
        if (seconds < 0) return state.SkipWithError("plain_start did not end with status 0");
        state.SetIterationTime(seconds);
    }
}

// showpic's runs alternate with the plain program's, so that both meet the same machine
// load; the counter is the mean difference, showpic's own start.
void ShowpicStartToExit(benchmark::State& state) {
    double plainTotal = 0, showpicTotal = 0;
    for (auto _ : state) {
        double plain = SecondsToExit(plainRun);
        double showpic = SecondsToExit(showpicRun);
        if (plain < 0 || showpic < 0)
            return state.SkipWithError("showpic --headless /VER did not end with status 0");
        state.SetIterationTime(showpic);
        plainTotal += plain;
        showpicTotal += showpic;
    }
    double runs = double(state.iterations());
    state.counters["over_plain_ms"] = (showpicTotal - plainTotal) / runs * 1e3;
    state.counters["plain_ms"] = plainTotal / runs * 1e3;
}

} // namespace

BENCHMARK(PlainProgramStartToExit)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ShowpicStartToExit)->UseManualTime()->Unit(benchmark::kMillisecond);
