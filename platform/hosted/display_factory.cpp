#include "platform/hosted/display_factory.h"

#include "platform/cga/cga_adapter.h"
#include "platform/ega/ega_adapter.h"
#include "platform/fonts/font_sets.h"
#include "platform/hercules/mda_adapter.h"
#include "platform/vga/chips/chip_sets.h"
#include "platform/vga/vga_adapter.h"

#include <array>

namespace vpc {

namespace {

using Maker = std::unique_ptr<DisplayAdapter> (*)(const FontSets&, const DisplayOptions&);

struct Entry {
    const char* name;
    Maker make;
};

template <std::unique_ptr<DisplayAdapter> (*make)(const FontSets&)>
std::unique_ptr<DisplayAdapter> plain(const FontSets& fonts, const DisplayOptions&) {
    return make(fonts);
}

std::unique_ptr<DisplayAdapter> vesa(const FontSets& fonts, const DisplayOptions& options) {
    return makeVesaAdapter(
        fonts, {options.vesaGranularityKb, options.vesaModeList, options.vesaWindowFunction});
}

std::unique_ptr<DisplayAdapter> trident(const FontSets& fonts, const DisplayOptions& options) {
    return makeTridentAdapter(fonts, options.tridentVersion);
}

std::unique_ptr<DisplayAdapter> et4000(const FontSets& fonts, const DisplayOptions& options) {
    return makeEt4000Adapter(fonts, options.et4000StartAddressHeld);
}

const std::array<Entry, 11> machines = {{
    {"vesa", vesa},
    {"vga", plain<makeVgaAdapter>},
    {"paradise", plain<makeParadiseAdapter>},
    {"ati", plain<makeAtiAdapter>},
    {"trident", trident},
    {"oak", plain<makeOakAdapter>},
    {"et4000", et4000},
    {"ega", plain<makeEgaAdapter>},
    {"cga", plain<makeCgaAdapter>},
    {"hercules", plain<makeHerculesAdapter>},
    {"mda", plain<makeMdaAdapter>},
}};

} // namespace

const std::vector<std::string>& displayMachineNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const Entry& e : machines)
            list.emplace_back(e.name);
        return list;
    }();
    return names;
}

const std::string& defaultDisplayMachine() {
    static const std::string name = "vesa";
    return name;
}

std::unique_ptr<DisplayAdapter> makeDisplayAdapter(std::string_view name, const FontSets& fonts,
                                                   const DisplayOptions& options) {
    for (const Entry& e : machines)
        if (name == e.name) return e.make(fonts, options);
    return nullptr;
}

} // namespace vpc
