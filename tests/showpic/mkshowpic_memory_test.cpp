// mkshowpic's memory: a PNG of 9999 x 9999 16-bit RGBA pixels in 0.8 MB (800 MB of pixel
// data) fitted to a screen is made smaller as it is read, and the whole conversion runs
// within 300 MB, held to it in a process whose address space is limited; a large WebP is
// decoded smaller by libwebp within the decoder's limit, which its whole decoding passes;
// a HEIF image too large for the decoder's memory is refused saying so.
#include "platform/files/whole_file.h"
#include "tools/mkshowpic/decoder.h"
#include "tools/mkshowpic/fit.h"

#include "tests/platform/temp_dir.h"
#include "tests/showpic/huge_png.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vips/vips.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace showpic::testing {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(Memory, AHugePngFittedToAScreenIsMadeInLittleMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow memory takes terabytes of address space";
#endif
    vpc::testing::TempDir dir;
    const std::string input = dir.file("huge.png"), output = dir.file("HUGE.EXE");
    std::string error;
    const Bytes png = hugePng();
    ASSERT_LT(png.size(), 1u << 20);
    ASSERT_TRUE(vpc::replaceFile(input, png, false, error)) << error;
    constexpr rlim_t addressSpace = rlim_t(1) << 30;
    pid_t pid = fork();
    if (pid == 0) {
        rlimit limit{addressSpace, addressSpace};
        setrlimit(RLIMIT_AS, &limit);
        execl(MKSHOWPIC_PATH, "mkshowpic", "--target=vga", "-o", output.c_str(), input.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    rusage usage{};
    ASSERT_EQ(wait4(pid, &status, 0, &usage), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(std::filesystem::exists(output));
    // The larger of mkshowpic's peak and its decoder's.
    const long peakMegabytes = usage.ru_maxrss / 1024;
    RecordProperty("peak_megabytes", std::to_string(peakMegabytes));
    std::printf("peak resident memory: %ld MB\n", peakMegabytes);
    EXPECT_LT(peakMegabytes, 300);
}

// A square of smooth gradients under a fine texture, as a photograph has, saved by libvips
// in the format its suffix names (with the saver's options).
Bytes photograph(int side, const char* suffix) {
    Bytes rgb;
    rgb.reserve(std::size_t(side) * std::size_t(side) * 3);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const float texture = 10 * std::sin(float(x) * 0.7f) * std::cos(float(y) * 0.45f);
            rgb.push_back(uint8_t(40 + 180 * x / side + texture));
            rgb.push_back(uint8_t(60 + 150 * y / side + texture));
            rgb.push_back(uint8_t(200 - 150 * (x + y) / (2 * side) + texture));
        }
    if (VIPS_INIT("mkshowpic_memory_test") != 0) return {};
    VipsImage* image =
        vips_image_new_from_memory(rgb.data(), rgb.size(), side, side, 3, VIPS_FORMAT_UCHAR);
    void* buffer = nullptr;
    std::size_t length = 0;
    Bytes out;
    if (image && vips_image_write_to_buffer(image, suffix, &buffer, &length, nullptr) == 0) {
        out.assign(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + length);
        g_free(buffer);
    }
    if (image) g_object_unref(image);
    vips_error_clear();
    return out;
}

// 6000 x 6000 pixels, 36 million: shrunk by 2 as libwebp decodes them, to 3000 x 3000, in
// the decoder's 224 MB of address space. Read 1:1 and shrunk after (its canvas, its pixels
// and libvips' copy: some 550 MB past the decoder's start) it was refused.
TEST(Memory, ALargeWebpIsDecodedSmallerWithinTheDecodersLimit) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow memory takes terabytes of address space";
#endif
    const Bytes webp = photograph(6000, ".webp[Q=80,effort=0]");
    ASSERT_FALSE(webp.empty()) << "libvips could not save a WebP";
    mkshowpic::MakeOptions options;
    options.target = mkshowpic::Target::vesa;
    std::string error;
    std::optional<mkshowpic::RgbaImage> image = mkshowpic::decodeImage(webp, options, error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width, 3000);
    EXPECT_EQ(image->height, 3000);
    // Each pixel the mean of its 2 x 2 box: the gradients as they were, the texture halved.
    for (auto [x, y] : {std::pair{100, 100}, std::pair{1500, 2200}, std::pair{2900, 600}}) {
        const uint8_t* p = &image->rgba[(std::size_t(y) * 3000 + std::size_t(x)) * 4];
        EXPECT_NEAR(p[0], 40 + 180 * x / 3000, 14) << x << "," << y;
        EXPECT_NEAR(p[1], 60 + 150 * y / 3000, 14) << x << "," << y;
        EXPECT_NEAR(p[2], 200 - 150 * (x + y) / 6000, 14) << x << "," << y;
    }
}

// libheif decodes a HEIF or AVIF image whole (it has no way to decode less of it or
// smaller): one whose planes alone pass the decoder's memory is refused before it is
// decoded, one that runs out of it on the way is refused when it does, both saying so.
TEST(Memory, AHeifImageTooLargeForTheDecodersMemoryIsRefusedSayingSo) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow memory takes terabytes of address space";
#endif
    struct Case {
        const char* what;
        int side;
        uint64_t memoryMegabytes;
    };
    for (const Case& c : {Case{"its planes beyond the limit", 2048, 16},
                          Case{"running out on the way", 6000, 224}}) {
        SCOPED_TRACE(c.what);
        const Bytes avif = photograph(c.side, ".avif[Q=50,effort=0,compression=av1]");
        ASSERT_FALSE(avif.empty()) << "libvips could not save an AVIF";
        mkshowpic::useDecoder("", {60, c.memoryMegabytes << 20});
        mkshowpic::MakeOptions options;
        options.target = mkshowpic::Target::vesa;
        std::string error;
        EXPECT_FALSE(mkshowpic::decodeImage(avif, options, error));
        mkshowpic::useDecoder("");
        const std::string size = std::to_string(c.side) + " x " + std::to_string(c.side);
        EXPECT_EQ(error, "not an image mkshowpic can read (a HEIF or AVIF image is decoded "
                         "whole, and its " +
                             size + " pixels need more than the " +
                             std::to_string(c.memoryMegabytes) + " MB that decoding may take)");
    }
}

} // namespace
} // namespace showpic::testing
