// INT 21h AH=30h (version), 33h (Ctrl-Break checking and boot drive), 50h, 51h and 62h
// (the current PSP).
#include "platform/dos/dos.h"

#include <cstdio>

namespace vpc {

namespace {
constexpr uint8_t microsoftOem = 0xFF;
constexpr uint8_t bootDriveC = 3;
} // namespace

bool Dos::since(uint8_t major, pc::Registers& r) {
    if (config_.version.major >= major) return true;
    if (warnedFunctions_.insert(r.ah()).second) {
        char line[80];
        std::snprintf(line, sizeof line, "INT 21h function %02Xh is not in DOS %u.%02u (AL = 0)",
                      r.ah(), config_.version.major, config_.version.minor);
        warn(line);
    }
    r.setAl(0);
    return false;
}

void Dos::getVersion(pc::Registers& r) {
    r.setAl(config_.version.major);
    r.setAh(config_.version.minor);
    r.setBh(microsoftOem);
    r.setBl(0); // no user serial number
    r.cx = 0;
}

void Dos::breakState(pc::Registers& r) {
    uint8_t major = config_.version.major;
    switch (r.al()) {
    case 0x00:
        r.setDl(breakChecking_ ? 1 : 0);
        break;
    case 0x01:
        breakChecking_ = (r.dl() & 1) != 0;
        break;
    case 0x05: // since DOS 4
        if (major < 4) {
            r.setAl(0xFF);
            break;
        }
        r.setDl(bootDriveC);
        break;
    case 0x06: // since DOS 5: the true version, revision 0, DOS in conventional memory
        if (major < 5) {
            r.setAl(0xFF);
            break;
        }
        r.bx = uint16_t(config_.version.minor << 8 | major);
        r.dx = 0;
        break;
    default:
        r.setAl(0xFF);
        break;
    }
}

void Dos::setPsp(pc::Registers& r) {
    currentPsp_ = r.bx;
}

// AH=51h is in DOS 2 already (though documented only later), AH=62h came with DOS 3.
void Dos::getPsp(pc::Registers& r) {
    if (r.ah() == 0x62 && !since(3, r)) return;
    r.bx = currentPsp_;
}

} // namespace vpc
