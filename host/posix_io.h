// Small POSIX file helpers of the host's own writers (the archive unpacker's staged files).
// Depends on: the C library only.
#pragma once

#include <cstddef>

namespace host {

// Writes every byte to `fd`, going on after short writes and interrupted calls; false on
// the first real error (the file is then incomplete and the caller discards it).
bool writeAll(int fd, const void* data, size_t size);

}  // namespace host
