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

void AddressSpace::fill(uint16_t segment, uint16_t offset, uint8_t value, uint32_t count) {
    uint32_t start = linear(segment, offset);
    if (uint32_t(offset) + count <= 0x10000 && contiguous(start, count)) {
        const Page& p = pages_[start >> pageBits];
        written_.mark(start, count);
        std::memset(p.write + (start & (pageSize - 1)), value, count);
        clock_.advance(p.costNs * count);
        return;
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
    if (contiguous(address, count)) {
        const Page& p = pages_[address >> pageBits];
        written_.mark(address, count);
        std::memcpy(p.write + (address & (pageSize - 1)), data, count);
        clock_.advance(p.costNs * count);
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
        write8(address + i, data[i]);
}

} // namespace vpc
