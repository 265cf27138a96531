// Whole reads and writes on a file descriptor: the loop every pipe and file needs around
// read(2) and write(2), which may move fewer bytes than asked or be interrupted by a signal.
#pragma once

#include <cstddef>

namespace vpc {

// All `size` bytes, or false with errno set (EIO when the descriptor takes no more).
bool writeAll(int fd, const void* data, std::size_t size);

// Exactly `size` bytes, or false at the end of the data or an error.
bool readAll(int fd, void* data, std::size_t size);

} // namespace vpc
