// The window's front-end through the runner, with a presenter and a host clock of the
// test's own: when the window opens, what it is handed and when, how long the machine
// sleeps, and what the window's requests (close, screenshot) and the stop signals do.
#include "platform/frontend/runner.h"
#include "platform/frontend/screenshots.h"
#include "platform/frontend/video_encoder.h"
#include "platform/pc.h"
#include "small_programs.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace vpc {
namespace {

// Host time passes only where the front-end waits.
class TestClock : public HostClock {
  public:
    uint64_t nowNs() override { return nowNs_; }
    void sleepNs(uint64_t ns) override { nowNs_ += ns; }

  private:
    uint64_t nowNs_ = 0;
};

struct WindowLog {
    std::vector<std::string> calls; // "open WxH", "present WxH", "title ..."
    bool opened = false;
    uint64_t openedAtNs = 0; // host time
    int waits = 0;
    uint64_t waitedNs = 0;
    // What the user does: called at every event wait with the host time.
    std::function<void(uint64_t hostNs, PresenterEvents&)> user;
    // Why no window can be had: from the factory (no presenter), or from its open.
    std::string factoryError;
    std::string openError;
};

class TestPresenter : public Presenter {
  public:
    TestPresenter(WindowLog& log, TestClock& clock) : log_(log), clock_(clock) {}

    bool open(const std::string& title, const RgbImage& first, std::string& error) override {
        log_.calls.push_back("open " + size(first) + " " + title);
        error = log_.openError;
        if (!error.empty()) return false;
        log_.opened = true;
        log_.openedAtNs = clock_.nowNs();
        return true;
    }
    void setTitle(const std::string& title) override { log_.calls.push_back("title " + title); }
    void present(const RgbImage& frame) override { log_.calls.push_back("present " + size(frame)); }
    void handleEvents(uint64_t waitNs, PresenterEvents& events) override {
        ++log_.waits;
        log_.waitedNs += waitNs;
        clock_.sleepNs(waitNs);
        if (log_.user) log_.user(clock_.nowNs(), events);
    }

  private:
    static std::string size(const RgbImage& image) {
        return std::to_string(image.width) + "x" + std::to_string(image.height);
    }
    WindowLog& log_;
    TestClock& clock_;
};

constexpr uint64_t msNs = 1'000'000;

struct WindowRun {
    WindowLog log;
    TestClock clock;
    VideoEncoderFactory encoders;

    int run(void (*entry)(), std::vector<std::string> args) {
        HostedProgram program;
        program.name = "test";
        program.entry = entry;
        std::vector<const char*> argv{"test", "--machine=vga", "--console=none"};
        for (const std::string& a : args)
            argv.push_back(a.c_str());
        RunnerHost host;
        host.clock = &clock;
        host.makeVideoEncoder = encoders;
        host.makePresenter = [this](std::string& error) -> std::unique_ptr<Presenter> {
            error = log.factoryError;
            if (!error.empty()) return nullptr;
            return std::make_unique<TestPresenter>(log, clock);
        };
        return runHostedProgram(program, int(argv.size()), argv.data(), host);
    }
    // The user types a key once the host clock reaches the moment.
    void typeAt(uint64_t atNs, uint16_t word) {
        log.user = [atNs, word, typed = false](uint64_t now, PresenterEvents& e) mutable {
            if (typed || now < atNs) return;
            e.keys.push_back(word);
            typed = true;
        };
    }
};

using testing::exitWith;
using testing::setMode;

uint16_t pollKey() {
    pc::Registers r{};
    r.ax = 0x0100;
    pc::interrupt(0x16, r);
    return r.zero() ? 0 : r.ax;
}

void pollUntilKeyThenExit() {
    while (!pollKey())
        pc::idle();
    exitWith(uint8_t(pollKey()));
}

// The demo's way: the mode set comes before the first retrace, then a polling loop.
void setsModeAndPolls() {
    setMode(0x13);
    pollUntilKeyThenExit();
}

uint16_t biosTicks() {
    return pc::read16(0x40, 0x6C);
}

// Half a second in, one character straight into text memory.
void writesTextMemoryLater() {
    uint16_t start = biosTicks();
    while (uint16_t(biosTicks() - start) < 9)
        pc::idle();
    pc::write8(0xB800, 0, 'X');
    pollUntilKeyThenExit();
}

// Mode 13h, then a pixel every quarter of a second: four changes, then a key.
void drawsFourPixels() {
    setMode(0x13);
    for (int i = 0; i < 4; ++i) {
        uint16_t start = biosTicks();
        while (uint16_t(biosTicks() - start) < 5)
            pc::idle();
        pc::write8(0xA000, uint16_t(i), 15);
    }
    pollUntilKeyThenExit();
}

void raisesThenSpins(int signal) {
    setMode(0x13);
    std::raise(signal);
    testing::spinsForever();
}
void raisesSigterm() {
    raisesThenSpins(SIGTERM);
}
void raisesSigint() {
    raisesThenSpins(SIGINT);
}
void raisesSighup() {
    raisesThenSpins(SIGHUP);
}

TEST(WindowFrontEnd, OpensAtTheFirstRetraceAfterTheProgramShowsSomething) {
    {
        WindowRun w;
        w.typeAt(100 * msNs, 'a');
        EXPECT_EQ(w.run(setsModeAndPolls, {}), 'a');
        ASSERT_TRUE(w.log.opened) << "a mode set before the first retrace opens the window";
        EXPECT_EQ(w.log.openedAtNs, 0u);
        EXPECT_EQ(w.log.calls.front(),
                  "open 320x200 test on vga - mode 13h, 320 x 200, 256 colours");
    }
    {
        WindowRun w;
        w.typeAt(1000 * msNs, 'b');
        EXPECT_EQ(w.run(writesTextMemoryLater, {}), 'b');
        ASSERT_TRUE(w.log.opened) << "a write to display memory opens the window";
        EXPECT_GT(w.log.openedAtNs, 450 * msNs);
        EXPECT_LT(w.log.openedAtNs, 550 * msNs);
    }
}

// Mode 13h, a second without reading the keyboard, then 25 keys read in the BIOS's wait.
std::vector<uint16_t> keysRead;
void readsKeysLate() {
    setMode(0x13);
    uint16_t start = biosTicks();
    while (uint16_t(biosTicks() - start) < 18)
        pc::idle();
    for (int i = 0; i < 25; ++i) {
        pc::Registers r{};
        r.ax = 0x1000;
        pc::interrupt(0x16, r);
        keysRead.push_back(r.ax);
    }
    exitWith(0);
}

TEST(WindowFrontEnd, KeysTheBiosBufferHasNoRoomForWaitTheirTurn) {
    // Twenty keys at once, then five more, into a buffer that holds fifteen.
    WindowRun w;
    std::vector<uint16_t> typed;
    for (uint16_t i = 0; i < 25; ++i)
        typed.push_back(uint16_t(0x1E61 + i));
    w.log.user = [&typed, batches = 0](uint64_t now, PresenterEvents& e) mutable {
        const uint64_t at[] = {100 * msNs, 200 * msNs};
        const int ends[] = {20, 25};
        if (batches == 2 || now < at[batches]) return;
        e.keys.assign(typed.begin() + (batches ? ends[0] : 0), typed.begin() + ends[batches]);
        ++batches;
    };
    keysRead.clear();
    EXPECT_EQ(w.run(readsKeysLate, {"--until=5"}), 0);
    EXPECT_EQ(keysRead, typed);
}

TEST(WindowFrontEnd, ScriptedAndTypedKeysShareOneQueue) {
    // Twenty by --keys, then five typed in the window, all before the program reads.
    WindowRun w;
    std::string keys = "--keys=";
    for (char c = 'a'; c < 'a' + 20; ++c)
        keys += std::string(c == 'a' ? "" : ",") + "0.1:" + c;
    std::vector<uint16_t> typed{0x1E41, 0x3042, 0x2E43, 0x2044, 0x1245}; // A to E
    w.log.user = [&typed, done = false](uint64_t now, PresenterEvents& e) mutable {
        if (done || now < 200 * msNs) return;
        e.keys = typed;
        done = true;
    };
    keysRead.clear();
    EXPECT_EQ(w.run(readsKeysLate, {"--until=5", keys}), 0);
    std::string read;
    for (uint16_t key : keysRead)
        read += char(key & 0xFF);
    EXPECT_EQ(read, "abcdefghijklmnopqrstABCDE");
}

TEST(WindowFrontEnd, AProgramThatOnlyPrintsThroughDosOpensNone) {
    WindowRun w;
    EXPECT_EQ(w.run(testing::printsAndEnds, {}), 7);
    EXPECT_FALSE(w.log.opened);
}

TEST(WindowFrontEnd, AKeyWaitOpensTheWindowTheKeyComesFrom) {
    WindowRun w;
    w.typeAt(300 * msNs, 'k');
    EXPECT_EQ(w.run(testing::keyToExitCode, {}), 'k');
    EXPECT_TRUE(w.log.opened);
}

TEST(WindowFrontEnd, HandsOnAPictureOnlyWhenItChanged) {
    WindowRun w;
    w.typeAt(2000 * msNs, 'q');
    EXPECT_EQ(w.run(drawsFourPixels, {}), 'q');
    std::vector<std::string> expected{
        "open 320x200 test on vga - mode 13h, 320 x 200, 256 colours"};
    for (int i = 0; i < 4; ++i)
        expected.push_back("present 320x200");
    EXPECT_EQ(w.log.calls, expected);
}

TEST(WindowFrontEnd, SleepsInTheEventWaitAsLongAsVirtualTimeIsAhead) {
    const struct {
        const char* speed;
        uint64_t hostNs; // for one virtual second
    } cases[] = {
        {"--speed=1", 1000 * msNs}, {"--speed=4", 250 * msNs}, {"--speed=0.5", 2000 * msNs}};
    for (const auto& c : cases) {
        WindowRun w;
        EXPECT_EQ(w.run(setsModeAndPolls, {c.speed, "--until=1"}), 124);
        // The last retrace comes up to a frame (14.3 ms of virtual time) and a bit before the end.
        double frame = 20e6 * double(c.hostNs) / 1e9;
        EXPECT_NEAR(double(w.clock.nowNs()), double(c.hostNs), frame) << c.speed;
        EXPECT_NEAR(double(w.log.waitedNs), double(c.hostNs), frame) << c.speed;
        // One wait a retrace (70 a second in mode 13h), not a busy loop.
        EXPECT_NEAR(w.log.waits, 70, 2) << c.speed;
    }
    WindowRun unthrottled;
    EXPECT_EQ(unthrottled.run(setsModeAndPolls, {"--speed=max", "--until=1"}), 124);
    EXPECT_EQ(unthrottled.clock.nowNs(), 0u);
}

TEST(WindowFrontEnd, ClosingTheWindowEndsTheRunWith130) {
    WindowRun w;
    w.log.user = [](uint64_t now, PresenterEvents& e) { e.closeRequested = now >= 200 * msNs; };
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(w.run(setsModeAndPolls, {}), 130);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("the window was closed"), std::string::npos) << err;
}

// Whether the program shows something first or waits for a key first, and whatever failed.
TEST(WindowFrontEnd, NoWindowEndsTheRunAtOnceWith69InTheProgramsWords) {
    const struct {
        void (*entry)();
        const char* factoryError;
        const char* openError;
    } cases[] = {
        {setsModeAndPolls, "", "no display could be opened (the X display :9 cannot be opened)"},
        {testing::keyToExitCode, "",
         "no display could be opened (the X display :9 cannot be opened)"},
        {setsModeAndPolls, "no window could be opened (cannot load SDL2: gone)", ""},
        {testing::keyToExitCode, "no window could be opened (cannot load SDL2: gone)", ""},
    };
    for (const auto& c : cases) {
        WindowRun w;
        w.log.factoryError = c.factoryError;
        w.log.openError = c.openError;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(w.run(c.entry, {"--until=5"}), 69);
        std::string err = ::testing::internal::GetCapturedStderr();
        std::string reason = *c.factoryError ? c.factoryError : c.openError;
        EXPECT_EQ(err, "test: " + reason + "; --headless runs without a window\n");
        EXPECT_EQ(w.clock.nowNs(), 0u) << "no time passes unseen";
    }
}

TEST(WindowFrontEnd, ALostDisplayEndsTheRunWith69SayingSo) {
    WindowRun w;
    w.log.user = [](uint64_t now, PresenterEvents& e) {
        if (now >= 200 * msNs) e.displayLost = "the connection to the X display :9 was lost";
    };
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(w.run(setsModeAndPolls, {}), 69);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("the connection to the X display :9 was lost at virtual second"),
              std::string::npos)
        << err;
}

TEST(WindowFrontEnd, TheScreenshotKeySavesTheNextFreeNumberAndSaysItsName) {
    testing::TempDir dir;
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    std::ofstream(dir.file("screenshot-007.png")) << "someone's";
    std::ofstream(dir.file("screenshot-x.png")) << "not a number";
    WindowRun w;
    w.log.user = [requests = 0](uint64_t now, PresenterEvents& e) mutable {
        if (now >= 100 * msNs && requests < 2) e.screenshotRequests = ++requests;
        if (now >= 300 * msNs) e.keys.push_back('s');
    };
    ::testing::internal::CaptureStderr();
    int status = w.run(setsModeAndPolls, {});
    std::string err = ::testing::internal::GetCapturedStderr();
    std::filesystem::current_path(before);
    EXPECT_EQ(status, 's');
    std::ifstream kept(dir.file("screenshot-007.png"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "someone's");
    for (const char* name : {"screenshot-008.png", "screenshot-009.png", "screenshot-010.png"}) {
        EXPECT_TRUE(std::filesystem::exists(dir.file(name))) << name;
        EXPECT_NE(err.find(std::string("test: saved ") + name), std::string::npos) << err;
    }
}

// What a recording hands its encoder, as the window's record key makes it.
struct EncoderLog {
    std::vector<VideoTarget> targets;
    std::vector<std::pair<int64_t, int64_t>> frames; // ticks, duration
    int finished = 0;
};

class LoggingEncoder : public VideoEncoder {
  public:
    explicit LoggingEncoder(EncoderLog& log) : log_(log) {}
    bool addFrame(const RgbImage&, int64_t ticks, int64_t duration, std::string&) override {
        log_.frames.emplace_back(ticks, duration);
        return true;
    }
    bool finish(std::string&) override {
        ++log_.finished;
        return true;
    }

  private:
    EncoderLog& log_;
};

// The record key starts a recording into the next free recording-NNN.mp4 (never over a
// file, its time from the press) and the next press stops it; both are said.
TEST(WindowFrontEnd, TheRecordKeyStartsAndStopsTheNextFreeRecording) {
    testing::TempDir dir;
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    std::ofstream(dir.file("recording-004.mp4")) << "someone's";
    EncoderLog encoded;
    WindowRun w;
    w.encoders = [&encoded](const VideoTarget& target, std::string&) {
        encoded.targets.push_back(target);
        return std::make_unique<LoggingEncoder>(encoded);
    };
    w.log.user = [presses = 0](uint64_t now, PresenterEvents& e) mutable {
        if ((now >= 100 * msNs && presses == 0) || (now >= 300 * msNs && presses == 1)) {
            ++presses;
            e.recordRequests = 1;
        }
        if (now >= 400 * msNs) e.keys.push_back('s');
    };
    ::testing::internal::CaptureStderr();
    int status = w.run(setsModeAndPolls, {});
    std::string err = ::testing::internal::GetCapturedStderr();
    std::filesystem::current_path(before);
    EXPECT_EQ(status, 's');
    ASSERT_EQ(encoded.targets.size(), 1u);
    EXPECT_EQ(encoded.targets[0].path, "recording-005.mp4");
    EXPECT_TRUE(encoded.targets[0].exclusive);
    EXPECT_NE(err.find("test: recording into recording-005.mp4"), std::string::npos) << err;
    EXPECT_NE(err.find("test: saved recording-005.mp4"), std::string::npos) << err;
    EXPECT_EQ(encoded.finished, 1);
    // About 200 ms in microseconds from the press, the frames end to end (the still
    // picture is one frame that lasts).
    ASSERT_FALSE(encoded.frames.empty());
    EXPECT_LT(encoded.frames.front().first, 15'000);
    for (std::size_t i = 1; i < encoded.frames.size(); ++i)
        EXPECT_EQ(encoded.frames[i - 1].first + encoded.frames[i - 1].second,
                  encoded.frames[i].first);
    int64_t end = encoded.frames.back().first + encoded.frames.back().second;
    EXPECT_NEAR(double(end), 200'000.0, 15'000.0);
}

// The number chosen, its name and the next are taken by the time the screenshot is written
// (another run saving into the same directory): it goes to the first free one after them,
// and leaves theirs alone. A failure that is no taken name ends the search at once.
TEST(WindowFrontEnd, AScreenshotNameTakenMeanwhileMovesOnToTheNextNumber) {
    testing::TempDir dir;
    std::ofstream(dir.file("screenshot-004.png")) << "another run's";
    std::filesystem::create_symlink("elsewhere.png", dir.path() / "screenshot-005.png");
    RgbImage image{2, 2, std::vector<uint8_t>(12, 200)};
    std::string error;
    auto saved = saveNumberedImage(image, dir.path(), 4, error);
    ASSERT_TRUE(saved) << error;
    EXPECT_EQ(saved->filename(), "screenshot-006.png");
    std::ifstream kept(dir.file("screenshot-004.png"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "another run's");
    EXPECT_FALSE(std::filesystem::exists(dir.file("elsewhere.png")));
    EXPECT_FALSE(saveNumberedImage(image, dir.path() / "missing", 1, error));
    EXPECT_EQ(error, "cannot create a temporary file for " +
                         dir.file("missing/screenshot-001.png") + ": No such file or directory");
}

TEST(WindowFrontEnd, StopSignalsEndTheRunWithTheirStatusAndName) {
    const struct {
        void (*entry)();
        const char* window;
        int status;
        const char* name;
    } cases[] = {
        {raisesSigterm, "--headless", 143, "SIGTERM"}, {raisesSigint, "--headless", 130, "SIGINT"},
        {raisesSigterm, "--speed=1", 143, "SIGTERM"},  {raisesSigint, "--speed=1", 130, "SIGINT"},
        {raisesSighup, "--headless", 129, "SIGHUP"},   {raisesSighup, "--speed=1", 129, "SIGHUP"}};
    for (const auto& c : cases) {
        WindowRun w;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(w.run(c.entry, {c.window}), c.status) << c.name << " " << c.window;
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(std::string("stopped by ") + c.name), std::string::npos) << err;
    }
    // The handlers are gone with the run.
    for (int signal : {SIGHUP, SIGINT, SIGTERM}) {
        struct sigaction now {};
        sigaction(signal, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << signal;
    }
}

TEST(WindowFrontEnd, AHeadlessRunLoadsNoWindowLibrary) {
    WindowRun w;
    EXPECT_EQ(w.run(setsModeAndPolls, {"--headless", "--keys=0.1:z"}), 'z');
    std::ifstream maps("/proc/self/maps");
    std::string all(std::istreambuf_iterator<char>(maps), {});
    EXPECT_EQ(all.find("libSDL2"), std::string::npos);
}

} // namespace
} // namespace vpc
