// The I/O port bus: devices claim port ranges; a port nobody claims reads FFh.
#pragma once

#include "platform/core/timing.h"
#include "platform/core/virtual_clock.h"
#include "platform/core/zeroed_array.h"

#include <cstdint>
#include <memory>

namespace vpc {

class PortDevice {
  public:
    virtual ~PortDevice() = default;
    virtual uint8_t in8(uint16_t port) = 0;
    virtual void out8(uint16_t port, uint8_t value) = 0;
    // A 16-bit access is two byte accesses, low port first, unless a device knows better.
    virtual uint16_t in16(uint16_t port) {
        uint8_t low = in8(port);
        return uint16_t(low | (in8(uint16_t(port + 1)) << 8));
    }
    virtual void out16(uint16_t port, uint16_t value) {
        out8(port, uint8_t(value));
        out8(uint16_t(port + 1), uint8_t(value >> 8));
    }
};

class IoBus {
  public:
    explicit IoBus(VirtualClock& clock);

    void claim(uint16_t first, uint16_t last, PortDevice* device);
    void release(uint16_t first, uint16_t last);
    PortDevice* owner(uint16_t port) const { return owners_[port]; }

    uint8_t in8(uint16_t port) {
        clock_.advance(timing::portAccessNs);
        PortDevice* d = owners_[port];
        return d ? d->in8(port) : 0xFF;
    }
    void out8(uint16_t port, uint8_t value) {
        clock_.advance(timing::portAccessNs);
        if (PortDevice* d = owners_[port]) d->out8(port, value);
    }
    uint16_t in16(uint16_t port);
    void out16(uint16_t port, uint16_t value);

  private:
    VirtualClock& clock_;
    ZeroedArray<PortDevice*> owners_;
};

} // namespace vpc
