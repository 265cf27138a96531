// mkshowpic's memory: a PNG of 9999 x 9999 16-bit RGBA pixels in 0.8 MB (800 MB of pixel
// data) fitted to a screen is made smaller as it is read, and the whole conversion runs
// within 300 MB, held to it in a process whose address space is limited.
#include "platform/files/whole_file.h"

#include "tests/platform/temp_dir.h"
#include "tests/showpic/huge_png.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

} // namespace
} // namespace showpic::testing
