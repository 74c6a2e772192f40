/*
 * Keeps the bundled routines for the process and hands the interpreter's routine-file lookup a
 * callback that returns each routine's text. A source routine is served as its own bytes; any
 * other form is served as the stub that calls the tokenised runner.
 */
#include "execution/routine_serving.h"

#include "container/rexx_code.h"
#include "execution/tokenised_routine.h"
#include "interpreter/routine_files.h"

namespace {

// A function-local static, so the routines outlive each call.
std::vector<BundledRoutine>& Routines() {
  static std::vector<BundledRoutine> routines;
  return routines;
}

bool RoutineText(const std::string& name, ServedText* text) {
  const BundledRoutine* routine = FindBundledRoutine(Routines(), name);
  if (routine == nullptr) return false;
  if (routine->code_form == kCodeFormSource) {
    *text = {reinterpret_cast<const char*>(routine->body), routine->length};
  } else {
    // The stub string is static, so the pointer stays valid after return.
    const std::string& stub = TokenisedRoutineStub();
    *text = {stub.data(), stub.size()};
  }
  return true;
}

}  // namespace

void ServeBundledRoutines(const std::string& program_path,
                          const std::vector<BundledRoutine>& routines) {
  Routines() = routines;
  ServeRoutineFiles(ServedRoutineDirectory(program_path), RoutineText);
  for (const BundledRoutine& routine : routines) {
    // The runner is registered once, and only when at least one routine is not source.
    if (routine.code_form != kCodeFormSource) {
      RegisterTokenisedRoutineRunner();
      break;
    }
  }
}

const BundledRoutine* ServedRoutine(const std::string& path) {
  return FindBundledRoutine(Routines(), RoutineName(path));
}
