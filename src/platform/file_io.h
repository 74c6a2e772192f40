// Whole reads and writes: every byte through, or a failure that says why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Writes all `size` bytes, retrying after interruptions and short writes;
// false with errno set (EIO when the file takes nothing more).
bool WriteAllBytes(int fd, const void* bytes, std::size_t size);
bool WriteAll(int fd, const std::string& bytes);

// Reads until the end of the file, retrying after interruptions; false with
// errno set.
bool ReadAll(int fd, std::string* bytes);

// Reads exactly `length` bytes from where `file` stands: false when fewer are
// there or reading fails.
bool ReadExactly(std::FILE* file, uint8_t* into, std::size_t length);
