/*
 * Turns the argument list, command name first, into a CommandLine. ParseCommandLine scans for
 * --help and --version, then hands the command to a parser that runs ReadArguments with that
 * command's CommandSyntax. Each syntax is a table of OptionRule rows. MakeGetoptTables converts a
 * table to the form getopt_long takes, and ReadArguments drives getopt_long over copies of the
 * arguments, applying each row's setter and collecting operands. The per-command parsers then
 * refuse options that cannot combine and assign the operands.
 */
#include "producer/command_line.h"

#include <getopt.h>

#include <cstdint>
#include <iterator>

#include "producer/binfmt.h"
#include "producer/scramble_key.h"

// The option tables below do not read this text, so each option listed here is kept in step with
// its row by hand.
const char kUsage[] =
    "Usage: scripack pack [-o OUTPUT] [--key HEX | --plain] [--tokenize | --source-only]\n"
    "                     [--no-compress] [--runtime PATH | --standalone\n"
    "                     [--standalone-runtime FILE]] PROGRAM [ROUTINE...]\n"
    "       scripack inspect FILE\n"
    "       scripack relink [--standalone-runtime FILE] [-o OUTPUT] PACKED\n"
    "       scripack binfmt [--register | --unregister | --check] [--name NAME]\n"
    "       scripack --help | --version\n"
    "\n"
    "pack      packs the REXX program PROGRAM into a file that runs by itself, with the\n"
    "          external routines it calls from the files ROUTINE... (a call to `report`\n"
    "          runs report.rexx; names are compared without case and extension); the\n"
    "          program's source is stored with its tokenised image, which starts faster\n"
    "  -o, --output OUTPUT  the packed file (default: PROGRAM without .rexx, .rex, .rx or .cmd)\n"
    "  --key HEX            scramble with this key (non-zero, below F0000000); without it a\n"
    "                       random key is made and printed once on standard error\n"
    "  --plain              store the program unscrambled\n"
    "  --tokenize           store only Regina's tokenised image, not the source (no\n"
    "                       source lines, runs only where the interpreter takes the image)\n"
    "  --source-only        store only the source, not its tokenised image beside it\n"
    "                       (the smallest file; the program is parsed at each start)\n"
    "  --no-compress        never compress the program (older runtimes cannot run a\n"
    "                       compressed file)\n"
    "  --runtime PATH       start the runtime at this absolute path instead of finding\n"
    "                       scripack-run on PATH\n"
    "  --standalone         write a native executable that runs where neither scripack\n"
    "                       nor Regina is installed: a static runtime with the program\n"
    "  --standalone-runtime FILE  the standalone runtime to use (default: the one\n"
    "                       installed with scripack)\n"
    "inspect   describes a packed file (never its key)\n"
    "relink    writes PACKED, a packed file of either form, as a standalone file with the\n"
    "          standalone runtime found or named, the program's bytes unchanged\n"
    "  -o, --output OUTPUT  the file written (default: PACKED itself, replaced)\n"
    "binfmt    prints the binfmt_misc registration that lets the kernel start packed\n"
    "          files\n"
    "  --register           writes it (root only)\n"
    "  --unregister         removes the entry it wrote\n"
    "  --check              tells whether packed files started by execve run scripack-run,\n"
    "                       and if not, why and how to fix it\n"
    "  --name NAME          the entry's name (default: scripack, the package's entry)\n"
    "\n"
    "SOURCE_DATE_EPOCH, when set, is the time stamp recorded, so that packing twice\n"
    "with the same key gives the same bytes.\n";

namespace {

// What an option does with its value (empty for a flag). `spelt` is the name
// as the user wrote it, "-o" or "--output", for messages.
using ApplyOption = bool (*)(const std::string& spelt, const std::string& value,
                             CommandLine* line, std::string* error);

// One option of a command; adding an option is one row in its command's table.
struct OptionRule {
  // Compared exactly with the text after "--" up to any '=', and also handed to getopt_long.
  const char* name;  // the long form, without "--"
  char short_name;   // 0: long form only
  // getopt_long then requires a value, given either after '=' or as the next argument.
  bool takes_value;
  ApplyOption apply;
  // Repeatable rows skip the given-twice check in ReadArguments and leave repeats to `apply`.
  bool repeatable = false;  // else refused when given twice; `apply` may refuse it
  // Replaces GivenTwice's generic wording, and both spellings are appended after it.
  const char* twice = nullptr;  // what a second one means, when it says more than "given twice"
};

// How a command reads the arguments after its name.
struct CommandSyntax {
  const char* command;
  // Used in Unknown's message, for example "unknown argument 'x' for binfmt".
  const char* unknown;  // what an unrecognised argument is called: "option" or "argument"
  const OptionRule* options;
  std::size_t option_count;
  // ReadArguments refuses the operand that would pass this count. SIZE_MAX means no limit.
  std::size_t operands;  // most operands accepted; 0: neither operands nor `--`
};

// An empty value, as in --output=, is refused here because getopt_long passes it on unchanged.
bool SetText(const std::string& spelt, const std::string& value, const char* what,
             std::string* field, std::string* error) {
  if (value.empty()) {
    *error = "option " + spelt + " needs " + what;
    return false;
  }
  *field = value;
  return true;
}

bool SetOutput(const std::string& spelt, const std::string& value, CommandLine* line,
               std::string* error) {
  // Recorded before SetText runs, so the spelling is kept even when the value is then refused.
  line->pack.output_option = spelt;
  return SetText(spelt, value, "a file name", &line->pack.output, error);
}

bool SetKey(const std::string&, const std::string& value, CommandLine* line,
            std::string* error) {
  // Set before the key is parsed. ParsePack uses it to refuse --key together with --plain.
  line->pack.key_given = true;
  return ParseScrambleKey(value, &line->pack.key, error);
}

bool SetPlain(const std::string&, const std::string&, CommandLine* line, std::string*) {
  // The assignment's value, true, is the result, so this flag never fails.
  return line->pack.plain = true;
}

bool SetTokenize(const std::string&, const std::string&, CommandLine* line, std::string*) {
  return line->pack.tokenize = true;
}

bool SetSourceOnly(const std::string&, const std::string&, CommandLine* line, std::string*) {
  return line->pack.source_only = true;
}

bool SetNoCompress(const std::string&, const std::string&, CommandLine* line, std::string*) {
  line->pack.compress = false;
  return true;
}

bool SetRuntime(const std::string& spelt, const std::string& value, CommandLine* line,
                std::string* error) {
  return SetText(spelt, value, "a path", &line->pack.runtime, error);
}

bool SetStandalone(const std::string&, const std::string&, CommandLine* line, std::string*) {
  return line->pack.standalone = true;
}

bool SetStandaloneRuntime(const std::string& spelt, const std::string& value, CommandLine* line,
                          std::string* error) {
  return SetText(spelt, value, "a file name", &line->pack.standalone_runtime, error);
}

bool SetRelinkOutput(const std::string& spelt, const std::string& value, CommandLine* line,
                     std::string* error) {
  return SetText(spelt, value, "a file name", &line->relink.output, error);
}

bool SetRelinkRuntime(const std::string& spelt, const std::string& value, CommandLine* line,
                      std::string* error) {
  return SetText(spelt, value, "a file name", &line->relink.runtime, error);
}

bool SetBinfmtAction(BinfmtAction action, CommandLine* line, std::string* error) {
  // Any action other than the default print means one was given already. A second action, whether
  // the same or different, is refused here, which is why those rows are marked repeatable.
  if (line->binfmt.action != BinfmtAction::kPrint) {
    *error = "binfmt takes one of --register, --unregister and --check";
    return false;
  }
  line->binfmt.action = action;
  return true;
}

bool SetRegister(const std::string&, const std::string&, CommandLine* line, std::string* error) {
  return SetBinfmtAction(BinfmtAction::kRegister, line, error);
}

bool SetUnregister(const std::string&, const std::string&, CommandLine* line,
                   std::string* error) {
  return SetBinfmtAction(BinfmtAction::kUnregister, line, error);
}

bool SetCheck(const std::string&, const std::string&, CommandLine* line, std::string* error) {
  return SetBinfmtAction(BinfmtAction::kCheck, line, error);
}

bool SetName(const std::string&, const std::string& value, CommandLine* line,
             std::string* error) {
  // The name is stored before it is checked, and a failed check stops parsing with
  // CheckBinfmtName's error.
  line->binfmt.name = value;
  return CheckBinfmtName(value, error);
}

// A row's position identifies it: getopt_long returns 256 plus the position, and seen_as is
// indexed by it.
const OptionRule kPackOptions[] = {
    {"output", 'o', true, SetOutput, false, "the output was named twice"},
    {"key", 0, true, SetKey},
    {"plain", 0, false, SetPlain},
    {"tokenize", 0, false, SetTokenize},
    {"source-only", 0, false, SetSourceOnly},
    {"no-compress", 0, false, SetNoCompress},
    {"runtime", 0, true, SetRuntime},
    {"standalone", 0, false, SetStandalone},
    {"standalone-runtime", 0, true, SetStandaloneRuntime},
};

// Neither row has `twice` text, so a repeat gets GivenTwice's generic message.
const OptionRule kRelinkOptions[] = {
    {"output", 'o', true, SetRelinkOutput},
    {"standalone-runtime", 0, true, SetRelinkRuntime},
};

// An action given twice is refused by its own rule, as two different ones are.
const OptionRule kBinfmtOptions[] = {
    {"register", 0, false, SetRegister, true},
    {"unregister", 0, false, SetUnregister, true},
    {"check", 0, false, SetCheck, true},
    {"name", 0, true, SetName},
};

// pack's operands are the program and then its routines.
const CommandSyntax kPackSyntax = {"pack", "option", kPackOptions, std::size(kPackOptions),
                                   SIZE_MAX};
// With no rows, any "--name" argument is unknown, and any "-x" comes back from getopt_long as '?',
// which is refused as unknown too.
const CommandSyntax kInspectSyntax = {"inspect", "option", nullptr, 0, SIZE_MAX};
const CommandSyntax kRelinkSyntax = {"relink", "option", kRelinkOptions,
                                     std::size(kRelinkOptions), SIZE_MAX};
// No operands, so any word that is not an option is refused, and so is a bare "--".
const CommandSyntax kBinfmtSyntax = {"binfmt", "argument", kBinfmtOptions,
                                     std::size(kBinfmtOptions), 0};

// The tables in the form getopt_long takes them. Long options return 256 plus
// their row; short options return their letter.
struct GetoptTables {
  // The '+' makes getopt_long stop at the first operand instead of reordering. ReadArguments then
  // takes the operand itself and resumes, so options may still follow it.
  std::string short_options = "+:";  // stop at the first operand; report a missing value
  std::vector<option> long_options;
};

GetoptTables MakeGetoptTables(const CommandSyntax& syntax) {
  GetoptTables tables;
  for (std::size_t row = 0; row < syntax.option_count; ++row) {
    const OptionRule& rule = syntax.options[row];
    int has_arg = rule.takes_value ? required_argument : no_argument;
    // A value of 256 or more cannot clash with a short letter, '?' or ':'.
    tables.long_options.push_back({rule.name, has_arg, nullptr, 256 + static_cast<int>(row)});
    if (rule.short_name != 0) {
      tables.short_options += rule.short_name;
      if (rule.takes_value) tables.short_options += ':';
    }
  }
  // getopt_long requires an all-zero row to end the array.
  tables.long_options.push_back({nullptr, 0, nullptr, 0});
  return tables;
}

// The row getopt_long's `code` stands for, or -1.
int RuleRow(const CommandSyntax& syntax, int code) {
  // Codes from 256 up are long-option rows. Lower codes are looked up as short letters, and an
  // unknown letter gives -1.
  if (code >= 256) return code - 256;
  for (std::size_t row = 0; row < syntax.option_count; ++row) {
    if (syntax.options[row].short_name == code) return static_cast<int>(row);
  }
  return -1;
}

// A long option spelt exactly as in the table; getopt_long alone would also
// take an abbreviation, which a later option could make ambiguous.
bool IsKnownLongOption(const CommandSyntax& syntax, const std::string& argument) {
  // With no '=', find gives npos, and npos - 2 is still beyond the length, so substr takes the
  // rest. Both '--output' and '--output=a' give 'output'.
  std::string name = argument.substr(2, argument.find('=') - 2);
  for (std::size_t row = 0; row < syntax.option_count; ++row) {
    if (name == syntax.options[row].name) return true;
  }
  return false;
}

// The option's name as written in `argument`: "--name" without any "=value",
// or the short form.
std::string SpeltName(const std::string& argument, const OptionRule& rule) {
  // A value after '=' is cut off. A short option is rebuilt from the rule, so '-oFILE' is spelt
  // '-o'.
  if (argument.compare(0, 2, "--") == 0) return argument.substr(0, argument.find('='));
  return std::string("-") + rule.short_name;
}

bool Unknown(const CommandSyntax& syntax, const std::string& argument, std::string* error) {
  *error = std::string("unknown ") + syntax.unknown + " '" + argument + "' for " + syntax.command;
  return false;
}

// A second option of a kind that takes one, naming both spellings when they
// differ (`--output=a -o b`).
bool GivenTwice(const OptionRule& rule, const std::string& first, const std::string& second,
                std::string* error) {
  if (rule.twice != nullptr) {
    *error = std::string(rule.twice) + ", with " + first + " and " + second;
  } else if (first == second) {
    *error = "option " + second + " given twice";
  } else {
    *error = "option given twice, as " + first + " and " + second;
  }
  return false;
}

bool TakeOperand(const CommandSyntax& syntax, const std::string& operand,
                 std::vector<std::string>* operands, std::string* error) {
  // The operand that would exceed the limit is reported as unknown; with a limit of 0, that is the
  // first operand.
  if (operands->size() == syntax.operands) return Unknown(syntax, operand, error);
  operands->push_back(operand);
  return true;
}

// Reads `arguments` (the command's name first) by `syntax`: applies each option
// to `line` in order and collects the operands. Options and operands may mix;
// everything after `--` is an operand.
bool ReadArguments(const std::vector<std::string>& arguments, const CommandSyntax& syntax,
                   CommandLine* line, std::vector<std::string>* operands, std::string* error) {
  // getopt_long takes mutable char pointers, so it works on copies and the caller's strings are
  // left untouched.
  std::vector<std::string> copies = arguments;
  std::vector<char*> argv;
  for (std::string& copy : copies) argv.push_back(copy.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(copies.size());
  GetoptTables tables = MakeGetoptTables(syntax);
  std::vector<std::string> seen_as(syntax.option_count);  // the first spelling of each
  // Keeps getopt_long from printing its own messages, since every error is returned through
  // `error`.
  opterr = 0;
  // Setting optind to 0 makes glibc's getopt_long reset all its internal state, not just the
  // index.
  optind = 0;  // start afresh, forgetting any earlier parse
  for (;;) {
    // optind is still 0 before the first call, but the first argument to read is index 1, past the
    // command name.
    const int next = optind == 0 ? 1 : optind;
    if (next >= argc) return true;
    const std::string current = copies[static_cast<std::size_t>(next)];
    // Checked before getopt_long sees the argument. A bare "--" is refused when no operands are
    // allowed, and a long option not spelt exactly as a row is refused, so '--out' for pack is
    // refused where getopt_long alone would take it as --output.
    if (current.compare(0, 2, "--") == 0 &&
        (current.size() == 2 ? syntax.operands == 0 : !IsKnownLongOption(syntax, current))) {
      return Unknown(syntax, current, error);
    }
    int code = getopt_long(argc, argv.data(), tables.short_options.c_str(),
                           tables.long_options.data(), nullptr);
    if (code == -1) {
      // At an operand, or past a `--` that makes every argument left one.
      std::size_t end = optind > next ? copies.size() : static_cast<std::size_t>(optind) + 1;
      for (; static_cast<std::size_t>(optind) < end; ++optind) {
        if (!TakeOperand(syntax, copies[static_cast<std::size_t>(optind)], operands, error)) {
          return false;
        }
      }
      continue;
    }
    // With code ':', the row comes from optopt, the option that lacked its value.
    int row = RuleRow(syntax, code == ':' ? optopt : code);
    // '?' means getopt_long rejected the argument. A negative row means the short letter is in no
    // row.
    if (code == '?' || row < 0) return Unknown(syntax, current, error);
    const OptionRule& rule = syntax.options[row];
    std::string spelt = SpeltName(current, rule);
    if (code == ':') {
      *error = "option " + spelt + " needs a value";
      return false;
    }
    std::string& first = seen_as[static_cast<std::size_t>(row)];
    // The first spelling is kept so the message can show both; '--output=a -o b' names --output
    // and -o.
    if (!rule.repeatable && !first.empty()) return GivenTwice(rule, first, spelt, error);
    first = spelt;
    // A flag has no optarg, so its setter receives an empty value.
    if (!rule.apply(spelt, optarg != nullptr ? optarg : "", line, error)) return false;
  }
}

bool ParsePack(const std::vector<std::string>& arguments, CommandLine* line,
               std::string* error) {
  std::vector<std::string> operands;
  if (!ReadArguments(arguments, kPackSyntax, line, &operands, error)) return false;
  // These combination checks run only after every option has been applied, so each conflict is
  // found whatever order the options came in.
  if (line->pack.key_given && line->pack.plain) {
    *error = "--key and --plain cannot be used together";
    return false;
  }
  if (line->pack.tokenize && line->pack.source_only) {
    *error = "--tokenize and --source-only cannot be used together";
    return false;
  }
  if (line->pack.standalone && !line->pack.runtime.empty()) {
    *error = "--runtime and --standalone cannot be used together: a standalone file starts no "
             "runtime of its own";
    return false;
  }
  if (!line->pack.standalone && !line->pack.standalone_runtime.empty()) {
    *error = "--standalone-runtime needs --standalone";
    return false;
  }
  // operands[0] is the program, and the rest, possibly none, are routines.
  if (operands.empty()) {
    *error = "pack needs a PROGRAM";
    return false;
  }
  line->pack.program = operands[0];
  line->pack.routines.assign(operands.begin() + 1, operands.end());
  return true;
}

bool ParseInspect(const std::vector<std::string>& arguments, CommandLine* line,
                  std::string* error) {
  std::vector<std::string> operands;
  if (!ReadArguments(arguments, kInspectSyntax, line, &operands, error)) return false;
  // The operand limit is SIZE_MAX, so the count is enforced here instead; two files give "inspect
  // takes one FILE".
  if (operands.size() != 1) {
    *error = operands.empty() ? "inspect needs a FILE" : "inspect takes one FILE";
    return false;
  }
  line->inspect_file = operands[0];
  return true;
}

bool ParseRelink(const std::vector<std::string>& arguments, CommandLine* line,
                 std::string* error) {
  std::vector<std::string> operands;
  if (!ReadArguments(arguments, kRelinkSyntax, line, &operands, error)) return false;
  if (operands.size() != 1) {
    *error = operands.empty() ? "relink needs a PACKED file" : "relink takes one PACKED file";
    return false;
  }
  line->relink.packed = operands[0];
  return true;
}

bool ParseBinfmt(const std::vector<std::string>& arguments, CommandLine* line,
                 std::string* error) {
  std::vector<std::string> operands;
  // Nothing is left to check afterwards, because the setters have already refused conflicting
  // actions and bad names.
  return ReadArguments(arguments, kBinfmtSyntax, line, &operands, error);
}

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine* line,
                      std::string* error) {
  // --help or -h anywhere before a "--" wins over every other argument, so 'pack --bogus -h' still
  // shows help.
  for (const std::string& argument : arguments) {
    if (argument == "--") break;
    if (argument == "--help" || argument == "-h") {
      line->action = Action::kHelp;
      return true;
    }
  }
  // After a command, --version answers as --help does; first, it stands alone.
  for (std::size_t i = 1; i < arguments.size() && arguments[0] != "--version"; ++i) {
    if (arguments[i] == "--") break;
    if (arguments[i] == "--version") {
      line->action = Action::kVersion;
      return true;
    }
  }
  // An empty list gets past both scans above and is refused only here.
  if (arguments.empty()) {
    *error = "missing command";
    return false;
  }
  const std::string& command = arguments[0];
  // Reached only when --version is the first argument, because the loop above skips that case.
  if (command == "--version") {
    line->action = Action::kVersion;
    if (arguments.size() == 1) return true;
    *error = "--version takes no arguments";
    return false;
  }
  if (command == "pack") {
    line->action = Action::kPack;
    return ParsePack(arguments, line, error);
  }
  if (command == "inspect") {
    line->action = Action::kInspect;
    return ParseInspect(arguments, line, error);
  }
  if (command == "relink") {
    line->action = Action::kRelink;
    return ParseRelink(arguments, line, error);
  }
  if (command == "binfmt") {
    line->action = Action::kBinfmt;
    return ParseBinfmt(arguments, line, error);
  }
  *error = "unknown command '" + command + "'";
  return false;
}
