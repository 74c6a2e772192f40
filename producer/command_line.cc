/*
 * Turns scripack's argument list into a CommandLine. ParseCommandLine first looks for a help
 * request, then dispatches on the first word to ParsePack, ParseInspect or ParseBinfmt, each of
 * which walks the rest from index 1. These share three helpers: IsOption recognises an option
 * alone or with its value attached, TakeValue takes that value and advances the index past a
 * separate one, and SetOnce refuses an option given twice. Every failure stores a message in
 * `error` and returns false, and fields filled before it stay filled.
 */
#include <cstring>

#include "producer/producer.h"

const char kUsage[] =
    "Usage: scripack pack [-o OUTPUT] [--key HEX | --plain] [--tokenize | --source-only]\n"
    "                     [--no-compress] [--runtime PATH] PROGRAM [ROUTINE...]\n"
    "       scripack inspect FILE\n"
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
    "inspect   describes a packed file (never its key)\n"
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

// An option's value, from "--name=VALUE", "-oVALUE" or the next argument.
bool TakeValue(const std::vector<std::string>& arguments, std::size_t* index,
               const std::string& name, std::string* value, std::string* error) {
  // Anything after the name is the value, past one '=': "--key=1F" gives "1F", "-ofile" gives
  // "file" and "-o=file" also "file"; "--output=" gives "", which the callers check.
  const std::string& argument = arguments[*index];
  if (argument.size() > name.size()) {
    std::size_t skip = argument[name.size()] == '=' ? name.size() + 1 : name.size();
    *value = argument.substr(skip);
    return true;
  }
  // The next argument is taken whatever it looks like, so "-o --plain" names the output "--plain";
  // advancing *index keeps the caller's loop from reading the value again.
  if (*index + 1 >= arguments.size()) {
    *error = "option " + name + " needs a value";
    return false;
  }
  *value = arguments[++*index];
  return true;
}

// Whether `argument` is the option `name`, alone or with its value attached.
bool IsOption(const std::string& argument, const char* name, bool short_form) {
  std::size_t length = std::strlen(name);
  // A prefix match alone is not enough for a long option: "--keys" starts with "--key" but fails
  // the '=' test. A short form takes any tail, so "-output" is -o with the value "utput".
  if (argument.compare(0, length, name) != 0) return false;
  if (argument.size() == length) return true;
  return short_form || argument[length] == '=';
}

bool SetOnce(bool* seen, const std::string& name, std::string* error) {
  // A repeated option is refused rather than letting the later value win.
  if (*seen) {
    *error = "option " + name + " given twice";
    return false;
  }
  *seen = true;
  return true;
}

bool ParsePack(const std::vector<std::string>& arguments, PackOptions* options,
               std::string* error) {
  bool output_seen = false, key_seen = false, plain_seen = false, tokenize_seen = false,
       runtime_seen = false, program_seen = false, options_ended = false,
       no_compress_seen = false, source_only_seen = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" is not an option and is taken as a name, and after "--" every argument is.
    bool is_option = !options_ended && argument.size() > 1 && argument[0] == '-';
    if (!is_option) {
      // The first name is the program and every later one a routine, wherever options fall between
      // them.
      if (program_seen) {
        options->routines.push_back(argument);
      } else {
        program_seen = true;
        options->program = argument;
      }
    } else if (argument == "--") {
      options_ended = true;
    } else if (IsOption(argument, "-o", true) || IsOption(argument, "--output", false)) {
      // The spelling used is kept so that errors name the option as it was given.
      std::string name = argument.compare(0, 2, "-o") == 0 ? "-o" : "--output";
      if (!SetOnce(&output_seen, name, error) ||
          !TakeValue(arguments, &i, name, &options->output, error)) {
        return false;
      }
      // An empty attached value, as in "--output=", names no file.
      if (options->output.empty()) {
        *error = "option " + name + " needs a file name";
        return false;
      }
    } else if (IsOption(argument, "--key", false)) {
      std::string text;
      if (!SetOnce(&key_seen, "--key", error) || !TakeValue(arguments, &i, "--key", &text, error) ||
          !ParseScrambleKey(text, &options->key, error)) {
        return false;
      }
      // Set only once ParseScrambleKey has accepted the text.
      options->key_given = true;
    } else if (argument == "--plain") {
      if (!SetOnce(&plain_seen, "--plain", error)) return false;
      options->plain = true;
    } else if (argument == "--tokenize") {
      if (!SetOnce(&tokenize_seen, "--tokenize", error)) return false;
      options->tokenize = true;
    } else if (argument == "--source-only") {
      if (!SetOnce(&source_only_seen, "--source-only", error)) return false;
      options->source_only = true;
    } else if (argument == "--no-compress") {
      if (!SetOnce(&no_compress_seen, "--no-compress", error)) return false;
      options->compress = false;
    } else if (IsOption(argument, "--runtime", false)) {
      if (!SetOnce(&runtime_seen, "--runtime", error) ||
          !TakeValue(arguments, &i, "--runtime", &options->runtime, error)) {
        return false;
      }
      if (options->runtime.empty()) {
        *error = "option --runtime needs a path";
        return false;
      }
    } else {
      *error = "unknown option '" + argument + "' for pack";
      return false;
    }
  }
  // Conflicts are checked after the loop, so they are found whatever order the options come in.
  if (key_seen && plain_seen) {
    *error = "--key and --plain cannot be used together";
    return false;
  }
  if (tokenize_seen && source_only_seen) {
    *error = "--tokenize and --source-only cannot be used together";
    return false;
  }
  if (!program_seen) {
    *error = "pack needs a PROGRAM";
    return false;
  }
  return true;
}

bool ParseInspect(const std::vector<std::string>& arguments, std::string* file,
                  std::string* error) {
  std::vector<std::string> files;
  bool options_ended = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // After "--", each argument is a file, even one starting with '-'.
    if (!options_ended && argument == "--") {
      options_ended = true;
    } else if (!options_ended && argument.size() > 1 && argument[0] == '-') {
      *error = "unknown option '" + argument + "' for inspect";
      return false;
    } else {
      files.push_back(argument);
    }
  }
  // Exactly one FILE is taken; none and two or more get different messages.
  if (files.size() != 1) {
    *error = files.empty() ? "inspect needs a FILE" : "inspect takes one FILE";
    return false;
  }
  *file = files[0];
  return true;
}

bool ParseBinfmt(const std::vector<std::string>& arguments, BinfmtOptions* options,
                 std::string* error) {
  bool action_seen = false, name_seen = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Every branch that reaches the check below sets `action`; --name continues and the rest
    // return.
    BinfmtAction action;
    if (argument == "--register") {
      action = BinfmtAction::kRegister;
    } else if (argument == "--unregister") {
      action = BinfmtAction::kUnregister;
    } else if (argument == "--check") {
      action = BinfmtAction::kCheck;
    } else if (IsOption(argument, "--name", false)) {
      if (!SetOnce(&name_seen, "--name", error) ||
          !TakeValue(arguments, &i, "--name", &options->name, error) ||
          !CheckBinfmtName(options->name, error)) {
        return false;
      }
      continue;
    } else {
      *error = "unknown argument '" + argument + "' for binfmt";
      return false;
    }
    // Even the same action twice, as in "--check --check", is refused.
    if (action_seen) {
      *error = "binfmt takes one of --register, --unregister and --check";
      return false;
    }
    action_seen = true;
    options->action = action;
  }
  // With no action given, options->action keeps the value it came in with.
  return true;
}

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine* line,
                      std::string* error) {
  // Help wins before any other check, from any position before "--": "bogus -h" and "pack -o -h"
  // both give help, even where "-h" would be an option's value.
  for (const std::string& argument : arguments) {
    if (argument == "--") break;
    if (argument == "--help" || argument == "-h") {
      line->action = Action::kHelp;
      return true;
    }
  }
  // Reached only with no arguments at all, since the help scan had nothing to look at.
  if (arguments.empty()) {
    *error = "missing command";
    return false;
  }
  const std::string& command = arguments[0];
  // --version counts only as the first word and with nothing after it.
  if (command == "--version") {
    line->action = Action::kVersion;
    if (arguments.size() == 1) return true;
    *error = "--version takes no arguments";
    return false;
  }
  if (command == "pack") {
    line->action = Action::kPack;
    return ParsePack(arguments, &line->pack, error);
  }
  if (command == "inspect") {
    line->action = Action::kInspect;
    return ParseInspect(arguments, &line->inspect_file, error);
  }
  if (command == "binfmt") {
    line->action = Action::kBinfmt;
    return ParseBinfmt(arguments, &line->binfmt, error);
  }
  *error = "unknown command '" + command + "'";
  return false;
}
