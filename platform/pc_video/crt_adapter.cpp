#include "platform/pc_video/crt_adapter.h"

#include <algorithm>

#include "platform/bios/bios_data_area.h"
#include "platform/core/machine.h"
#include "platform/pc_video/pc_video_bios.h"
#include "platform/vga/raster_timing.h"

namespace vpc {

namespace {
constexpr uint32_t displayRegion = 0xA0000, displayRegionSize = 0x20000; // A000h-BFFFh
constexpr uint32_t optionRomRegion = 0xC0000, optionRomSize = 0x8000;    // no video ROM
} // namespace

CrtAdapter::CrtAdapter(const FontSets& fonts, uint16_t crtcIndexPort, uint32_t memoryBytes)
    : fonts_(fonts), crtcIndexPort_(crtcIndexPort), memory_(memoryBytes, 0) {}

CrtAdapter::~CrtAdapter() = default;

// The card claims its sixteen ports; the system ROM's video services take INT 10h and set
// the first mode, as POST does for a card without a ROM.
void CrtAdapter::attach(Machine& machine) {
    machine_ = &machine;
    uint16_t first = uint16_t(crtcIndexPort_ & ~0x0F);
    machine.io.claim(first, uint16_t(first + 0x0F), this);
    machine.memory.mapNothing(displayRegion, displayRegionSize);
    machine.memory.mapNothing(optionRomRegion, optionRomSize);
    mapMemory(machine.memory);
    bios_ = std::make_unique<PcVideoBios>(*this);
    bios_->install();
    bios_->powerOnSelfTest();
}

void CrtAdapter::transferState(StateIo& io) {
    io.field(crtc_);
    io.field(modeControl_);
    io.bytes(memory_.data(), memory_.size());
    io.field(timing_);
    io.field(frameOriginNs_);
    io.field(modeSets_);
}

uint64_t CrtAdapter::frameNumber() const {
    if (!machine_) return 0;
    return (machine_->clock.nowNs() - frameOriginNs_) / timing_.frameNs;
}

uint8_t CrtAdapter::biosMode() const {
    return machine_ ? machine_->memory.backing()[bios::videoMode] : 0;
}

BeamState CrtAdapter::beam() const {
    uint64_t now = machine_ ? machine_->clock.nowNs() : 0;
    return beamAt(timing_, now - frameOriginNs_);
}

void CrtAdapter::remapMemory() {
    if (machine_) mapMemory(machine_->memory);
}

void CrtAdapter::timingChanged() {
    if (!machine_) return;
    DisplayTiming t = crtc_.timing(dotsPerCharacter(), dotClockHz());
    if (sameTiming(t, timing_)) return;
    timing_ = t;
    frameOriginNs_ = machine_->clock.nowNs();
    machine_->startDisplayEvents();
}

// The 6845's two registers answer at every even and odd port of xx0h-xx7h. The index
// register is written only.
uint8_t CrtAdapter::in8(uint16_t port) {
    if ((port & ~7) == (crtcIndexPort_ & ~7)) return (port & 1) ? crtc_.read() : 0xFF;
    if (port == modeControlPort()) return 0xFF;
    return cardIn(port).value_or(0xFF);
}

void CrtAdapter::out8(uint16_t port, uint8_t value) {
    if ((port & ~7) == (crtcIndexPort_ & ~7)) {
        if (!(port & 1)) {
            crtc_.selectIndex(value);
            return;
        }
        crtc_.write(value);
        timingChanged();
        return;
    }
    if (port == modeControlPort()) {
        modeControl_ = value;
        modeControlChanged();
        timingChanged();
        return;
    }
    cardOut(port, value);
}

void CrtAdapter::startFrame(RgbImage& out, int width, int height) {
    out.width = std::clamp(width, 1, 2048);
    out.height = std::clamp(height, 1, 1024);
    out.rgb.assign(std::size_t(out.width) * out.height * 3, 0);
}

void CrtAdapter::blankUnlessVideoEnabled(RgbImage& out) const {
    if (!(modeControl() & 0x08)) std::fill(out.rgb.begin(), out.rgb.end(), uint8_t(0));
}

bool CrtAdapter::blinkingTextHidden() const {
    constexpr uint64_t characterBlinkFrames = 16;
    return (frameNumber() / characterBlinkFrames) % 2 == 1;
}

bool CrtAdapter::cursorShown() const {
    constexpr uint64_t cursorBlinkFrames = 8;
    unsigned mode = crtc().cursorMode();
    return mode == 0 || (mode >= 2 && (frameNumber() / cursorBlinkFrames) % 2 == 0);
}

} // namespace vpc
