// A packed program behaves as the interpreter does on its source: the same
// output, the same trace and error reports with each clause's text, and the
// same exit status. Each program is first run by `regina` from a file at the
// very path its packed file then takes, so that the reports name the same
// program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "common/error_codes.h"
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
  bool standalone = false;
};

void PrintTo(const Form& form, std::ostream* out) { *out << form.name; }

class PackedDirectory : public ::testing::Test {
 public:
  // The directory as the runtime names it: links in $TMPDIR resolved.
  std::string Path(const std::string& name) {
    return ResolveProgramPath(dir_.path(), "/", nullptr) + "/" + name;
  }
  const TempDir& dir() const { return dir_; }

 protected:
  TempDir dir_;
};

class FidelityTest : public PackedDirectory, public ::testing::WithParamInterface<Form> {};
class LargeFidelityTest : public PackedDirectory {};
class ExamplesTest : public PackedDirectory {};

// What a program is run with: its arguments and standard input.
struct Run {
  std::vector<std::string> arguments = {"one", "two  three"};
  std::string input;
};

// The program's output, reports and status, started as `argv` in `directory`.
ProcessResult RunWith(std::vector<std::string> argv, const Run& run, const std::string& directory) {
  argv.insert(argv.end(), run.arguments.begin(), run.arguments.end());
  Command command(argv);
  command.input = run.input;
  command.working_directory = directory;
  return RunProcess(command);
}

// Runs `program` by `regina` from the path of the packed file, packs it with
// `options` and runs that: the same output, reports and status. A program
// that cannot be packed must be one that fails. Returns the packed file's run.
ProcessResult ExpectPackedMatches(const Program& program, const std::vector<std::string>& options,
                                  PackedDirectory* test, const Run& how = Run()) {
  std::string path = test->Path("prog");
  WriteFile(path, program.text);
  ProcessResult expected = RunWith({REGINA_PATH, path}, how, test->dir().path());

  WriteFile(test->Path("prog.rexx"), program.text);
  unlink(path.c_str());
  std::vector<std::string> pack = {"pack", "-o", "prog"};
  pack.insert(pack.end(), options.begin(), options.end());
  pack.push_back("prog.rexx");
  ProcessResult packed = RunScripack(pack, test->dir().path());
  // A program the interpreter cannot parse cannot be tokenised: packing it
  // with its image is refused with the interpreter's report; alone, its
  // source is packed and the report comes when it runs.
  if (packed.exit_code != 0) {
    EXPECT_TRUE(program.fails) << packed.err;
    return packed;
  }

  // A standalone file is its own runtime.
  bool standalone = std::find(options.begin(), options.end(), "--standalone") != options.end();
  ProcessResult run = RunWith(standalone ? std::vector<std::string>{path}
                                         : std::vector<std::string>{SCRIPACK_RUN_PATH, path},
                              how, test->dir().path());
  EXPECT_EQ(run.out, expected.out);
  EXPECT_EQ(run.err, expected.err);
  if (program.fails) {
    EXPECT_NE(expected.exit_code, 0);
    EXPECT_EQ(run.exit_code, kErrRexxStart & 0xFF);
  } else {
    EXPECT_EQ(run.exit_code, expected.exit_code);
  }
  return run;
}


bool StandaloneRuntimeBuilt() { return std::string(SCRIPACK_STANDALONE_PATH).size() > 0; }

TEST_P(FidelityTest, PackedProgramMatchesTheInterpreterOnItsSource) {
  if (GetParam().standalone && !StandaloneRuntimeBuilt()) {
    GTEST_SKIP() << "this build has no standalone runtime (it cannot link statically)";
  }
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.what);
    ExpectPackedMatches(program, GetParam().options, this);
  }
}

// A program whose image is large enough that the runtime prepares the heap
// for the interpreter's copy of it (3,000 procedures: 385 KB of source, an
// image of 10 MB), ending with a run-time error that quotes its last clause.
std::string LargeProgram() {
  constexpr int kProcedures = 3000;
  std::string text = "parse arg first .\nscale = length(first)\ntotal = 0\n";
  for (int i = 1; i <= kProcedures; ++i) {
    text += "total = total + p" + std::to_string(i) + "(" + std::to_string(i) + " * scale)\n";
  }
  text += "say 'total' total\nsay sourceline(sourceline())\nx = total + 'abc'\nexit 0\n";
  for (int i = 1; i <= kProcedures; ++i) {
    std::string n = std::to_string(i);
    text += "p" + n + ": procedure\n  parse arg x\n  if x // 2 = 0 then return x % 2 + " + n +
            "\n  return x * 3 - " + n + "\n";
  }
  return text;
}

TEST_F(LargeFidelityTest, AnImageOfTenMegabytesMatchesTheInterpreterOnItsSource) {
  std::string text = LargeProgram();
  if (StandaloneRuntimeBuilt()) {
    SCOPED_TRACE("standalone");
    ProcessResult run = ExpectPackedMatches(Program{"large", text.c_str(), true},
                                            {"--standalone", "--key", "5EED"}, this);
    EXPECT_EQ(run.out, "total 23628750\n  return x * 3 - 3000\n");
  }
  ProcessResult run =
      ExpectPackedMatches(Program{"large", text.c_str(), true}, {"--key", "5EED"}, this);
  EXPECT_EQ(run.out, "total 23628750\n  return x * 3 - 3000\n");
  // inspect's section line: "..., tokenised image, N bytes stored, M expanded, ..."
  ProcessResult inspect = RunScripack({"inspect", "prog"}, dir_.path());
  std::size_t stored = inspect.out.find(" bytes stored, ", inspect.out.find("tokenised image, "));
  ASSERT_NE(stored, std::string::npos) << inspect.out;
  EXPECT_GT(std::stoul(inspect.out.substr(stored + std::strlen(" bytes stored, "))), 8u << 20);
}

// The example programs shipped with the tool, each run the ways its header
// describes, including its errors.
struct ExampleRun {
  const char* example;
  Run run;
};

const ExampleRun kExampleRuns[] = {
    {"hello.rexx", {{}, ""}},
    {"hello.rexx", {{"dear", "reader"}, ""}},
    {"wordfreq.rexx", {{"3"}, "The cat and the dog.\nA dog, a cat; THE END!\n"}},
    {"wordfreq.rexx", {{}, "one two two three three three\n"}},
    {"wordfreq.rexx", {{"x"}, ""}},
    {"wordfreq.rexx", {{}, ""}},
    {"wc.rexx", {{}, "two lines\nof  text, no end"}},
    {"wc.rexx", {{"in.txt", "in.txt"}, ""}},
    {"wc.rexx", {{"in.txt", "missing.txt"}, ""}},
};

TEST_F(ExamplesTest, EachPackedByDefaultMatchesTheInterpreterOnItsSource) {
  WriteFile(dir_.File("in.txt"), "The cat and the dog.\nA dog, a cat; THE END!\n");
  std::vector<std::vector<std::string>> forms = {{"--key", "5EED"}};
  if (StandaloneRuntimeBuilt()) forms.push_back({"--standalone", "--key", "5EED"});
  for (const std::vector<std::string>& options : forms) {
    for (const ExampleRun& example : kExampleRuns) {
      SCOPED_TRACE(example.example + (" " + options[0]));
      std::string text = ReadFile(std::string(EXAMPLES_DIR) + "/" + example.example);
      ProcessResult run = ExpectPackedMatches(Program{example.example, text.c_str()}, options,
                                              this, example.run);
      EXPECT_FALSE(run.out.empty() && run.err.empty()) << "the example printed nothing";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, FidelityTest,
                         ::testing::Values(Form{"SourceAndImage", {"--key", "5EED"}},
                                           Form{"SourceAndImagePlain", {"--plain"}},
                                           Form{"SourceOnly", {"--source-only", "--key", "5EED"}},
                                           Form{"Standalone", {"--standalone", "--key", "5EED"}, true}),
                         [](const ::testing::TestParamInfo<Form>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
