#include "platform/rexx_binding.h"
#include "producer/producer.h"

namespace {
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
  APIRET rc = RexxStart(1, &argument, name.c_str(), instore, kDefaultEnvironment, RXCOMMAND, nullptr,
                        &return_code, nullptr);
  if (rc != 0 || instore[1].strptr == nullptr || instore[1].strlength == 0) {
    if (instore[1].strptr != nullptr) RexxFreeMemory(instore[1].strptr);
    return false;
  }
  image->assign(instore[1].strptr, instore[1].strlength);
  RexxFreeMemory(instore[1].strptr);
  return true;
}
