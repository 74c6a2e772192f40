#include "execution/routine_exits.h"

#include <cstring>
#include <string>

#include "execution/host_command.h"
#include "execution/instore_program.h"
#include "execution/routine_file.h"

namespace {

constexpr char kFunctionExitName[] = "SCRIPACK_ROUTINES";
constexpr char kCommandExitName[] = "SCRIPACK_COMMANDS";

struct RoutineExits {
  std::vector<BundledRoutine> routines;
  RXSYSEXIT list[3];
  // The default environment of each nested program running, innermost last.
  std::vector<std::string> environments;
};

RoutineExits& Exits() {
  static RoutineExits exits;
  return exits;
}

RXSTRING NoData() {
  RXSTRING none;
  MAKERXSTRING(none, nullptr, 0);
  return none;
}

// Hands `text` to the interpreter as a result it keeps.
RXSTRING RexxString(const std::string& text) {
  RXSTRING string;
  char* storage = AllocateRexxString(text.size());
  if (storage == nullptr) return NoData();
  std::memcpy(storage, text.data(), text.size());
  MAKERXSTRING(string, storage, text.size());
  return string;
}

// Runs the routine `program_name` names (in memory when `instore` is given,
// else from that file) with the call's arguments; its result, or no data.
RXSTRING StartRoutine(const RXFNCCAL_PARM& call, const std::string& program_name,
                      PRXSTRING instore) {
  RoutineExits& exits = Exits();
  LONG call_type = call.rxfnc_flags.rxffsub ? RXSUBROUTINE : RXFUNCTION;
  RXSTRING result = NoData();
  SHORT return_code = 0;
  exits.environments.push_back(DefaultEnvironmentName(program_name));
  APIRET rc = InvokeNestedRexxStart(call.rxfnc_argc, call.rxfnc_argv, program_name.c_str(),
                                    instore, call_type, exits.list, &return_code, &result);
  exits.environments.pop_back();
  // The interpreter has reported the failure itself.
  return rc == 0 ? result : NoData();
}

RXSTRING StartBundledRoutine(const RXFNCCAL_PARM& call, const BundledRoutine& routine) {
  // An empty program returns nothing; the interpreter would not take it in memory.
  if (routine.length == 0) return NoData();
  RXSTRING instore[2];
  SetInstoreProgram(routine.code_form, routine.body, routine.length, instore);
  return StartRoutine(call, routine.name, instore);
}

// The interpreter's last resort for a routine found nowhere: the name and the
// arguments given (omitted ones left out), joined by blanks, as a command.
RXSTRING RunAsCommand(const RXFNCCAL_PARM& call, const std::string& name) {
  std::string command = name;
  for (USHORT i = 0; i < call.rxfnc_argc; ++i) {
    const RXSTRING& argument = call.rxfnc_argv[i];
    if (argument.strptr == nullptr) continue;
    command += ' ';
    command.append(argument.strptr, argument.strlength);
  }
  std::string output;
  int rc = RunHostCommandForOutput(command, &output);
  SetRexxVariable("RC", std::to_string(rc));
  return RexxString(CommandOutputAsResult(output));
}

LONG APIENTRY CallRoutine(LONG, LONG, PEXIT parameters) {
  RXFNCCAL_PARM& call = *reinterpret_cast<RXFNCCAL_PARM*>(parameters);
  std::string name(reinterpret_cast<const char*>(call.rxfnc_name), call.rxfnc_namel);
  // A registered function (a package loaded with RxFuncAdd) comes before any
  // routine file, and the interpreter calls it once the exit lets go.
  if (IsRegisteredRexxFunction(name)) return RXEXIT_NOT_HANDLED;
  if (const BundledRoutine* routine = FindBundledRoutine(Exits().routines, name)) {
    call.rxfnc_retc = StartBundledRoutine(call, *routine);
    return RXEXIT_HANDLED;
  }
  std::string file = FindRoutineFile(name);
  call.rxfnc_retc = file.empty() ? RunAsCommand(call, name) : StartRoutine(call, file, nullptr);
  return RXEXIT_HANDLED;
}

LONG APIENTRY RunRoutineCommand(LONG, LONG, PEXIT parameters) {
  RXCMDHST_PARM& command = *reinterpret_cast<RXCMDHST_PARM*>(parameters);
  const std::vector<std::string>& environments = Exits().environments;
  if (environments.empty() || command.rxcmd_address == nullptr) return RXEXIT_NOT_HANDLED;
  std::string address(reinterpret_cast<const char*>(command.rxcmd_address),
                      command.rxcmd_addressl);
  if (address != environments.back()) return RXEXIT_NOT_HANDLED;

  int rc = RunHostCommand(std::string(command.rxcmd_command.strptr,
                                      command.rxcmd_command.strlength));
  if (rc < 0) command.rxcmd_flags.rxfcfail = 1;
  if (rc != 0) command.rxcmd_flags.rxfcerr = 1;
  command.rxcmd_retc = RexxString(std::to_string(rc));
  return RXEXIT_HANDLED;
}

}  // namespace

PRXSYSEXIT InstallRoutineExits(const std::vector<BundledRoutine>& routines) {
  RoutineExits& exits = Exits();
  exits.routines = routines;
  RegisterRexxExit(kFunctionExitName, CallRoutine);
  RegisterRexxExit(kCommandExitName, RunRoutineCommand);
  exits.list[0].sysexit_name = const_cast<char*>(kFunctionExitName);
  exits.list[0].sysexit_code = RXFNC;
  exits.list[1].sysexit_name = const_cast<char*>(kCommandExitName);
  exits.list[1].sysexit_code = RXCMD;
  exits.list[2].sysexit_name = nullptr;
  exits.list[2].sysexit_code = RXENDLST;
  return exits.list;
}
