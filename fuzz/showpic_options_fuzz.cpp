// The viewer's command line: any DOS command tail, read by ParseCommandLine from the
// program segment prefix, ends in settings of their ranges or in a normal end through DOS,
// and never reads a byte of the PSP after the tail's closing CR.
#include "fuzz/fuzz_pc.h"
#include "picture/picture_file.h"
#include "picture/viewer_area.h"
#include "platform/dos/dos.h"
#include "showpic/adapters.h"
#include "showpic/options.h"
#include "showpic/picture.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr uint16_t pspParagraphs = 0x10;
constexpr uint16_t tailLengthOffset = 0x80;

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz: %s\n", what);
        std::abort();
    }
}

const std::vector<uint8_t>& pictureOf(int bits) {
    static std::vector<uint8_t> files[9];
    std::vector<uint8_t>& file = files[bits];
    if (file.empty()) {
        picture::PictureFile parts;
        parts.viewer = picture::standardViewerArea();
        picture::Pixels pixels{16, 2, std::vector<uint8_t>(32, 1)};
        parts.pixelLines = picture::encodePixelLines(pixels, bits, false, parts.header);
        std::string error;
        std::optional<std::vector<uint8_t>> bytes = picture::writePictureFile(parts, error);
        check(bytes.has_value(), "the test picture cannot be made");
        file = *bytes;
    }
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzing::Input in(data, size);
    constexpr int bitsChoices[] = {1, 2, 4, 8};
    const std::vector<uint8_t>& file = pictureOf(bitsChoices[in.byte() % 4]);
    std::string tail(reinterpret_cast<const char*>(in.rest()), in.left());

    fuzzing::FuzzPc& machine = fuzzing::FuzzPc::fresh("vesa");
    vpc::VirtualPc& pc = machine.pc();
    std::span<const uint8_t> image = picture::loadImageOf(file);
    uint16_t psp = pc.dos->createProcess("C:\\SHOWPIC.EXE", tail, image);
    picture::MzHeader header =
        picture::decodeMzHeader(std::span<const uint8_t>(file).first<showpic::mzHeaderSize>());
    uint16_t segment = uint16_t(psp + pspParagraphs);
    showpic::startRegisters = {uint16_t(segment + header.initialCs),
                               uint16_t(segment + header.initialSs), header.initialSp};
    showpic::loadImageSize = uint32_t(image.size());

    // The tail is its length byte, that many characters and a CR; after it the PSP ends
    // and the image begins with the jump and the signature, which the parser never reads.
    uint32_t pspStart = uint32_t(psp) * 16;
    uint8_t length = pc.machine.memory.read8(pspStart + tailLengthOffset);
    check(length <= 126, "DOS stored a tail longer than 126 characters");
    uint32_t afterTail = pspStart + tailLengthOffset + 1 + length + 1;
    fuzzing::GuardedPages guard(pc.machine.memory, afterTail,
                                uint32_t(segment) * 16 + showpic::field::versionMajor);
    bool ended = true;
    machine.run([&] {
        showpic::ResetSettings();
        showpic::ParseCommandLine();
        ended = false;
    });
    guard.armed = false;
    if (!ended) {
        check(showpic::waitSeconds >= -1 && showpic::waitSeconds <= 99, "a wait out of range");
        check(showpic::keepGraphics == 0 || showpic::keepGraphics == showpic::flagSet,
              "a flag neither set nor clear");
        check(showpic::fadeRequested == 0 || showpic::fadeRequested == showpic::flagSet,
              "a flag neither set nor clear");
    }
    return 0;
}
