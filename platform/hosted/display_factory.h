// The display adapters a virtual PC can be built with, by the names --machine takes.
#pragma once

#include "platform/core/display_adapter.h"
#include "platform/vga/chips/chip_sets.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vpc {

struct FontSets;

struct DisplayOptions {
    uint32_t vesaGranularityKb = 64; // the VESA BIOS's window granularity
    // Cards that answer as other makes and BIOS versions do, for tests; the defaults are the
    // standard machines' (see chip_sets.h).
    VesaModeList vesaModeList = standardVesaModes; // the VESA BIOS's mode list
    bool vesaWindowFunction = true; // its mode information points at its window function
    uint8_t tridentVersion = trident8900Version; // what the Trident's version register reads
    bool et4000StartAddressHeld = true; // the ET4000's CRTC register 33h keeps its low bits
};

// The names in the order the help lists them.
const std::vector<std::string>& displayMachineNames();
// What both programs run on unless told otherwise.
const std::string& defaultDisplayMachine();

// The adapter of that name, not yet attached; nullptr for a name not in the list.
std::unique_ptr<DisplayAdapter> makeDisplayAdapter(std::string_view name, const FontSets& fonts,
                                                   const DisplayOptions& options = {});

} // namespace vpc
