// A machine with the system BIOS and the display adapter of one --machine name (no DOS),
// for the tests of every adapter: ports, INT 10h, display memory, the ROM and the picture.
#pragma once

#include "platform/bios/system_bios.h"
#include "platform/core/machine.h"
#include "platform/hosted/display_factory.h"
#include "tests/platform/vga_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace vpc::adapters_test {

using vga_test::installedFonts;
using vga_test::pixelAt;
using vga_test::Rgb;

class AdapterMachine : public MachineAccess {
  public:
    explicit AdapterMachine(const std::string& name, DisplayOptions options = {})
        : bios(machine, 0) {
        std::unique_ptr<DisplayAdapter> display =
            makeDisplayAdapter(name, installedFonts(), options);
        if (!display)
            ADD_FAILURE() << "no machine " << name;
        else
            machine.setDisplayAdapter(std::move(display));
    }

    std::string peekText(uint32_t linear, std::size_t count) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i)
            text += char(peek(linear + uint32_t(i)));
        return text;
    }

    SystemBios bios;
};

// Plain RAM for the buffers handed to the BIOS.
constexpr uint16_t bufferSegment = 0x5000;
constexpr uint32_t buffer = uint32_t(bufferSegment) << 4;

} // namespace vpc::adapters_test
