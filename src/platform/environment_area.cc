/*
 * Lays the environment strings, an empty string, then the full path, program name and argument
 * string end to end in one NUL-separated buffer.
 */
#include "platform/environment_area.h"

#include <cstring>

std::string JoinArguments(const std::vector<std::string>& arguments) {
  std::string joined;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) joined += ' ';
    joined += arguments[i];
  }
  return joined;
}

std::string BuildEnvironmentArea(const char* const* environment, const std::string& full_path,
                                 const std::string& program_name,
                                 const std::string& argument_string) {
  static const char* const kNoVariables[] = {nullptr};
  if (environment == nullptr) environment = kNoVariables;
  const std::string* tail[] = {&full_path, &program_name, &argument_string};
  // Every process start builds this: one allocation, each byte copied once.
  std::size_t size = 1;
  for (const char* const* entry = environment; *entry != nullptr; ++entry) {
    size += std::strlen(*entry) + 1;
  }
  for (const std::string* text : tail) size += text->size() + 1;

  std::string area;
  area.reserve(size);
  for (const char* const* entry = environment; *entry != nullptr; ++entry) {
    // Skipped empty entries were still counted, so the reserve can be a byte larger per entry.
    if (**entry == '\0') continue;
    area.append(*entry);
    area += '\0';
  }
  area += '\0';
  for (const std::string* text : tail) {
    area += *text;
    area += '\0';
  }
  return area;
}
