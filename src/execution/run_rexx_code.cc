#include <cstring>

#include "common/error_codes.h"
#include "common/verdict.h"
#include "execution/image_identification.h"
#include "execution/routine_serving.h"
#include "execution/run_rexx_code.h"
#include "interpreter/instore_program.h"
#include "interpreter/interpreter_heap.h"
#include "interpreter/rexx_binding.h"
#include "platform/stack_exhaustion.h"

namespace {

// Given an image it would not run, the interpreter runs nothing and gives no
// result: say so instead, before anything runs.
Verdict CheckImagesRunHere(const RexxCodeHeader& header, const uint8_t* body,
                           uint32_t body_length, const char* full_path,
                           const std::vector<BundledRoutine>& routines) {
  Verdict verdict = CheckImageRunsHere(header, body, body_length, full_path);
  for (const BundledRoutine& routine : routines) {
    if (!Passed(verdict)) break;
    RexxCodeHeader routine_header{};
    routine_header.CodeForm = routine.code_form;
    verdict = CheckImageRunsHere(routine_header, routine.body, routine.length, full_path);
  }
  return verdict;
}

}  // namespace

Verdict RunRexxCode(const RexxCodeHeader& header, const uint8_t* body, uint32_t body_length,
                    const char* full_path, char* argument_copy, int32_t* exit_code,
                    const std::vector<BundledRoutine>& routines, const uint8_t* image,
                    uint32_t image_length) {
  RXSTRING argument;
  MAKERXSTRING(argument, argument_copy, std::strlen(argument_copy));

  char result_buffer[kResultBufferSize];
  RXSTRING result;
  MAKERXSTRING(result, result_buffer, kResultBufferSize);

  Verdict verdict = CheckImagesRunHere(header, body, body_length, full_path, routines);
  if (!Passed(verdict)) return verdict;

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

  SHORT return_code = 0;
  APIRET rc = InvokeRexxStart(1, &argument, full_path, instore, nullptr, RXCOMMAND, nullptr,
                              &return_code, &result);
  // The interpreter has reported the failure itself.
  if (rc != 0) return ToldRefusal(kErrRexxStart);
  if (result.strptr == nullptr) {
    *exit_code = kErrNoResult;
    return {};
  }

  std::string text = RexxResultText(result.strptr, static_cast<uint32_t>(result.strlength));
  if (!ConvertRexxResult(text, exit_code)) {
    return Refusal(kErrInvalidRexxRc, "Invalid Rexx Rc=\"%s\"", text.c_str());
  }
  return {};
}
