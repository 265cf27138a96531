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
    dosConfig_.version = config.dosVersion;
    dosConfig_.driveC = config.driveC;
    dosConfig_.hostStdin = config.hostStdin;
    dosConfig_.consoleMirror = config.consoleMirror;
    dosConfig_.consoleSink = config.consoleSink;
    startDos();
}

VirtualPc::~VirtualPc() = default;

void VirtualPc::startDos() {
    dos = std::make_unique<Dos>(machine, dosConfig_);
    dos->registerProgram(commandInterpreterPath, commandInterpreter());
}

struct VirtualPc::Snapshot {
    std::vector<uint8_t> bytes;
    RoutineTable routines;
};

void VirtualPc::saveSnapshot() {
    if (dos->currentPsp() != 0)
        throw std::logic_error("a snapshot is of a PC before DOS starts a program");
    if (!snapshot_) snapshot_ = std::make_unique<Snapshot>();
    StateIo io = StateIo::saving(snapshot_->bytes);
    machine.transferState(io);
    bios->transferState(io);
    snapshot_->routines = machine.routines;
}

// The saved bytes go back first, so the page table no longer leads to devices of the run.
// DOS is then made again over the routines it had: its making writes what it wrote at
// power-on (its vectors, entry points and the first memory block), into RAM, at no cost.
void VirtualPc::restoreSnapshot() {
    if (!snapshot_) throw std::logic_error("no snapshot to restore");
    dos.reset();
    StateIo io = StateIo::restoring(snapshot_->bytes);
    machine.transferState(io);
    bios->transferState(io);
    machine.routines = snapshot_->routines;
    startDos();
}

void VirtualPc::startProgram(const std::string& name, const std::string& commandTail) {
    std::string path = "C:\\";
    for (char c : name)
        path += char(std::toupper(static_cast<unsigned char>(c)));
    dos->createProcess(path + ".EXE", commandTail);
}

bool VirtualPc::pressKey(uint16_t biosWord) {
    return bios->pressKey(biosWord);
}

} // namespace vpc
