/*
 * Lays out the environment area: each environment string and a NUL, one more NUL ending that list,
 * then the full path, program name and argument string, each with its NUL.
 */
#include "platform/environment_area.h"

std::string JoinArguments(const std::vector<std::string>& arguments) {
  std::string joined;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) joined += ' ';
    joined += arguments[i];
  }
  return joined;
}

std::string BuildEnvironmentArea(const std::vector<std::string>& environment,
                                 const std::string& full_path,
                                 const std::string& program_name,
                                 const std::string& argument_string) {
  std::string area;
  for (const std::string& entry : environment) {
    // An empty entry would put two NULs in a row and end the list early.
    if (entry.empty()) continue;
    area += entry;
    area += '\0';
  }
  area += '\0';
  for (const std::string* text : {&full_path, &program_name, &argument_string}) {
    area += *text;
    area += '\0';
  }
  return area;
}
