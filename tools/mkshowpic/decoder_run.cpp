// The run of mkshowpic-decode (decoder_main.cpp): one image decoded, confined. The image is
// standard input (a memory file), its decoded pixels or the reason it is refused go to
// standard output (a pipe), as decoder.h says.
#include "platform/files/descriptor_io.h"
#include "tools/mkshowpic/confine.h"
#include "tools/mkshowpic/decoder.h"
#include "tools/mkshowpic/import.h"

#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <memory>

namespace mkshowpic {

namespace {

[[noreturn]] void refuse(int status, const std::string& reason) {
    DecoderReply reply;
    reply.status = uint32_t(status);
    reply.width = uint32_t(std::min<std::size_t>(reason.size(), 4096));
    vpc::writeAll(STDOUT_FILENO, &reply, sizeof reply);
    vpc::writeAll(STDOUT_FILENO, reason.data(), reply.width);
    _exit(0);
}

std::vector<uint8_t> readImage() {
    struct stat info {};
    std::vector<uint8_t> bytes;
    if (fstat(STDIN_FILENO, &info) != 0 || info.st_size < 0 ||
        uint64_t(info.st_size) > maxInputBytes)
        refuse(noInputExit, "the image cannot be read");
    bytes.resize(std::size_t(info.st_size));
    for (std::size_t at = 0; at < bytes.size();) {
        ssize_t n = read(STDIN_FILENO, bytes.data() + at, bytes.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) refuse(noInputExit, "the image cannot be read");
        at += std::size_t(n);
    }
    return bytes;
}

} // namespace

int runDecoder(int argc, char** argv, AfterConfinement afterConfinement) {
    // A thread's heap is never shrunk: glibc opens a file under /proc the first time it
    // shrinks one, which the filter would end the decoder for. The decoder lives for one
    // image; what it frees is used again or goes with it.
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    MakeOptions options;
    DecoderLimits limits;
    if (!readDecoderArguments(argc, argv, options, limits)) return usageExit;
    const std::vector<uint8_t> bytes = readImage();
    limitDecodingMemory(limits.memoryBytes);
    const Sniffed sniffed = sniffImage(bytes);
    startImageLibraryFor(sniffed.format);
    if (!startImageLibrary()) refuse(badImageExit, "the image library cannot start");
    prepareToDecode(sniffed.format);
    tzset(); // colour profiles are dated
    std::string error;
    // Everything this process opens is open now: from here on it reads and writes what it
    // has, and decodes.
    if (!confineToDecoding(STDOUT_FILENO, limits, error)) refuse(badImageExit, error);
    if (afterConfinement) afterConfinement(bytes);
    struct Unref {
        void operator()(VipsImage* image) const { g_object_unref(image); }
    };
    std::unique_ptr<VipsImage, Unref> image(decodeToRgb(bytes, options, error));
    if (!image) refuse(badImageExit, error);
    DecoderReply reply;
    reply.width = uint32_t(vips_image_get_width(image.get()));
    reply.height = uint32_t(vips_image_get_height(image.get()));
    bool sent = vpc::writeAll(STDOUT_FILENO, &reply, sizeof reply) &&
                vpc::writeAll(STDOUT_FILENO, VIPS_IMAGE_ADDR(image.get(), 0, 0),
                              std::size_t(reply.width) * reply.height * 3);
    // No library's cleaning up at exit: it might want what the filter forbids.
    _exit(sent ? 0 : 1);
}

} // namespace mkshowpic
