// decodeImage: the image handed to mkshowpic-decode and its pixels taken back, every size
// checked against what the options could make before it is believed.
#include "tools/mkshowpic/decoder.h"
#include "platform/files/descriptor_io.h"

#include "tools/mkshowpic/fit.h"
#include "tools/mkshowpic/sniff.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

namespace mkshowpic {

namespace {

// Empty until useDecoder names a program; findDecoder then looks beside the running executable
// instead.
std::string chosenDecoder;
// Sent to the decoder on its command line and quoted again in endReason's messages, so both speak
// of the same limits.
DecoderLimits chosenLimits;

// Beside the program in the build tree, or where the installation put it.
std::string findDecoder() {
    if (!chosenDecoder.empty()) return chosenDecoder;
    std::error_code failure;
    // The link gives the running executable's real path, so the search depends neither on the
    // working directory nor on how the program was called.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failure);
    if (failure) return "";
    // The build tree's place is tried first, and the first candidate that may be executed wins.
    // lexically_normal folds any ".." by text alone.
    for (const char* relative : {"mkshowpic-decode", MKSHOWPIC_DECODER_FROM_BIN}) {
        std::filesystem::path program = (self.parent_path() / relative).lexically_normal();
        if (access(program.c_str(), X_OK) == 0) return program.string();
    }
    return "";
}

// The image in a memory file the decoder reads as its standard input; -1 when none can be
// made.
int imageFile(std::span<const uint8_t> bytes) {
    int fd = memfd_create("mkshowpic-image", MFD_CLOEXEC);
    if (fd < 0) return -1;
    // Writing leaves the offset at the end, and the child's descriptor shares that offset: without
    // the seek back to 0 its first read would find no bytes.
    if (!vpc::writeAll(fd, bytes.data(), bytes.size()) || lseek(fd, 0, SEEK_SET) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// What the decoder sent: its pixels, its refusal (`error`), or nothing whole (`complete`
// false: its end says why).
std::optional<RgbaImage> readReply(int fd, const MakeOptions& options, std::string& error,
                                   bool& complete) {
    complete = false;
    DecoderReply reply;
    // The header is read as the raw bytes of the struct, so both programs must be built with the
    // same DecoderReply.
    if (!vpc::readAll(fd, &reply, sizeof reply) || std::memcmp(reply.magic, "MKSD", 4) != 0)
        return std::nullopt;
    if (reply.status != 0) {
        // In a refusal `width` is the length of the reason. The decoder cuts reasons to 4096
        // bytes, so a greater length is not believed and nothing is allocated for it.
        if (reply.width > 4096) return std::nullopt;
        error.assign(reply.width, '\0');
        complete = vpc::readAll(fd, error.data(), error.size());
        return std::nullopt;
    }
    // The sides are bounded before the casts to int, and the product is taken in 64 bits. All of
    // this comes before the pixel buffer is sized from these numbers. A reason that sourceFits
    // leaves in `error` is reported in place of endReason's.
    if (reply.width < 1 || reply.height < 1 || reply.width > 32767 || reply.height > 32767 ||
        uint64_t(reply.width) * reply.height > maxDecodedPixels ||
        !sourceFits(int(reply.width), int(reply.height), options, error))
        return std::nullopt;
    RgbaImage image{int(reply.width), int(reply.height), {}};
    const std::size_t lineBytes = std::size_t(reply.width) * 3;
    image.rgba.resize(std::size_t(reply.width) * reply.height * 4);
    std::vector<uint8_t> line(lineBytes);
    uint8_t* out = image.rgba.data();
    // Rows are taken one at a time and widened from three bytes a pixel to four with alpha 255: 10
    // 20 30 becomes 10 20 30 255. A pipe that ends within a row discards the whole picture.
    for (uint32_t y = 0; y < reply.height; ++y) {
        if (!vpc::readAll(fd, line.data(), lineBytes)) return std::nullopt;
        for (std::size_t x = 0; x < reply.width; ++x, out += 4) {
            std::memcpy(out, &line[x * 3], 3);
            out[3] = 255;
        }
    }
    uint8_t more;
    // This read returns 0 only once every write end of the pipe is closed, so it waits for the
    // decoder to finish as well as catching surplus bytes.
    complete = read(fd, &more, 1) == 0; // and nothing after the pixels
    return complete ? std::optional(std::move(image)) : std::nullopt;
}

// Why a decoder that sent nothing whole ended.
std::string endReason(int status) {
    const std::string refused = "not an image mkshowpic can read (";
    // 127 is what startDecoder's child exits with when its descriptors cannot be set up or execve
    // fails.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        return "the image decoder cannot be run (" + findDecoder() + ")";
    if (!WIFSIGNALED(status)) return refused + "its decoder sent no whole reply)";
    int signal = WTERMSIG(status);
    if (signal == SIGSYS)
        return refused + "its decoder tried what decoding does not need and was stopped)";
    if (signal == SIGXCPU || signal == SIGKILL)
        return refused + "decoding it took more than " + std::to_string(chosenLimits.cpuSeconds) +
               " s of processor time)";
    const char* name = sigdescr_np(signal);
    return refused + "its decoder ended on signal " + std::to_string(signal) + " (" +
           (name ? name : "unknown") + "): a damaged file, or one that needs more than " +
           std::to_string(chosenLimits.memoryBytes >> 20) + " MB to decode)";
}

// Returns the child's pid, or -1 with errno from fork. The caller keeps ownership of both
// descriptors.
pid_t startDecoder(const std::string& program, int image, int result, const MakeOptions& options) {
    std::vector<std::string> args = decoderArguments(options, chosenLimits);
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    // The pointers lead into the strings of `args`, which must not change or grow from here until
    // execve.
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // The setting outlasts execve, so a decoder does not run on after its parent has died.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The copies made by dup2 stay open across execve, while the close-on-exec originals go.
        // The decoder therefore gets the image as standard input and the pipe as standard output.
        if (dup2(image, STDIN_FILENO) >= 0 && dup2(result, STDOUT_FILENO) >= 0)
            execve(program.c_str(), argv.data(), const_cast<char**>(decoderEnvironment));
        // _exit rather than exit: the child must not flush the parent's buffered output or run its
        // exit handlers.
        _exit(127);
    }
    return pid;
}

} // namespace

// A plain environment: no locale's message catalogues to open, a time zone read once (an
// unset one is looked for again at each local time), one thread in ImageMagick's loops, few
// malloc arenas (each reserves address space).
const char* const decoderEnvironment[] = {
    "LC_ALL=C", "TZ=UTC", "MALLOC_ARENA_MAX=2", "OMP_NUM_THREADS=1", "MAGICK_THREAD_LIMIT=1",
    nullptr};

void useDecoder(const std::string& program, const DecoderLimits& limits) {
    chosenDecoder = program;
    chosenLimits = limits;
}

// The order here is the one readDecoderArguments reads by position, so the two must change
// together.
std::vector<std::string> decoderArguments(const MakeOptions& options, const DecoderLimits& limits) {
    // Six hex digits and the terminator: 255, 128, 0 gives "ff8000".
    char background[8];
    std::snprintf(background, sizeof background, "%02x%02x%02x", options.background.r,
                  options.background.g, options.background.b);
    // Memory travels in whole megabytes: 224 << 20 bytes is sent as "224", and any remainder below
    // a megabyte is dropped.
    return {std::to_string(options.bitsPerPixel), std::to_string(int(options.encoding)),
            std::to_string(int(options.target)),  std::to_string(int(options.fit)),
            options.squarePixels ? "1" : "0",     background,
            std::to_string(limits.cpuSeconds),    std::to_string(limits.memoryBytes >> 20)};
}

bool readDecoderArguments(int argc, char** argv, MakeOptions& options, DecoderLimits& limits) {
    // The program's name and the eight arguments.
    if (argc != 9) return false;
    // Takes an argument only if it is a number to its last character: "12x" stops at the x, and an
    // empty string is refused by its first character.
    auto number = [&](int i, long low, long high, long& value) {
        char* end = nullptr;
        value = std::strtol(argv[i], &end, 10);
        return *argv[i] && !*end && value >= low && value <= high;
    };
    long bits, encoding, target, fit, square, cpu, memory;
    char* end = nullptr;
    unsigned long rgb = std::strtoul(argv[6], &end, 16);
    // The ranges keep the casts to the enumerations below within bounds; a new enumerator needs
    // its upper bound raised here. `options` and `limits` stay untouched on failure.
    if (!number(1, 1, 8, bits) || !number(2, 0, 2, encoding) || !number(3, 0, 6, target) ||
        !number(4, 0, 2, fit) || !number(5, 0, 1, square) || std::strlen(argv[6]) != 6 || *end ||
        !number(7, 1, 3600, cpu) || !number(8, 16, 65536, memory))
        return false;
    options.bitsPerPixel = int(bits);
    options.encoding = Encoding(encoding);
    options.target = Target(target);
    options.fit = Fit(fit);
    options.squarePixels = square == 1;
    // The casts keep the low byte of each shift: ff8000 gives ff, 80 and 00.
    options.background = {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)};
    limits.cpuSeconds = int(cpu);
    limits.memoryBytes = uint64_t(memory) << 20;
    return true;
}

std::optional<RgbaImage> decodeImage(std::span<const uint8_t> bytes, const MakeOptions& options,
                                     std::string& error) {
    if (sniffImage(bytes).format == ImageFormat::unknown) {
        error = std::string("not an image mkshowpic can read (") + readableFormats + ")";
        return std::nullopt;
    }
    const std::string program = findDecoder();
    if (program.empty()) {
        error = "mkshowpic's image decoder (mkshowpic-decode) is not installed beside it";
        return std::nullopt;
    }
    int image = imageFile(bytes), result[2] = {-1, -1};
    if (image < 0 || pipe2(result, O_CLOEXEC) != 0) {
        error = std::string("cannot hand the image to its decoder: ") + std::strerror(errno);
        if (image >= 0) close(image);
        return std::nullopt;
    }
    pid_t pid = startDecoder(program, image, result[1], options);
    // Kept at once, because the closes below may change errno.
    int started = errno;
    close(image);
    // The parent's own write end must go before reading, or readReply would never see the pipe
    // end.
    close(result[1]);
    if (pid < 0) {
        close(result[0]);
        error = std::string("cannot start the image decoder: ") + std::strerror(started);
        return std::nullopt;
    }
    bool complete = false;
    std::optional<RgbaImage> decoded = readReply(result[0], options, error, complete);
    close(result[0]);
    // A decoder still running after an unusable reply would hold up the wait below. Until that
    // wait the pid cannot be reused, even if the child has already ended.
    if (!complete) kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A whole reply settles the result, pixels or refusal, whatever the exit status.
    if (complete) return decoded;
    // A reason already found is kept; the exit status explains only what is left, so `error`
    // should be empty when decodeImage is called.
    if (error.empty()) error = endReason(status);
    return std::nullopt;
}

} // namespace mkshowpic
