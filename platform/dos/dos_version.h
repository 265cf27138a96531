// Which DOS the virtual PC runs.
#pragma once

#include <cstdint>

namespace vpc {

// The version DOS reports and behaves as. Before 3.0 it lacks what DOS 3 and later brought:
// INT 21h AH=62h (which then returns AL = 0 and nothing else, as DOS 2 does for a function
// it does not know), the program's own path after its environment strings, and AH=33h with
// AL = 05h (before 4.0) or 06h (before 5.0).
struct DosVersion {
    uint8_t major = 5, minor = 0;
};
inline constexpr DosVersion dos500{5, 0};
inline constexpr DosVersion dos211{2, 11};

} // namespace vpc
