#include "execution/tokenised_routine.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "common/error_codes.h"
#include "common/refusal_ending.h"
#include "common/verdict.h"
#include "execution/routine_serving.h"
#include "interpreter/instore_program.h"
#include "interpreter/nested_threads.h"
#include "interpreter/rexx_binding.h"

#define SCRIPACK_RUNNER "SCRIPACK.TOKENISED"

namespace {

// The stub runs as a routine file with variables of its own. The arguments
// go on as `arg(i)` for every position, with a mask of which exist, so that
// omitted ones stay omitted. It is parsed at every call: it is kept short.
const char kStub[] =
    "parse source . how name\n"
    "exist = ''\n"
    "list = ''\n"
    "do i = 1 to arg()\n"
    "exist = exist || arg(i, 'E')\n"
    "list = list', arg('i')'\n"
    "end\n"
    "interpret \"call '" SCRIPACK_RUNNER "' how, name, exist\" list\n"
    "if symbol('RESULT') == 'VAR' then return result\n"
    "return\n";

constexpr APIRET kIncorrectCall = 40;
constexpr int kHow = 0;
constexpr int kName = 1;
constexpr int kExist = 2;
constexpr int kFirstArgument = 3;

// A start nested one depth deeper, and what it gave.
struct NestedCall {
  const BundledRoutine* routine;
  std::string name;
  LONG call_type;
  std::vector<RXSTRING> arguments;
  APIRET rc = 0;
  RXSTRING result{};
};

void RunNested(void* context) {
  NestedCall& call = *static_cast<NestedCall*>(context);
  RegisterTokenisedRoutineRunner();
  RXSTRING instore[2];
  SetInstoreProgram(call.routine->code_form, call.routine->body, call.routine->length, instore);
  MAKERXSTRING(call.result, nullptr, 0);
  SHORT return_code = 0;
  call.rc = InvokeNestedRexxStart(static_cast<LONG>(call.arguments.size()),
                                  call.arguments.data(), call.name.c_str(), instore,
                                  call.call_type, &return_code, &call.result);
}

std::string Text(const RXSTRING& string) {
  return string.strptr == nullptr ? "" : std::string(string.strptr, string.strlength);
}

// Hands `nested` to the interpreter as the function's result, in the buffer
// it offered when that is large enough.
void SetResult(const RXSTRING& nested, PRXSTRING result) {
  char* storage = result->strptr;
  if (storage == nullptr || nested.strlength > result->strlength) {
    storage = AllocateRexxString(nested.strlength);
  }
  if (storage == nullptr) {
    MAKERXSTRING(*result, nullptr, 0);
    return;
  }
  if (nested.strlength > 0) std::memcpy(storage, nested.strptr, nested.strlength);
  MAKERXSTRING(*result, storage, nested.strlength);
}

APIRET APIENTRY RunTokenisedRoutine(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  if (argc < kFirstArgument) return kIncorrectCall;
  NestedCall call;
  call.name = Text(argv[kName]);
  call.routine = ServedRoutine(call.name);
  if (call.routine == nullptr || call.routine->length == 0) return kIncorrectCall;
  call.call_type = Text(argv[kHow]) == "SUBROUTINE" ? RXSUBROUTINE : RXFUNCTION;
  std::string exist = Text(argv[kExist]);
  for (ULONG i = kFirstArgument; i < argc; ++i) {
    RXSTRING argument = argv[i];
    std::size_t position = i - kFirstArgument;
    if (position >= exist.size() || exist[position] != '1') MAKERXSTRING(argument, nullptr, 0);
    call.arguments.push_back(argument);
  }
  if (!RunOneDeeper(RunNested, &call)) {
    EndThroughInstalledEnding(Refusal(kErrRexxStart, "Cannot start routine %s nested %d deep: %s",
                                      call.name.c_str(), NestingDepth() + 1,
                                      std::strerror(errno)));
    return kIncorrectCall;  // no ending installed: the call fails instead
  }
  // The interpreter has reported a failure itself; the call gets no data.
  if (call.rc != 0 || call.result.strptr == nullptr) {
    MAKERXSTRING(*result, nullptr, 0);
  } else {
    SetResult(call.result, result);
  }
  FreeRexxString(call.result.strptr);
  return 0;
}

}  // namespace

const std::string& TokenisedRoutineStub() {
  static const std::string stub = kStub;
  return stub;
}

void RegisterTokenisedRoutineRunner() { RegisterRexxFunction(SCRIPACK_RUNNER, RunTokenisedRoutine); }
