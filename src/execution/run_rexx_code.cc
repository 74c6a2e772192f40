#include <cstdlib>
#include <cstring>

#include "container/verdict.h"
#include "execution/image_identification.h"
#include "execution/routine_serving.h"
#include "execution/run_rexx_code.h"
#include "interpreter/instore_program.h"
#include "interpreter/interpreter_heap.h"
#include "interpreter/rexx_binding.h"
#include "launcher/fatal_error.h"
#include "platform/stack_exhaustion.h"

int32_t RunRexxCode(const RexxCodeHeader& header, const uint8_t* body, uint32_t body_length,
                    const char* full_path, char* argument_copy,
                    const std::vector<BundledRoutine>& routines, const uint8_t* image,
                    uint32_t image_length) {
  RXSTRING argument;
  MAKERXSTRING(argument, argument_copy, std::strlen(argument_copy));

  char result_buffer[kResultBufferSize];
  RXSTRING result;
  MAKERXSTRING(result, result_buffer, kResultBufferSize);

  // Given an image it would not run, the interpreter runs nothing and gives
  // no result: say so instead, before anything runs.
  EndOnRefusal(CheckImageRunsHere(header, body, body_length, full_path));
  for (const BundledRoutine& routine : routines) {
    RexxCodeHeader routine_header{};
    routine_header.CodeForm = routine.code_form;
    EndOnRefusal(CheckImageRunsHere(routine_header, routine.body, routine.length, full_path));
  }

  RXSTRING instore[2];
  SetInstoreProgram(header.CodeForm, body, body_length, instore);
  // Given only the source, the interpreter would parse it and build this image
  // itself.
  if (header.CodeForm == kCodeFormSource && image != nullptr) {
    SetInstoreImageBeside(image, image_length, instore);
  }
  PrepareHeapForImage(instore[1].strlength);

  // A program without routines leaves the interpreter's search as it is.
  if (!routines.empty()) ServeBundledRoutines(full_path, routines);
  EndOnStackExhaustion(
      RefusalLine(Refusal(kErrRexxStart, "Calls nested too deeply: the stack is exhausted (%s)",
                          full_path)),
      kErrRexxStart);

  SHORT return_code = 0;
  APIRET rc = InvokeRexxStart(1, &argument, full_path, instore, nullptr, RXCOMMAND, nullptr,
                              &return_code, &result);
  // The interpreter has reported the failure itself.
  if (rc != 0) std::exit(kErrRexxStart);
  if (result.strptr == nullptr) return kErrNoResult;

  std::string text = RexxResultText(result.strptr, static_cast<uint32_t>(result.strlength));
  int32_t exit_code = 0;
  if (!ConvertRexxResult(text, &exit_code)) {
    FatalError(kErrInvalidRexxRc, "Invalid Rexx Rc=\"%s\"", text.c_str());
  }
  return exit_code;
}
