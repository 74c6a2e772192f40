#include <string_view>

#include "interpreter/routine_files.h"
#include "platform/names.h"
#include "producer/producer.h"

std::string DefaultOutputName(const std::string& program) {
  std::size_t base = BaseNameOffset(program);
  for (std::string_view ending : kRexxFileEndings) {
    std::size_t length = ending.size();
    // A name that is only the ending keeps it, so that something is left.
    if (program.size() > base + length &&
        SameIgnoringAsciiCase(std::string_view(program).substr(program.size() - length), ending)) {
      return program.substr(0, program.size() - length);
    }
  }
  return program;
}
