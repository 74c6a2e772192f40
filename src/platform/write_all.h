// Writing a whole buffer to a file descriptor.
#pragma once

#include <cstddef>

// Writes all `size` bytes, retrying after interruptions and short writes;
// false with errno set (EIO when the file takes nothing more).
bool WriteAllBytes(int fd, const void* bytes, std::size_t size);
