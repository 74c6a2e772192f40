// `scripack inspect`: the description of a packed file, never its key, and the
// runtime's own refusal of anything else.
#include <gtest/gtest.h>

#include "build_config.h"
#include "container/byte_order.h"
#include "platform/program_path.h"
#include "tests/support/packed_image.h"
#include "tests/support/reference_models.h"
#include "tests/support/scripack_command.h"

namespace {

// Each test works on a file named tool in its own TempDir; real_dir_ supplies the directory as
// inspect prints it.
class InspectCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir_.File("tool.rexx"), "say 'hi'\nreturn 0\n");  // 18 bytes
    real_dir_ = ResolveProgramPath(dir_.path(), "/", nullptr);
  }

  void Pack(std::vector<std::string> options) {
    std::vector<std::string> arguments = {"pack", "-o", "tool"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back("tool.rexx");
    Command command = ScripackCommand(arguments, dir_.path());
    // The epoch 1700000000 is what Expected's Stamp line, 2023-11-14 22:13:20 UTC, shows.
    command.extra_environment.push_back("SOURCE_DATE_EPOCH=1700000000");
    ASSERT_EQ(RunProcess(command).exit_code, 0);
  }

  // Here the checksum line is followed directly by the extraction request, which is the full path
  // upper-cased; the container length 70 is HeaderLength 52 plus the 18 bytes of tool.rexx.
  std::string Expected(const std::string& code_form, const std::string& body,
                       const std::string& checksum) {
    return "file: " + real_dir_ + "/tool\n"
           "e_lfanew: 0x40\n"
           "container offset: 0xE0\n"
           "container length: 70\n"
           "HeaderLength: 52\n"
           "StoredLength: 18\n"
           "ExpandedLength: 18\n"
           "CodeForm: " + code_form + "\n"
           "Stamp: 2023-11-14 22:13:20 UTC\n"
           "body: " + body + "\n"
           "Checksum: " + checksum + "\n"
           "extraction request: " + AsciiUpper(real_dir_) + "/TOOL\n";
  }

  TempDir dir_;
  std::string real_dir_;
};

TEST_F(InspectCommandTest, DescribesScrambledAndPlainFilesWithoutTheKey) {
  Pack({"--key", "1A2B3C4D"});
  ProcessResult scrambled = RunScripack({"inspect", "tool"}, dir_.path());
  EXPECT_EQ(scrambled.exit_code, 0);
  EXPECT_EQ(scrambled.err, "");
  EXPECT_EQ(scrambled.out, Expected("source text", "scrambled", "0x0F3B (verifies)"));
  // The key must not appear as written, in lower case, or in decimal (0x1A2B3C4D is 439041101).
  for (const char* key_text : {"1A2B3C4D", "1a2b3c4d", "439041101"}) {
    EXPECT_EQ(scrambled.out.find(key_text), std::string::npos) << key_text;
  }

  Pack({"--plain"});
  ProcessResult plain = RunScripack({"inspect", "./tool"}, dir_.path());
  EXPECT_EQ(plain.out, Expected("source text", "plain", "0x0F3B (verifies)"));
}

TEST_F(InspectCommandTest, ReportsADamagedBody) {
  Pack({"--key", "5"});
  std::string file = ReadFile(dir_.File("tool"));
  // Flipping the byte three from the end damages the body; inspect still exits 0 and only the
  // checksum verdict changes.
  file[file.size() - 3] ^= 0x20;
  WriteFile(dir_.File("tool"), file);
  ProcessResult run = RunScripack({"inspect", "tool"}, dir_.path());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, Expected("source text", "scrambled", "0x0F3B (does not verify)"));
}

TEST_F(InspectCommandTest, NamesATokenisedImage) {
  PackedImage image = MakePackedImage("image", 0x99, kCodeFormTokenized);
  image.header.Stamp = 0;
  WriteFile(dir_.File("tool"), SerializePackedImage(image));
  ProcessResult run = RunScripack({"inspect", "tool"}, dir_.path());
  EXPECT_NE(run.out.find("CodeForm: tokenised image\nStamp: 1970-01-01 00:00:00 UTC\n"),
            std::string::npos)
      << run.out;
}

TEST_F(InspectCommandTest, AFileTheRuntimeRefusesGetsTheRuntimesLineAndStatus) {
  // An image whose LX header names no container.
  std::string no_container = SerializePackedImage(MakePackedImage("return 0", 0));
  StoreLe32(reinterpret_cast<uint8_t*>(&no_container[0x40 + 0x98]), 0);
  struct Case {
    const char* name;
    std::string bytes;  // empty: no such file
    std::string err;
    int code;
  };
  const Case cases[] = {
      {"source.rexx", "say 'hi'\n", "Can't read OLD exe header", 1006},
      {"text", std::string(100, 'a'), "Can't find OLD exe header", 1008},
      {"missing", "", "Can't open \"", 1005},
      {"no-container", no_container, "No rexx code", 1010},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.bytes.empty()) WriteFile(dir_.File(c.name), c.bytes);
    ProcessResult inspect = RunScripack({"inspect", c.name}, dir_.path());
    Command runtime{{SCRIPACK_RUN_PATH, c.name}};
    runtime.working_directory = dir_.path();
    ProcessResult run = RunProcess(runtime);
    // Inspect exits with the runtime's status, the code's low byte: 1005 gives 237, 1006 238, 1008
    // 240 and 1010 242.
    EXPECT_EQ(inspect.exit_code, c.code & 0xFF);
    EXPECT_EQ(inspect.out, "");
    EXPECT_EQ(inspect.err, run.err);
    EXPECT_EQ(inspect.exit_code, run.exit_code);
    std::string path = real_dir_ + "/" + c.name;
    // 1005's message ends in an opening quote, so the path and a closing quote follow; the others
    // put the path in parentheses.
    std::string expected = c.code == 1005 ? std::string(c.err) + path + "\""
                                          : std::string(c.err) + " (" + path + ")";
    EXPECT_EQ(inspect.err, "SCRIPACK(" + std::to_string(c.code) + "): " + expected + "\a\n");
  }
}

}  // namespace
