/* execv_caller FILE [ARGUMENT...]: starts FILE with a plain execv, as a C
   program would: no PATH search and no shell when the kernel refuses it. */
#include <stdio.h>
#include <string.h>
#include <unistd.h>
#include <errno.h>

int main(int argc, char** argv) {
  if (argc < 2) {
    fputs("usage: execv_caller FILE [ARGUMENT...]\n", stderr);
    return 2;
  }
  execv(argv[1], argv + 1);
  fprintf(stderr, "execv_caller: cannot start %s: %s\n", argv[1], strerror(errno));
  return 126;
}
