// The extraction request made to the real runtime, the way users make it.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/program_path.h"
#include "tests/support/child_process.h"
#include "tests/support/packed_image.h"
#include "tests/support/reference_models.h"

namespace {

// The exact standard-error line, bell included. An accepted request still ends with it, after the
// program is written.
const std::string k1018 =
    "SCRIPACK(1018): Remove environment extraction request to run program\a\n";

class ExtractionE2eTest : public ::testing::Test {
 protected:
  // Writes the serialised image as an executable named "tool" in the test directory and returns
  // its path.
  std::string Pack(const PackedImage& image) {
    std::string path = dir_.File("tool");
    WriteFile(path, SerializePackedImage(image), 0755);
    return path;
  }

  // The packed file's full path as the runtime works it out.
  std::string FullPath() { return ResolveProgramPath(dir_.File("tool"), "/", nullptr); }

  TempDir dir_;
};

// The one slow case: the pause is what makes guessing keys slow, so it is
// measured here, once.
TEST_F(ExtractionE2eTest, AcceptedRequestPausesThirtySecondsThenWritesTheProgram) {
  const std::string program = "say 'ran'\nreturn 0\n";
  // 0x1A2B3C4D is both the key the body is stored under and the value the request must give.
  Pack(MakePackedImage(program, 0x1A2B3C4D));
  // Exactly the form the README gives users.
  Command command{{"sh", "-c",
                   "env \"$(readlink -f ./tool | tr a-z A-Z)=1A2B3C4D\" \"$0\" ./tool",
                   SCRIPACK_RUN_PATH}};
  // Both ./tool in the command and the BOOTSTRP.OUT output depend on this directory.
  command.working_directory = dir_.path();

  // A steady clock, so changes to the wall clock cannot shorten or lengthen the measured wait.
  auto start = std::chrono::steady_clock::now();
  ProcessResult run = RunProcess(command);
  auto waited = std::chrono::steady_clock::now() - start;

  EXPECT_GE(waited, std::chrono::milliseconds(30000));
  EXPECT_EQ(run.out,
            "BOOTSTRP: Runtime v99.283 found Extract request in environment (please wait)...\n"
            "BOOTSTRP: Key correct (generating \"BOOTSTRP.OUT\" in current directory)...\n"
            "BOOTSTRP: Data successfully written...\n");
  EXPECT_EQ(run.err, k1018);
  EXPECT_EQ(run.exit_code, 1018 & 0xFF);
  // The output holds the program as given to MakePackedImage, not its stored form.
  EXPECT_EQ(ReadFile(dir_.File("BOOTSTRP.OUT")), program);
}

TEST_F(ExtractionE2eTest, NameWithLowerCaseLettersIsNoRequestAndTheProgramRuns) {
  std::string tool = Pack(MakePackedImage("say 'ran'; return 7", 0x1A2B3C4D));
  Command command{{SCRIPACK_RUN_PATH, tool}};
  command.working_directory = dir_.path();
  // The variable is named by the full path as it stands, with lower-case letters, so it is no
  // request: the program runs and returns 7.
  command.extra_environment = {FullPath() + "=1A2B3C4D"};
  ProcessResult run = RunProcess(command);
  EXPECT_EQ(run.out, "ran\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exit_code, 7);
}

TEST_F(ExtractionE2eTest, DamagedFileWithARequestEndsWith1015BeforeAnyMessage) {
  PackedImage image = MakePackedImage("say 'ran'; return 7", 0x1A2B3C4D);
  // Flipping one checksum bit damages the file. No BOOTSTRP line appears, so the damage ends the
  // run before the request is answered.
  image.header.Checksum ^= 1;
  std::string tool = Pack(image);
  Command command{{SCRIPACK_RUN_PATH, tool}};
  command.working_directory = dir_.path();
  // Here the name is upper case, so it is a real request, yet standard output stays empty.
  command.extra_environment = {AsciiUpper(FullPath()) + "=1A2B3C4D"};
  ProcessResult run = RunProcess(command);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "SCRIPACK(1015): Runtime Corruption Detected\a\n");
  EXPECT_EQ(run.exit_code, 1015 & 0xFF);
}

}  // namespace
