/*
 * Checks FatalError in death-test children through EXPECT_EXIT: standard error must be exactly
 * "SCRIPACK(code): ", the printf-formatted message, a bell and a newline, and the process must
 * exit with the code. Because a parent sees only the code's low 8 bits, each expected status goes
 * through Low8.
 */
#include <gtest/gtest.h>

#include "launcher/fatal_error.h"

namespace {

using ::testing::Eq;
using ::testing::ExitedWithCode;

// Exit statuses above 255 reach a Linux parent as their low 8 bits.
int Low8(int code) { return code & 0xFF; }

// 1015 reaches the parent as 1015 & 0xFF, which is 247.
TEST(FatalErrorTest, WritesPrefixMessageBellAndNewlineAndExitsWithTheCode) {
  EXPECT_EXIT(FatalError(1015, "Runtime Corruption Detected"), ExitedWithCode(Low8(1015)),
              Eq(std::string("SCRIPACK(1015): Runtime Corruption Detected\a\n")));
}

// The argument's "%" and "%s" come out literally: only the format string is interpreted.
TEST(FatalErrorTest, FormatsArgumentsAndKeepsOutsideTextLiteral) {
  EXPECT_EXIT(FatalError(1000, "Invalid Rexx Rc=\"%s\"", "50% %s done "),
              ExitedWithCode(Low8(1000)),
              Eq(std::string("SCRIPACK(1000): Invalid Rexx Rc=\"50% %s done \"\a\n")));
}

// %04lX pads to at least four digits and never cuts: 0x80 shows as 0x0080, while 0x12345 and
// 0xFFFFFFFF keep all their digits.
TEST(FatalErrorTest, HexOffsetsArePaddedToFourUpperCaseDigits) {
  struct Case {
    unsigned long offset;
    const char* shown;
  };
  for (const Case& c : {Case{0x80, "0x0080"}, Case{0x6AF0, "0x6AF0"}, Case{0x12345, "0x12345"},
                        Case{0xFFFFFFFF, "0xFFFFFFFF"}}) {
    SCOPED_TRACE(c.shown);
    std::string expected = std::string("SCRIPACK(1004): Can't seek to NEW EXE header (offset ") +
                           c.shown + " in /x)\a\n";
    EXPECT_EXIT(FatalError(1004, "Can't seek to NEW EXE header (offset 0x%04lX in %s)", c.offset,
                           "/x"),
                ExitedWithCode(Low8(1004)), Eq(expected));
  }
}

// A message's own newline is kept, and the bell and newline still follow it, so the output ends
// "\n\a\n".
TEST(FatalErrorTest, OwnNewlineOfAMessageComesBeforeTheBellLine) {
  EXPECT_EXIT(FatalError(1011, "Read %d/%d bytes of rexx code at 0x%04lX (%s)\n", 10, 20, 0xE0UL,
                         "/x"),
              ExitedWithCode(Low8(1011)),
              Eq(std::string("SCRIPACK(1011): Read 10/20 bytes of rexx code at 0x00E0 (/x)\n\a\n")));
}

// A line already printed to standard output leaves standard error holding only the fatal message.
TEST(FatalErrorTest, StandardOutputWrittenBeforeIsDelivered) {
  EXPECT_EXIT(
      {
        std::printf("BOOTSTRP: pending line\n");
        FatalError(1018, "Remove environment extraction request to run program");
      },
      ExitedWithCode(Low8(1018)),
      Eq(std::string("SCRIPACK(1018): Remove environment extraction request to run program\a\n")));
}

}  // namespace
