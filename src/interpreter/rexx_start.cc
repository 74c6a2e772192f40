/*
 * The one top-level start: it fills in only a missing environment name.
 */
#include "interpreter/rexx_binding.h"

APIRET InvokeRexxStart(LONG argument_count, PRXSTRING arguments, PCSZ program_name,
                       PRXSTRING instore, PCSZ environment_name, LONG call_type,
                       PRXSYSEXIT exits, PSHORT return_code, PRXSTRING result) {
  // A given name, even an empty one, is passed on unchanged.
  if (environment_name == nullptr) environment_name = kDefaultEnvironment;
  return RexxStart(argument_count, arguments, program_name, instore, environment_name,
                   call_type, exits, return_code, result);
}
