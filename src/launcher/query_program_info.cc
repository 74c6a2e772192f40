#include <cstring>

#include "launcher/fatal_error.h"
#include "launcher/launcher.h"
#include "platform/os2.h"

void QueryProgramInfo(const char** full_path, const char** argument_string) {
  ThreadInfoBlock* thread_info = nullptr;
  ProcessInfoBlock* process_info = nullptr;
  uint32_t rc = DosGetInfoBlocks(&thread_info, &process_info);
  if (rc != 0) {
    FatalError(kErrProgramInfo, "DosGetInfoBlocks() failed, Rc=%lu",
               static_cast<unsigned long>(rc));
  }
  // The area holds the environment strings, an empty string ending them, then
  // the full path, the program name and the argument string. The empty-string
  // test comes first so that an area without variables (it starts with the
  // terminator) is walked correctly.
  const char* position = process_info->environment;
  while (*position != '\0') position += std::strlen(position) + 1;
  position += 1;
  *full_path = position;
  position += std::strlen(position) + 1;  // the full path
  position += std::strlen(position) + 1;  // the program name
  *argument_string = position;
}
