// The result conversion checked against a reference model written directly
// from its rules, with no library number conversion: the digits are compared
// as strings, so any length of number is judged exactly.
#include <gtest/gtest.h>

#include "execution/run_rexx_code.h"
#include "tests/support/number_text.h"

namespace {

// The verdict of the model for one text.
struct ResultModel {
  bool accepted;
  int32_t value;  // meaningful only when accepted
};

// The six C white-space characters, the same set the integer cases cover with '09 0a 0b 0c 0d
// 20'x.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// True when the decimal digit string `digits` (no leading zeros) is at most `limit`.
bool AtMost(const std::string& digits, const std::string& limit) {
  // Without leading zeros, a longer digit string is the larger number. At equal length, string
  // order is numeric order: "2147483648" against "2147483647" differs at the last digit, so the
  // result is false.
  if (digits.size() != limit.size()) return digits.size() < limit.size();
  return digits <= limit;
}

// The model skips blanks, takes one optional sign, then a run of digits, and accepts only when
// those digits end the text. Empty text is the one digitless text it accepts, as 0.
ResultModel ModelRexxResult(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::size_t first_digit = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  // Without a digit nothing counts as consumed, not even blanks and sign.
  if (i == first_digit) return {text.empty(), 0};

  std::string digits = text.substr(first_digit, i - first_digit);
  // Leading zeros are stripped. An all-zero run becomes empty because npos is clamped to the size,
  // so "000" gives magnitude 0.
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  int64_t value;
  // A negative limit is one larger because INT32_MIN's magnitude exceeds INT32_MAX. Anything past
  // it saturates, so "-2147483649" gives INT32_MIN.
  if (!AtMost(digits, negative ? "2147483648" : "2147483647")) {
    value = negative ? INT32_MIN : INT32_MAX;
  } else {
    // This branch is reached only with at most ten digits within the limit, so an int64 cannot
    // overflow here.
    int64_t magnitude = 0;
    for (char d : digits) magnitude = magnitude * 10 + (d - '0');
    value = negative ? -magnitude : magnitude;
  }
  // For "42 " the scan stops at the space: the value 42 is computed but the text is rejected.
  return {i == text.size(), static_cast<int32_t>(value)};
}

// Compares one text; returns false when it disagrees with the model.
bool Agrees(const std::string& text) {
  ResultModel expected = ModelRexxResult(text);
  // A recognisable pattern, so an accepted conversion that never writes `value` shows as a
  // mismatch instead of passing on zero.
  int32_t value = 0x5A5A5A5A;
  bool accepted = ConvertRexxResult(text, &value);
  EXPECT_EQ(accepted, expected.accepted) << Escaped(text);
  if (accepted && expected.accepted) {
    EXPECT_EQ(value, expected.value) << Escaped(text);
  }
  // Values are compared only when both sides accept. The boolean lets callers count disagreements.
  return accepted == expected.accepted && (!accepted || value == expected.value);
}

TEST(ResultConversionModelTest, ModelHoldsTheKnownCases) {
  struct Case {
    std::string text;
    bool accepted;
    int32_t value;
  };
  // These hand-derived answers check the model itself before it is trusted to judge
  // ConvertRexxResult.
  for (const Case& c : std::vector<Case>{
           {"0", true, 0}, {"42", true, 42}, {"-1", true, -1}, {"+7", true, 7},
           {"  7", true, 7}, {"007", true, 7}, {"", true, 0}, {"42 ", false, 0},
           {"  ", false, 0}, {"+", false, 0}, {"-", false, 0}, {"word", false, 0},
           {"1.5", false, 0}, {"1E3", false, 0}, {"0x10", false, 0},
           {"2147483648", true, INT32_MAX}, {"-2147483649", true, INT32_MIN},
           {"00000000042", true, 42}, {"-2147483648", true, INT32_MIN}}) {
    SCOPED_TRACE(Escaped(c.text));
    ResultModel model = ModelRexxResult(c.text);
    EXPECT_EQ(model.accepted, c.accepted);
    if (c.accepted) {
      EXPECT_EQ(model.value, c.value);
    }
  }
}

TEST(ResultConversionModelTest, AgreesOnBoundaryNumbersInEveryDress) {
  int disagreements = 0;
  // Each number is dressed in every combination of sign, forty leading zeros, the six blanks and a
  // tail. A tail "0" multiplies the number by ten, and can push it past the limit.
  for (Uint128 number : BoundaryNumbers()) {
    for (const char* sign : {"", "+", "-"}) {
      for (const std::string& zeros : {std::string(), std::string(40, '0')}) {
        for (const char* lead : {"", " \t\n\v\f\r"}) {
          for (const char* tail : {"", " ", "x", "\n", "0"}) {
            std::string text = lead + (sign + zeros) + NumberText(number, 10) + tail;
            // Stopping after eleven disagreements keeps a broken conversion from flooding the
            // output.
            if (!Agrees(text) && ++disagreements > 10) return;
          }
        }
      }
    }
  }
}

TEST(ResultConversionModelTest, AgreesOnOddShapes) {
  // These include bytes above 0x7F and 0x1C, which the model does not treat as blanks, and
  // thousand-digit runs well past any integer width.
  std::vector<std::string> texts = {
      "", " ", "\t", "+", "-", "+-1", "-+1", "--1", "- 1", "+ 1", "1 ", " 1",
      "1-", "0x10", "0X1", "1.5", "1E3", ".5", "1,000", std::string(1000, '9'),
      "-" + std::string(1000, '9'), std::string(1000, '0') + "42",
      std::string(1000, '0'), "-" + std::string(1000, '0'), std::string(255, ' ') + "7",
      "\xA0" "1", "1\xFF", "\x1C" "1", "\x85" "5"};
  for (const std::string& text : texts) Agrees(text);
}

TEST(ResultConversionModelTest, AgreesOnRandomTexts) {
  // A fixed seed makes the random texts the same on every run. Extra zeros in the alphabet favour
  // digit runs and leading zeros.
  std::mt19937_64 random(0x5C21A7);
  const std::string alphabet = "0123456789000000+- \t\n\v\f\rxXeE.,abAB";
  int disagreements = 0;
  for (int i = 0; i < 200000; ++i) {
    std::string text = RandomText(random, alphabet, 24);
    if (!Agrees(text) && ++disagreements > 10) return;
  }
}

TEST(ResultConversionModelTest, AgreesOnRandomNumbersNearTheLimits) {
  std::mt19937_64 random(0x7D3);
  int disagreements = 0;
  for (int i = 0; i < 100000; ++i) {
    // Anything from a few digits to well past 64 bits.
    Uint128 number = (Uint128{random()} << 64 | random()) >> (random() % 128);
    // Adds a random sign and zero to two leading zeros.
    std::string text = (random() % 2 ? "-" : "") + std::string(random() % 3, '0') +
                       NumberText(number, 10);
    if (!Agrees(text) && ++disagreements > 10) return;
  }
}

}  // namespace
