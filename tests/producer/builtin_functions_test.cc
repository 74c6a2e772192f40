// The built-in functions a bundled routine's name must not take, as the
// producer knows them, against the interpreter: a call with more arguments
// than any built-in function takes either reaches a routine file of that name
// or is refused by the built-in function that comes first.
#include <gtest/gtest.h>

#include "producer/builtin_functions.h"
#include "tests/support/scripack_command.h"

namespace {

// Regina's built-in functions, those OPTIONS must turn on among them.
const char* const kCandidates[] = {
    "ABBREV", "ABS", "ADDRESS", "ARG", "B2C", "B2X", "BEEP", "BITAND", "BITCHG", "BITCLR",
    "BITCOMP", "BITOR", "BITSET", "BITTST", "BITXOR", "BUFTYPE", "C2B", "C2D", "C2X", "CD",
    "CENTER", "CENTRE", "CHANGESTR", "CHARIN", "CHAROUT", "CHARS", "CHDIR", "CLOSE", "COMPARE",
    "COMPRESS", "CONDITION", "COPIES", "COUNTSTR", "CRYPT", "D2C", "D2X", "DATATYPE", "DATE",
    "DELSTR", "DELWORD", "DESBUF", "DIGITS", "DIRECTORY", "DROPBUF", "EOF", "ERRORTEXT", "EXISTS",
    "EXPORT", "FILESPEC", "FIND", "FORK", "FORM", "FORMAT", "FREESPACE", "FUZZ", "GETCALLSTACK",
    "GETENV", "GETPATH", "GETPID", "GETSPACE", "GETTID", "HASH", "IMPORT", "INDEX", "INSERT",
    "JUSTIFY", "LASTPOS", "LEFT", "LENGTH", "LINEIN", "LINEOUT", "LINES", "LOWER", "MAKEBUF",
    "MAX", "MIN", "OPEN", "OVERLAY", "POOLID", "POPEN", "POS", "PUTENV", "QUALIFY", "QUEUED",
    "RANDOM", "RANDU", "READCH", "READLN", "REVERSE", "RIGHT", "RXFUNCADD", "RXFUNCDROP",
    "RXFUNCERRMSG", "RXFUNCQUERY", "RXQUEUE", "SEEK", "SHOW", "SIGN", "SLEEP", "SOURCELINE",
    "SPACE", "STATE", "STORAGE", "STREAM", "STRIP", "SUBSTR", "SUBWORD", "SYMBOL", "TIME",
    "TRACE", "TRACEBACK", "TRANSLATE", "TRIM", "TRUNC", "UNAME", "UNIXERROR", "UPPER", "USERID",
    "VALUE", "VERIFY", "WORD", "WORDINDEX", "WORDLENGTH", "WORDPOS", "WORDS", "WRITECH",
    "WRITELN", "X2B", "X2C", "X2D", "XRANGE", "REPORT", "CHECKARGS",
};

TEST(BuiltinFunctionsTest, TheProducersListIsTheInterpretersOwn) {
  TempDir dir;
  WriteFile(dir.File("probe.rexx"),
            "parse arg name\n"
            "interpret 'r =' name'(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20)'\n"
            "if r == 'ROUTINE' then say 'routine'\n"
            "exit 0\n");
  for (const char* name : kCandidates) {
    SCOPED_TRACE(name);
    WriteFile(dir.File(std::string(name) + ".rexx"), "return 'ROUTINE'\n");
    Command probe{{REGINA_PATH, "probe.rexx", name}};
    probe.working_directory = dir.path();
    probe.extra_environment = {"REGINA_MACROS=" + dir.path()};
    ProcessResult run = RunProcess(probe);
    EXPECT_EQ(IsBuiltinFunction(name), run.out != "routine\n") << run.out << run.err;
  }
  EXPECT_TRUE(IsBuiltinFunction("upper"));
  EXPECT_TRUE(IsBuiltinFunction("ChangeStr"));
}

}  // namespace
