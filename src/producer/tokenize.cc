#include "producer/tokenize.h"

#include <signal.h>

#include <vector>

#include "interpreter/rexx_binding.h"

namespace {

// The interpreter installs handlers of its own (SIGINT, SIGHUP) and leaves
// them behind; the producer's dispositions, an ignored signal's included,
// are put back once it returns.
std::vector<struct sigaction> SaveSignalDispositions() {
  std::vector<struct sigaction> saved(static_cast<std::size_t>(SIGRTMAX) + 1);
  for (int number = 1; number <= SIGRTMAX; ++number) {
    sigaction(number, nullptr, &saved[static_cast<std::size_t>(number)]);
  }
  return saved;
}

void RestoreSignalDispositions(const std::vector<struct sigaction>& saved) {
  for (int number = 1; number <= SIGRTMAX; ++number) {
    if (number == SIGKILL || number == SIGSTOP) continue;
    sigaction(number, &saved[static_cast<std::size_t>(number)], nullptr);
  }
}

// Given as the only argument, asks the interpreter to tokenise the in-store
// source into element 1 without running it.
constexpr char kTokenizeOnly[] = "//T";
}  // namespace

bool TokenizeProgram(const std::string& name, const std::string& source, std::string* image) {
  std::string source_copy = source;  // the API takes non-const buffers
  std::string flag = kTokenizeOnly;
  RXSTRING argument;
  MAKERXSTRING(argument, flag.data(), flag.size());
  RXSTRING instore[2];
  MAKERXSTRING(instore[0], source_copy.data(), source_copy.size());
  MAKERXSTRING(instore[1], nullptr, 0);
  SHORT return_code = 0;
  const std::vector<struct sigaction> dispositions = SaveSignalDispositions();
  APIRET rc = RexxStart(1, &argument, name.c_str(), instore, kDefaultEnvironment, RXCOMMAND, nullptr,
                        &return_code, nullptr);
  RestoreSignalDispositions(dispositions);
  if (rc != 0 || instore[1].strptr == nullptr || instore[1].strlength == 0) {
    if (instore[1].strptr != nullptr) RexxFreeMemory(instore[1].strptr);
    return false;
  }
  image->assign(instore[1].strptr, instore[1].strlength);
  RexxFreeMemory(instore[1].strptr);
  return true;
}
