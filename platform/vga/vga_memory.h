// Display memory: four planes stored interleaved (byte offset * 4 + plane), so one 32-bit
// load fetches all four planes at an offset, which is what the latches hold.
//
// In chain-4 the CPU address a reaches plane a & 3 at offset a >> 2, i.e. byte a of the
// store. While the graphics controller leaves CPU data untouched (write mode 0, all planes,
// no set/reset, no rotate, replace, full bit mask) the window is therefore mapped straight
// onto the store; otherwise every access goes through the full decode below.
//
// Every write path marks the pages of the store it writes (a window mapped straight onto
// the store counts as written whole while it is mapped), so a snapshot's restore copies
// back only those.
#pragma once

#include "platform/core/page_marks.h"

#include "platform/core/address_space.h"
#include "platform/core/zeroed_array.h"
#include "platform/vga/vga_registers.h"

#include <cstdint>
#include <vector>

namespace vpc {

class VgaMemory : public MemoryDevice {
  public:
    static constexpr uint32_t vgaBytes = 256 * 1024;

    VgaMemory(const VgaRegisters& registers, uint32_t bytes = vgaBytes);

    // The CPU's accesses through the window (the address space charges their cost). The
    // video BIOS calls them too; addresses outside the current window do nothing.
    uint8_t read8(uint32_t linear) override;
    void write8(uint32_t linear, uint8_t value) override;
    // Block forms of those for the BIOS, leaving the planes and latches as the byte accesses
    // in ascending address order would: copy is write8(to + i, read8(from + i)) for each i,
    // fill writes `even` and `odd` at even and odd distances from `to`, write is
    // write8(to + i, values[i]) for each i.
    void copy(uint32_t from, uint32_t to, uint32_t count);
    void fill(uint32_t to, uint32_t count, uint8_t even, uint8_t odd);
    void write(uint32_t to, const uint8_t* values, uint32_t count);

    // The planes, for the renderer and the BIOS.
    uint32_t planeSize() const { return planeSize_; }
    uint32_t offsetMask() const { return planeSize_ - 1; }
    const uint8_t* store() const { return store_.get(); }
    uint8_t plane(unsigned plane, uint32_t offset) const {
        return store_[(offset & offsetMask()) * 4 + plane];
    }
    void setPlane(unsigned plane, uint32_t offset, uint8_t value) {
        uint32_t at = (offset & offsetMask()) * 4 + plane;
        written_.markByte(at);
        store_[at] = value;
    }
    // Block forms of plane and setPlane over the first `planes` planes, in ascending order:
    // setPlane(p, to + i, plane(p, from + i)) for each i and p, and byte p of `values` into
    // plane p at each offset.
    void copyPlanes(uint32_t from, uint32_t to, uint32_t count, unsigned planes);
    void fillPlanes(uint32_t offset, uint32_t count, unsigned planes, uint32_t values);
    void clear();
    uint32_t latches() const { return latches_; }

    // Super-VGA bank registers: byte offsets added to window addresses for reads and writes.
    void setBanks(uint32_t readOffset, uint32_t writeOffset);

    // The EGA's decode: A000h-AFFFh reaches the planes in every mode, as offsets from the
    // start of the window, also while the map select puts the window at B000h or B800h.
    void answerAtA000Always() { alsoAtA000_ = true; }

    // Maps the window the registers select: straight onto the store when the plain
    // conditions hold, through this device otherwise, nothing when memory is disabled.
    // Cheap when nothing changed, so it may follow every register write that matters.
    void updateMapping(AddressSpace& space);
    bool mappedDirectly() const { return mapping_.direct; }

    // The planes (those written since the last save or restore, on a restore), latches,
    // banks and the mapping made, for a snapshot (see StateIo).
    void transferState(StateIo& io);

  private:
    struct Mapping {
        bool enabled = false;
        bool direct = false;
        MemoryWindow window{0, 0};
        uint32_t readBank = 0;
        uint32_t writeBank = 0;
        bool operator==(const Mapping&) const = default;
    };
    // Where one CPU access lands.
    struct PlaneAddress {
        uint32_t offset;
        uint8_t writePlanes; // mask
        uint8_t readPlane;
    };

    Mapping wantedMapping() const;
    bool plainChain4() const;
    // The offset of an address in the window, or past the window when it is not in one.
    uint32_t windowOffset(uint32_t linear) const;
    // The window offset of the first of `count` bytes that lie in one stretch of the
    // window, or past the window when they do not.
    uint32_t blockOffset(uint32_t linear, uint32_t count) const;
    // The CPU's bytes reach the planes untouched: read mode 0, and write mode 0 with no
    // set/reset, rotation or logical function and a full bit mask.
    bool plainAccess() const;
    // Plain accesses in odd/even text, and the store byte a window offset reaches then.
    bool plainText() const;
    uint32_t textIndex(uint32_t offset) const;
    PlaneAddress decode(uint32_t address, bool write) const;
    uint32_t loadPlanes(uint32_t offset) const;
    void storePlanes(uint32_t offset, uint32_t value, uint32_t planeBytes);
    uint32_t writeData(uint8_t value) const;
    uint8_t compareColours() const;
    // Plane offsets [offset, offset + count) written, in all four planes, wrapping at the
    // end of the planes; and the window mapped straight onto the store.
    void markPlanes(uint32_t offset, uint32_t count);
    void markDirectWindow();

    const VgaRegisters& regs_;
    uint32_t planeSize_;
    ZeroedArray<uint8_t> store_; // untouched zero pages until used
    uint32_t storeSize_;
    PageMarks written_;
    uint32_t latches_ = 0;
    uint32_t readBank_ = 0, writeBank_ = 0;
    Mapping mapping_;
    bool everMapped_ = false;
    bool alsoAtA000_ = false;
};

} // namespace vpc
