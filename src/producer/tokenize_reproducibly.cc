#include "producer/tokenize_reproducibly.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/personality.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "execution/image_identification.h"
#include "platform/ending_signals.h"
#include "platform/file_io.h"
#include "platform/subprocess.h"
#include "producer/report_error.h"
#include "producer/tokenize.h"

// The interpreter's image records a few of the tokenising process's heap
// addresses, which address-space randomisation changes from run to run, and
// which shift with what the process allocated before (the program's name, for
// one). So the image is made in a fresh start of the producer with
// randomisation turned off, whose every input is fixed: no environment, the
// root as working directory, the text on standard input and one program name.

namespace {

constexpr char kChildProgramName[] = "program";
constexpr char kRandomisationSetting[] = "/proc/sys/kernel/randomize_va_space";

bool RandomisationIsOffEverywhere() {
  std::ifstream setting(kRandomisationSetting);
  char value = 0;
  return setting.get(value) && value == '0';
}

// Marks this process so that programs it starts from now on run with fixed
// addresses; returns the previous personality, or -1 when the kernel refuses
// (some container sandboxes do).
int TurnOffRandomisationForChildren() {
  int previous = personality(0xffffffff);
  if (previous == -1) return -1;
  if (personality(static_cast<unsigned long>(previous) | ADDR_NO_RANDOMIZE) == -1) return -1;
  return previous;
}

// The child's exit status when writing its image failed is this plus errno,
// so that the parent can say why.
constexpr int kChildWriteFailed = 64;

// Runs the child with `source` as its input; true when it exited 0, with what
// it wrote in `image`.
bool RunChild(const std::string& producer, const std::string& source, std::string* image,
              std::string* error) {
  int input = memfd_create("scripack-source", MFD_CLOEXEC);
  int output = memfd_create("scripack-image", MFD_CLOEXEC);
  bool ok = input >= 0 && output >= 0 && WriteAll(input, source) &&
            lseek(input, 0, SEEK_SET) == 0;
  int status = 0;
  if (ok) {
    ChildSetup child;
    child.program = producer;
    child.arguments = {producer, kTokenizeChildArgument};
    child.input = input;
    child.output = output;
    child.quiet = true;
    child.working_directory = "/";
    ok = RunChildProcess(child, &status);
  }
  if (!ok) *error = std::strerror(errno);
  if (ok && WIFEXITED(status) && WEXITSTATUS(status) > kChildWriteFailed) {
    *error = "the image cannot be written: " +
             std::string(std::strerror(WEXITSTATUS(status) - kChildWriteFailed));
  }
  ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (ok && (lseek(output, 0, SEEK_SET) != 0 || !ReadAll(output, image))) {
    *error = std::strerror(errno);
    ok = false;
  }
  if (input >= 0) close(input);
  if (output >= 0) close(output);
  return ok;
}

}  // namespace

bool TokenizeReproducibly(const std::string& producer, const std::string& name,
                          const std::string& source, std::string* image, std::string* warning,
                          std::string* error) {
  warning->clear();
  int previous = TurnOffRandomisationForChildren();
  int refusal = errno;
  if (previous == -1 && !RandomisationIsOffEverywhere()) {
    *warning = "address-space randomisation cannot be turned off here (" +
               std::string(std::strerror(refusal)) + "): packing '" + name +
               "' again may give other bytes";
  }
  std::string why;
  bool ok = RunChild(producer, source, image, &why);
  if (previous != -1) personality(static_cast<unsigned long>(previous));
  if (ok) {
    // An interpreter library other than the one this build expects makes
    // images that the runtime would refuse.
    ImageComparison comparison = CompareImageWithInterpreter(
        reinterpret_cast<const uint8_t*>(image->data()), static_cast<uint32_t>(image->size()));
    if (comparison.runs_here) return true;
    *error = "cannot tokenise '" + name + "': the image would not run here (" +
             comparison.text + ")";
    return false;
  }
  if (!why.empty()) {
    *error = "cannot tokenise '" + name + "': " + why;
    return false;
  }
  // The child ran under another name with its report silenced; tokenising
  // here again lets the interpreter report the fault naming the file.
  std::string unused;
  if (TokenizeProgram(name, source, &unused)) {
    *error = "cannot tokenise '" + name + "': the tokenising process failed";
  } else {
    *error = "cannot tokenise '" + name + "': the interpreter's report is above";
  }
  return false;
}

int RunTokenizeChild() {
  std::string source, image;
  if (!ReadAll(0, &source) || !TokenizeProgram(kChildProgramName, source, &image)) {
    return kExitFailure;
  }
  if (WriteAll(1, image)) return 0;
  return errno > 0 && errno < 255 - kChildWriteFailed ? kChildWriteFailed + errno : kExitFailure;
}
