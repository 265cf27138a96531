// The super-VGAs the virtual PC can have, each the VGA with a chip set's registers, more
// display memory and the chip's BIOS; and the VGA with a VESA BIOS.
#pragma once

#include "platform/core/display_adapter.h"

#include <array>
#include <cstdint>
#include <memory>

namespace vpc {

struct FontSets;

// The VESA BIOS's mode list as its ROM holds it, up to the end marker FFFFh (which the ROM
// adds after the last entry in any case). It sets 101h only, whatever the list says.
using VesaModeList = std::array<uint16_t, 4>;
constexpr VesaModeList standardVesaModes = {0x101, 0xFFFF, 0, 0};

// What the VESA BIOS answers: the window granularity, the mode list, and whether its mode
// information points at its window function or holds 0:0 there, leaving programs INT 10h
// AX=4F05h.
struct VesaBiosAnswers {
    uint32_t granularityKb = 64;
    VesaModeList modeList = standardVesaModes;
    bool windowFunction = true;
};

// The chip version the Trident 8900C reads back from sequencer register 0Bh.
constexpr uint8_t trident8900Version = 0x04;

std::unique_ptr<DisplayAdapter> makeVesaAdapter(const FontSets& fonts,
                                                const VesaBiosAnswers& answers);
std::unique_ptr<DisplayAdapter> makeParadiseAdapter(const FontSets& fonts);
std::unique_ptr<DisplayAdapter> makeAtiAdapter(const FontSets& fonts);
// `version`: what its version register reads, as other Trident chips answer.
std::unique_ptr<DisplayAdapter> makeTridentAdapter(const FontSets& fonts,
                                                   uint8_t version = trident8900Version);
std::unique_ptr<DisplayAdapter> makeOakAdapter(const FontSets& fonts);
// `startAddressHeld` false: CRTC register 33h keeps nothing written to it, as on chips that
// answer the ET4000's attribute test but lack its start address extension.
std::unique_ptr<DisplayAdapter> makeEt4000Adapter(const FontSets& fonts,
                                                  bool startAddressHeld = true);

} // namespace vpc
