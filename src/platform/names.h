// Splitting a path at its last slash, and ASCII case folding: file and
// routine names are compared byte for byte, whatever the locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Where the last component of `path` begins: after its last '/', or 0.
inline std::size_t BaseNameOffset(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

// The last component of `path` (all of it when there is no '/').
inline std::string BaseName(std::string_view path) {
  return std::string(path.substr(BaseNameOffset(path)));
}

// The directory part of `path` with its slash, or "" for a bare name.
inline std::string DirectoryOf(std::string_view path) {
  return std::string(path.substr(0, BaseNameOffset(path)));
}

inline char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string AsciiUpperCase(std::string text) {
  for (char& c : text) c = AsciiUpper(c);
  return text;
}

inline std::string AsciiLowerCase(std::string text) {
  for (char& c : text) c = AsciiLower(c);
  return text;
}

// Whether `a` and `b` are the same but for the case of ASCII letters.
inline bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}
