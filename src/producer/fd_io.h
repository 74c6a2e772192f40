// Whole reads and writes on a file descriptor.
#pragma once

#include <string>

// write() and read() until every byte is through or the end is reached,
// retrying after signals; on failure errno tells why.
bool WriteAll(int fd, const std::string& bytes);
bool ReadAll(int fd, std::string* bytes);
