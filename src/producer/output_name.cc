#include <strings.h>

#include "interpreter/routine_files.h"
#include "producer/producer.h"

std::string DefaultOutputName(const std::string& program) {
  std::size_t base = program.rfind('/');
  base = base == std::string::npos ? 0 : base + 1;
  for (const char* ending : kRexxFileEndings) {
    std::size_t length = std::string(ending).size();
    // A name that is only the ending keeps it, so that something is left.
    if (program.size() > base + length &&
        strcasecmp(program.c_str() + program.size() - length, ending) == 0) {
      return program.substr(0, program.size() - length);
    }
  }
  return program;
}
