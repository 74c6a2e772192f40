// The extraction key conversion checked against a reference model written
// directly from its rules, with no library number conversion: significant
// digits are counted, so any length of number is judged exactly.
#include <gtest/gtest.h>

#include <cctype>

#include "extraction/extract_request.h"
#include "tests/support/number_text.h"

namespace {

// The six blank characters of the C locale's isspace, written out so that the model does not
// depend on the locale.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Gives 0 to 15 for a hex digit of either case and -1 otherwise. 'A' to 'F' are lowered before the
// search, and any other byte, including one above 0x7F, is not found.
int HexValue(char c) {
  std::string digits = "0123456789abcdef";
  std::size_t lower = digits.find(static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c));
  return c != '\0' && lower != std::string::npos ? static_cast<int>(lower) : -1;
}

// Skips blanks, takes one sign, then reads hex digits with the leading zeros dropped. For example,
// "0x0x1" skips the first prefix, reads 0, stops at the second x and gives 0.
uint32_t ModelExtractKey(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // The prefix is skipped only when a hex digit follows it, so in "0x" and "0xg" only the 0 is
  // read.
  if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
      HexValue(text[i + 2]) >= 0) {
    i += 2;
  }
  std::string digits;
  for (; i < text.size() && HexValue(text[i]) >= 0; ++i) {
    // Leading zeros never enter digits, so "000000000000000001" has one significant digit, and
    // forty padding zeros cannot push a number past the limit.
    if (!digits.empty() || text[i] != '0') digits += text[i];
  }
  // More than eight significant digits saturate whatever the sign: "100000000" and "-100000000"
  // both give 0xFFFFFFFF.
  if (digits.size() > 8) return 0xFFFFFFFFu;
  uint64_t value = 0;
  for (char d : digits) value = value * 16 + static_cast<uint64_t>(HexValue(d));
  // A negative value wraps modulo 2^32: "-1" gives 0xFFFFFFFF and "-FFFFFFFF" gives 1. "-0" gives
  // 2^32, which the cast turns to 0.
  return static_cast<uint32_t>(negative ? (uint64_t{1} << 32) - value : value);
}

// Reports a mismatch with the escaped text and returns whether the two agree, so that the loops
// can stop early.
bool Agrees(const std::string& text) {
  uint32_t expected = ModelExtractKey(text);
  uint32_t actual = ConvertExtractKey(text.c_str());
  EXPECT_EQ(actual, expected) << Escaped(text);
  return actual == expected;
}

TEST(KeyConversionModelTest, ModelHoldsTheKnownCases) {
  struct Case {
    std::string text;
    uint32_t value;
  };
  for (const Case& c : std::vector<Case>{
           {"", 0}, {"zz", 0}, {"2f00d", 0x2F00D}, {"  0x2F00D trailing", 0x2F00D},
           {"0X2f", 0x2F}, {"0x", 0}, {"0xg", 0}, {"-1", 0xFFFFFFFF}, {"-0", 0},
           {"+10", 0x10}, {"FFFFFFFF", 0xFFFFFFFF}, {"100000000", 0xFFFFFFFF},
           {"-100000000", 0xFFFFFFFF}, {"-FFFFFFFF", 1}, {"000000000000000001", 1},
           {"0x0x1", 0}}) {
    SCOPED_TRACE(Escaped(c.text));
    EXPECT_EQ(ModelExtractKey(c.text), c.value);
  }
}

TEST(KeyConversionModelTest, AgreesOnBoundaryNumbersInEveryDress) {
  int disagreements = 0;
  for (Uint128 number : BoundaryNumbers()) {
    for (unsigned base : {16u, 10u}) {
      for (const char* sign : {"", "+", "-"}) {
        for (const char* prefix : {"", "0x", "0X"}) {
          for (const std::string& zeros : {std::string(), std::string(40, '0')}) {
            for (const char* lead : {"", " \t\n\v\f\r"}) {
              for (const char* tail : {"", " ", "g", "x1", "\n"}) {
                std::string digits = NumberText(number, base);
                std::string text = lead + (sign + (prefix + zeros)) + digits + tail;
                // Stops the test at the eleventh disagreement. Each number is tried in 360 dresses
                // (2 bases, 3 signs, 3 prefixes, 2 zero runs, 2 leads, 5 tails), and each dress
                // twice.
                if (!Agrees(text) && ++disagreements > 10) return;
                // The same in lower case.
                for (char& c : text) c = static_cast<char>(std::tolower(c));
                if (!Agrees(text) && ++disagreements > 10) return;
              }
            }
          }
        }
      }
    }
  }
}

TEST(KeyConversionModelTest, AgreesOnOddShapes) {
  // "\xA0" "1" is two literals so that the 1 is not taken into the hex escape. The thousand-digit
  // texts go far past eight significant digits, while a thousand zeros before 1 leave only one.
  std::vector<std::string> texts = {
      "", " ", "+", "-", "0x", "0X", "-0x", "+0x", "0x ", "0xx1", "00x1", "x1", " -0x1f",
      "- 1", "+-1", "--1", "\xA0" "1", "1\xFF", std::string(1000, 'f'),
      "-" + std::string(1000, 'F'), std::string(1000, '0') + "1", std::string(1000, '0'),
      "0x" + std::string(1000, '0') + "ABCDEF12", std::string(300, ' ') + "a"};
  for (const std::string& text : texts) Agrees(text);
}

TEST(KeyConversionModelTest, AgreesOnRandomTexts) {
  // A fixed seed makes every run read the same texts.
  std::mt19937_64 random(0xB0075);
  const std::string alphabet = "0123456789abcdefABCDEF000000xXxX+- \t\n\v\f\rgG.";
  int disagreements = 0;
  for (int i = 0; i < 200000; ++i) {
    if (!Agrees(RandomText(random, alphabet, 24)) && ++disagreements > 10) return;
  }
}

TEST(KeyConversionModelTest, AgreesOnRandomNumbersNearTheLimits) {
  std::mt19937_64 random(0x1F2E);
  int disagreements = 0;
  for (int i = 0; i < 100000; ++i) {
    // Shifting a random 128-bit number right by 0 to 127 bits spreads its length up to 32 hex
    // digits, across the eight-digit limit.
    Uint128 number = (Uint128{random()} << 64 | random()) >> (random() % 128);
    std::string text = (random() % 2 ? "-" : "") + std::string(random() % 2 ? "0x" : "") +
                       std::string(random() % 3, '0') + NumberText(number, 16);
    if (!Agrees(text) && ++disagreements > 10) return;
  }
}

}  // namespace
