#include "platform/hosted/virtual_pc.h"

#include "platform/bios/system_bios.h"
#include "platform/dos/dos.h"
#include "platform/fonts/font_sets.h"
#include "platform/hosted/display_factory.h"
#include "platform/shell/command_interpreter.h"

#include <cctype>
#include <stdexcept>

namespace vpc {

// Power-on in the order of a real PC: the system BIOS sets up the vectors and its data
// area, the display adapter's ROM takes over INT 10h and sets text mode, then DOS loads
// with its shell.
VirtualPc::VirtualPc(const PcConfig& config, const FontSets& fonts) {
    bios = std::make_unique<SystemBios>(machine, config.powerOnHundredths);
    std::unique_ptr<DisplayAdapter> display =
        makeDisplayAdapter(config.machine, fonts, config.display);
    if (!display) throw std::invalid_argument("no machine named " + config.machine);
    machine.setDisplayAdapter(std::move(display));
    DosConfig dosConfig;
    dosConfig.version = config.dosVersion;
    dosConfig.driveC = config.driveC;
    dosConfig.hostStdin = config.hostStdin;
    dosConfig.consoleMirror = config.consoleMirror;
    dosConfig.consoleSink = config.consoleSink;
    dos = std::make_unique<Dos>(machine, dosConfig);
    dos->registerProgram(commandInterpreterPath, commandInterpreter());
}

VirtualPc::~VirtualPc() = default;

void VirtualPc::startProgram(const std::string& name, const std::string& commandTail) {
    std::string path = "C:\\";
    for (char c : name) path += char(std::toupper(static_cast<unsigned char>(c)));
    dos->createProcess(path + ".EXE", commandTail);
}

void VirtualPc::pressKey(uint16_t biosWord) { bios->pressKey(biosWord); }

} // namespace vpc
