// Files packed before the container extension existed, one of each form, kept
// as they were written: they still run and inspect exactly as they did.
#include <gtest/gtest.h>

#include "platform/program_path.h"
#include "tests/support/reference_models.h"
#include "tests/support/scripack_command.h"

namespace {

// One file kept in OLD_FORM_DIR and the lines inspect must print for it; lengths is spliced after
// `container length: `, so it carries three lines, where 166 = 52 + 114 and 1556 = 52 + 1504.
struct OldForm {
  const char* name;
  const char* lengths;  // container length, StoredLength and ExpandedLength
  const char* code_form;
  const char* body;
  const char* checksum;
  const char* image;  // what inspect shows of a tokenised image
};

// What inspect shows of the image in both tokenised files; the version line is fixed, as these
// files keep the image they were written with.
const char kOldImage[] =
    "image signature: Regina's Internal Format\n"
    "image version: REXX-Regina_3.6(MT) 5.00 31 Dec 2011\n"
    "image word size: 64-bit\n"
    "image byte order: little-endian\n"
    "image format: 10\n"
    "image size: 1504\n"
    "image runs here: yes\n";

const OldForm kOldForms[] = {
    {"plain-source", "166\nHeaderLength: 52\nStoredLength: 114\nExpandedLength: 114", "source text",
     "plain", "0x4A12", ""},
    {"scrambled-source", "166\nHeaderLength: 52\nStoredLength: 114\nExpandedLength: 114",
     "source text", "scrambled", "0x4A12", ""},
    {"plain-tokenised", "1556\nHeaderLength: 52\nStoredLength: 1504\nExpandedLength: 1504",
     "tokenised image", "plain", "0x1A8F", kOldImage},
    {"scrambled-tokenised", "1556\nHeaderLength: 52\nStoredLength: 1504\nExpandedLength: 1504",
     "tokenised image", "scrambled", "0x1A8F", kOldImage},
};

TEST(OldFormTest, EachRunsAndInspectsAsBefore) {
  for (const OldForm& form : kOldForms) {
    SCOPED_TRACE(form.name);
    TempDir dir;
    // Copied with mode 0755 into a fresh directory, so the file line and extraction request name
    // that directory.
    WriteFile(dir.File(form.name), ReadFile(std::string(OLD_FORM_DIR) + "/" + form.name), 0755);
    std::string path = ResolveProgramPath(dir.path(), "/", nullptr) + "/" + form.name;

    // Each file's program echoes its two arguments after its prefix and returns 7.
    Command runtime{{SCRIPACK_RUN_PATH, form.name, "a", "b"}};
    runtime.working_directory = dir.path();
    ProcessResult run = RunProcess(runtime);
    EXPECT_EQ(run.out, "old form says: a b\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_code, 7);

    ProcessResult inspect = RunScripack({"inspect", form.name}, dir.path());
    // These files show no extension, flags, hash or section lines: after the checksum come only
    // the image lines, empty for source forms, and the stored line, which reads `source alone`
    // when there is no image.
    EXPECT_EQ(inspect.out, "file: " + path + "\n"
                           "e_lfanew: 0x40\n"
                           "container offset: 0xE0\n"
                           "container length: " + form.lengths + "\n"
                           "CodeForm: " + form.code_form + "\n"
                           "Stamp: 2025-12-06 05:46:40 UTC\n"
                           "body: " + form.body + "\n"
                           "Checksum: " + form.checksum + " (verifies)\n" +
                           form.image +
                           "stored: " +
                               (form.image[0] == '\0' ? "source alone" : "tokenised image alone") +
                               "\n"
                           "extraction request: " + AsciiUpper(path) + "\n");
    EXPECT_EQ(inspect.err, "");
    EXPECT_EQ(inspect.exit_code, 0);
  }
}

}  // namespace
