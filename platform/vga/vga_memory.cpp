#include "platform/vga/vga_memory.h"

#include "platform/core/timing.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace vpc {

static_assert(std::endian::native == std::endian::little,
              "the latches keep plane p in byte p of a 32-bit word");

namespace {

constexpr uint32_t windowRegionBase = 0xA0000;
constexpr uint32_t windowRegionSize = 0x20000; // A000h-BFFFh, every window lies inside
constexpr uint32_t a000Size = 0x10000;
constexpr uint32_t outsideWindow = ~0u;

// One byte repeated in all four planes.
constexpr uint32_t spread(uint8_t byte) {
    return byte * 0x01010101u;
}

// A 4-bit plane mask as FFh bytes in the planes it names.
constexpr std::array<uint32_t, 16> planeBytesTable = [] {
    std::array<uint32_t, 16> t{};
    for (unsigned m = 0; m < 16; ++m)
        for (unsigned p = 0; p < 4; ++p)
            if (m & (1u << p)) t[m] |= 0xFFu << (8 * p);
    return t;
}();
constexpr uint32_t planeBytes(uint8_t mask) {
    return planeBytesTable[mask & 0x0F];
}

constexpr uint8_t rotateRight(uint8_t value, unsigned count) {
    return uint8_t((value >> count) | (value << ((8 - count) & 7)));
}

uint32_t combine(uint32_t data, uint32_t latches, LogicalFunction function) {
    switch (function) {
    case LogicalFunction::And:
        return data & latches;
    case LogicalFunction::Or:
        return data | latches;
    case LogicalFunction::Xor:
        return data ^ latches;
    case LogicalFunction::Replace:
        break;
    }
    return data;
}

} // namespace

VgaMemory::VgaMemory(const VgaRegisters& registers, uint32_t bytes)
    : regs_(registers), planeSize_(bytes / 4), store_(makeZeroedArray<uint8_t>(bytes)),
      storeSize_(bytes), written_(bytes) {}

void VgaMemory::clear() {
    written_.markAll();
    std::fill(store_.get(), store_.get() + storeSize_, uint8_t(0));
}

// The window mapped straight onto the store when the state was saved (or is back) may be
// written through the page table from now on, unseen.
void VgaMemory::transferState(StateIo& io) {
    io.pages(store_.get(), storeSize_, written_);
    io.field(latches_);
    io.field(readBank_);
    io.field(writeBank_);
    io.field(mapping_);
    io.field(everMapped_);
    if (mapping_.direct) markDirectWindow();
}

void VgaMemory::markPlanes(uint32_t offset, uint32_t count) {
    offset &= offsetMask();
    if (uint64_t(offset) + count > planeSize_)
        written_.markAll();
    else
        written_.mark(std::size_t(offset) * 4, std::size_t(count) * 4);
}

void VgaMemory::markDirectWindow() {
    written_.mark(mapping_.readBank, mapping_.window.size);
}

void VgaMemory::setBanks(uint32_t readOffset, uint32_t writeOffset) {
    readBank_ = readOffset;
    writeBank_ = writeOffset;
}

bool VgaMemory::plainChain4() const {
    const GraphicsController& gc = regs_.graphics;
    return regs_.sequencer.chain4() && regs_.sequencer.mapMask() == 0x0F && gc.writeMode() == 0 &&
           gc.readMode() == 0 && gc.enableSetReset() == 0 && gc.rotateCount() == 0 &&
           gc.function() == LogicalFunction::Replace && gc.bitMask() == 0xFF;
}

VgaMemory::Mapping VgaMemory::wantedMapping() const {
    Mapping m;
    m.enabled = regs_.general.ramEnabled();
    m.window = regs_.graphics.window();
    m.readBank = readBank_;
    m.writeBank = writeBank_;
    m.direct = m.enabled && plainChain4() && readBank_ == writeBank_ &&
               uint64_t(readBank_) + m.window.size <= storeSize_;
    return m;
}

void VgaMemory::updateMapping(AddressSpace& space) {
    Mapping wanted = wantedMapping();
    if (everMapped_ && wanted == mapping_) return;
    mapping_ = wanted;
    everMapped_ = true;
    space.mapNothing(windowRegionBase, windowRegionSize);
    if (!wanted.enabled) return;
    const MemoryWindow& w = wanted.window;
    if (wanted.direct) {
        markDirectWindow();
        space.mapDirect(w.base, w.size, store_.get() + readBank_, true,
                        timing::displayMemoryByteNs);
    } else {
        space.mapDevice(w.base, w.size, this, timing::displayMemoryByteNs);
    }
    if (alsoAtA000_ && w.base != windowRegionBase)
        space.mapDevice(windowRegionBase, a000Size, this, timing::displayMemoryByteNs);
}

uint32_t VgaMemory::windowOffset(uint32_t linear) const {
    if (!mapping_.enabled) return outsideWindow;
    if (linear - mapping_.window.base < mapping_.window.size) return linear - mapping_.window.base;
    if (alsoAtA000_ && linear - windowRegionBase < a000Size) return linear - windowRegionBase;
    return outsideWindow;
}

// Chain-4 takes the two low address bits as the plane; odd/even the lowest bit, between
// planes 0/2 and 1/3 (the sequencer decides for writes, the graphics controller for reads);
// plain planar mode writes the planes the map mask names and reads the selected one.
VgaMemory::PlaneAddress VgaMemory::decode(uint32_t address, bool write) const {
    const Sequencer& seq = regs_.sequencer;
    const GraphicsController& gc = regs_.graphics;
    if (seq.chain4()) {
        unsigned plane = address & 3;
        return {address >> 2, uint8_t(seq.mapMask() & (1u << plane)), uint8_t(plane)};
    }
    bool oddEven = write ? seq.oddEvenWrites() : gc.oddEvenReads();
    if (!oddEven) return {address, seq.mapMask(), gc.readMapSelect()};
    uint8_t odd = uint8_t(address & 1);
    return {address & ~1u, uint8_t(seq.mapMask() & (odd ? 0x0A : 0x05)),
            uint8_t((gc.readMapSelect() & 2) | odd)};
}

uint32_t VgaMemory::loadPlanes(uint32_t offset) const {
    uint32_t value;
    std::memcpy(&value, &store_[(offset & offsetMask()) * 4], 4);
    return value;
}

void VgaMemory::storePlanes(uint32_t offset, uint32_t value, uint32_t planeMaskBytes) {
    written_.markByte((offset & offsetMask()) * 4);
    uint8_t* at = &store_[(offset & offsetMask()) * 4];
    uint32_t old;
    std::memcpy(&old, at, 4);
    uint32_t merged = (old & ~planeMaskBytes) | (value & planeMaskBytes);
    std::memcpy(at, &merged, 4);
}

// What the four planes receive for one CPU byte in the current write mode.
uint32_t VgaMemory::writeData(uint8_t value) const {
    const GraphicsController& gc = regs_.graphics;
    uint32_t data, mask;
    switch (gc.writeMode()) {
    case 1:
        return latches_; // the latches as they were read, untouched
    case 2:
        data = planeBytes(value);
        mask = spread(gc.bitMask());
        break;
    case 3:
        data = planeBytes(gc.setReset());
        mask = spread(uint8_t(rotateRight(value, gc.rotateCount()) & gc.bitMask()));
        break;
    default: {
        uint32_t rotated = spread(rotateRight(value, gc.rotateCount()));
        uint32_t fromSetReset = planeBytes(gc.enableSetReset());
        data = (rotated & ~fromSetReset) | (planeBytes(gc.setReset()) & fromSetReset);
        mask = spread(gc.bitMask());
        break;
    }
    }
    data = combine(data, latches_, gc.function());
    return (data & mask) | (latches_ & ~mask);
}

// Read mode 1: a bit is 1 where every plane that matters equals its colour compare bit.
uint8_t VgaMemory::compareColours() const {
    const GraphicsController& gc = regs_.graphics;
    uint32_t matches =
        ~(latches_ ^ planeBytes(gc.colourCompare())) | ~planeBytes(gc.colourDontCare());
    return uint8_t(matches & (matches >> 8) & (matches >> 16) & (matches >> 24));
}

uint8_t VgaMemory::read8(uint32_t linear) {
    uint32_t offset = windowOffset(linear);
    if (offset == outsideWindow) return 0xFF;
    PlaneAddress at = decode(offset + readBank_, false);
    latches_ = loadPlanes(at.offset);
    if (regs_.graphics.readMode() == 1) return compareColours();
    return uint8_t(latches_ >> (8 * (at.readPlane & 3)));
}

void VgaMemory::write8(uint32_t linear, uint8_t value) {
    uint32_t offset = windowOffset(linear);
    if (offset == outsideWindow) return;
    PlaneAddress at = decode(offset + writeBank_, true);
    if (at.writePlanes == 0) return;
    storePlanes(at.offset, writeData(value), planeBytes(at.writePlanes));
}

uint32_t VgaMemory::blockOffset(uint32_t linear, uint32_t count) const {
    uint32_t first = windowOffset(linear);
    if (first == outsideWindow || windowOffset(linear + count - 1) != first + count - 1)
        return outsideWindow;
    return first;
}

bool VgaMemory::plainAccess() const {
    const GraphicsController& gc = regs_.graphics;
    return gc.writeMode() == 0 && gc.readMode() == 0 && gc.enableSetReset() == 0 &&
           gc.rotateCount() == 0 && gc.function() == LogicalFunction::Replace &&
           gc.bitMask() == 0xFF;
}

// Plain accesses in chain-4 with every plane enabled reach byte (offset + bank) of the
// store, so a stretch that wraps nowhere is one move or fill. The latches keep the last
// byte read's planes: the move leaves them as they were read when the two stretches share
// no four planes. Otherwise each byte is decoded; in plain accesses the latches decide no
// write, so they are loaded once, for the last byte read.
// Odd/even both ways with planes 0 and 1 enabled and read: a byte is read from and
// written to the one plane its address's lowest bit names.
bool VgaMemory::plainText() const {
    const Sequencer& seq = regs_.sequencer;
    const GraphicsController& gc = regs_.graphics;
    return !seq.chain4() && seq.oddEvenWrites() && gc.oddEvenReads() &&
           (seq.mapMask() & 0x0F) == 0x03 && (gc.readMapSelect() & 2) == 0;
}

uint32_t VgaMemory::textIndex(uint32_t offset) const {
    return ((offset & ~1u) & offsetMask()) * 4 + (offset & 1);
}

void VgaMemory::copy(uint32_t from, uint32_t to, uint32_t count) {
    if (count == 0) return;
    uint32_t source = blockOffset(from, count), target = blockOffset(to, count);
    if (source == outsideWindow || target == outsideWindow || !plainAccess()) {
        for (uint32_t i = 0; i < count; ++i)
            write8(to + i, read8(from + i));
        return;
    }
    source += readBank_;
    target += writeBank_;
    if (regs_.sequencer.chain4() && regs_.sequencer.mapMask() == 0x0F &&
        uint64_t(source) + count <= storeSize_ && uint64_t(target) + count <= storeSize_ &&
        ((source + count - 1) >> 2 < target >> 2 || (target + count - 1) >> 2 < source >> 2)) {
        written_.mark(target, count);
        std::memmove(&store_[target], &store_[source], count);
        latches_ = loadPlanes((source + count - 1) >> 2);
        return;
    }
    if (plainText()) {
        markPlanes(target, count);
        for (uint32_t i = 0; i < count; ++i) {
            if (i == count - 1) latches_ = loadPlanes((source + i) & ~1u);
            store_[textIndex(target + i)] = store_[textIndex(source + i)];
        }
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        PlaneAddress read = decode(source + i, false);
        if (i == count - 1) latches_ = loadPlanes(read.offset);
        uint8_t value = store_[(read.offset & offsetMask()) * 4 + (read.readPlane & 3)];
        PlaneAddress write = decode(target + i, true);
        if (write.writePlanes != 0)
            storePlanes(write.offset, spread(value), planeBytes(write.writePlanes));
    }
}

void VgaMemory::fill(uint32_t to, uint32_t count, uint8_t even, uint8_t odd) {
    if (count == 0) return;
    uint32_t target = blockOffset(to, count);
    if (target == outsideWindow || !plainAccess()) {
        for (uint32_t i = 0; i < count; ++i)
            write8(to + i, i & 1 ? odd : even);
        return;
    }
    target += writeBank_;
    if (regs_.sequencer.chain4() && regs_.sequencer.mapMask() == 0x0F && even == odd &&
        uint64_t(target) + count <= storeSize_) {
        written_.mark(target, count);
        std::memset(&store_[target], even, count);
        return;
    }
    if (plainText()) {
        markPlanes(target, count);
        for (uint32_t i = 0; i < count; ++i)
            store_[textIndex(target + i)] = i & 1 ? odd : even;
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        PlaneAddress write = decode(target + i, true);
        if (write.writePlanes != 0)
            storePlanes(write.offset, spread(i & 1 ? odd : even), planeBytes(write.writePlanes));
    }
}

// Writes leave the latches alone, so a plain chain-4 stretch is one move into the store.
void VgaMemory::write(uint32_t to, const uint8_t* values, uint32_t count) {
    if (count == 0) return;
    uint32_t target = blockOffset(to, count);
    if (target != outsideWindow && plainAccess() && regs_.sequencer.chain4() &&
        regs_.sequencer.mapMask() == 0x0F && uint64_t(target) + writeBank_ + count <= storeSize_) {
        written_.mark(target + writeBank_, count);
        std::memcpy(&store_[target + writeBank_], values, count);
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
        write8(to + i, values[i]);
}

// Four planes at consecutive offsets are consecutive bytes of the store; one plane's bytes
// are every fourth byte of it. A stretch that wraps nowhere and is copied downward (or onto
// bytes apart) needs no masking, as ascending order then reads each byte before its write.
void VgaMemory::copyPlanes(uint32_t from, uint32_t to, uint32_t count, unsigned planes) {
    from &= offsetMask();
    to &= offsetMask();
    markPlanes(to, count);
    if (from + count <= planeSize_ && to + count <= planeSize_ &&
        (to <= from || to >= from + count)) {
        uint8_t* target = &store_[to * 4];
        const uint8_t* source = &store_[from * 4];
        if (planes == 4) {
            std::memmove(target, source, count * 4);
        } else if (planes == 1) {
            for (uint32_t i = 0; i < count; ++i)
                target[i * 4] = source[i * 4];
        } else {
            for (uint32_t i = 0; i < count * 4; i += 4)
                for (unsigned p = 0; p < planes; ++p)
                    target[i + p] = source[i + p];
        }
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* target = &store_[((to + i) & offsetMask()) * 4];
        const uint8_t* source = &store_[((from + i) & offsetMask()) * 4];
        for (unsigned p = 0; p < planes; ++p)
            target[p] = source[p];
    }
}

void VgaMemory::fillPlanes(uint32_t offset, uint32_t count, unsigned planes, uint32_t values) {
    markPlanes(offset, count);
    offset &= offsetMask();
    if (offset + count <= planeSize_ && planes == 1) {
        uint8_t* at = &store_[offset * 4];
        for (uint32_t i = 0; i < count; ++i)
            at[i * 4] = uint8_t(values);
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* at = &store_[((offset + i) & offsetMask()) * 4];
        if (planes == 4)
            std::memcpy(at, &values, 4);
        else
            for (unsigned p = 0; p < planes; ++p)
                at[p] = uint8_t(values >> (8 * p));
    }
}

} // namespace vpc
