// The machine a platform test builds, and the ways the tests reach it: INT 10h with its
// registers, ports (plain and indexed pairs), memory and the rendered picture.
#pragma once

#include "platform/core/machine.h"

#include <cstdint>

namespace vpc {

inline pc::Registers int10(Machine& machine, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0,
                           uint16_t dx = 0, uint16_t es = 0, uint16_t di = 0) {
    pc::Registers r{};
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    r.es = es;
    r.di = di;
    machine.interrupt(0x10, r);
    return r;
}

struct MachineAccess {
    pc::Registers int10(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0,
                        uint16_t es = 0, uint16_t di = 0) {
        return vpc::int10(machine, ax, bx, cx, dx, es, di);
    }
    void setMode(uint8_t mode) { int10(mode); }

    uint8_t in(uint16_t port) { return machine.io.in8(port); }
    void out(uint16_t port, uint8_t value) { machine.io.out8(port, value); }
    void outIndexed(uint16_t port, uint8_t index, uint8_t value) {
        out(port, index);
        out(uint16_t(port + 1), value);
    }
    uint8_t inIndexed(uint16_t port, uint8_t index) {
        out(port, index);
        return in(uint16_t(port + 1));
    }

    uint8_t peek(uint32_t linear) { return machine.memory.read8(linear); }
    void poke(uint32_t linear, uint8_t value) { machine.memory.write8(linear, value); }
    uint16_t peek16(uint32_t linear) { return machine.memory.read16(linear); }
    void poke16(uint32_t linear, uint16_t value) { machine.memory.write16(linear, value); }

    RgbImage rendered() {
        RgbImage image;
        machine.display().render(image);
        return image;
    }

    Machine machine;
};

} // namespace vpc
