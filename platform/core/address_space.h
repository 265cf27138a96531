// The 1 MiB real-mode address space, in 4 KB pages.
//
// A page is either plain bytes (RAM, ROM, or a display adapter's memory when its current
// mode maps it one to one) reached through pointers, or a device that decodes every access
// itself (planar display memory). Each page also carries its access cost, so display memory
// is slow and conventional memory free, as on the real bus.
//
// Every write (through a page or to the backing store) marks its page of the backing
// store, so a snapshot's restore copies back only the pages written since; the backing
// store is writable only through writableBacking, which marks what it hands out.
#pragma once

#include "platform/core/page_marks.h"
#include "platform/core/state_io.h"
#include "platform/core/virtual_clock.h"
#include "platform/core/zeroed_array.h"

#include <array>
#include <cstdint>
#include <memory>

namespace vpc {

class MemoryDevice {
  public:
    virtual ~MemoryDevice() = default;
    virtual uint8_t read8(uint32_t linear) = 0;
    virtual void write8(uint32_t linear, uint8_t value) = 0;
    // A device whose reads change nothing may give `count` bytes from `linear` on (all in
    // one of its pages) at once, as read8 would give them one by one; false: it does not.
    virtual bool readBytes(uint32_t /*linear*/, uint8_t* /*out*/, uint32_t /*count*/) {
        return false;
    }
};

class AddressSpace {
  public:
    static constexpr uint32_t size = 1u << 20;
    static constexpr unsigned pageBits = 12;
    static constexpr uint32_t pageSize = 1u << pageBits;
    static constexpr uint32_t pageCount = size / pageSize;

    explicit AddressSpace(VirtualClock& clock);

    static constexpr uint32_t linear(uint16_t segment, uint16_t offset) {
        return ((uint32_t(segment) << 4) + offset) & (size - 1);
    }

    uint8_t read8(uint32_t address) {
        Page& p = pages_[(address & (size - 1)) >> pageBits];
        clock_.advance(p.costNs);
        return p.read ? p.read[address & (pageSize - 1)] : p.device->read8(address & (size - 1));
    }
    void write8(uint32_t address, uint8_t value) {
        Page& p = pages_[(address & (size - 1)) >> pageBits];
        written_.markByte(address & (size - 1));
        clock_.advance(p.costNs);
        if (p.write)
            p.write[address & (pageSize - 1)] = value;
        else if (p.device)
            p.device->write8(address & (size - 1), value);
    }
    uint16_t read16(uint32_t address) {
        return uint16_t(read8(address) | (read8(address + 1) << 8));
    }
    void write16(uint32_t address, uint16_t value) {
        write8(address, uint8_t(value));
        write8(address + 1, uint8_t(value >> 8));
    }

    // Block operations at segment:offset with the offset wrapping in its segment.
    void fill(uint16_t segment, uint16_t offset, uint8_t value, uint32_t count);
    void copy(uint16_t dstSegment, uint16_t dstOffset, uint16_t srcSegment, uint16_t srcOffset,
              uint32_t count);
    // Host-side bulk access for services (no wrap; linear addresses).
    void readBlock(uint32_t address, uint8_t* out, uint32_t count);
    void writeBlock(uint32_t address, const uint8_t* data, uint32_t count);

    // The page table. Ranges must be page-aligned.
    void mapRam(uint32_t base, uint32_t length);
    void mapRom(uint32_t base, uint32_t length, uint64_t costNs = 0);
    void mapDirect(uint32_t base, uint32_t length, uint8_t* bytes, bool writable, uint64_t costNs);
    void mapDevice(uint32_t base, uint32_t length, MemoryDevice* device, uint64_t costNs);
    void mapNothing(uint32_t base, uint32_t length); // reads FFh, writes vanish

    // The backing store of RAM and ROM pages (the whole 1 MiB; ROM images are written
    // here), to read, and bytes [address, address + count) of it to write.
    const uint8_t* backing() const { return backing_.get(); }
    uint8_t* writableBacking(uint32_t address, uint32_t count) {
        written_.mark(address, count);
        return backing_.get() + address;
    }

    // The bytes of RAM and ROM (those written since the last save or restore, on a
    // restore) and the page table, for a snapshot (see StateIo).
    void transferState(StateIo& io) {
        io.pages(backing_.get(), size, written_);
        io.field(pages_);
    }

  private:
    struct Page {
        uint8_t* read = nullptr;
        uint8_t* write = nullptr;
        MemoryDevice* device = nullptr;
        uint64_t costNs = 0;
    };
    bool contiguous(uint32_t address, uint32_t count) const;
    uint32_t quietBytes(uint64_t costNs, uint32_t count) const;

    VirtualClock& clock_;
    ZeroedArray<uint8_t> backing_;
    PageMarks written_{size};
    std::array<Page, pageCount> pages_{};
};

} // namespace vpc
