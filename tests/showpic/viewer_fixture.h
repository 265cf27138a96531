// Test machines for the viewer: a powered-on virtual PC with a picture file loaded as DOS
// loads it, keys typed at virtual moments, and a step of program code run until it ends
// through DOS or the machine stops. Test pictures of every kind with a known pattern.
#pragma once

#include "hosted_viewer/showpic_program.h"
#include "picture/picture_file.h"
#include "picture/viewer_area.h"
#include "platform/bios/bios_data_area.h"
#include "platform/bios/system_bios.h"
#include "platform/core/io_bus.h"
#include "platform/dos/dos.h"
#include "platform/fonts/font_sets.h"
#include "platform/frontend/headless_front_end.h"
#include "platform/hosted/binding.h"
#include "platform/hosted/virtual_pc.h"
#include "showpic/options.h"
#include "showpic/picture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace showpic::testing {

inline const vpc::FontSets& fonts() {
    static vpc::FontSets sets = [] {
        vpc::FontSets loaded;
        std::string error;
        if (!vpc::loadFontSets(loaded, error)) ADD_FAILURE() << error;
        return loaded;
    }();
    return sets;
}

// A test name from a case's description: "a run of one" gives "ARunOfOne".
inline std::string nameFrom(std::string_view what) {
    std::string name;
    bool upper = true;
    for (char c : what) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += upper ? char(std::toupper(static_cast<unsigned char>(c))) : c;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name.empty() ? "Empty" : name;
}

inline uint64_t seconds(double s) {
    return uint64_t(s * 1e9);
}

constexpr uint32_t videoModeByte = 0x449; // the BIOS data area's current video mode

// A virtual PC with the display adapter of that --machine name.
inline vpc::PcConfig onMachine(const std::string& name, uint32_t vesaGranularityKb = 64) {
    vpc::PcConfig config;
    config.machine = name;
    config.display.vesaGranularityKb = vesaGranularityKb;
    return config;
}

// How a step of program code ended.
struct Ending {
    bool exited = false; // through INT 21h AH=4Ch
    int code = 0;        // its exit code, or the machine's stop status
};

class ViewerMachine {
  public:
    // `file` loaded as C:\SHOWPIC.EXE with `tail` (" /W05" and the like) on the machine of
    // `config`; each key is typed at its virtual moment.
    explicit ViewerMachine(std::span<const uint8_t> file = vpc::embeddedPictureFile(),
                           const std::string& tail = "", std::vector<vpc::ScriptedKey> keys = {},
                           const vpc::PcConfig& config = {})
        : pc_(std::make_unique<vpc::VirtualPc>(config, fonts())),
          queue_([this](uint16_t w) { return pc_->pressKey(w); }),
          keys_(pc_->machine, std::move(keys), queue_), frontEnd_(shots_, keys_, queue_) {
        vpc::bindMachine(&pc_->machine);
        pc_->machine.setFrontEnd(&frontEnd_);
        std::string error;
        loaded_ = vpc::loadPictureProcess(*pc_, file, "C:\\SHOWPIC.EXE", tail, error);
        EXPECT_TRUE(loaded_) << error;
        pc_->machine.startDisplayEvents();
    }
    ~ViewerMachine() {
        pc_->machine.setFrontEnd(nullptr);
        vpc::bindMachine(nullptr);
    }
    ViewerMachine(const ViewerMachine&) = delete;
    ViewerMachine& operator=(const ViewerMachine&) = delete;

    // Runs program code until it returns, ends through DOS or the machine stops.
    Ending run(const std::function<void()>& step) {
        try {
            step();
            return {};
        } catch (const vpc::ProgramExit& exit) {
            return {true, exit.code};
        } catch (const vpc::PowerOff& off) {
            return {false, off.status};
        }
    }
    Ending runViewer() { return run(RunViewer); }

    vpc::Machine& machine() { return pc_->machine; }
    vpc::VirtualPc& pc() { return *pc_; }
    bool loaded() const { return loaded_; }

    uint8_t videoMode() { return machine().memory.read8(videoModeByte); }
    uint32_t biosTicks() {
        return machine().memory.read16(vpc::bios::tickCount) |
               uint32_t(machine().memory.read16(vpc::bios::tickCount + 2)) << 16;
    }
    // The keys in the BIOS keyboard buffer, oldest first, left in place.
    std::vector<uint16_t> bufferedKeys() {
        std::vector<uint16_t> keys;
        auto& m = machine().memory;
        uint16_t head = m.read16(vpc::bios::keyboardHead), tail = m.read16(vpc::bios::keyboardTail);
        uint16_t start = m.read16(vpc::bios::keyboardBufferStart);
        uint16_t end = m.read16(vpc::bios::keyboardBufferEnd);
        while (head != tail) {
            keys.push_back(m.read16(0x400 + head));
            head = uint16_t(head + 2 == end ? start : head + 2);
        }
        return keys;
    }
    // Byte `offset` of 64 KB display memory as the program sees it at A000h.
    uint8_t screenByte(uint32_t offset) { return machine().memory.read8(0xA0000 + offset); }
    // DAC entry `index` as 6-bit red, green, blue, read through the ports.
    std::array<uint8_t, 3> dacEntry(uint8_t index) {
        machine().io.out8(0x3C7, index);
        return {machine().io.in8(0x3C9), machine().io.in8(0x3C9), machine().io.in8(0x3C9)};
    }

  private:
    std::unique_ptr<vpc::VirtualPc> pc_;
    vpc::Screenshots shots_{{}};
    vpc::KeyQueue queue_;
    vpc::ScriptedKeys keys_;
    vpc::HeadlessFrontEnd frontEnd_;
    bool loaded_ = false;
};

// Stands in front of the devices on some ports and keeps what the program writes there,
// in order; the devices still see every access. The video BIOS reaches its adapter
// directly, so only the program's own port accesses pass through.
class PortTap : public vpc::PortDevice {
  public:
    struct Write {
        uint16_t port;
        uint8_t value;
    };

    PortTap(vpc::Machine& machine, std::initializer_list<uint16_t> ports) : io_(machine.io) {
        for (uint16_t port : ports) {
            owners_.push_back({port, io_.owner(port)});
            io_.claim(port, port, this);
        }
    }
    ~PortTap() override {
        for (const Owner& o : owners_)
            io_.claim(o.port, o.port, o.device);
    }
    PortTap(const PortTap&) = delete;
    PortTap& operator=(const PortTap&) = delete;

    uint8_t in8(uint16_t port) override {
        vpc::PortDevice* device = ownerOf(port);
        return device ? device->in8(port) : 0xFF;
    }
    void out8(uint16_t port, uint8_t value) override {
        writes.push_back({port, value});
        if (vpc::PortDevice* device = ownerOf(port)) device->out8(port, value);
    }

    std::vector<Write> writes;

  private:
    struct Owner {
        uint16_t port;
        vpc::PortDevice* device;
    };
    vpc::PortDevice* ownerOf(uint16_t port) const {
        for (const Owner& o : owners_)
            if (o.port == port) return o.device;
        return nullptr;
    }

    vpc::IoBus& io_;
    std::vector<Owner> owners_;
};

// A picture of a kind, filled with a pattern that uses every colour number it can.
struct TestPicture {
    int width = 40;
    int height = 24;
    int bitsPerPixel = 8;
    bool runLength = false;
    std::optional<std::size_t> viewerBytes{}; // unset: the standard viewer area
};

inline picture::Pixels patternPixels(int width, int height, int bitsPerPixel) {
    picture::Pixels p;
    p.width = width;
    p.height = height;
    int colours = 1 << std::min(bitsPerPixel, 8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.colours.push_back(uint8_t(((x / 3) * 7 + y * 5 + (x * y) % 11) % colours));
    return p;
}

inline picture::PictureFile makeTestPicture(const TestPicture& kind) {
    picture::PictureFile file;
    for (std::size_t i = 0; i < file.palette.size(); ++i)
        file.palette[i] = uint8_t(i * 37 + 11);
    if (kind.viewerBytes) {
        file.viewer.bytes.assign(*kind.viewerBytes, 0x90);
        file.viewer.entryOffset = showpic::viewerAreaOffset;
    } else {
        file.viewer = picture::standardViewerArea();
    }
    file.pixelLines =
        picture::encodePixelLines(patternPixels(kind.width, kind.height, kind.bitsPerPixel),
                                  kind.bitsPerPixel, kind.runLength, file.header);
    return file;
}

inline std::vector<uint8_t> fileBytes(const picture::PictureFile& file) {
    std::string error;
    std::optional<std::vector<uint8_t>> bytes = picture::writePictureFile(file, error);
    EXPECT_TRUE(bytes) << error;
    return bytes.value_or(std::vector<uint8_t>{});
}

inline std::vector<uint8_t> testPictureFile(const TestPicture& kind) {
    return fileBytes(makeTestPicture(kind));
}

} // namespace showpic::testing
