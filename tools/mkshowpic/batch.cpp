#include "tools/mkshowpic/batch.h"

#include "platform/text/shown_name.h"
#include "tools/mkshowpic/mkshowpic.h"

#include <poll.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace mkshowpic {

namespace {

constexpr int crashedExit = 70; // EX_SOFTWARE: a child ended by a signal

std::size_t processors() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::size_t(CPU_COUNT(&set));
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? std::size_t(online) : 1;
}

// What one image's making may take at its most: its decoder's limit and what mkshowpic
// holds of the decoded image while it fits and reduces it.
constexpr uint64_t jobBytes = uint64_t(400) << 20;

// As many children as the memory the system has free now holds (MemAvailable), at least
// one; `wanted` when /proc/meminfo does not say.
std::size_t childrenMemoryHolds(std::size_t wanted) {
    FILE* info = std::fopen("/proc/meminfo", "r");
    if (!info) return wanted;
    char line[128];
    unsigned long long kilobytes = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, info))
        found = std::sscanf(line, "MemAvailable: %llu kB", &kilobytes) == 1;
    std::fclose(info);
    if (!found) return wanted;
    return std::clamp<std::size_t>(std::size_t((kilobytes << 10) / jobBytes), 1, wanted);
}

// The children running, for the signal handler: an ending signal reaches them too, so that
// each removes its temporary file.
constexpr std::size_t maxWorkers = 256;
volatile pid_t runningChildren[maxWorkers];

extern "C" void endChildrenAndEnd(int signal) {
    for (std::size_t i = 0; i < maxWorkers; ++i)
        if (runningChildren[i] > 0) kill(runningChildren[i], signal);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

constexpr int endingSignals[] = {SIGHUP, SIGINT, SIGTERM};

class ProgressLine {
  public:
    explicit ProgressLine(std::size_t total) : total_(total), shown_(isatty(STDERR_FILENO)) {}

    void failed(const std::string& text) {
        ++failed_;
        done(text);
    }
    // A picture made, and what its process said (a warning, a file replaced) above the line.
    void done(const std::string& text) {
        ++done_;
        clear();
        std::fputs(text.c_str(), stderr);
        if (!text.empty() && text.back() != '\n') std::fputc('\n', stderr);
        show();
    }
    void end() {
        if (!shown_) return;
        clear();
        std::fprintf(stderr, "mkshowpic: %zu of %zu pictures made\n", done_ - failed_, total_);
    }

  private:
    void clear() {
        if (shown_) std::fputs("\r\033[K", stderr);
    }
    void show() {
        if (!shown_) return;
        std::fprintf(stderr, "mkshowpic: %zu of %zu images done", done_, total_);
        if (failed_) std::fprintf(stderr, ", %zu failed", failed_);
        std::fflush(stderr);
    }

    std::size_t total_, done_ = 0, failed_ = 0;
    bool shown_;
};

struct Child {
    pid_t pid = -1;
    int messages = -1; // the read end of its standard error
    std::size_t job = 0;
    std::string said;
};

// A child for the job: its standard error is a pipe that the parent reads as it comes.
bool startChild(const BatchJob& job, std::size_t index, const MakeOne& make, Child& child) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return false;
    std::fflush(stderr);
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return false;
    }
    if (pid == 0) {
        for (int s : endingSignals)
            std::signal(s, SIG_DFL);
        close(pipeEnds[0]);
        dup2(pipeEnds[1], STDERR_FILENO);
        close(pipeEnds[1]);
        std::string message;
        int status = make(job, message);
        if (status != 0) fail(status, message);
        std::fflush(stderr);
        _exit(status);
    }
    close(pipeEnds[1]);
    child = {pid, pipeEnds[0], index, {}};
    return true;
}

} // namespace

bool namesDirectory(const std::string& output) {
    return !output.empty() && output.back() == '/';
}

bool checkOutputDirectory(const std::string& directory, std::string& error) {
    std::error_code failure;
    std::filesystem::file_status status = std::filesystem::status(directory, failure);
    if (failure || !std::filesystem::is_directory(status)) {
        error = "cannot make pictures in " + vpc::shownName(directory) + ": " +
                (failure ? failure.message() : std::string(std::strerror(ENOTDIR)));
        return false;
    }
    // A file made and removed again: the only sure test that one can be made there.
    std::string probe = (std::filesystem::path(directory) / ".mkshowpic-XXXXXX").string();
    int fd = mkstemp(probe.data());
    if (fd < 0) {
        error =
            "cannot make pictures in " + vpc::shownName(directory) + ": " + std::strerror(errno);
        return false;
    }
    close(fd);
    unlink(probe.c_str());
    return true;
}

int runBatch(const std::vector<BatchJob>& jobs, const MakeOne& make, int workers) {
    std::size_t most = workers > 0 ? std::size_t(workers) : childrenMemoryHolds(processors());
    most = std::clamp<std::size_t>(most, 1, maxWorkers);
    std::vector<int> statuses(jobs.size(), 0);
    std::vector<Child> running;
    ProgressLine progress(jobs.size());
    struct sigaction handler {
    }, previous[std::size(endingSignals)];
    handler.sa_handler = endChildrenAndEnd;
    for (std::size_t i = 0; i < std::size(endingSignals); ++i)
        sigaction(endingSignals[i], &handler, &previous[i]);
    auto note = [&running] {
        for (std::size_t i = 0; i < maxWorkers; ++i)
            runningChildren[i] = i < running.size() ? running[i].pid : 0;
    };

    std::size_t next = 0;
    while (next < jobs.size() || !running.empty()) {
        while (next < jobs.size() && running.size() < most) {
            Child child;
            if (!startChild(jobs[next], next, make, child)) {
                statuses[next] = crashedExit;
                progress.failed("mkshowpic: " + vpc::shownName(jobs[next].image) +
                                ": cannot start its process: " + std::strerror(errno));
                ++next;
                continue;
            }
            running.push_back(child);
            ++next;
            note();
        }
        if (running.empty()) continue;
        std::vector<pollfd> waiting;
        for (const Child& c : running)
            waiting.push_back({c.messages, POLLIN, 0});
        if (poll(waiting.data(), nfds_t(waiting.size()), -1) < 0) continue; // a signal
        // A child whose standard error has ended has ended, or is about to.
        for (std::size_t i = waiting.size(); i-- > 0;) {
            if (!waiting[i].revents) continue;
            Child& c = running[i];
            char buffer[4096];
            ssize_t n = read(c.messages, buffer, sizeof buffer);
            if (n > 0 || (n < 0 && errno == EINTR)) {
                if (n > 0) c.said.append(buffer, std::size_t(n));
                continue;
            }
            close(c.messages);
            int status = 0;
            while (waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
            }
            int code = WIFEXITED(status) ? WEXITSTATUS(status) : crashedExit;
            if (WIFSIGNALED(status) && c.said.empty())
                c.said = "mkshowpic: " + vpc::shownName(jobs[c.job].image) +
                         ": its process ended by signal " + std::to_string(WTERMSIG(status));
            statuses[c.job] = code;
            if (code != 0)
                progress.failed(c.said);
            else
                progress.done(c.said);
            running.erase(running.begin() + long(i));
            note();
        }
    }
    progress.end();
    for (std::size_t i = 0; i < std::size(endingSignals); ++i)
        sigaction(endingSignals[i], &previous[i], nullptr);
    for (int s : statuses)
        if (s != 0) return s;
    return 0;
}

} // namespace mkshowpic
