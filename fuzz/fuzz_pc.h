// What the fuzz targets share: the fonts loaded once, a booted virtual PC for each machine
// put back to its boot for every input, with a front-end that powers the machine off rather
// than wait for a key, and a memory page that stops the run when the program reads bytes
// it was told not to.
#pragma once

#include "platform/core/address_space.h"
#include "platform/core/machine.h"
#include "platform/fonts/font_sets.h"
#include "platform/hosted/binding.h"
#include "platform/hosted/virtual_pc.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace fuzzing {

inline const vpc::FontSets& fonts() {
    static const vpc::FontSets sets = [] {
        vpc::FontSets loaded;
        std::string error;
        if (!vpc::loadFontSets(loaded, error)) {
            std::fprintf(stderr, "fuzz: %s\n", error.c_str());
            std::abort();
        }
        return loaded;
    }();
    return sets;
}

// Nothing to show; a wait for a key that no one will type ends the run.
class NoKeys : public vpc::FrontEnd {
  public:
    void onRetrace(vpc::Machine&) override {}
    void waitForInput(vpc::Machine& machine) override { machine.powerOff(124, "no keys"); }
};

// A PC for each machine a target names, booted at its first use (and set to a video mode
// through INT 10h when one is named) and kept for the whole process: every later input
// gets it back as it was then, from its snapshot, in a small part of a boot's time. The
// machine is bound for program code and runs with NoKeys.
class FuzzPc {
  public:
    static constexpr int bootMode = -1; // the mode power-on set

    static FuzzPc& fresh(const std::string& machineName, uint32_t vesaGranularityKb = 64,
                         int videoMode = bootMode) {
        static std::map<std::tuple<std::string, uint32_t, int>, std::unique_ptr<FuzzPc>> kept;
        std::unique_ptr<FuzzPc>& pc = kept[{machineName, vesaGranularityKb, videoMode}];
        if (pc)
            pc->pc_->restoreSnapshot();
        else
            pc.reset(new FuzzPc(machineName, vesaGranularityKb, videoMode));
        vpc::bindMachine(&pc->machine());
        return *pc;
    }
    FuzzPc(const FuzzPc&) = delete;
    FuzzPc& operator=(const FuzzPc&) = delete;

    vpc::VirtualPc& pc() { return *pc_; }
    vpc::Machine& machine() { return pc_->machine; }

    // Runs program code until it returns, ends through DOS or the machine goes off.
    void run(const std::function<void()>& step) {
        try {
            step();
        } catch (const vpc::ProgramExit&) {
        } catch (const vpc::PowerOff&) {
        }
    }

  private:
    FuzzPc(const std::string& machineName, uint32_t vesaGranularityKb, int videoMode) {
        vpc::PcConfig config;
        config.machine = machineName;
        config.display.vesaGranularityKb = vesaGranularityKb;
        config.driveC = "/nonexistent-fuzz-drive";
        pc_ = std::make_unique<vpc::VirtualPc>(config, fonts());
        pc_->machine.setFrontEnd(&frontEnd_);
        if (videoMode != bootMode) {
            pc::Registers r{};
            r.ax = uint16_t(videoMode);
            pc_->machine.interrupt(0x10, r);
        }
        pc_->saveSnapshot();
    }

    NoKeys frontEnd_;
    std::unique_ptr<vpc::VirtualPc> pc_;
};

// Plain RAM over whole pages, but a read of a byte in [forbiddenStart, forbiddenEnd) while
// armed is a finding: the run stops there with the address (for a stretch read at once, the
// first such byte of it, as reading it byte by byte would).
class GuardedPages : public vpc::MemoryDevice {
  public:
    GuardedPages(vpc::AddressSpace& memory, uint32_t forbiddenStart, uint32_t forbiddenEnd)
        : memory_(memory), backing_(memory.backing()), start_(forbiddenStart), end_(forbiddenEnd) {
        uint32_t first = forbiddenStart & ~(vpc::AddressSpace::pageSize - 1);
        uint32_t last =
            (forbiddenEnd + vpc::AddressSpace::pageSize - 1) & ~(vpc::AddressSpace::pageSize - 1);
        if (last > vpc::AddressSpace::size) last = vpc::AddressSpace::size;
        if (last > first) memory.mapDevice(first, last - first, this, 0);
    }
    // Not traced for coverage: the bounds are the harness's, not the program's, and a
    // compare traced on every byte the program reads would only fill the fuzzer's table of
    // compare operands with addresses.
    __attribute__((no_sanitize("coverage"))) uint8_t read8(uint32_t linear) override {
        if (armed && linear >= start_ && linear < end_) {
            std::fprintf(stderr, "fuzz: read of %05Xh, outside the data the program may read\n",
                         linear);
            std::abort();
        }
        return backing_[linear];
    }
    __attribute__((no_sanitize("coverage"))) bool readBytes(uint32_t linear, uint8_t* out,
                                                            uint32_t count) override {
        uint32_t first = std::max(linear, start_);
        if (armed && first < end_ && first < linear + count) read8(first);
        std::memcpy(out, backing_ + linear, count);
        return true;
    }
    void write8(uint32_t linear, uint8_t value) override {
        *memory_.writableBacking(linear, 1) = value;
    }

    bool armed = true;

  private:
    vpc::AddressSpace& memory_;
    const uint8_t* backing_;
    uint32_t start_, end_;
};

// Reads the input front to back; past its end every value is 0.
class Input {
  public:
    Input(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t word() {
        uint16_t low = byte();
        return uint16_t(low | byte() << 8);
    }
    const uint8_t* rest() const { return data_ + at_; }
    std::size_t left() const { return size_ - at_; }

  private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

} // namespace fuzzing
