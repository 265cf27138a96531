#include "platform/core/address_space.h"

#include <algorithm>
#include <cstring>

namespace vpc {

namespace {
// Shared pages for "nothing here": reads see FFh, writes land in a sink nobody reads.
uint8_t* floatingBusPage() {
    static uint8_t page[AddressSpace::pageSize] = {};
    static bool filled = (std::memset(page, 0xFF, sizeof page), true);
    (void)filled;
    return page;
}
uint8_t* sinkPage() {
    static uint8_t page[AddressSpace::pageSize];
    return page;
}
} // namespace

AddressSpace::AddressSpace(VirtualClock& clock)
    : clock_(clock), backing_(makeZeroedArray<uint8_t>(size)) {
    mapRam(0, size);
}

void AddressSpace::mapRam(uint32_t base, uint32_t length) {
    for (uint32_t a = base; a < base + length; a += pageSize) {
        uint8_t* bytes = backing_.get() + a;
        pages_[a >> pageBits] = Page{bytes, bytes, nullptr, 0};
    }
}

void AddressSpace::mapRom(uint32_t base, uint32_t length, uint64_t costNs) {
    for (uint32_t a = base; a < base + length; a += pageSize)
        pages_[a >> pageBits] = Page{backing_.get() + a, sinkPage(), nullptr, costNs};
}

void AddressSpace::mapDirect(uint32_t base, uint32_t length, uint8_t* bytes, bool writable,
                             uint64_t costNs) {
    for (uint32_t a = 0; a < length; a += pageSize)
        pages_[(base + a) >> pageBits] =
            Page{bytes + a, writable ? bytes + a : sinkPage(), nullptr, costNs};
}

void AddressSpace::mapDevice(uint32_t base, uint32_t length, MemoryDevice* device,
                             uint64_t costNs) {
    for (uint32_t a = base; a < base + length; a += pageSize)
        pages_[a >> pageBits] = Page{nullptr, nullptr, device, costNs};
}

void AddressSpace::mapNothing(uint32_t base, uint32_t length) {
    for (uint32_t a = base; a < base + length; a += pageSize)
        pages_[a >> pageBits] = Page{floatingBusPage(), sinkPage(), nullptr, 0};
}

// True when [address, address + count) lies in pages that are plain bytes laid out
// contiguously, so one memset/memcpy may serve the whole block.
bool AddressSpace::contiguous(uint32_t address, uint32_t count) const {
    if (count == 0 || address + count > size) return false;
    const Page& first = pages_[address >> pageBits];
    if (!first.read || first.read != first.write) return false;
    uint32_t firstPage = address >> pageBits;
    uint32_t lastPage = (address + count - 1) >> pageBits;
    for (uint32_t p = firstPage + 1; p <= lastPage; ++p) {
        const Page& page = pages_[p];
        if (page.read != first.read + (p - firstPage) * pageSize || page.write != page.read ||
            page.costNs != first.costNs)
            return false;
    }
    return true;
}

// The bytes of a block move that may go at once: all unless an event falls due on the way.
// The byte on which one does goes singly, as a lone access charges before it stores, so
// that the event sees the bytes before it moved and none after, however the move's pages
// lie; then the rest is looked at afresh, as the event may have remapped pages.
uint32_t AddressSpace::quietBytes(uint64_t costNs, uint32_t count) const {
    return uint32_t(std::min<uint64_t>(count, clock_.quietCharges(costNs)));
}

void AddressSpace::fill(uint16_t segment, uint16_t offset, uint8_t value, uint32_t count) {
    while (count > 0) {
        uint32_t start = linear(segment, offset);
        if (uint32_t(offset) + count > 0x10000 || !contiguous(start, count)) break;
        const Page& p = pages_[start >> pageBits];
        uint32_t quiet = quietBytes(p.costNs, count);
        if (quiet == 0) {
            write8(start, value);
            quiet = 1;
        } else {
            written_.mark(start, quiet);
            std::memset(p.write + (start & (pageSize - 1)), value, quiet);
            clock_.advance(p.costNs * quiet);
        }
        offset = uint16_t(offset + quiet);
        count -= quiet;
    }
    for (uint32_t i = 0; i < count; ++i)
        write8(linear(segment, uint16_t(offset + i)), value);
}

// Bytes apart are moved a stretch at a time, each lying in one page of the source and one
// of the target: plain bytes (or a device that reads a stretch at once) into plain bytes in
// one move, at the cost of its bytes, anything else byte by byte.
void AddressSpace::copy(uint16_t dstSegment, uint16_t dstOffset, uint16_t srcSegment,
                        uint16_t srcOffset, uint32_t count) {
    uint32_t dst = linear(dstSegment, dstOffset);
    uint32_t src = linear(srcSegment, srcOffset);
    bool noWrap = uint32_t(dstOffset) + count <= 0x10000 && uint32_t(srcOffset) + count <= 0x10000;
    bool apart = dst + count <= src || src + count <= dst;
    if (noWrap && apart && dst + count <= size && src + count <= size) {
        for (uint32_t done = 0; done < count;) {
            uint32_t to = dst + done, from = src + done;
            uint32_t stretch = std::min({count - done, pageSize - (to & (pageSize - 1)),
                                         pageSize - (from & (pageSize - 1))});
            const Page& d = pages_[to >> pageBits];
            const Page& s = pages_[from >> pageBits];
            stretch = quietBytes(d.costNs + s.costNs, stretch);
            if (stretch == 0) {
                write8(to, read8(from));
                ++done;
                continue;
            }
            uint8_t* target = d.write ? d.write + (to & (pageSize - 1)) : nullptr;
            bool moved = false;
            if (target && s.read) {
                std::memcpy(target, s.read + (from & (pageSize - 1)), stretch);
                moved = true;
            } else if (target && s.device) {
                moved = s.device->readBytes(from, target, stretch);
            }
            if (moved) {
                written_.mark(to, stretch);
                clock_.advance((d.costNs + s.costNs) * stretch);
            } else {
                for (uint32_t i = 0; i < stretch; ++i)
                    write8(to + i, read8(from + i));
            }
            done += stretch;
        }
        return;
    }
    // Byte by byte upward, as REP MOVSB does (overlap included).
    for (uint32_t i = 0; i < count; ++i)
        write8(linear(dstSegment, uint16_t(dstOffset + i)),
               read8(linear(srcSegment, uint16_t(srcOffset + i))));
}

void AddressSpace::readBlock(uint32_t address, uint8_t* out, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        out[i] = read8(address + i);
}

void AddressSpace::writeBlock(uint32_t address, const uint8_t* data, uint32_t count) {
    while (count > 0 && contiguous(address, count)) {
        const Page& p = pages_[address >> pageBits];
        uint32_t quiet = quietBytes(p.costNs, count);
        if (quiet == 0) {
            write8(address, *data);
            quiet = 1;
        } else {
            written_.mark(address, quiet);
            std::memcpy(p.write + (address & (pageSize - 1)), data, quiet);
            clock_.advance(p.costNs * quiet);
        }
        address += quiet;
        data += quiet;
        count -= quiet;
    }
    for (uint32_t i = 0; i < count; ++i)
        write8(address + i, data[i]);
}

} // namespace vpc
