// A new process: its environment block, its memory block and the PSP at the start of it.
//
// The environment holds NAME=value strings, each ending in NUL, an empty string, then (since
// DOS 3) the word 0001h and the program's own path. The PSP is DOS's 256-byte header of
// the program, the program's image follows it at PSP + 10h.
#include "platform/dos/dos.h"
#include "platform/dos/fcb_name.h"

#include <algorithm>
#include <cstring>

namespace vpc {

namespace {

constexpr std::size_t maxEnvironment = 32768;
constexpr std::size_t maxTail = 126; // with the length byte and the CR it fills PSP:80h..FFh
constexpr uint16_t pspParagraphs = 0x10;
constexpr uint8_t jobFileTableSize = 20;
constexpr int noMemoryExitStatus = 70; // EX_SOFTWARE
constexpr std::size_t maxImage = 0xA0000;

uint16_t paragraphsFor(std::size_t bytes) {
    return uint16_t((bytes + 15) / 16);
}

// The name DOS 4+ writes into the program's memory block: the file name without extension.
std::string blockName(std::string_view path) {
    std::size_t slash = path.find_last_of("\\/:");
    std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    file = file.substr(0, std::min(file.find('.'), std::size_t(8)));
    std::string name;
    for (char c : file)
        name += char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return name;
}

std::vector<uint8_t> tailBytes(std::string_view tail) {
    tail = tail.substr(0, std::min(tail.find('\r'), maxTail));
    return std::vector<uint8_t>(tail.begin(), tail.end());
}

} // namespace

// The configured strings; one holding NUL is cut there (the rest could not be seen), empty
// ones are left out (they would end the block early), and those past 32 KB are dropped.
std::vector<uint8_t> Dos::configuredEnvironment() {
    std::vector<uint8_t> bytes;
    for (const std::string& s : config_.environment) {
        std::string_view text(s.c_str()); // up to a NUL inside
        if (text.empty()) continue;
        if (bytes.size() + text.size() + 1 + 256 > maxEnvironment) {
            warn("the environment is larger than 32 KB; strings from \"" +
                 std::string(text.substr(0, 20)) + "\" on are left out");
            break;
        }
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
    }
    return bytes;
}

// The strings of an environment block in memory (each with its NUL, not the empty string
// after them); nullopt when they do not end within 32 KB.
std::optional<std::vector<uint8_t>> Dos::environmentStrings(uint16_t segment) {
    std::vector<uint8_t> bytes;
    bool atStringStart = true;
    for (std::size_t i = 0; i < maxEnvironment; ++i) {
        uint8_t c = peek8(uint16_t(segment + i / 16), uint16_t(i % 16));
        if (c == 0 && atStringStart) return bytes;
        bytes.push_back(c);
        atStringStart = c == 0;
    }
    return std::nullopt;
}

std::array<uint8_t, 16> Dos::fcbFor(std::span<const uint8_t> text, std::size_t& consumed) {
    std::array<uint8_t, 16> fcb{};
    FcbName parsed =
        parseFcbName(text.subspan(std::min(consumed, text.size())), fcbParse::skipSeparators);
    applyFcbName(parsed, fcbParse::skipSeparators, std::span<uint8_t, 12>(fcb.data(), 12));
    consumed += parsed.consumed;
    return fcb;
}

void Dos::writePsp(uint16_t psp, uint16_t blockEnd, uint16_t parent, uint16_t environment,
                   const NewProcess& process) {
    machine_.memory.fill(psp, 0, 0, 0x100);
    poke8(psp, 0x00, 0xCD); // INT 20h
    poke8(psp, 0x01, 0x20);
    poke16(psp, 0x02, blockEnd);
    // The handlers to restore when the program ends: its parent's, and where to return.
    pc::FarPointer exit = process.parent ? exitAddress : machine_.vector(0x22);
    poke16(psp, 0x0A, exit.offset);
    poke16(psp, 0x0C, exit.segment);
    for (uint8_t n : {uint8_t(0x23), uint8_t(0x24)}) {
        pc::FarPointer v = machine_.vector(n);
        uint16_t at = uint16_t(0x0E + (n - 0x23) * 4);
        poke16(psp, at, v.offset);
        poke16(psp, uint16_t(at + 2), v.segment);
    }
    poke16(psp, 0x16, parent);
    // The job file table: handles 0-2 on the console's system file table entry, the rest closed.
    for (uint8_t i = 0; i < jobFileTableSize; ++i)
        poke8(psp, uint16_t(0x18 + i), i < 3 ? 1 : 0xFF);
    poke16(psp, 0x2C, environment);
    poke16(psp, 0x32, jobFileTableSize);
    poke16(psp, 0x34, 0x18);
    poke16(psp, 0x36, psp);
    poke16(psp, 0x38, 0xFFFF);
    poke16(psp, 0x3A, 0xFFFF);
    // Since DOS 5: the version AH=30h reports to this program.
    if (config_.version.major >= 5)
        poke16(psp, 0x40, uint16_t(config_.version.minor << 8 | config_.version.major));
    poke8(psp, 0x50, 0xCD); // INT 21h, RETF
    poke8(psp, 0x51, 0x21);
    poke8(psp, 0x52, 0xCB);
    for (std::size_t i = 0; i < 16; ++i) {
        poke8(psp, uint16_t(0x5C + i), process.fcb1[i]);
        poke8(psp, uint16_t(0x6C + i), process.fcb2[i]);
    }
    std::size_t length = std::min(process.tail.size(), maxTail);
    poke8(psp, 0x80, uint8_t(length));
    for (std::size_t i = 0; i < length; ++i)
        poke8(psp, uint16_t(0x81 + i), process.tail[i]);
    poke8(psp, uint16_t(0x81 + length), '\r');
}

// Allocates the environment and the program's block, both owned by the new PSP, and writes
// them; nothing is left allocated when memory is short.
std::optional<uint16_t> Dos::startProcess(const NewProcess& process, MemoryError& error) {
    std::vector<uint8_t> environment = process.strings;
    environment.push_back(0);
    if (config_.version.major >= 3) {
        environment.push_back(1);
        environment.push_back(0);
        environment.insert(environment.end(), process.path.begin(), process.path.end());
        environment.push_back(0);
    }
    MemoryResult env = arena_.allocate(paragraphsFor(environment.size()), MemoryArena::ownerDos);
    if (env.error != MemoryError::none) {
        error = env.error;
        return std::nullopt;
    }
    uint32_t need = uint32_t(pspParagraphs) + process.paragraphs;
    uint32_t size = process.allMemory ? arena_.largestFree() : need;
    MemoryResult block = size >= need && size <= 0xFFFF
                             ? arena_.allocate(uint16_t(size), MemoryArena::ownerDos)
                             : MemoryResult{MemoryError::notEnough, 0, 0};
    if (block.error != MemoryError::none) {
        arena_.release(env.segment);
        error = block.error;
        return std::nullopt;
    }
    uint16_t psp = block.segment;
    machine_.memory.writeBlock(uint32_t(env.segment) << 4, environment.data(),
                               uint32_t(environment.size()));
    arena_.setOwner(env.segment, psp);
    arena_.setOwner(psp, psp);
    arena_.setName(psp, blockName(process.path));
    writePsp(psp, uint16_t(psp + size), process.parent ? process.parent : psp, env.segment,
             process);
    error = MemoryError::none;
    return psp;
}

uint16_t Dos::createProcess(std::string_view programPath, std::string_view commandTail,
                            std::span<const uint8_t> loadImage) {
    if (firstPsp_) arena_.releaseOwnedBy(firstPsp_);
    NewProcess process;
    std::optional<std::string> absolute = DriveC::absolutePath(programPath);
    std::string path = absolute ? *absolute
                                : std::string(programPath.substr(
                                      0, std::min(programPath.find('\0'), std::size_t(127))));
    process.path = path;
    process.strings = configuredEnvironment();
    process.tail = tailBytes(commandTail);
    std::size_t consumed = 0;
    process.fcb1 = fcbFor(process.tail, consumed);
    process.fcb2 = fcbFor(process.tail, consumed);
    process.paragraphs = paragraphsFor(loadImage.size());
    process.allMemory = true;
    MemoryError error;
    std::optional<uint16_t> psp =
        loadImage.size() <= maxImage ? startProcess(process, error) : std::nullopt;
    if (!psp)
        machine_.powerOff(noMemoryExitStatus, "the program (" + std::to_string(loadImage.size()) +
                                                  " bytes) does not fit in conventional memory");
    machine_.memory.writeBlock(uint32_t(*psp + pspParagraphs) << 4, loadImage.data(),
                               uint32_t(loadImage.size()));
    firstPsp_ = currentPsp_ = *psp;
    lastReturnCode_ = 0;
    machine_.setProgramCodeSegment(uint16_t(*psp + pspParagraphs));
    return *psp;
}

std::string Dos::commandTail() {
    uint8_t length = std::min<uint8_t>(peek8(currentPsp_, 0x80), 127);
    std::string tail;
    for (uint8_t i = 0; i < length; ++i)
        tail += char(peek8(currentPsp_, uint16_t(0x81 + i)));
    return tail;
}

} // namespace vpc
