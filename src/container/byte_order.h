// Little-endian loads and stores: every number in the executable headers and
// the container is little-endian whatever the host.
#pragma once

#include <cstdint>

inline uint16_t LoadLe16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline uint32_t LoadLe32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

inline void StoreLe16(uint8_t* p, uint16_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}

inline void StoreLe32(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Written out byte by byte so that compilers merge them into single 64-bit
// loads and stores on little-endian hosts.
inline uint64_t LoadLe64(const uint8_t* p) {
  return uint64_t{p[0]} | uint64_t{p[1]} << 8 | uint64_t{p[2]} << 16 | uint64_t{p[3]} << 24 |
         uint64_t{p[4]} << 32 | uint64_t{p[5]} << 40 | uint64_t{p[6]} << 48 |
         uint64_t{p[7]} << 56;
}

inline void StoreLe64(uint8_t* p, uint64_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
  p[2] = static_cast<uint8_t>(value >> 16);
  p[3] = static_cast<uint8_t>(value >> 24);
  p[4] = static_cast<uint8_t>(value >> 32);
  p[5] = static_cast<uint8_t>(value >> 40);
  p[6] = static_cast<uint8_t>(value >> 48);
  p[7] = static_cast<uint8_t>(value >> 56);
}

// Little-endian numbers as they lie in a record on disk: a record of these
// (and byte arrays) has the stored layout and no padding, so it is read and
// written with one memcpy, and its fields read and assign as host numbers.
struct Le16 {
  uint8_t bytes[2];
  operator uint16_t() const { return LoadLe16(bytes); }
  Le16& operator=(uint16_t value) {
    StoreLe16(bytes, value);
    return *this;
  }
};

struct Le32 {
  uint8_t bytes[4];
  operator uint32_t() const { return LoadLe32(bytes); }
  Le32& operator=(uint32_t value) {
    StoreLe32(bytes, value);
    return *this;
  }
  Le32& operator+=(uint32_t value) { return *this = *this + value; }
  Le32& operator-=(uint32_t value) { return *this = *this - value; }
  Le32& operator|=(uint32_t value) { return *this = *this | value; }
  Le32& operator^=(uint32_t value) { return *this = *this ^ value; }
};

struct Le64 {
  uint8_t bytes[8];
  operator uint64_t() const { return LoadLe64(bytes); }
  Le64& operator=(uint64_t value) {
    StoreLe64(bytes, value);
    return *this;
  }
};
