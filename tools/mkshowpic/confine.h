// The decoder's process confined to what decoding needs, once the image is read and the
// decoder's modules are loaded: memory, threads, time, writing its result and messages,
// and nothing else. A decoder that tries to open a file, run a program, reach a network or
// write anywhere else is killed by SIGSYS.
#pragma once

#include <cstdint>
#include <string>

namespace mkshowpic {

struct DecoderLimits {
    int cpuSeconds = 60;                        // processor time (RLIMIT_CPU)
    uint64_t memoryBytes = uint64_t(224) << 20; // address space beyond what is mapped now
};

// Sets the limits (the address space to what is mapped now and `memoryBytes` more) and
// installs the system call filter: writes only to `resultFd` and standard error. False
// with the reason when the kernel or the library will not.
bool confineToDecoding(int resultFd, const DecoderLimits& limits, std::string& error);

} // namespace mkshowpic
