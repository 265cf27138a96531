// Compiled with the show's namespace renamed: `demo` here is the software-reals build.
#include "tests/demo/soft_reals/show_access.h"

#include "demo/services/system.h"
#include "demo/show/logo.h"
#include "demo/show/show.h"
#include "demo/show/starfield.h"

namespace soft_reals {

void StartShow(double seed) {
    // The star tables as a fresh program has them (zeroed), whatever a run before left.
    for (demo::Star& star : demo::StarTable)
        star = {};
    for (int32_t& entry : demo::StarPool)
        entry = 0;
    demo::StartProgram();
    demo::ShowCounters = {};
    demo::StartShow(seed);
}

void StepFrame() {
    demo::StepFrame();
}

void BuildOrbitTables() {
    demo::BuildOrbitTables();
}

Bits Sine(Bits radians) {
    demo::Real value = demo::Sine(demo::Real::FromBits(radians.signExponent, radians.significand));
    return {value.significand, value.signExponent};
}

Bits Cosine(Bits radians) {
    demo::Real value =
        demo::Cosine(demo::Real::FromBits(radians.signExponent, radians.significand));
    return {value.significand, value.signExponent};
}

const void* StarTableBytes(size_t& size) {
    size = sizeof demo::StarTable;
    return demo::StarTable;
}

const void* StarPoolBytes(size_t& size) {
    size = sizeof demo::StarPool;
    return demo::StarPool;
}

const int16_t* SineTable() {
    return demo::SineTable;
}

const int16_t* CosineTable() {
    return demo::CosineTable;
}

} // namespace soft_reals
