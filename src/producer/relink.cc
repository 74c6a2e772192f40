#include "producer/relink.h"

#include <cstdint>
#include <filesystem>

#include "execution/packed_program.h"
#include "platform/program_path.h"
#include "producer/output_file.h"
#include "producer/read_program.h"
#include "producer/report_error.h"
#include "producer/standalone.h"

Verdict CheckPackedFile(const char* full_path, ContainerPlace* place) {
  // The runtime's own opener: the same checks, in the same order.
  PackedProgram program;
  Verdict verdict = OpenPackedProgram(full_path, &program);
  *place = program.place;
  return verdict;
}

int RelinkPackedFile(const RelinkOptions& options) {
  std::string runtime, error;
  if (!LoadStandaloneRuntime(options.runtime, &runtime, &error)) {
    ReportError("%s", error.c_str());
    return kExitFailure;
  }
  // Only an image the runtime would run is carried over: the checks need no
  // key, and a damaged file is better refused here than handed on.
  std::error_code ignored;
  std::string full_path = ResolveProgramPath(
      options.packed, std::filesystem::current_path(ignored).string(), nullptr);
  ContainerPlace place;
  Verdict verdict = CheckPackedFile(full_path.c_str(), &place);
  if (!Passed(verdict)) {
    ReportError("cannot relink '%s': %s", options.packed.c_str(), RefusalText(verdict).c_str());
    return kExitFailure;
  }
  std::string bytes;
  if (!ReadRegularFile(options.packed, UINT64_MAX, "to relink", &bytes, &error)) {
    ReportError("%s", error.c_str());
    return kExitFailure;
  }
  if (place.image_end > bytes.size()) {
    ReportError("cannot relink '%s': it changed while it was read", options.packed.c_str());
    return kExitFailure;
  }
  std::string image = bytes.substr(place.image_offset, place.image_end - place.image_offset);
  const std::string& output = options.output.empty() ? options.packed : options.output;
  OutputTarget target;
  if (!ResolveOutput(output, &target, &error) ||
      !WriteOutput(target, BuildStandaloneFile(runtime, image), [](std::string*) { return true; },
                   &error)) {
    ReportError("%s", error.c_str());
    return kExitFailure;
  }
  return 0;
}
