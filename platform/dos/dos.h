// A small DOS: INT 21h with the console, vector, time, memory and process functions the
// programs use, INT 20h, the PSP and environment of a new program, EXEC of programs built
// into the machine, and drive C: on a host directory.
//
// DOS sits in low memory at segment 0070h (its routines; no code is there) and keeps its
// memory blocks in the machine's memory from 0100h up to A000h. Build it after the system
// BIOS, which sets the vectors DOS then takes over.
#pragma once

#include "platform/core/machine.h"
#include "platform/dos/console.h"
#include "platform/dos/dos_version.h"
#include "platform/dos/drive_c.h"
#include "platform/dos/memory_arena.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vpc {

struct DosConfig {
    DosVersion version = dos500;
    std::filesystem::path driveC = "."; // the host directory drive C: shows
    // The environment of the first program, one NAME=value each.
    std::vector<std::string> environment = {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\"};
    // When set (--stdin), standard input reads these bytes instead of the keyboard; the
    // function returns -1 at the end.
    std::function<int()> hostStdin;
    // Console text as UTF-8 for the host's terminal; unset: the host's standard output.
    std::function<void(std::string_view)> consoleSink;
    ConsoleMirror consoleMirror = ConsoleMirror::ansi; // what of it the sink gets
    // One line for each fault of a program DOS notices; unset: the host's standard error.
    std::function<void(std::string_view)> warningSink;
};

class Dos;

// A program built into the machine, which EXEC runs as a child process at the DOS path it
// is registered under. It ends by returning (exit code 0) or through INT 21h AH=4Ch; it
// reaches DOS through INT 21h like any program.
struct BuiltInProgram {
    std::function<void(Dos&)> run;
    uint16_t paragraphs = 0x100; // the memory it takes after its PSP, as an EXE's image
    // Found by its file name in any directory of drive C: the shell, which COMSPEC may name
    // anywhere.
    bool anyDirectory = false;
};

// How a process ended, as AH=4Dh reports it in AH.
enum class Termination : uint8_t { normal = 0, controlC = 1, criticalError = 2 };

class Dos {
  public:
    static constexpr uint16_t dosSegment = 0x0070;
    static constexpr uint16_t firstMemoryBlock = 0x0100; // the first block's header
    static constexpr uint16_t memoryTop = 0xA000;

    explicit Dos(Machine& machine, DosConfig config = {});
    Dos(const Dos&) = delete;
    Dos& operator=(const Dos&) = delete;

    // Starts the program as DOS's first process and makes it the current one:
    //  - its environment: the configured strings, then its own path (in absolute form when
    //    DOS can name it: "demo.exe" shows as C:\DEMO.EXE);
    //  - its PSP, with the command tail (" ARG ARG", cut to 126 bytes) and the FCBs of the
    //    first two arguments, owning all free memory;
    //  - `loadImage` copied to the load segment, PSP + 10h, which becomes the machine's
    //    program code segment.
    // A process made earlier is ended first. Returns the PSP segment; an image larger than
    // conventional memory switches the machine off (status 70).
    uint16_t createProcess(std::string_view programPath, std::string_view commandTail,
                           std::span<const uint8_t> loadImage = {});

    // Makes a built-in program reachable by EXEC at a DOS path ("C:\COMMAND.COM"); it is found
    // there whatever drive C's directory holds. False for a path DOS could not name.
    bool registerProgram(std::string_view dosPath, BuiltInProgram program);

    uint16_t currentPsp() const { return currentPsp_; }
    // The current process's command tail (PSP:80h), without the length byte and the CR.
    std::string commandTail();
    Machine& machine() { return machine_; }
    const DriveC& driveC() const { return driveC_; }
    MemoryArena& memory() { return arena_; }

    // Where DOS's vectors point.
    static constexpr pc::FarPointer terminateEntry{dosSegment, 0x0010};  // INT 20h
    static constexpr pc::FarPointer serviceEntry{dosSegment, 0x0020};    // INT 21h
    static constexpr pc::FarPointer exitAddress{dosSegment, 0x0030};     // INT 22h
    static constexpr pc::FarPointer breakEntry{dosSegment, 0x0040};      // INT 23h
    static constexpr pc::FarPointer criticalEntry{dosSegment, 0x0050};   // INT 24h
    static constexpr pc::FarPointer fastOutputEntry{dosSegment, 0x0060}; // INT 29h

  private:
    using Service = void (Dos::*)(pc::Registers&);

    // dos.cpp
    void installVectors();
    void installServices();
    void service(pc::Registers& r);
    void unsupported(pc::Registers& r);
    void warn(const std::string& message);
    static void succeed(pc::Registers& r);
    static void fail(pc::Registers& r, uint16_t error);
    uint8_t peek8(uint16_t segment, uint16_t offset);
    uint16_t peek16(uint16_t segment, uint16_t offset);
    void poke8(uint16_t segment, uint16_t offset, uint8_t value);
    void poke16(uint16_t segment, uint16_t offset, uint16_t value);

    // console_services.cpp
    void readWithEcho(pc::Registers& r);    // 01h
    void writeCharacter(pc::Registers& r);  // 02h
    void directConsole(pc::Registers& r);   // 06h
    void readRaw(pc::Registers& r);         // 07h
    void readWithoutEcho(pc::Registers& r); // 08h
    void writeString(pc::Registers& r);     // 09h
    void bufferedInput(pc::Registers& r);   // 0Ah
    void inputStatus(pc::Registers& r);     // 0Bh
    void flushAndRead(pc::Registers& r);    // 0Ch
    void fastOutput(pc::Registers& r);      // INT 29h
    std::optional<uint8_t> pollInput();
    uint8_t readInput();
    uint8_t readInputCheckingBreak();
    bool inputReady();
    void checkBreakKey();
    void controlC();
    std::string readLine(std::size_t maxCharacters);
    void echoTyped(uint8_t byte);
    void eraseTyped(uint8_t byte);

    // handle_services.cpp
    void readHandle(pc::Registers& r);  // 3Fh
    void writeHandle(pc::Registers& r); // 40h
    void ioctl(pc::Registers& r);       // 44h
    uint16_t deviceInformation(uint16_t handle);
    uint16_t readConsole(uint16_t segment, uint16_t offset, uint16_t count);
    uint16_t readHostStdin(uint16_t segment, uint16_t offset, uint16_t count);
    void readAheadHostByte();
    int nextHostByte();
    bool hostStdinAtEnd();
    bool stdinRedirected() const { return bool(config_.hostStdin); }

    // vector_services.cpp
    void setVector(pc::Registers& r); // 25h
    void getVector(pc::Registers& r); // 35h

    // time_services.cpp
    void getTime(pc::Registers& r); // 2Ch

    // system_services.cpp
    void getVersion(pc::Registers& r); // 30h
    void breakState(pc::Registers& r); // 33h
    void setPsp(pc::Registers& r);     // 50h
    void getPsp(pc::Registers& r);     // 51h, 62h
    // Whether the function came with DOS `major` or before; if not, AL = 0 as DOS 2 returns.
    bool since(uint8_t major, pc::Registers& r);

    // fcb_services.cpp
    void parseFileName(pc::Registers& r); // 29h

    // memory_services.cpp
    void allocate(pc::Registers& r); // 48h
    void release(pc::Registers& r);  // 49h
    void resize(pc::Registers& r);   // 4Ah
    void reportMemoryError(pc::Registers& r, MemoryError error);

    // process.cpp
    struct NewProcess {
        std::string_view path;        // as the environment shows it after the strings
        std::vector<uint8_t> strings; // the environment's strings, each NUL-terminated
        std::vector<uint8_t> tail;    // the command tail without length byte and CR
        std::array<uint8_t, 16> fcb1{}, fcb2{};
        uint16_t paragraphs = 0; // what it needs after the PSP
        bool allMemory = false;  // takes the largest free block (at least `paragraphs`)
        uint16_t parent = 0;     // 0: its own parent (the first process)
    };
    std::optional<uint16_t> startProcess(const NewProcess& process, MemoryError& error);
    void writePsp(uint16_t psp, uint16_t blockEnd, uint16_t parent, uint16_t environment,
                  const NewProcess& process);
    std::vector<uint8_t> configuredEnvironment();
    std::optional<std::vector<uint8_t>> environmentStrings(uint16_t segment);
    static std::array<uint8_t, 16> fcbFor(std::span<const uint8_t> text, std::size_t& consumed);

    // exec_services.cpp
    void endProgram(pc::Registers& r);  // 00h
    void exec(pc::Registers& r);        // 4Bh
    void exitProcess(pc::Registers& r); // 4Ch
    void returnCode(pc::Registers& r);  // 4Dh
    [[noreturn]] void terminate(uint8_t code, Termination how);
    void runChild(const BuiltInProgram& program, uint16_t child, uint16_t parent);
    void endChild(uint16_t child, uint16_t parent);
    std::optional<std::string> readAsciiz(uint16_t segment, uint16_t offset, std::size_t max);
    std::vector<uint8_t> readCommandTail(pc::FarPointer tail);
    bool readParameterBlock(uint16_t segment, uint16_t offset, NewProcess& child);

    Machine& machine_;
    DosConfig config_;
    Console console_;
    DriveC driveC_;
    MemoryArena arena_;
    std::array<Service, 256> services_{};
    std::map<std::string, BuiltInProgram> programs_;
    std::set<uint8_t> warnedFunctions_;

    uint16_t currentPsp_ = 0;
    uint16_t firstPsp_ = 0;
    uint16_t lastReturnCode_ = 0; // AH how, AL code; 4Dh reads it once
    Termination ending_ = Termination::normal;
    bool breakChecking_ = false;  // BREAK ON: every function checks for Ctrl-C
    bool consoleRaw_ = false;     // IOCTL raw mode: no line editing, echo or Ctrl-C
    std::string consoleLine_;     // the rest of the line handle reads took from the console
    std::optional<int> hostNext_; // a byte of the host's input read ahead
};

} // namespace vpc
