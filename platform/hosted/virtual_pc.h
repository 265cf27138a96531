// A whole virtual PC as the front-ends start it: the machine with its display adapter,
// the system BIOS and DOS, powered on and ready for one program.
#pragma once

#include "platform/core/machine.h"
#include "platform/dos/console.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_version.h"
#include "platform/hosted/display_factory.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vpc {

struct FontSets;
class SystemBios;
class Dos;

struct PcConfig {
    std::string machine = defaultDisplayMachine(); // the display adapter, by its name
    DisplayOptions display;                        // and its settings
    uint32_t powerOnHundredths = 0;                // time of day at power-on
    std::string driveC = ".";                      // the host directory that is drive C:
    DosVersion dosVersion = dos500;                // the DOS it runs
    std::function<int()> hostStdin; // set: DOS standard input reads this (-1 at the end)
    ConsoleMirror consoleMirror = ConsoleMirror::ansi; // what of the console reaches stdout
    std::function<void(std::string_view)> consoleSink; // set: the console's text instead
};

class VirtualPc {
  public:
    VirtualPc(const PcConfig& config, const FontSets& fonts);
    ~VirtualPc();

    // Creates the program's process (PSP, environment, command tail) as DOS would load it.
    void startProgram(const std::string& name, const std::string& commandTail);
    // A key typed on the keyboard; false when the BIOS buffer is full and refused it.
    bool pressKey(uint16_t biosWord);

    // Keeps the whole PC's state as it is now, before DOS has started a program (a freshly
    // booted PC, perhaps in another video mode), and later puts the PC back to it: the
    // machine as Machine::transferState lists it with its built-in routines, and the system
    // BIOS; DOS is made anew, as power-on made it, so `dos` is another object afterwards.
    // For runs that must each begin where the last began (the fuzz targets), in a fraction
    // of a boot's time.
    void saveSnapshot();
    void restoreSnapshot();

    Machine machine;
    std::unique_ptr<SystemBios> bios;
    std::unique_ptr<Dos> dos;

  private:
    void startDos();

    DosConfig dosConfig_;
    struct Snapshot;
    std::unique_ptr<Snapshot> snapshot_;
};

} // namespace vpc
