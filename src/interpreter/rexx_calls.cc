/*
 * Forwards nested starts, external-function registration and interpreter-owned string storage to
 * the REXX SAA calls.
 */
#include "interpreter/rexx_binding.h"

APIRET InvokeNestedRexxStart(LONG argument_count, PRXSTRING arguments, PCSZ program_name,
                             PRXSTRING instore, LONG call_type, PSHORT return_code,
                             PRXSTRING result) {
  // No exits are passed, so the nested program runs with none.
  return RexxStart(argument_count, arguments, program_name, instore, kDefaultEnvironment,
                   call_type, nullptr, return_code, result);
}

APIRET RegisterRexxFunction(PCSZ name, RexxFunctionHandler* handler) {
  return RexxRegisterFunctionExe(name, handler);
}

char* AllocateRexxString(std::size_t length) {
  // One byte more, so that even an empty result has storage of its own.
  return static_cast<char*>(RexxAllocateMemory(length + 1));
}

void FreeRexxString(char* storage) {
  // A null pointer is skipped instead of being handed to RexxFreeMemory.
  if (storage != nullptr) RexxFreeMemory(storage);
}
