#include <cstdlib>
#include <cstring>

#include "execution/image_identification.h"
#include "execution/run_rexx_code.h"
#include "launcher/fatal_error.h"
#include "platform/rexx_binding.h"

namespace {
constexpr std::size_t kSourceElement = 0;
constexpr std::size_t kImageElement = 1;
}  // namespace

int32_t RunRexxCode(const RexxCodeHeader& header, const uint8_t* body, uint32_t body_length,
                    const char* full_path, char* argument_copy) {
  RXSTRING argument;
  MAKERXSTRING(argument, argument_copy, std::strlen(argument_copy));

  char result_buffer[kResultBufferSize];
  RXSTRING result;
  MAKERXSTRING(result, result_buffer, kResultBufferSize);

  // Given an image it would not run, the interpreter runs nothing and gives
  // no result: say so instead.
  EndOnRefusal(CheckImageRunsHere(header, body, body_length, full_path));

  // The interpreter only reads the program; the API just isn't const-correct.
  char* program = reinterpret_cast<char*>(const_cast<uint8_t*>(body));
  RXSTRING instore[2];
  MAKERXSTRING(instore[kSourceElement], nullptr, 0);
  MAKERXSTRING(instore[kImageElement], nullptr, 0);
  std::size_t element = header.CodeForm == kCodeFormSource ? kSourceElement : kImageElement;
  MAKERXSTRING(instore[element], program, body_length);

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
