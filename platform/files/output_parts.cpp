#include "platform/files/output_parts.h"

#include <climits>
#include <cstdint>
#include <unistd.h>

namespace vpc {

WriteFailuresNotSignals::WriteFailuresNotSignals() {
    for (std::size_t i = 0; i < std::size(signals_); ++i) {
        struct sigaction current {};
        sigaction(signals_[i], nullptr, &current);
        if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL) continue;
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ignored_[i] = sigaction(signals_[i], &ignore, &previous_[i]) == 0;
    }
}

WriteFailuresNotSignals::~WriteFailuresNotSignals() {
    for (std::size_t i = 0; i < std::size(signals_); ++i)
        if (ignored_[i]) sigaction(signals_[i], &previous_[i], nullptr);
}

namespace {

// The longest name a file may have in `dir`.
std::size_t longestNameIn(const std::filesystem::path& dir) {
    long longest = ::pathconf(dir.c_str(), _PC_NAME_MAX);
    return longest > 0 ? std::size_t(longest) : NAME_MAX;
}

} // namespace

std::string temporaryTemplate(const std::filesystem::path& dir, const std::string& name) {
    const std::string dot = ".", suffix = ".XXXXXX";
    std::size_t longest = longestNameIn(dir);
    std::size_t kept = name.size();
    if (kept <= longest && dot.size() + kept + suffix.size() > longest) {
        kept = longest > dot.size() + suffix.size() ? longest - dot.size() - suffix.size() : 0;
        while (kept > 0 && (uint8_t(name[kept]) & 0xC0) == 0x80)
            --kept;
    }
    return (dir / (dot + name.substr(0, kept) + suffix)).string();
}

} // namespace vpc
