// Output files on the host, written as a user expects of a program's output: a new or
// replaced file appears complete or not at all, a symbolic link is followed to the file it
// names, and a FIFO or a character device (/dev/null, a terminal) is written through, never
// replaced by a regular file.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vpc {

struct OutputOptions {
    bool executable = false; // a new file gets execute permission (within the umask)
    bool exclusive = false;  // only where the name is free: never over a file, a link or a device
    bool durable = false;    // on the disk (fsync) before it takes its name
};

enum class OutputResult { written, nameTaken, failed };

// Writes `bytes` to `path`:
// - no file there: a temporary beside it (made with O_CREAT | O_EXCL, so a link planted at
//   any name is never followed; ".NAME.XXXXXX", the name cut short where that would be too
//   long a name) is written whole and renamed to `path`;
// - a regular file: replaced in the same way, keeping its permissions;
// - a symbolic link: the same at the file it leads to (a link to nothing is refused);
// - a FIFO or a character device: opened and written, as a shell's redirection does;
// - a directory, a block device or a socket: refused.
// With `exclusive` the temporary is linked to `path` instead, which fails with `nameTaken`
// when anything has that name. On failure `error` says why in one line naming `path` once
// ("cannot write OUT: No space left on device"), the old file is as it was and no temporary
// remains; nor does one when SIGHUP, SIGINT or SIGTERM ends the process during the write (a
// signal the process handles itself lets the write finish). A file-size limit (`ulimit -f`)
// and a FIFO whose reader leaves fail the write ("File too large", "Broken pipe") rather than
// end the process by SIGXFSZ or SIGPIPE, unless the process has handlers of its own for them.
OutputResult writeOutputFile(const std::string& path, std::span<const uint8_t> bytes,
                             const OutputOptions& options, std::string& error);

// Whether `writeOutputFile` could write `path` now, tried before the bytes are made so that a
// run refused for its output does no work and leaves nothing behind: a free name or a regular
// file (a link followed) where a temporary can be made beside it (one is made and removed), a
// FIFO or a character device this process may write. False with the message the write would
// give ("cannot create a temporary file for OUT: No such file or directory", "cannot replace
// OUT: it is a directory").
bool outputWritable(const std::string& path, std::string& error);

} // namespace vpc
