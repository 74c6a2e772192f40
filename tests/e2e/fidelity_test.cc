// A packed program behaves as the interpreter does on its source: the same
// output, the same trace and error reports with each clause's text, and the
// same exit status. Each program is first run by `regina` from a file at the
// very path its packed file then takes, so that the reports name the same
// program.
#include <gtest/gtest.h>
#include <unistd.h>

#include "launcher/fatal_error.h"
#include "platform/program_path.h"
#include "tests/support/scripack_command.h"

namespace {

struct Program {
  const char* what;
  const char* text;
  // The interpreter reports a failure of the program (a syntax or run-time
  // error) itself; the runtime then ends with its own 1012.
  bool fails = false;
};

const Program kPrograms[] = {
    {"arguments and output", "parse arg a b\nsay 'first:' a '| rest:' b\nreturn length(b)\n"},
    {"its own lines and name",
     "parse source s\nsay s\nsay sourceline()\nsay sourceline(2)\nreturn 0\n"},
    {"a trace of each clause",
     "trace i\nparse arg a\nsay f(4)\nreturn 3\nf: procedure\n"
     "  if arg(1) < 2 then return 1\n  return arg(1) * f(arg(1) - 1)\n"},
    {"a trapped condition naming its line",
     "signal on syntax\nx = 'a' + 1\nreturn 1\n"
     "syntax: say 'line' sigl':' sourceline(sigl)\nsay condition('D')\nreturn 9\n"},
    {"labels, stems and interpret",
     "do i = 1 to 3; s.i = i * i; end\ninterpret 'say s.2 + s.3'\n"
     "call show 'x'\nreturn s.3\nshow: say 'show' arg(1); return\n"},
    {"a run-time error with its clause", "say 'before'\nx = 1 + 'abc'\nreturn 0\n", true},
    {"a syntax error reported when run", "say 'never'\nif then\nreturn 0\n", true},
};

// A way of packing: its name and the options given to `scripack pack`.
struct Form {
  const char* name;
  std::vector<std::string> options;
};

void PrintTo(const Form& form, std::ostream* out) { *out << form.name; }

class FidelityTest : public ::testing::TestWithParam<Form> {
 protected:
  // The directory as the runtime names it: links in $TMPDIR resolved.
  std::string Path(const std::string& name) {
    return ResolveProgramPath(dir_.path(), "/", nullptr) + "/" + name;
  }

  TempDir dir_;
};

TEST_P(FidelityTest, PackedProgramMatchesTheInterpreterOnItsSource) {
  const std::vector<std::string>& options = GetParam().options;
  const std::vector<std::string> arguments = {"one", "two  three"};
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.what);
    std::string path = Path("prog");
    WriteFile(path, program.text);
    std::vector<std::string> regina_argv = {REGINA_PATH, path};
    regina_argv.insert(regina_argv.end(), arguments.begin(), arguments.end());
    ProcessResult expected = RunProcess(Command(regina_argv));

    WriteFile(Path("prog.rexx"), program.text);
    unlink(path.c_str());
    std::vector<std::string> pack = {"pack", "-o", "prog"};
    pack.insert(pack.end(), options.begin(), options.end());
    pack.push_back("prog.rexx");
    ProcessResult packed = RunScripack(pack, dir_.path());
    // A program the interpreter cannot parse cannot be tokenised: packing it
    // with its image is refused with the interpreter's report; alone, its
    // source is packed and the report comes when it runs.
    if (packed.exit_code != 0) {
      EXPECT_TRUE(program.fails) << packed.err;
      continue;
    }

    std::vector<std::string> run_argv = {SCRIPACK_RUN_PATH, path};
    run_argv.insert(run_argv.end(), arguments.begin(), arguments.end());
    ProcessResult run = RunProcess(Command(run_argv));
    EXPECT_EQ(run.out, expected.out);
    EXPECT_EQ(run.err, expected.err);
    if (program.fails) {
      EXPECT_NE(expected.exit_code, 0);
      EXPECT_EQ(run.exit_code, kErrRexxStart & 0xFF);
    } else {
      EXPECT_EQ(run.exit_code, expected.exit_code);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, FidelityTest,
                         ::testing::Values(Form{"SourceAndImage", {"--key", "5EED"}},
                                           Form{"SourceAndImagePlain", {"--plain"}},
                                           Form{"SourceOnly", {"--source-only", "--key", "5EED"}}),
                         [](const ::testing::TestParamInfo<Form>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
