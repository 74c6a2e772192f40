// The result text and its conversion, without the interpreter.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "execution/run_rexx_code.h"

namespace {

// Each case gives the bytes handed over, the length passed and the text expected. The text ends at
// whichever comes first, the first zero byte or the length: "12\0x" with length 4 stops at the
// zero after "12", and "123456" with length 3 stops at the length.
TEST(RexxResultTextTest, EndsAtTheFirstZeroByteOrTheLength) {
  struct Case {
    std::string bytes;
    uint32_t length;
    std::string text;
  };
  // The cases with zero bytes are built as std::string(pointer, count) so the zero survives. The
  // case that starts with a zero byte gives empty text even though a '5' follows within the
  // length.
  for (const Case& c : {Case{"42", 2, "42"}, Case{"", 0, ""},
                        Case{std::string("12\0x", 4), 4, "12"},
                        Case{std::string("\0" "5", 2), 2, ""}, Case{"123456", 3, "123"}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RexxResultText(c.bytes.data(), c.length), c.text);
  }
}

// The vector is kResultBufferSize plus 8 'x' bytes. Only the kResultBufferSize bytes from offset 4
// become '7', so any 'x' in the result would show a read before or past the length.
TEST(RexxResultTextTest, NeverReadsPastTheLength) {
  // A full buffer with no terminator, fenced by bytes that would show if read.
  std::vector<char> buffer(kResultBufferSize + 8, 'x');
  std::fill(buffer.begin() + 4, buffer.begin() + 4 + kResultBufferSize, '7');
  EXPECT_EQ(RexxResultText(buffer.data() + 4, kResultBufferSize),
            std::string(kResultBufferSize, '7'));
}

// Every case converts successfully, including values out of range. Those saturate at INT32_MAX or
// INT32_MIN instead of failing, and leading whitespace, a sign and leading zeros are all accepted.
TEST(ConvertRexxResultTest, AcceptsIntegersAndClampsToThirtyTwoBits) {
  struct Case {
    const char* text;
    int32_t value;
  };
  for (const Case& c : {Case{"0", 0}, Case{"", 0}, Case{"-0", 0}, Case{"+7", 7},
                        Case{" \t\n\v\f\r42", 42}, Case{"0000000000000000000042", 42},
                        Case{"2147483647", INT32_MAX}, Case{"2147483648", INT32_MAX},
                        Case{"9223372036854775807", INT32_MAX},
                        Case{"9223372036854775808", INT32_MAX},
                        Case{"-2147483648", INT32_MIN}, Case{"-2147483649", INT32_MIN},
                        Case{"-9223372036854775809", INT32_MIN},
                        Case{"4294967338", INT32_MAX}}) {  // 2^32 + 42 must not wrap to 42
    SCOPED_TRACE(c.text);
    // The -12345 seed shows that each case writes the output, the empty text included, which gives
    // 0.
    int32_t value = -12345;
    EXPECT_TRUE(ConvertRexxResult(c.text, &value));
    EXPECT_EQ(value, c.value);
  }
}

TEST(ConvertRexxResultTest, RefusesAnythingLeftAfterTheNumber) {
  // Trailing whitespace, a lone or doubled sign, decimals, exponents and a hex prefix all fail.
  // "99999999999 " shows that a trailing character is refused even when the number would clamp.
  for (const char* text : {" ", "\t", "+", "-", "+-1", "- 1", "42 ", "42\n", "abc", "1.5", "1E3",
                           "0x10", "12abc", "99999999999 "}) {
    SCOPED_TRACE(text);
    int32_t value = 0;
    EXPECT_FALSE(ConvertRexxResult(text, &value));
  }
}

}  // namespace
