// Writes a packed file with the test fixture builder: pack_fixture PROGRAM OUTPUT.
#include <cstdio>

#include "tests/support/child_process.h"
#include "tests/support/packed_image.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pack_fixture PROGRAM OUTPUT\n");
    return 2;
  }
  std::string program = ReadFile(argv[1]);
  WriteFile(argv[2], SerializePackedImage(MakePackedImage(program, 0x2F00D)), 0755);
  return 0;
}
