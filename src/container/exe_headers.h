// The two executable headers the container is found through: the MZ header at
// the start of the file and the LX header it points to.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t kMzHeaderSize = 64;
constexpr std::size_t kMzNewHeaderOffset = 0x3C;  // e_lfanew: file position of the LX header
constexpr uint8_t kMzSignature[2] = {'M', 'Z'};

constexpr std::size_t kLxHeaderSize = 160;
constexpr std::size_t kLxByteOrderOffset = 0x02;
constexpr std::size_t kLxWordOrderOffset = 0x03;
constexpr std::size_t kLxFormatLevelOffset = 0x04;
constexpr std::size_t kLxCpuTypeOffset = 0x08;
constexpr std::size_t kLxOsTypeOffset = 0x0A;
// The debug-information fields carry the container's file position (counted
// from the start of the file, not from the LX header) and its length.
constexpr std::size_t kLxDebugInfoOffset = 0x98;
constexpr std::size_t kLxDebugInfoLength = 0x9C;
constexpr uint8_t kLxSignature[2] = {'L', 'X'};
constexpr uint16_t kLxCpu386 = 2;
constexpr uint16_t kLxOsOs2 = 1;
