// Multi-file programs that compare bundled routines with the interpreter
// running the same files from disk.
#pragma once

#include <string>
#include <vector>

struct RoutineFile {
  std::string name;  // as the interpreter looks for it: upper case for an unquoted call
  std::string text;
};

struct RoutineCase {
  const char* name;
  std::string main;
  std::vector<RoutineFile> routines;  // bundled, and on disk for the interpreter
  std::vector<RoutineFile> on_disk = {};  // never bundled: found through REGINA_MACROS by both
  std::string input = "";             // standard input
  bool fails = false;                 // the main program ends with an error
  // Left out for routines packed as images, which neither share the caller's
  // interpreter (its streams, queue, address) nor nest thousands deep.
  bool source_routines_only = false;
  // For routines packed as images, the error reports when they differ from
  // the interpreter's from disk (see the README).
  std::vector<std::string> image_reports = {};
};

std::vector<RoutineCase> RoutineCases();
