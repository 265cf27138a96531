// Recordings of whole runs, read back through FFmpeg's decoders: the lossless ones and the
// GIF frame for frame what --shot saves at the same virtual moments, H.264 close to them,
// the same bytes from the same run, and the file's length and size as ffprobe reports them.
#include "platform/frontend/video_encoder.h"
#include "tests/platform/temp_dir.h"
#include "tests/recording/video_reader.h"

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vpc::testing {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t msNs = 1'000'000;

RgbImage readPng(const std::string& path) {
    RgbImage image;
    int channels = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &image.width, &image.height, &channels, 3);
    if (pixels) image.rgb.assign(pixels, pixels + std::size_t(image.width) * image.height * 3);
    stbi_image_free(pixels);
    return image;
}

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The programs as a user runs them (each run a process of its own, as the programs keep
// state of their own between runs in one process).
struct Program {
    const char* path;
    std::vector<std::string> args;
};

Program demoProgram() {
    return {VPC_DEMO_PATH, {"--drive-c=" VPC_TEST_DATA_DIR}};
}

Program showpicProgram() {
    return {VPC_SHOWPIC_PATH, {}};
}

std::string shellQuoted(const std::string& arg) {
    std::string out = "'";
    for (char c : arg)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

int run(const Program& program, const std::vector<std::string>& args, std::string* err = nullptr) {
    TempDir logs;
    std::string command =
        VPC_RUN_PREFIX + shellQuoted(program.path) + " --headless --clock=12:00:00";
    for (const std::string& a : program.args)
        command += " " + shellQuoted(a);
    for (const std::string& a : args)
        command += " " + shellQuoted(a);
    command += " >/dev/null 2>" + shellQuoted(logs.file("err"));
    int status = std::system(command.c_str());
    if (err) *err = bytesOf(logs.file("err"));
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Virtual moments half a millisecond past a whole one (see frameFrom), each with its shot.
struct Moment {
    std::string time; // as --shot takes it
    uint64_t ns;
};

std::vector<Moment> moments(std::initializer_list<double> seconds) {
    std::vector<Moment> out;
    for (double s : seconds) {
        uint64_t ns = uint64_t(std::llround(s * 1000)) * msNs + msNs / 2;
        char text[32];
        std::snprintf(text, sizeof text, "%.4f", double(ns) / 1e9);
        out.push_back({text, ns});
    }
    return out;
}

std::vector<std::string> shotArgs(const TempDir& dir, const std::vector<Moment>& at) {
    std::vector<std::string> args;
    for (const Moment& m : at)
        args.push_back("--shot=" + m.time + ":" + dir.file("shot-" + m.time + ".png"));
    return args;
}

// Every video file of a recording: NAME.EXT, NAME-2.EXT, ...
std::vector<DecodedVideo> segmentsOf(const std::string& path, const std::string& extension) {
    std::vector<DecodedVideo> out;
    std::string stem = path.substr(0, path.size() - extension.size());
    for (int n = 1;; ++n) {
        std::string name = n == 1 ? path : stem + "-" + std::to_string(n) + extension;
        if (!fs::exists(name)) return out;
        out.push_back(decodeVideo(name));
        EXPECT_TRUE(out.back().ok) << out.back().error;
    }
}

// The frame shown at the moment, from whichever file holds that time.
const DecodedFrame* frameFromAny(const std::vector<DecodedVideo>& files, uint64_t ns,
                                 const DecodedVideo** from = nullptr) {
    const DecodedFrame* found = nullptr;
    for (const DecodedVideo& v : files) {
        if (v.frames.empty() || uint64_t(v.frames.front().pts * v.tickNs) > ns + uint64_t(v.tickNs))
            continue;
        if (const DecodedFrame* f = frameFrom(v, ns)) {
            found = f;
            if (from) *from = &v;
        }
    }
    return found;
}

// A retrace comes every 14.27 ms (70 Hz) or later: a frame sooner than this after a moment
// is of the first retrace at or after it.
constexpr uint64_t soonestRetraceNs = 13'700'000;

// The picture at each moment's retrace is its shot: the frame of that retrace, or the one
// before it that lasts on when the picture did not change there. Which one, the frame's
// time says (a frame soon after the moment is of its retrace; one later than a retrace
// after it is not).
void expectFramesAreTheShots(const TempDir& dir, const std::vector<DecodedVideo>& files,
                             const std::vector<Moment>& at) {
    for (const Moment& m : at) {
        const DecodedVideo* video = nullptr;
        const DecodedFrame* next = frameFromAny(files, m.ns, &video);
        RgbImage shot = readPng(dir.file("shot-" + m.time + ".png"));
        ASSERT_GT(shot.width, 0) << m.time;
        const DecodedFrame* before = nullptr;
        for (const DecodedVideo& v : files)
            for (const DecodedFrame& f : v.frames)
                if (uint64_t(f.pts * v.tickNs) < m.ns) before = &f;
        bool nextIsTheRetraces =
            next && uint64_t(next->pts * video->tickNs) < m.ns + soonestRetraceNs;
        bool nextMayBe = next && uint64_t(next->pts * video->tickNs) < m.ns + 2 * soonestRetraceNs;
        bool asNext = next && next->image.rgb == shot.rgb && next->image.width == shot.width;
        bool asBefore =
            before && before->image.rgb == shot.rgb && before->image.width == shot.width;
        if (nextIsTheRetraces)
            EXPECT_TRUE(asNext) << "the frame of the retrace at " << m.time << " is not the shot";
        else if (nextMayBe)
            EXPECT_TRUE(asNext || asBefore) << "no frame about " << m.time << " is the shot";
        else
            EXPECT_TRUE(asBefore) << "the frame lasting at " << m.time << " is not the shot";
    }
}

// Each GIF frame is a lossless frame shown within half a hundredth of its time (the one
// of its retrace, or the one before lasting on to it), and comes two hundredths or more
// after the frame before.
void expectGifFramesAreTheLosslessOnes(const std::vector<DecodedVideo>& gifs,
                                       const std::vector<DecodedVideo>& lossless) {
    ASSERT_EQ(gifs.size(), lossless.size());
    for (std::size_t s = 0; s < gifs.size(); ++s) {
        std::map<int64_t, const DecodedFrame*> byMs;
        for (const DecodedFrame& f : lossless[s].frames)
            byMs[f.pts * lossless[s].tickNs / int64_t(msNs)] = &f;
        ASSERT_FALSE(gifs[s].frames.empty());
        ASSERT_FALSE(byMs.empty());
        // A GIF's times start at its first frame: that of the first retrace, in hundredths.
        int64_t firstHundredth = (byMs.begin()->first + 5) / 10;
        for (const DecodedFrame& g : gifs[s].frames) {
            int64_t ms = (g.pts + firstHundredth) * 10;
            auto it = byMs.upper_bound(ms + 5);
            bool found = false;
            while (it != byMs.begin() && !found) {
                --it;
                found = g.image.rgb == it->second->image.rgb;
                if (it->first < ms - 5) break;
            }
            EXPECT_TRUE(found) << "the GIF frame at " << ms << " ms";
        }
        for (std::size_t i = 1; i < gifs[s].frames.size(); ++i)
            EXPECT_GE(gifs[s].frames[i].pts - gifs[s].frames[i - 1].pts, 2)
                << "delays of two hundredths or more";
    }
}

// The demo to its end (keys end the show at 20 s and the epilogue at 26 s): the show, its
// scroller and the epilogue in text mode, which goes on in a second file.
TEST(Recording, TheDemosFramesAreItsScreenshots) {
    TempDir dir;
    std::vector<Moment> at = moments({0.5, 3, 9.25, 15, 19.9, 20.5, 23, 25.9});
    std::vector<std::string> args = shotArgs(dir, at);
    args.push_back("--keys=20:Space,26:Enter");
    std::vector<std::string> mkv = args, gif = args;
    mkv.push_back("--record=" + dir.file("demo.mkv"));
    gif.push_back("--record=" + dir.file("demo.gif"));
    ASSERT_EQ(run(demoProgram(), mkv), 0);
    ASSERT_EQ(run(demoProgram(), gif), 0);
    std::vector<DecodedVideo> lossless = segmentsOf(dir.file("demo.mkv"), ".mkv");
    std::vector<DecodedVideo> gifs = segmentsOf(dir.file("demo.gif"), ".gif");
    ASSERT_EQ(lossless.size(), 2u) << "the show, then the epilogue in text mode";
    EXPECT_EQ(lossless[0].codec, "ffv1");
    EXPECT_EQ(lossless[0].width, 320);
    EXPECT_EQ(lossless[1].width, 720);
    EXPECT_EQ(lossless[1].height, 400);
    expectFramesAreTheShots(dir, lossless, at);
    expectGifFramesAreTheLosslessOnes(gifs, lossless);
    // Frames at the retraces, 70.09 Hz: a whole number of 14.27 ms apart.
    const DecodedVideo& show = lossless[0];
    for (std::size_t i = 1; i < show.frames.size(); ++i) {
        double gap = double(show.frames[i].pts - show.frames[i - 1].pts) / 14.268;
        ASSERT_NEAR(gap, std::round(gap), 0.1) << i;
        ASSERT_GE(gap, 0.9) << i;
    }
}

struct ShowpicCase {
    const char* machine;
};

void PrintTo(const ShowpicCase& c, std::ostream* out) {
    *out << c.machine;
}

class ShowpicRecording : public ::testing::TestWithParam<ShowpicCase> {};

// The viewer's picture faded in, held, faded out on Esc: every moment's frame is its shot.
// The delivered picture is for VGA: another adapter's is made by mkshowpic from it.
TEST_P(ShowpicRecording, FramesAreTheScreenshotsThroughTheFades) {
    TempDir dir;
    std::string machine = GetParam().machine;
    std::vector<Moment> at = moments({0.2, 0.7, 1.5, 2.5, 4, 5.5, 6.9});
    std::vector<std::string> args = shotArgs(dir, at);
    args.push_back("--machine=" + machine);
    if (machine != "vesa") {
#ifdef VPC_MKSHOWPIC_PATH
        std::string source = dir.file("source.png"), picture = dir.file("PIC.EXE");
        ASSERT_EQ(run(showpicProgram(), {"--shot=5:" + source, "--keys=6:Esc"}), 27);
        std::string make = std::string(VPC_RUN_PREFIX) + shellQuoted(VPC_MKSHOWPIC_PATH) +
                           " --target=" + machine + " -o " + shellQuoted(picture) + " " +
                           shellQuoted(source) + " >/dev/null";
        ASSERT_EQ(std::system(make.c_str()), 0) << make;
        args.push_back("--picture=" + picture);
#else
        GTEST_SKIP() << "no mkshowpic in this build";
#endif
    }
    args.push_back("--keys=7:Esc");
    std::vector<std::string> mkv = args, gif = args;
    mkv.push_back("--record=" + dir.file("pic.mkv"));
    gif.push_back("--record=" + dir.file("pic.gif"));
    int status = run(showpicProgram(), mkv);
    EXPECT_EQ(run(showpicProgram(), gif), status);
    std::vector<DecodedVideo> lossless = segmentsOf(dir.file("pic.mkv"), ".mkv");
    ASSERT_FALSE(lossless.empty());
    expectFramesAreTheShots(dir, lossless, at);
    expectGifFramesAreTheLosslessOnes(segmentsOf(dir.file("pic.gif"), ".gif"), lossless);
}

INSTANTIATE_TEST_SUITE_P(Machines, ShowpicRecording,
                         ::testing::Values(ShowpicCase{"vesa"}, ShowpicCase{"ega"},
                                           ShowpicCase{"cga"}, ShowpicCase{"hercules"}),
                         [](const auto& info) { return std::string(info.param.machine); });

// The same run twice gives the same file, byte for byte.
TEST(Recording, TheSameRunGivesTheSameBytes) {
    TempDir dir;
    for (const char* extension : {".mkv", ".gif"}) {
        std::string first = dir.file(std::string("a") + extension);
        std::string second = dir.file(std::string("b") + extension);
        ASSERT_EQ(run(demoProgram(), {"--until=4", "--record=" + first}), 124);
        ASSERT_EQ(run(demoProgram(), {"--until=4", "--record=" + second}), 124);
        std::string bytes = bytesOf(first);
        EXPECT_GT(bytes.size(), 1000u) << extension;
        EXPECT_TRUE(bytes == bytesOf(second)) << extension;
    }
}

// H.264 at three times the width of mode 13h, 4:3 (960 x 720), close to the shots scaled
// the same way; its length, as ffprobe gives it, that of the run within a frame.
TEST(Recording, H264IsCloseToTheShotsScaled) {
    TempDir dir;
    std::vector<Moment> at = moments({1, 3, 9.25, 15});
    std::vector<std::string> args = shotArgs(dir, at);
    args.push_back("--until=16");
    args.push_back("--record=" + dir.file("demo.mp4"));
    ASSERT_EQ(run(demoProgram(), args), 124);
    DecodedVideo video = decodeVideo(dir.file("demo.mp4"));
    ASSERT_TRUE(video.ok) << video.error;
    EXPECT_EQ(video.codec, "h264");
    EXPECT_EQ(video.width, 960);
    EXPECT_EQ(video.height, 720);
    EXPECT_NEAR(video.durationSeconds, 16.0, 0.015);
    for (const Moment& m : at) {
        const DecodedFrame* frame = frameFrom(video, m.ns);
        ASSERT_NE(frame, nullptr) << m.time;
        RgbImage shot = readPng(dir.file("shot-" + m.time + ".png")), scaled;
        scaleNearest(shot, {960, 720}, scaled);
        // As ffmpeg's psnr filter measures it: in the stream's YUV 4:2:0, so that what is
        // measured is the encoder's loss and not the chroma's subsampling itself (in RGB,
        // sharp coloured edges at three pixels a pixel come to some 36 dB).
        double db = psnr(frame->yuv, yuv420Of(scaled));
        RecordProperty("psnr_" + m.time, std::to_string(db));
        EXPECT_GE(db, 40.0) << m.time;
    }
}

// What ffprobe says of each format: the codec, the size and the length of the run to
// --record-until (within a frame).
TEST(Recording, EachFormatHasItsCodecSizeAndLength) {
    TempDir dir;
    const struct {
        const char* file;
        const char* scale;
        const char* codec;
        int width, height;
    } cases[] = {{"a.mkv", nullptr, "ffv1", 320, 200}, {"a.gif", nullptr, "gif", 320, 200},
                 {"a.mp4", nullptr, "h264", 960, 720}, {"a.webm", nullptr, "vp9", 960, 720},
                 {"b.mp4", "1", "h264", 320, 240},     {"b.mkv", "2", "ffv1", 640, 480}};
    for (const auto& c : cases) {
        std::vector<std::string> args{"--record=" + dir.file(c.file), "--record-until=2.5",
                                      "--until=3"};
        if (c.scale) args.push_back(std::string("--record-scale=") + c.scale);
        EXPECT_EQ(run(demoProgram(), args), 124) << c.file;
        DecodedVideo video = decodeVideo(dir.file(c.file));
        ASSERT_TRUE(video.ok) << video.error;
        EXPECT_EQ(video.codec, c.codec) << c.file;
        EXPECT_EQ(video.width, c.width) << c.file;
        EXPECT_EQ(video.height, c.height) << c.file;
        // A GIF's time starts at its first frame (the first retrace, 13 ms in).
        EXPECT_NEAR(video.durationSeconds, video.codec == "gif" ? 2.49 : 2.5, 0.03) << c.file;
    }
}

// Everything written into a FIFO, read by a thread of its own as it comes, until the
// writer closes it; a FIFO no writer ever opened gives nothing once finish() is called.
class FifoReader {
  public:
    explicit FifoReader(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK)), thread_([this] { readAll(); }) {}
    ~FifoReader() {
        if (thread_.joinable()) finish();
    }
    std::string finish() {
        done_ = true;
        thread_.join();
        ::close(fd_);
        return bytes_;
    }

  private:
    // Until a writer has come, poll() reports nothing: the end is its closing (a read of 0).
    void readAll() {
        char buffer[1 << 16];
        while (fd_ >= 0) {
            pollfd ready{fd_, POLLIN, 0};
            int events = ::poll(&ready, 1, 50);
            if (events == 0 && done_) return;
            if (events <= 0) continue;
            ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got == 0) return;
            if (got > 0) bytes_.append(buffer, std::size_t(got));
            if (got < 0 && errno != EAGAIN && errno != EINTR) return;
        }
    }

    int fd_;
    std::atomic<bool> done_{false};
    std::string bytes_;
    std::thread thread_;
};

// Into a FIFO (a pipe to a player or a streaming tool) every format is written as it is made,
// with no going back: an MP4 fragmented, Matroska and WebM without their index. Each decodes
// to the frames of the same run recorded into a file: as many, at the same times, the same
// pictures where the encoder is repeatable.
TEST(Recording, IntoAFifoEveryFormatDecodesToTheFramesOfAFile) {
    TempDir dir;
    const struct {
        const char* extension;
        bool samePictures; // VP9's threads are not held to repeat their bytes
    } cases[] = {{".mp4", true}, {".mkv", true}, {".gif", true}, {".webm", false}};
    for (const auto& c : cases) {
        std::string fifo = dir.file(std::string("pipe") + c.extension);
        std::string file = dir.file(std::string("file") + c.extension);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        std::vector<std::string> until{"--record-until=2.5", "--until=3"};
        FifoReader reader(fifo);
        std::vector<std::string> args = until;
        args.push_back("--record=" + fifo);
        std::string err;
        EXPECT_EQ(run(demoProgram(), args, &err), 124) << c.extension << ": " << err;
        std::string streamed = reader.finish();
        std::string copy = dir.file(std::string("streamed") + c.extension);
        std::ofstream(copy, std::ios::binary) << streamed;
        args = until;
        args.push_back("--record=" + file);
        ASSERT_EQ(run(demoProgram(), args), 124) << c.extension;

        DecodedVideo fromFifo = decodeVideo(copy), fromFile = decodeVideo(file);
        ASSERT_TRUE(fromFifo.ok) << fromFifo.error;
        ASSERT_TRUE(fromFile.ok) << fromFile.error;
        EXPECT_GT(fromFile.frames.size(), 50u) << c.extension;
        ASSERT_EQ(fromFifo.frames.size(), fromFile.frames.size()) << c.extension;
        EXPECT_EQ(fromFifo.tickNs, fromFile.tickNs) << c.extension;
        for (std::size_t i = 0; i < fromFile.frames.size(); ++i) {
            const DecodedFrame &a = fromFifo.frames[i], &b = fromFile.frames[i];
            EXPECT_EQ(a.pts, b.pts) << c.extension << " frame " << i;
            if (c.samePictures) {
                EXPECT_TRUE(a.image.rgb == b.image.rgb) << c.extension << " frame " << i;
            }
        }
    }
}

} // namespace
} // namespace vpc::testing

namespace vpc::testing {
namespace {

// `command` run by the shell in a child with a file-size limit; its exit status.
int runLimited(const std::string& command, rlim_t fileBytes) {
    pid_t child = fork();
    if (child == 0) {
        struct rlimit limit {
            fileBytes, fileBytes
        };
        setrlimit(RLIMIT_FSIZE, &limit);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::size_t filesIn(const fs::path& dir) {
    return std::size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// A recording that cannot be made is refused before the run, in one line: a name that asks
// for no known format or a misused option with a hint at --help (64), a place that cannot be
// written (73).
TEST(RecordingBadInput, IsRefusedBeforeTheRun) {
    TempDir dir;
    fs::create_directory(dir.file("taken.mkv"));
    const struct {
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {{"--record=" + dir.file("x.avi")}, 64, "must end in .mkv, .gif, .mp4 or .webm"},
        {{"--record=" + dir.file(".mkv")}, 64, "must end in"},
        {{"--record-scale=2"}, 64, "goes with --record=FILE"},
        {{"--record=" + dir.file("x.mp4"), "--record-scale=0"}, 64, "from 1 to 4"},
        {{"--record=" + dir.file("x.mp4"), "--record-until=soon"}, 64, "virtual seconds"},
        {{"--record=" + dir.file("none/x.mkv")}, 73, "No such file or directory"},
        {{"--record=" + dir.file("taken.mkv")}, 73, "it is a directory"},
    };
    for (const auto& c : cases) {
        std::string err;
        std::vector<std::string> args = c.args;
        args.push_back("--until=1");
        EXPECT_EQ(run(demoProgram(), args, &err), c.status) << c.args[0];
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        if (c.status == 73) {
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
            EXPECT_EQ(err.find("virtual second"), std::string::npos) << "refused before the run";
        }
    }
    EXPECT_EQ(filesIn(dir.path()), 1u) << "nothing made";
}

// A write that fails in the middle (a file-size limit, a full disk) ends the recording
// with a line naming the file; the run goes on to its end, then exits with 73; nothing of
// the recording is left (no file, no temporary).
TEST(RecordingBadInput, AWriteThatFailsEndsTheRecordingAndTheStatusSaysSo) {
    TempDir dir;
    std::string base = std::string(VPC_RUN_PREFIX) + shellQuoted(VPC_DEMO_PATH) +
                       " --headless --clock=12:00:00 --until=5 --drive-c=" VPC_TEST_DATA_DIR;
    std::string log = dir.file("err");
    EXPECT_EQ(runLimited(base + " --shot=4.9:" + shellQuoted(dir.file("end.png")) + " --record=" +
                             shellQuoted(dir.file("big.mkv")) + " >/dev/null 2>" + shellQuoted(log),
                         200'000),
              73);
    std::string err = bytesOf(log);
    EXPECT_NE(err.find("recording stopped at virtual second"), std::string::npos) << err;
    EXPECT_NE(err.find("File too large"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir.file("big.mkv")));
    EXPECT_TRUE(fs::exists(dir.file("end.png"))) << "the run went on";
    fs::remove(dir.file("end.png"));
    fs::remove(log);
    EXPECT_EQ(filesIn(dir.path()), 0u) << "no temporary left";

    fs::create_symlink("/dev/full", dir.file("full.gif"));
    EXPECT_EQ(run(demoProgram(), {"--until=2", "--record=" + dir.file("full.gif")}, &err), 73);
    EXPECT_NE(err.find("No space left on device"), std::string::npos) << err;
}

// SIGINT, SIGTERM and SIGHUP end the run as ever (130, 143, 129), and the recording is
// finished first: a file that plays to the last frame.
TEST(RecordingSignals, FinishTheFile) {
    TempDir dir;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        std::string file = dir.file("sig" + std::to_string(signal) + ".mkv");
        pid_t child = fork();
        if (child == 0) {
            std::string drive = "--drive-c=" VPC_TEST_DATA_DIR, record = "--record=" + file;
            int quiet = ::open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            execl(VPC_DEMO_PATH, "demo", "--headless", "--until=3600", drive.c_str(),
                  record.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // Once the recording is under way (its temporary has grown), the signal.
        for (int tries = 0; tries < 2000; ++tries) {
            bool growing = false;
            for (const auto& entry : fs::directory_iterator(dir.path()))
                growing |= entry.path().filename().string().starts_with(".sig") &&
                           fs::file_size(entry.path()) > 100'000;
            if (growing) break;
            usleep(5000);
        }
        kill(child, signal);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << signal;
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        DecodedVideo video = decodeVideo(file);
        ASSERT_TRUE(video.ok) << video.error;
        EXPECT_GT(video.frames.size(), 10u);
        EXPECT_GT(video.durationSeconds, 0.1);
    }
}

} // namespace
} // namespace vpc::testing
