// The decoder's confinement: a decoder planted in the test's copy of the decoder program
// tries, once the filter is in place, what no decoder may (open or read a file, run a
// program, reach the network, write to its input, start a process) or runs past its
// limits; each time the image is refused with status 65 and a reason, and nothing it tried
// happened.
#include "old_format_files.h"
#include "platform/files/whole_file.h"
#include "tools/mkshowpic/decoder.h"
#include "tools/mkshowpic/mkshowpic.h"

#include "tests/platform/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace showpic::testing {
namespace {

using namespace old_formats;

// The planted decoder for the test's life; the installed one again after it.
class Planted : public ::testing::Test {
  protected:
    void SetUp() override { mkshowpic::useDecoder(PLANTED_DECODER_PATH, {2, 64 << 20}); }
    void TearDown() override { mkshowpic::useDecoder(""); }

    // A BMP that decodes, with the planted decoder's order after its pixels.
    static Bytes imageWith(const std::string& order) {
        Bytes file = bmpFile(trueColourImage(8, 4), {24});
        if (!order.empty()) append(file, "PLANTED " + order);
        return file;
    }
};

TEST_F(Planted, WithoutAnOrderTheImageIsDecoded) {
    std::string error;
    std::optional<mkshowpic::RgbaImage> image = mkshowpic::decodeImage(imageWith(""), {}, error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width, 8);
}

TEST_F(Planted, WhatTheFilterForbidsEndsTheDecoderAndIsRefused) {
    vpc::testing::TempDir dir;
    const std::string made = dir.file("made-by-the-decoder");
    struct Case {
        const char* what;
        std::string order;
        const char* reason;
    };
    const Case cases[] = {
        {"a file opened to write", "open " + made, "was stopped"},
        {"a file opened to read", "read /etc/passwd", "was stopped"},
        {"a program run", "exec touch " + made, "was stopped"},
        {"a socket", "socket", "was stopped"},
        {"a write to its input", "write", "was stopped"},
        {"a process started", "fork", "was stopped"},
        {"more memory than its limit", "memory", "needs more than 64 MB"},
        {"more processor time than its limit", "spin", "more than 2 s of processor time"},
    };
    for (const Case& c : cases) {
        std::string input = dir.file("in.bmp"), output = dir.file("OUT.EXE"), error;
        ASSERT_TRUE(vpc::replaceFile(input, imageWith(c.order), false, error));
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(mkshowpic::runMkshowpic({"-o", output, input}), mkshowpic::badImageExit)
            << c.what;
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.rfind("mkshowpic: " + input + ": not an image mkshowpic can read (", 0), 0u)
            << c.what << ": " << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << c.what << ": " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
        EXPECT_FALSE(std::filesystem::exists(made)) << c.what;
        EXPECT_FALSE(std::filesystem::exists(output)) << c.what;
    }
}

} // namespace
} // namespace showpic::testing
