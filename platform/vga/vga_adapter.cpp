#include "platform/vga/vga_adapter.h"

#include "platform/core/machine.h"
#include "platform/vga/bios/video_bios.h"
#include "platform/vga/raster_timing.h"

namespace vpc {

namespace {
constexpr uint16_t firstPort = 0x3B0;
constexpr uint16_t lastPort = 0x3DF;

// CRTC registers that shape the raster (the rest move the picture or the cursor).
bool shapesTiming(uint8_t crtcIndex) {
    return crtcIndex <= Crtc::Overflow ||
           (crtcIndex >= Crtc::VerticalRetraceStart && crtcIndex <= Crtc::VerticalDisplayEnd);
}
} // namespace

VgaAdapter::VgaAdapter(const FontSets& fonts, uint32_t memoryBytes, ColourPath colours)
    : fonts_(fonts), memory_(regs_, memoryBytes), renderer_(colours) {}

VgaAdapter::~VgaAdapter() = default;

void VgaAdapter::attach(Machine& machine) {
    machine_ = &machine;
    machine.io.claim(firstPort, lastPort, this);
    bios_ = makeBios();
    bios_->install();
    bios_->powerOnSelfTest();
}

void VgaAdapter::render(RgbImage& out) {
    renderer_.render(regs_, memory_, frameNumber(), out, crtcExtensions());
}

std::string VgaAdapter::describeMode() const {
    return bios_ ? bios_->describeMode() : "off";
}

void VgaAdapter::transferState(StateIo& io) {
    io.field(regs_);
    memory_.transferState(io);
    io.field(timing_);
    io.field(frameOriginNs_);
    io.field(modeSets_);
    if (bios_) bios_->transferState(io);
}

uint64_t VgaAdapter::frameNumber() const {
    if (!machine_) return 0;
    return (machine_->clock.nowNs() - frameOriginNs_) / timing_.frameNs;
}

std::unique_ptr<VideoBios> VgaAdapter::makeBios() {
    return std::make_unique<VideoBios>(*this);
}

bool VgaAdapter::extendedOut(uint16_t, uint8_t) {
    return false;
}

std::optional<uint8_t> VgaAdapter::extendedIn(uint16_t) {
    return std::nullopt;
}

// Clock select 2 and 3 are external clocks on a plain VGA; a super-VGA names its own.
uint64_t VgaAdapter::dotClockHz() const {
    return regs_.general.clockSelect() == 1 ? vgaDotClock28Hz : vgaDotClock25Hz;
}

void VgaAdapter::memoryDecodeChanged() {
    if (machine_) memory_.updateMapping(machine_->memory);
}

// The sequencer holds the raster in reset while a mode is programmed; the new timing
// starts, with a new frame origin, when it runs again.
void VgaAdapter::timingChanged() {
    if (!machine_ || regs_.sequencer.inReset()) return;
    DisplayTiming t = deriveTiming(regs_.crtc, regs_.sequencer, dotClockHz());
    if (sameTiming(t, timing_)) return;
    timing_ = t;
    frameOriginNs_ = machine_->clock.nowNs();
    machine_->startDisplayEvents();
}

// The CRTC and input status 1 answer at 3Bxh or 3Dxh, as misc output bit 0 selects.
bool VgaAdapter::answersAt(uint16_t port) const {
    if ((port & 0xFFF0) == 0x3B0) return !regs_.general.colourAddresses();
    if ((port & 0xFFF0) == 0x3D0) return regs_.general.colourAddresses();
    return true;
}

void VgaAdapter::writeSequencer(uint8_t value) {
    Sequencer& seq = regs_.sequencer;
    bool wasReset = seq.inReset();
    if (!seq.regs.writeSelected(value)) return;
    switch (seq.regs.index()) {
    case Sequencer::Reset:
        if (wasReset && !seq.inReset()) timingChanged();
        break;
    case Sequencer::ClockingMode:
        timingChanged();
        break;
    case Sequencer::MapMask:
    case Sequencer::MemoryMode:
        memoryDecodeChanged();
        break;
    default:
        break;
    }
}

void VgaAdapter::writeCrtc(uint8_t value) {
    if (regs_.crtc.writeSelected(value) && shapesTiming(regs_.crtc.regs.index())) timingChanged();
}

uint8_t VgaAdapter::readInputStatus1() {
    regs_.attribute.resetFlipFlop();
    uint64_t now = machine_ ? machine_->clock.nowNs() : 0;
    return GeneralRegisters::inputStatus1(timing_, now - frameOriginNs_);
}

void VgaAdapter::out8(uint16_t port, uint8_t value) {
    if (extendedOut(port, value) || !answersAt(port)) return;
    switch (port) {
    case AttributeController::indexDataPort:
        regs_.attribute.writePort(value);
        return;
    case GeneralRegisters::miscOutputWritePort:
        regs_.general.setMiscOutput(value);
        memoryDecodeChanged();
        timingChanged();
        return;
    case GeneralRegisters::videoEnablePort:
        regs_.general.setVideoEnable(value);
        return;
    case Sequencer::indexPort:
        regs_.sequencer.regs.selectIndex(value);
        return;
    case Sequencer::dataPort:
        writeSequencer(value);
        return;
    case Dac::pixelMaskPort:
        regs_.dac.setPixelMask(value);
        return;
    case Dac::readIndexPort:
        regs_.dac.setReadIndex(value);
        return;
    case Dac::writeIndexPort:
        regs_.dac.setWriteIndex(value);
        return;
    case Dac::dataPort:
        regs_.dac.writeData(value);
        return;
    case GraphicsController::indexPort:
        regs_.graphics.regs.selectIndex(value);
        return;
    case GraphicsController::dataPort:
        if (regs_.graphics.regs.writeSelected(value)) memoryDecodeChanged();
        return;
    case Crtc::colourIndexPort:
    case Crtc::monoIndexPort:
        regs_.crtc.regs.selectIndex(value);
        return;
    case Crtc::colourIndexPort + 1:
    case Crtc::monoIndexPort + 1:
        writeCrtc(value);
        return;
    case GeneralRegisters::colourInputStatus1Port:
    case GeneralRegisters::monoInputStatus1Port:
        regs_.general.setFeatureControl(value);
        return;
    default:
        return;
    }
}

uint8_t VgaAdapter::in8(uint16_t port) {
    if (std::optional<uint8_t> value = extendedIn(port)) return *value;
    if (!answersAt(port)) return 0xFF;
    switch (port) {
    case AttributeController::indexDataPort:
        return regs_.attribute.readIndex();
    case AttributeController::dataReadPort:
        return regs_.attribute.readData();
    case GeneralRegisters::inputStatus0Port:
        return regs_.general.inputStatus0();
    case GeneralRegisters::videoEnablePort:
        return regs_.general.videoEnable();
    case Sequencer::indexPort:
        return regs_.sequencer.regs.index();
    case Sequencer::dataPort:
        return regs_.sequencer.regs.readSelected();
    case Dac::pixelMaskPort:
        return regs_.dac.pixelMask();
    case Dac::readIndexPort:
        return regs_.dac.state();
    case Dac::writeIndexPort:
        return regs_.dac.writeIndex();
    case Dac::dataPort:
        return regs_.dac.readData();
    case GeneralRegisters::featureControlReadPort:
        return regs_.general.featureControl();
    case GeneralRegisters::miscOutputReadPort:
        return regs_.general.miscOutput();
    case GraphicsController::indexPort:
        return regs_.graphics.regs.index();
    case GraphicsController::dataPort:
        return regs_.graphics.regs.readSelected();
    case Crtc::colourIndexPort:
    case Crtc::monoIndexPort:
        return regs_.crtc.regs.index();
    case Crtc::colourIndexPort + 1:
    case Crtc::monoIndexPort + 1:
        return regs_.crtc.regs.readSelected();
    case GeneralRegisters::colourInputStatus1Port:
    case GeneralRegisters::monoInputStatus1Port:
        return readInputStatus1();
    default:
        return 0xFF;
    }
}

void VgaAdapter::writeIndexed(uint16_t indexPort, uint8_t index, uint8_t value) {
    out8(indexPort, index);
    out8(uint16_t(indexPort + 1), value);
}

uint8_t VgaAdapter::readIndexed(uint16_t indexPort, uint8_t index) {
    out8(indexPort, index);
    return in8(uint16_t(indexPort + 1));
}

std::unique_ptr<DisplayAdapter> makeVgaAdapter(const FontSets& fonts) {
    return std::make_unique<VgaAdapter>(fonts);
}

} // namespace vpc
