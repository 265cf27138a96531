// The viewer's drawing on every display adapter, with a header and pixel lines of any
// values, loaded as DOS loads the file (no host-side checks first): the mode is set or
// refused, and the drawing never reads a byte past the load image nor runs on forever.
#include "fuzz/fuzz_pc.h"
#include "platform/dos/dos.h"
#include "showpic/adapters.h"
#include "showpic/modes.h"
#include "showpic/options.h"
#include "showpic/picture.h"
#include "showpic/render.h"

#include <vector>

namespace {

struct Board {
    const char* machine;
    int16_t code;
    uint32_t granularityKb;
};

constexpr Board boards[] = {
    {"vesa", showpic::adapter::vesa, 64},         {"vesa", showpic::adapter::vesa, 4},
    {"paradise", showpic::adapter::paradise, 64}, {"ati", showpic::adapter::ati, 64},
    {"trident", showpic::adapter::trident, 64},   {"oak", showpic::adapter::oak, 64},
    {"et4000", showpic::adapter::tseng, 64},      {"vga", showpic::adapter::vga, 64},
    {"ega", showpic::adapter::ega, 64},           {"cga", showpic::adapter::cga, 64},
    {"hercules", showpic::adapter::hercules, 64}, {"mda", showpic::adapter::hercules, 64},
};

constexpr int16_t usualBits[] = {1, 2, 3, 4, 8};
constexpr uint16_t pspParagraphs = 0x10;
constexpr uint32_t viewerBytes = 16;
constexpr uint32_t conventionalEnd = 0xA0000;

void put16(std::vector<uint8_t>& image, std::size_t at, uint16_t value) {
    image[at] = uint8_t(value);
    image[at + 1] = uint8_t(value >> 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzing::Input in(data, size);
    const Board& board = boards[in.byte() % std::size(boards)];
    uint16_t width = in.word(), height = in.word(), bytesPerLine = in.word();
    uint8_t bitsChoice = in.byte();
    int16_t bits = bitsChoice < 0xF0 ? usualBits[bitsChoice % 5] : int16_t(in.word());
    int16_t encoding = in.byte() & 1 ? showpic::runLengthLines : 1;

    uint32_t stackOffset = showpic::StackAreaFor(showpic::viewerAreaOffset + viewerBytes);
    uint32_t pixelData = stackOffset + showpic::stackSize;
    std::size_t lines = std::min<std::size_t>(in.left(), 400 * 1024);
    std::vector<uint8_t> image(pixelData + lines, 0);
    image[showpic::field::jump] = showpic::jumpOpcode;
    put16(image, showpic::field::jump + 1, uint16_t(showpic::viewerAreaOffset - showpic::jumpSize));
    put16(image, showpic::field::signature, showpic::pictureSignature);
    put16(image, showpic::field::width, width);
    put16(image, showpic::field::height, height);
    put16(image, showpic::field::bytesPerLine, bytesPerLine);
    put16(image, showpic::field::bitsPerPixel, uint16_t(bits));
    put16(image, showpic::field::lineEncoding, uint16_t(encoding));
    for (uint32_t i = 0; i < showpic::paletteSize; ++i)
        image[showpic::paletteOffset + i] = uint8_t(i * 37 + 11);
    std::copy(in.rest(), in.rest() + lines, image.begin() + pixelData);

    fuzzing::FuzzPc& machine = fuzzing::FuzzPc::fresh(board.machine, board.granularityKb);
    vpc::VirtualPc& pc = machine.pc();
    uint16_t psp = pc.dos->createProcess("C:\\SHOWPIC.EXE", "", image);
    uint16_t segment = uint16_t(psp + pspParagraphs);
    showpic::startRegisters = {segment, uint16_t(segment + stackOffset / 16), showpic::stackSize};
    showpic::loadImageSize = uint32_t(image.size());

    uint32_t imageEnd = uint32_t(segment) * 16 + uint32_t(image.size());
    fuzzing::GuardedPages guard(pc.machine.memory, imageEnd,
                                std::min(imageEnd + 0x10000, conventionalEnd));
    guard.armed = false;
    machine.run([&] {
        showpic::ResetSettings();
        showpic::FixPixelDataOffset();
        showpic::AdapterCode = board.code;
        showpic::bankedMode = showpic::IsSuperVgaCode(board.code) ? showpic::flagSet : 0;
        if (!showpic::SetDisplayMode()) return;
        guard.armed = true;
        showpic::DrawPicture();
        guard.armed = false;
    });
    return 0;
}
