/*
 * Thin wrappers over the SAA REXX API that the routine exits call; each passes its arguments
 * through with the fixed values the exits need.
 */
#include <cstring>

#include "platform/rexx_binding.h"

APIRET InvokeNestedRexxStart(LONG argument_count, PRXSTRING arguments, PCSZ program_name,
                             PRXSTRING instore, LONG call_type, PRXSYSEXIT exits,
                             PSHORT return_code, PRXSTRING result) {
  return RexxStart(argument_count, arguments, program_name, instore, nullptr, call_type, exits,
                   return_code, result);
}

APIRET RegisterRexxExit(PCSZ name, RexxExitHandler* handler) {
  // No user area is registered with the exit.
  return RexxRegisterExitExe(name, handler, nullptr);
}

bool IsRegisteredRexxFunction(const std::string& name) {
  return RexxQueryFunction(name.c_str()) == RXFUNC_OK;
}

APIRET SetRexxVariable(const char* name, const std::string& value) {
  SHVBLOCK block{};
  // RXSHV_SYSET takes the name as the program would write it, so a compound name has its tail
  // substituted.
  block.shvcode = RXSHV_SYSET;
  MAKERXSTRING(block.shvname, const_cast<char*>(name), std::strlen(name));
  MAKERXSTRING(block.shvvalue, const_cast<char*>(value.data()), value.size());
  block.shvvaluelen = value.size();
  return RexxVariablePool(&block);
}

char* AllocateRexxString(std::size_t length) {
  // One byte more, so that even an empty result has storage of its own.
  return static_cast<char*>(RexxAllocateMemory(length + 1));
}
