/*
 * Holds the names of the interpreter's built-in functions and tests a name against them. The
 * comparison goes through SameRoutineName, the same rule used to match bundled routines to calls.
 * The list is a fixed array that is searched from the start on each call.
 */
#include "producer/builtin_functions.h"

#include <algorithm>
#include <iterator>

#include "container/bundled_routine.h"

namespace {

// The built-in functions Regina 3.6 offers without OPTIONS: the standard
// ones and Regina's own extensions (those that OPTIONS must turn on, such as
// the AREXX set, are left out).
const char* const kBuiltinFunctions[] = {
    "ABBREV",     "ABS",         "ADDRESS",     "ARG",         "B2X",          "BEEP",
    "BITAND",     "BITOR",       "BITXOR",      "BUFTYPE",     "C2D",          "C2X",
    "CD",         "CENTER",      "CENTRE",      "CHANGESTR",   "CHARIN",       "CHAROUT",
    "CHARS",      "CHDIR",       "CLOSE",       "COMPARE",     "CONDITION",    "COPIES",
    "COUNTSTR",   "CRYPT",       "D2C",         "D2X",         "DATATYPE",     "DATE",
    "DELSTR",     "DELWORD",     "DESBUF",      "DIGITS",      "DIRECTORY",    "DROPBUF",
    "EOF",        "ERRORTEXT",   "FILESPEC",    "FIND",        "FORK",         "FORM",
    "FORMAT",     "FUZZ",        "GETCALLSTACK", "GETPATH",    "GETPID",       "GETTID",
    "INDEX",      "INSERT",      "JUSTIFY",     "LASTPOS",     "LEFT",         "LENGTH",
    "LINEIN",     "LINEOUT",     "LINES",       "LOWER",       "MAKEBUF",      "MAX",
    "MIN",        "OPEN",        "OVERLAY",     "POOLID",      "POPEN",        "POS",
    "PUTENV",     "QUALIFY",     "QUEUED",      "RANDOM",      "REVERSE",      "RIGHT",
    "RXFUNCADD",  "RXFUNCDROP",  "RXFUNCERRMSG", "RXFUNCQUERY", "RXQUEUE",     "SIGN",
    "SLEEP",      "SOURCELINE",  "SPACE",       "STATE",       "STREAM",       "STRIP",
    "SUBSTR",     "SUBWORD",     "SYMBOL",      "TIME",        "TRACE",        "TRACEBACK",
    "TRANSLATE",  "TRUNC",       "UNAME",       "UNIXERROR",   "UPPER",        "USERID",
    "VALUE",      "VERIFY",      "WORD",        "WORDINDEX",   "WORDLENGTH",   "WORDPOS",
    "WORDS",      "X2B",         "X2C",         "X2D",         "XRANGE",
};

}  // namespace

// Scans until SameRoutineName first reports a match. For example, 'substr' matches SUBSTR, so a
// bundled routine by that name could never be reached by a call.
bool IsBuiltinFunction(const std::string& name) {
  return std::any_of(std::begin(kBuiltinFunctions), std::end(kBuiltinFunctions),
                     [&](const char* builtin) { return SameRoutineName(name, builtin); });
}
