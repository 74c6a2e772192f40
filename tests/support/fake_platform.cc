/*
 * Replaces DosGetInfoBlocks and DosSleep with versions driven by the one shared FakePlatform.
 * SetFakeProgram builds its environment area, DosGetInfoBlocks returns blocks pointing into that
 * area, and DosSleep only records each request.
 */
#include "tests/support/fake_platform.h"

#include "platform/environment_area.h"
#include "platform/os2.h"

FakePlatform& Fake() {
  static FakePlatform fake;
  return fake;
}

void SetFakeProgram(const std::string& full_path, const std::string& argument_string,
                    const std::vector<std::string>& environment) {
  // Clears any failure code a test set earlier, so the next DosGetInfoBlocks succeeds.
  Fake().info_rc = 0;
  std::vector<const char*> variables;
  for (const std::string& entry : environment) variables.push_back(entry.c_str());
  variables.push_back(nullptr);
  Fake().environment_area =
      BuildEnvironmentArea(variables.data(), full_path, full_path, argument_string);
}

uint32_t DosGetInfoBlocks(ThreadInfoBlock** thread_info, ProcessInfoBlock** process_info) {
  static ThreadInfoBlock thread_block;
  static ProcessInfoBlock process_block;
  // A nonzero info_rc fails the call without writing either output pointer.
  if (Fake().info_rc != 0) return Fake().info_rc;
  process_block.environment = Fake().environment_area.data();
  *thread_info = &thread_block;
  *process_info = &process_block;
  return 0;
}

uint32_t DosSleep(uint32_t milliseconds) {
  Fake().sleeps.push_back(milliseconds);
  return 0;
}
