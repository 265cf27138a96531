// INT 21h AH=4Bh (EXEC), 4Ch and 00h (terminate), 4Dh (the child's return code).
//
// There is no processor to run program files, so EXEC runs only the programs built into
// the machine: it looks the path up among them (the shell by its file name alone); a file
// that exists on drive C but is not one of them is refused as an invalid format (error 11),
// a path naming nothing as file not found (error 2). The child runs nested inside the
// parent's EXEC call, and its termination (an exception) ends there.
#include "platform/dos/dos.h"

namespace vpc {

namespace {
constexpr uint16_t invalidFunction = 1;
constexpr uint16_t fileNotFound = 2;
constexpr uint16_t badEnvironment = 10;
constexpr uint16_t invalidFormat = 11;
constexpr std::size_t maxPath = 128;
constexpr uint16_t pspParagraphs = 0x10;
constexpr std::size_t maxTail = 126;
} // namespace

bool Dos::registerProgram(std::string_view dosPath, BuiltInProgram program) {
    std::optional<std::string> path = DriveC::absolutePath(dosPath);
    if (!path || !program.run) return false;
    programs_[*path] = std::move(program);
    return true;
}

// A NUL-terminated string of at most `max` bytes before the end of the segment.
std::optional<std::string> Dos::readAsciiz(uint16_t segment, uint16_t offset, std::size_t max) {
    std::string text;
    for (uint32_t at = offset; at <= 0xFFFF && text.size() < max; ++at) {
        uint8_t c = peek8(segment, uint16_t(at));
        if (c == 0) return text;
        text += char(c);
    }
    return std::nullopt;
}

namespace {
std::string_view fileName(std::string_view absolutePath) {
    return absolutePath.substr(absolutePath.rfind('\\') + 1);
}

// The program registered at that path, else one found in any directory by the file name.
const BuiltInProgram* findProgram(const std::map<std::string, BuiltInProgram>& programs,
                                  const std::string& absolutePath) {
    if (auto exact = programs.find(absolutePath); exact != programs.end()) return &exact->second;
    for (const auto& [path, program] : programs)
        if (program.anyDirectory && fileName(path) == fileName(absolutePath)) return &program;
    return nullptr;
}

pc::FarPointer farPointerAt(AddressSpace& m, uint16_t segment, uint16_t offset) {
    return {m.read16(AddressSpace::linear(segment, uint16_t(offset + 2))),
            m.read16(AddressSpace::linear(segment, offset))};
}
} // namespace

std::vector<uint8_t> Dos::readCommandTail(pc::FarPointer tail) {
    std::vector<uint8_t> bytes;
    std::size_t length = std::min<std::size_t>(peek8(tail.segment, tail.offset), maxTail);
    for (std::size_t i = 0; i < length; ++i) {
        uint8_t c = peek8(tail.segment, uint16_t(tail.offset + 1 + i));
        if (c == '\r') break;
        bytes.push_back(c);
    }
    return bytes;
}

// The parameter block at ES:BX: environment segment (0: a copy of the parent's), command
// tail (far), two FCBs (far). False when the environment does not end within 32 KB.
bool Dos::readParameterBlock(uint16_t segment, uint16_t offset, NewProcess& child) {
    uint16_t environment = peek16(segment, offset);
    if (environment == 0 && currentPsp_) environment = peek16(currentPsp_, 0x2C);
    std::optional<std::vector<uint8_t>> strings =
        environment ? environmentStrings(environment) : std::vector<uint8_t>{};
    if (!strings) return false;
    child.strings = std::move(*strings);
    child.tail = readCommandTail(farPointerAt(machine_.memory, segment, uint16_t(offset + 2)));
    for (int n = 0; n < 2; ++n) {
        pc::FarPointer fcb = farPointerAt(machine_.memory, segment, uint16_t(offset + 6 + n * 4));
        std::array<uint8_t, 16>& into = n == 0 ? child.fcb1 : child.fcb2;
        for (std::size_t i = 0; i < into.size(); ++i)
            into[i] = peek8(fcb.segment, uint16_t(fcb.offset + i));
    }
    return true;
}

// AL=00h, load and execute: DS:DX the program's path, ES:BX the parameter block.
void Dos::exec(pc::Registers& r) {
    if (r.al() != 0x00) return fail(r, invalidFunction); // load-only and overlays need code
    std::optional<std::string> path = readAsciiz(r.ds, r.dx, maxPath);
    if (!path) {
        warn("INT 21h AH=4Bh: the program's path has no NUL within 128 bytes");
        return fail(r, fileNotFound);
    }
    std::optional<std::string> absolute = DriveC::absolutePath(*path);
    const BuiltInProgram* program = absolute ? findProgram(programs_, *absolute) : nullptr;
    if (!program) {
        if (!driveC_.exists(*path)) return fail(r, fileNotFound);
        warn("INT 21h AH=4Bh: " + *absolute + " is not a program built into this machine");
        return fail(r, invalidFormat);
    }
    NewProcess child;
    if (!readParameterBlock(r.es, r.bx, child)) return fail(r, badEnvironment);
    child.path = *absolute;
    child.paragraphs = program->paragraphs;
    child.parent = currentPsp_;
    MemoryError error;
    std::optional<uint16_t> psp = startProcess(child, error);
    if (!psp) return reportMemoryError(r, error);
    runChild(*program, *psp, currentPsp_);
    succeed(r);
}

void Dos::runChild(const BuiltInProgram& program, uint16_t child, uint16_t parent) {
    currentPsp_ = child;
    machine_.setProgramCodeSegment(uint16_t(child + pspParagraphs));
    ending_ = Termination::normal;
    uint8_t code = 0;
    Termination how = Termination::normal;
    try {
        program.run(*this);
    } catch (const ProgramExit& exit) {
        code = exit.code;
        how = ending_;
    } catch (...) {
        endChild(child, parent);
        throw;
    }
    endChild(child, parent);
    lastReturnCode_ = uint16_t(uint16_t(how) << 8 | code);
}

// What DOS does when a child ends: its parent's handlers are back (from the child's PSP),
// its memory is free, and its parent is the current process again.
void Dos::endChild(uint16_t child, uint16_t parent) {
    for (uint8_t n = 0x22; n <= 0x24; ++n) {
        uint16_t at = uint16_t(0x0A + (n - 0x22) * 4);
        machine_.setVector(n, {peek16(child, uint16_t(at + 2)), peek16(child, at)});
    }
    arena_.releaseOwnedBy(child);
    currentPsp_ = parent;
    machine_.setProgramCodeSegment(uint16_t(parent + pspParagraphs));
    console_.flush();
}

void Dos::terminate(uint8_t code, Termination how) {
    ending_ = how;
    console_.flush();
    throw ProgramExit{code};
}

void Dos::exitProcess(pc::Registers& r) {
    terminate(r.al(), Termination::normal);
}

void Dos::endProgram(pc::Registers&) {
    terminate(0, Termination::normal);
}

void Dos::returnCode(pc::Registers& r) {
    r.ax = lastReturnCode_;
    lastReturnCode_ = 0;
}

} // namespace vpc
