// Pieces that every way of writing an output shares (output_file.cpp, output_stream.cpp).
#pragma once

#include <csignal>
#include <cstddef>
#include <filesystem>
#include <iterator>
#include <string>

namespace vpc {

// While an output is written, a full disk's cousins fail the write instead of ending the
// process: a file-size limit (SIGXFSZ) and a FIFO whose reader left (SIGPIPE) give EFBIG and
// EPIPE, so the temporary is removed and the caller says why. Only a signal left at its
// default action is ignored for the while; one the process handles or ignores stays so.
class WriteFailuresNotSignals {
  public:
    WriteFailuresNotSignals();
    ~WriteFailuresNotSignals();
    WriteFailuresNotSignals(const WriteFailuresNotSignals&) = delete;
    WriteFailuresNotSignals& operator=(const WriteFailuresNotSignals&) = delete;

  private:
    static constexpr int signals_[] = {SIGPIPE, SIGXFSZ};
    struct sigaction previous_[std::size(signals_)] = {};
    bool ignored_[std::size(signals_)] = {};
};

// The template of a temporary beside a file called `name` in `dir`: ".NAME.XXXXXX", with the
// name cut where the whole would be too long for the directory (at a character's start, for
// file systems that keep names in UTF-8), so that every name an output may have has a
// temporary. A name too long itself is kept, and refused with the temporary's.
std::string temporaryTemplate(const std::filesystem::path& dir, const std::string& name);

} // namespace vpc
