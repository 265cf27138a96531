// Images are decoded in a process of their own (the program mkshowpic-decode, run for each
// image), confined to what decoding needs: the decoders of outside files are not made for
// hostile ones, and a fault, a forbidden system call or a limit there ends that process
// alone, as a refusal of the image. The image goes to it in a memory file, its pixels come
// back through a pipe, their size checked.
#pragma once

#include "tools/mkshowpic/confine.h"
#include "tools/mkshowpic/mkshowpic.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mkshowpic {

// The decoder's command line after the program: the options that decoding reads and the
// limits, as decodeImage passes them and the decoder reads them back.
std::vector<std::string> decoderArguments(const MakeOptions& options, const DecoderLimits& limits);
bool readDecoderArguments(int argc, char** argv, MakeOptions& options, DecoderLimits& limits);

// The decoder's whole environment, ended by a null pointer.
extern const char* const decoderEnvironment[];

// What the decoder writes back: this header, then the pixels (width x height x 3 bytes of
// RGB, rows top first) or a refusal's reason.
struct DecoderReply {
    char magic[4] = {'M', 'K', 'S', 'D'};
    uint32_t status = 0; // 0: pixels; else the refusal's exit status
    uint32_t width = 0;  // or the reason's length
    uint32_t height = 0;
};

// For tests: the decoder program decodeImage runs and its limits (an empty program: the one
// installed beside mkshowpic, with the usual limits).
void useDecoder(const std::string& program, const DecoderLimits& limits = {});

// The decoder program's whole run, from its command line to its exit. `afterConfinement`,
// if given, gets the image once the filter is in place and before it is decoded: where the
// confinement's test plants a decoder that tries what the filter forbids.
using AfterConfinement = void (*)(const std::vector<uint8_t>& image);
int runDecoder(int argc, char** argv, AfterConfinement afterConfinement = nullptr);

} // namespace mkshowpic
