// Results a program may return, with the exit status each must give and what
// must reach standard error; shared by the in-process and end-to-end tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ResultCase {
  std::string expression;  // what the program returns, as a REXX expression
  int32_t exit_code;       // the full value; a parent sees its low byte
  std::string error;       // the whole standard-error text; empty when silent
};

inline std::string InvalidResultLine(const std::string& text) {
  return "SCRIPACK(1000): Invalid Rexx Rc=\"" + text + "\"\a\n";
}

inline std::vector<ResultCase> IntegerResults() {
  return {
      {"'0'", 0, ""},
      {"'42'", 42, ""},
      {"'-1'", -1, ""},
      {"'+7'", 7, ""},
      {"'  7'", 7, ""},
      {"'09 0a 0b 0c 0d 20'x || '8'", 8, ""},  // every kind of leading white space
      {"'007'", 7, ""},
      {"''", 0, ""},
      {"'00000000042'", 42, ""},
      {"copies('0', 297) || '123'", 123, ""},  // longer than the 256-byte buffer
      {"'12' || '00'x || 'x'", 12, ""},
      {"'00'x || '5'", 0, ""},  // empty up to the zero byte
      {"'256'", 256, ""},
      {"'1018'", 1018, ""},
      {"'2147483647'", INT32_MAX, ""},
      {"'2147483648'", INT32_MAX, ""},
      {"'99999999999'", INT32_MAX, ""},
      {"copies('9', 40)", INT32_MAX, ""},  // beyond 64 bits too
      {"'-2147483648'", INT32_MIN, ""},
      {"'-2147483649'", INT32_MIN, ""},
      {"'-' || copies('9', 40)", INT32_MIN, ""},
  };
}

inline std::vector<ResultCase> InvalidResults() {
  std::vector<ResultCase> cases;
  auto add = [&](const std::string& expression, const std::string& text) {
    cases.push_back({expression, 1000, InvalidResultLine(text)});
  };
  add("'42 '", "42 ");
  add("'   '", "   ");
  add("'+'", "+");
  add("'-'", "-");
  add("'- 5'", "- 5");
  add("'abc'", "abc");
  add("'1.5'", "1.5");
  add("'1E3'", "1E3");
  add("'0x10'", "0x10");
  add("'7' || '0a'x", "7\n");
  add("'4x' || '00'x || 'tail'", "4x");  // the text ends at the zero byte
  std::string long_word;
  for (int i = 0; i < 150; ++i) long_word += "ab";
  add("copies('ab', 150)", long_word);  // quoted in full, all 300 characters
  return cases;
}
