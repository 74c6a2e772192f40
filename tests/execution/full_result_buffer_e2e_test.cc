// A result from the interpreter itself that fills its result buffer, or goes
// beyond it, through the real runtime: read whole, never further.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"
#include "tests/support/packed_image.h"

namespace {

TEST(FullResultBufferTest, InterpretersFullBufferResultEndToEnd) {
  TempDir dir;
  struct Case {
    std::string program;
    int exit_code;
    std::string err;
  };
  for (const Case& c :
       {Case{"return copies(' ', 255) || 7", 7, ""},
        Case{"return copies('x', 256)",  1000 & 0xFF,
             "SCRIPACK(1000): Invalid Rexx Rc=\"" + std::string(256, 'x') + "\"\a\n"},
        Case{"return copies('x', 257)", 1000 & 0xFF,
             "SCRIPACK(1000): Invalid Rexx Rc=\"" + std::string(257, 'x') + "\"\a\n"}}) {
    SCOPED_TRACE(c.program);
    std::string path = dir.File("tool");
    WriteFile(path, SerializePackedImage(MakePackedImage(c.program, 0x600DF00D)), 0755);
    ProcessResult run = RunProcess({{SCRIPACK_RUN_PATH, path}});
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.exit_code, c.exit_code);
  }
}

}  // namespace
