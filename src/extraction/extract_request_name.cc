#include "extraction/extract_request.h"

std::string ExtractRequestName(const char* full_path) {
  std::string name = full_path;
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}
