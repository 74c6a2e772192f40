// Which files count as packed files, the ones a default output name may
// replace: every form scripack writes, also damaged past the container
// header; nothing else, and no FIFO is waited for.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "container/packed_layout.h"
#include "container/rexx_code.h"
#include "producer/is_packed_file.h"
#include "producer/packed_file.h"
#include "producer/stub.h"
#include "tests/support/child_process.h"

namespace {

// Builds a file the way scripack writes it, on the stub BuildStub makes, so every case starts from
// real output; marked and sections choose the container form.
std::string Packed(bool marked, const std::vector<SectionCode>& sections = {}) {
  std::string stub, error;
  EXPECT_TRUE(BuildStub("", &stub, &error)) << error;
  PackedContents contents;
  contents.code = "say 'packed'\nreturn 3\n";
  contents.code_form = kCodeFormSource;
  contents.marked = marked;
  contents.sections = sections;
  return BuildPackedFile(stub, contents, 0x1234, 1700000000);
}

TEST(IsPackedFileTest, EveryFormScripackWritesAndNothingElse) {
  const std::string marked = Packed(true);
  const std::string with_routine =
      Packed(true, {{kSectionRoutine, kCodeFormSource, "r", "return 1\n", {}}});
  std::string first_stub = Packed(false);  // the first stub, `MZ=${MZ-};exec `
  // The replacement is exactly 20 bytes, so every later offset stays put and only the stub text
  // differs.
  first_stub.replace(0, 20, "MZ=${MZ-};exec scrip");
  std::string other_mz = marked;
  // Eight header bytes after the first two are overwritten with as many, so the rest of the marked
  // file is intact and only its MZ header differs from a packed file's.
  other_mz.replace(2, 8, std::string("\x90\x00\x03\x00\x00\x00\x04\x00", 8));
  std::string no_magic = marked;
  no_magic[kPackedCodeOffset] = 0;
  struct Case {
    const char* name;
    std::string bytes;
    bool packed;
  };
  const Case cases[] = {
      {"marked", marked, true},
      {"unmarked", Packed(false), true},
      {"with a routine", with_routine, true},
      {"first stub", first_stub, true},
      {"body cut", marked.substr(0, kPackedCodeOffset + kRexxCodeHeaderSize + 3), true},
      {"section table cut", with_routine.substr(0, with_routine.size() - 5), true},
      {"container header cut", marked.substr(0, kPackedCodeOffset + kRexxCodeHeaderSize - 1),
       false},
      {"LX header cut", marked.substr(0, kPackedCodeOffset - 10), false},
      {"no container magic", no_magic, false},
      {"another MZ executable", other_mz, false},
      {"text", "precious\n", false},
      {"empty", "", false},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir.File("file"), c.bytes);
    EXPECT_EQ(IsPackedFile(dir.File("file")), c.packed);
  }
  // A FIFO without a writer must be refused at once, as must a directory and a path that does not
  // exist.
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0644), 0);
  EXPECT_FALSE(IsPackedFile(dir.File("fifo")));
  EXPECT_FALSE(IsPackedFile(dir.path()));
  EXPECT_FALSE(IsPackedFile(dir.File("missing")));
}

}  // namespace
