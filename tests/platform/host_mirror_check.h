// What the host's terminal may get from the console's mirror, whatever a DOS program
// wrote: text, the controls CR, LF, BS, TAB and BEL, and (with sequences on) only control
// sequences of the form ESC [ digits;digits final, with a final the driver passes on; a
// clear (J, K) has one parameter at most, 0, 1 or 2 (3J would erase the terminal's
// scrollback). No raw byte of the DOS side can start another kind of sequence there.
#pragma once

#include <string_view>

namespace vpc::testing {

inline bool isMirrorControl(unsigned char c) {
    return c == '\r' || c == '\n' || c == '\b' || c == '\t' || c == '\a';
}

// The offset of the first byte that breaks the rule, or npos.
inline std::size_t firstUnsafeMirrorByte(std::string_view host, bool sequences) {
    constexpr std::string_view finals = "HfABCDJKmsu";
    for (std::size_t i = 0; i < host.size(); ++i) {
        auto c = static_cast<unsigned char>(host[i]);
        if (c == 0x1B) {
            if (!sequences || i + 1 >= host.size() || host[i + 1] != '[') return i;
            std::size_t j = i + 2;
            while (j < host.size() && ((host[j] >= '0' && host[j] <= '9') || host[j] == ';'))
                ++j;
            if (j >= host.size() || finals.find(host[j]) == std::string_view::npos) return i;
            std::string_view parameters = host.substr(i + 2, j - i - 2);
            bool clear = host[j] == 'J' || host[j] == 'K';
            if (clear && parameters.size() > 1) return i;
            if (clear && parameters.size() == 1 && parameters[0] > '2') return i;
            i = j;
        } else if ((c < 0x20 && !isMirrorControl(c)) || c == 0x7F) {
            return i;
        }
    }
    return std::string_view::npos;
}

} // namespace vpc::testing
