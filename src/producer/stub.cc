#include "producer/stub.h"

#include <cstring>

#include "container/exe_headers.h"
#include "container/packed_layout.h"

namespace {

// Characters no shell treats specially, so the path needs no quoting.
bool IsPlainPathCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::strchr("/._+,-", c) != nullptr;
}

}  // namespace

bool BuildStub(const std::string& runtime, std::string* stub, std::string* error) {
  std::string command = runtime.empty() ? kDefaultRuntime : runtime;
  if (!runtime.empty()) {
    if (runtime[0] != '/') {
      *error = "runtime '" + runtime + "' is not an absolute path";
      return false;
    }
    for (char c : runtime) {
      if (c == '\0' || !IsPlainPathCharacter(c)) {
        *error = "runtime '" + runtime +
                 "' cannot be recorded: only letters, digits and / . _ + , - may appear in it";
        return false;
      }
    }
  }
  std::string line = kStubLead + command + kStubTail;
  // The newline must come before e_lfanew, the first byte that is not text.
  if (line.size() > kMzNewHeaderOffset) {
    std::size_t room = kMzNewHeaderOffset - (std::strlen(kStubLead) + std::strlen(kStubTail));
    *error = "runtime '" + runtime + "' is too long to be recorded: at most " +
             std::to_string(room) + " bytes fit";
    return false;
  }
  *stub = line;
  return true;
}
