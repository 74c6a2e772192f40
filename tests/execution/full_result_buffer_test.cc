// A result of exactly 256 characters fills the result buffer and leaves no room
// for a terminator: it must be read as 256 characters, never further.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "execution/run_rexx_code.h"
#include "interpreter/rexx_binding.h"
#include "launcher/fatal_error.h"
#include "tests/support/child_process.h"
#include "tests/support/packed_image.h"

namespace {

using ::testing::Eq;
using ::testing::ExitedWithCode;

// What the stand-in interpreter answers: written into the result buffer that
// the caller lends, without a terminator.
std::string g_answer;

std::string FullBuffer(const std::string& tail, char fill) {
  return std::string(kResultBufferSize - tail.size(), fill) + tail;
}

int32_t RunWithAnswer(const std::string& answer) {
  g_answer = answer;
  RexxCodeHeader header{};
  header.CodeForm = kCodeFormSource;
  const uint8_t body[] = "return";
  char argument_copy[] = "";
  int32_t exit_code = 0;
  EndOnRefusal(RunRexxCode(header, body, sizeof body - 1, "/x/tool", argument_copy, &exit_code));
  return exit_code;
}

TEST(FullResultBufferTest, ResultTextStopsAtTheLengthOfAnUnterminatedBuffer) {
  // A heap block of exactly 256 bytes: any read past it is caught by the
  // sanitized build.
  struct Case {
    std::string content;
    std::string text;
  };
  for (const Case& c : {Case{FullBuffer("7", ' '), FullBuffer("7", ' ')},
                        Case{FullBuffer("", 'x'), FullBuffer("", 'x')},
                        Case{std::string("12\0x", 4) + std::string(252, '9'), "12"}}) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(c.content.size(), kResultBufferSize);
    auto block = std::make_unique<char[]>(kResultBufferSize);
    std::memcpy(block.get(), c.content.data(), kResultBufferSize);
    EXPECT_EQ(RexxResultText(block.get(), kResultBufferSize), c.text);
  }
}

TEST(FullResultBufferTest, FullBufferIsConvertedWhole) {
  struct Case {
    std::string answer;
    int32_t exit_code;
  };
  for (const Case& c : {Case{FullBuffer("7", ' '), 7}, Case{FullBuffer("", '0'), 0},
                        Case{"-" + FullBuffer("", '0').substr(1, 254) + "9", -9},
                        Case{FullBuffer("", '9'), INT32_MAX},
                        Case{"-" + FullBuffer("", '9').substr(1), INT32_MIN}}) {
    SCOPED_TRACE(c.answer);
    ASSERT_EQ(c.answer.size(), kResultBufferSize);
    EXPECT_EQ(RunWithAnswer(c.answer), c.exit_code);
  }
}

TEST(FullResultBufferTest, FullBufferThatIsNoNumberIsQuotedWhole) {
  for (const std::string& answer : {FullBuffer("", 'x'), FullBuffer(" ", '1'),
                                    FullBuffer("", ' ')}) {
    SCOPED_TRACE(answer);
    EXPECT_EXIT(RunWithAnswer(answer), ExitedWithCode(1000 & 0xFF),
                Eq("SCRIPACK(1000): Invalid Rexx Rc=\"" + answer + "\"\a\n"));
  }
}

}  // namespace

// The stand-in interpreter: runs nothing, answers g_answer in the caller's
// result buffer when it fits there, without writing a terminator.
APIRET InvokeRexxStart(LONG, PRXSTRING, PCSZ, PRXSTRING, PCSZ, LONG, PRXSYSEXIT, PSHORT,
                       PRXSTRING result) {
  if (g_answer.size() > result->strlength) return 1;
  std::memcpy(result->strptr, g_answer.data(), g_answer.size());
  result->strlength = g_answer.size();
  return 0;
}
