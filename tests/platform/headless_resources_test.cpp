// A whole headless run as its own process: it must stay small.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(HeadlessRun, PeakResidentMemoryStaysUnder64Megabytes) {
    // pccheck is built next to this test program.
    std::string program =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "pccheck").string();
    ASSERT_TRUE(std::filesystem::is_regular_file(program)) << program;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Through the shell when a cross build's emulator runs it; exec keeps the process.
        std::string command = std::string("exec ") + VPC_RUN_PREFIX + "'" + program +
                              "' --headless --keys=2:x --clock=10:00:00";
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    ASSERT_EQ(wait4(child, &status, 0, &usage), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_LT(usage.ru_maxrss, 64 * 1024) << "kilobytes";
}

} // namespace
