// An output written piece by piece (a recording as it is made), placed as `writeOutputFile`
// places a whole one: into a temporary beside the file, which takes the file's name only
// when the output is complete (`commit`); a FIFO or a character device is written through.
// Until then the old file, if any, is as it was; an output abandoned (or destroyed before
// its commit) leaves no temporary. The stream counts on the process handling SIGHUP,
// SIGINT and SIGTERM itself (a run's stop signals) to finish or abandon it; a file-size
// limit and a FIFO whose reader leaves fail its writes, as for `writeOutputFile`.
#pragma once

#include "platform/files/output_file.h"
#include "platform/files/output_parts.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace vpc {

class OutputStream {
  public:
    OutputStream() = default;
    ~OutputStream();
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;

    // Opens the place for `path` (see `writeOutputFile`; `exclusive` takes only a free
    // name, at the commit); false with `error` naming `path` if it cannot be written.
    bool open(const std::string& path, bool exclusive, std::string& error);
    bool write(std::span<const uint8_t> bytes, std::string& error);
    // A temporary can be sought in (containers go back to fill in sizes); a FIFO cannot.
    bool seekable() const { return !temporary_.empty(); }
    // lseek's answer, or -1.
    int64_t seek(int64_t offset, int whence);
    // Closes the output and gives it its name; `nameTaken` for an exclusive one whose name
    // was taken meanwhile.
    OutputResult commit(std::string& error);
    void abandon();
    const std::string& path() const { return shown_; }

  private:
    int fd_ = -1;
    std::string shown_;     // as the caller gave it, for messages
    std::string target_;    // the file the temporary becomes (links followed)
    std::string temporary_; // "" when written through
    bool exclusive_ = false;
    std::unique_ptr<WriteFailuresNotSignals> failures_;
};

} // namespace vpc
