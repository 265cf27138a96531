#include "tools/mkshowpic/confine.h"

#include <fcntl.h>
#include <linux/sched.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

namespace mkshowpic {

namespace {

// The process's mapped address space now (VmSize), in bytes; 0 when it cannot be read.
uint64_t mappedBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0)
            return std::strtoull(line.c_str() + 7, nullptr, 10) << 10;
    return 0;
}

// The hard limit of processor time a second past the soft one: SIGXCPU ends the process
// first, so that its parent can say why.
bool setLimit(int resource, rlim_t value, std::string& error) {
    rlimit limit{value, resource == RLIMIT_CPU ? value + 1 : value};
    if (setrlimit(resource, &limit) == 0) return true;
    error = std::string("cannot limit the decoder: ") + std::strerror(errno);
    return false;
}

// Argument comparisons, every field given (the library's macros leave one to the compiler).
scmp_arg_cmp equal(unsigned arg, scmp_datum_t value) {
    return {arg, SCMP_CMP_EQ, value, 0};
}
scmp_arg_cmp masked(unsigned arg, scmp_datum_t mask, scmp_datum_t value) {
    return {arg, SCMP_CMP_MASKED_EQ, mask, value};
}

struct Release {
    void operator()(scmp_filter_ctx filter) const { seccomp_release(filter); }
};

// What decoding needs: memory, threads of this process, time, signals to itself, reading
// the descriptors it has, writing the result and messages. Anything else kills the process.
bool installFilter(int resultFd, std::string& error) {
    std::unique_ptr<void, Release> filter(seccomp_init(SCMP_ACT_KILL_PROCESS));
    if (!filter) {
        error = "cannot confine the decoder (seccomp)";
        return false;
    }
    scmp_filter_ctx f = filter.get();
    const int allowed[] = {SCMP_SYS(read),
                           SCMP_SYS(pread64),
                           SCMP_SYS(readv),
                           SCMP_SYS(lseek),
                           SCMP_SYS(close),
                           SCMP_SYS(fstat),
                           SCMP_SYS(mmap),
                           SCMP_SYS(munmap),
                           SCMP_SYS(mremap),
                           SCMP_SYS(mprotect),
                           SCMP_SYS(madvise),
                           SCMP_SYS(brk),
                           SCMP_SYS(futex),
                           SCMP_SYS(set_robust_list),
                           SCMP_SYS(rseq),
                           SCMP_SYS(rt_sigaction),
                           SCMP_SYS(rt_sigprocmask),
                           SCMP_SYS(rt_sigreturn),
                           SCMP_SYS(sigaltstack),
                           SCMP_SYS(getpid),
                           SCMP_SYS(gettid),
                           SCMP_SYS(sched_yield),
                           SCMP_SYS(sched_getaffinity),
                           SCMP_SYS(getrandom),
                           SCMP_SYS(clock_gettime),
                           SCMP_SYS(clock_getres),
                           SCMP_SYS(gettimeofday),
                           SCMP_SYS(nanosleep),
                           SCMP_SYS(clock_nanosleep),
                           SCMP_SYS(getrusage),
                           SCMP_SYS(times),
                           SCMP_SYS(sysinfo),
                           SCMP_SYS(exit),
                           SCMP_SYS(exit_group)};
    bool built = true;
    for (int call : allowed)
        built = built && seccomp_rule_add(f, SCMP_ACT_ALLOW, call, 0) == 0;
    // Writes to the result and standard error only.
    for (int fd : {resultFd, STDERR_FILENO})
        for (int call : {SCMP_SYS(write), SCMP_SYS(writev)})
            built = built &&
                    seccomp_rule_add(f, SCMP_ACT_ALLOW, call, 1, equal(0, scmp_datum_t(fd))) == 0;
    // A status of a descriptor it has (glibc's fstat); a path's is answered "no such file"
    // (ImageMagick looks for a file named as the coder's prefix).
    built = built && seccomp_rule_add(f, SCMP_ACT_ALLOW, SCMP_SYS(newfstatat), 1,
                                      masked(3, AT_EMPTY_PATH, AT_EMPTY_PATH)) == 0;
    built = built && seccomp_rule_add(f, SCMP_ACT_ERRNO(ENOENT), SCMP_SYS(newfstatat), 1,
                                      masked(3, AT_EMPTY_PATH, 0)) == 0;
    for (int call :
         {SCMP_SYS(stat), SCMP_SYS(lstat), SCMP_SYS(statx), SCMP_SYS(access), SCMP_SYS(faccessat),
          SCMP_SYS(faccessat2), SCMP_SYS(readlink), SCMP_SYS(readlinkat)})
        built = built && seccomp_rule_add(f, SCMP_ACT_ERRNO(ENOENT), call, 0) == 0;
    // Threads, not processes; clone3's flags lie in memory the filter cannot see, so glibc
    // is told it is not there and falls back to clone.
    built = built && seccomp_rule_add(f, SCMP_ACT_ALLOW, SCMP_SYS(clone), 1,
                                      masked(0, CLONE_THREAD, CLONE_THREAD)) == 0;
    built = built && seccomp_rule_add(f, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) == 0;
    // Its limits read, never raised; a signal to itself (abort) only.
    built = built && seccomp_rule_add(f, SCMP_ACT_ALLOW, SCMP_SYS(prlimit64), 1, equal(2, 0)) == 0;
    built = built && seccomp_rule_add(f, SCMP_ACT_ALLOW, SCMP_SYS(tgkill), 1,
                                      equal(0, scmp_datum_t(getpid()))) == 0;
    // A thread's name (glib names its threads).
    built = built &&
            seccomp_rule_add(f, SCMP_ACT_ALLOW, SCMP_SYS(prctl), 1, equal(0, PR_SET_NAME)) == 0;
    // A terminal's questions (isatty) are answered no.
    built = built && seccomp_rule_add(f, SCMP_ACT_ERRNO(ENOTTY), SCMP_SYS(ioctl), 0) == 0;
    if (!built || prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || seccomp_load(f) != 0) {
        error = "cannot confine the decoder (seccomp)";
        return false;
    }
    return true;
}

} // namespace

bool confineToDecoding(int resultFd, const DecoderLimits& limits, std::string& error) {
    const uint64_t mapped = mappedBytes();
    if (mapped == 0) {
        error = "cannot limit the decoder: its memory cannot be read";
        return false;
    }
    return setLimit(RLIMIT_CORE, 0, error) && setLimit(RLIMIT_FSIZE, 0, error) &&
           setLimit(RLIMIT_CPU, rlim_t(limits.cpuSeconds), error) &&
           setLimit(RLIMIT_AS, rlim_t(mapped + limits.memoryBytes), error) &&
           installFilter(resultFd, error);
}

} // namespace mkshowpic
