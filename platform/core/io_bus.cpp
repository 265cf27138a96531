#include "platform/core/io_bus.h"

namespace vpc {

IoBus::IoBus(VirtualClock& clock) : clock_(clock), owners_(makeZeroedArray<PortDevice*>(0x10000)) {}

void IoBus::claim(uint16_t first, uint16_t last, PortDevice* device) {
    for (uint32_t p = first; p <= last; ++p)
        owners_[p] = device;
}

void IoBus::release(uint16_t first, uint16_t last) {
    claim(first, last, nullptr);
}

// A word access to one device is one bus cycle; split across two owners it is two.
uint16_t IoBus::in16(uint16_t port) {
    PortDevice* d = owners_[port];
    if (d && owners_[uint16_t(port + 1)] == d) {
        clock_.advance(timing::portAccessNs);
        return d->in16(port);
    }
    uint8_t low = in8(port);
    return uint16_t(low | (in8(uint16_t(port + 1)) << 8));
}

void IoBus::out16(uint16_t port, uint16_t value) {
    PortDevice* d = owners_[port];
    if (d && owners_[uint16_t(port + 1)] == d) {
        clock_.advance(timing::portAccessNs);
        d->out16(port, value);
        return;
    }
    out8(port, uint8_t(value));
    out8(uint16_t(port + 1), uint8_t(value >> 8));
}

} // namespace vpc
