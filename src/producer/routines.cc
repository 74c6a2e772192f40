/*
 * Turns the routine files named in the pack options into bundled routines whose code matches the
 * main program's form. CheckRoutineNames works on file names alone, so that no routine shares a
 * call name with the main program or with another routine. PrepareRoutines then reads each file
 * through ReadProgram and, as options.tokenize says, keeps either its parse-checked source or its
 * tokenised image, with code_form set to match.
 */
#include "producer/routines.h"

#include <string>
#include <vector>

#include "container/rexx_code.h"
#include "container/bundled_routine.h"
#include "producer/pack.h"
#include "producer/read_program.h"
#include "producer/report_error.h"
#include "producer/tokenize.h"

namespace {

bool PrepareRoutine(const PackOptions& options, const std::string& file, RoutineCode* routine) {
  std::string source, error;
  if (!ReadProgram(file, &source, &error)) {
    ReportError("%s", error.c_str());
    return false;
  }
  routine->file = file;
  routine->name = RoutineName(file);
  WarnOfStandaloneLimits(options, file, source);
  std::string image;
  if (!options.tokenize) {
    // The interpreter reports a source that does not parse only as it reads it
    // from disk; started in memory, the error would end the caller. Tokenising
    // is parsing: the image itself is not kept.
    if (!TokenizeProgram(file, source, &image)) {
      ReportError("routine '%s' does not parse: the interpreter's report is above", file.c_str());
      return false;
    }
    routine->code = std::move(source);
    routine->code_form = kCodeFormSource;
    return true;
  }
  if (!TokenizeForPacking(file, source, &image)) return false;
  routine->code = std::move(image);
  routine->code_form = kCodeFormTokenized;
  return true;
}

}  // namespace

bool CheckRoutineNames(const std::string& program, const std::vector<std::string>& routines,
                       std::string* error) {
  std::string main_name = RoutineName(program);
  for (std::size_t i = 0; i < routines.size(); ++i) {
    std::string name = RoutineName(routines[i]);
    // A routine is checked against the main program before the earlier routines, so a file that
    // clashes with both is reported as clashing with the main program.
    if (SameRoutineName(name, main_name)) {
      *error = "routine '" + routines[i] + "' has the name of the main program '" + program +
               "': a call to '" + name + "' could not tell them apart";
      return false;
    }
    // Comparing each name only with the names before it checks every pair once, and the message
    // names the earlier file first.
    for (std::size_t j = 0; j < i; ++j) {
      if (SameRoutineName(name, RoutineName(routines[j]))) {
        *error = "routines '" + routines[j] + "' and '" + routines[i] +
                 "' have the same name (names are compared without case and extension)";
        return false;
      }
    }
  }
  return true;
}

bool PrepareRoutines(const PackOptions& options, std::vector<RoutineCode>* routines) {
  for (const std::string& file : options.routines) {
    RoutineCode routine;
    // Stops at the first routine that fails; routines already prepared stay appended to
    // `routines`.
    if (!PrepareRoutine(options, file, &routine)) return false;
    routines->push_back(std::move(routine));
  }
  return true;
}
