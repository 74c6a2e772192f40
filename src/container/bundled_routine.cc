/*
 * Turns a file's decoded sections into a list of bundled routines and finds one by name.
 * BundledRoutines keeps only the sections of kind kSectionRoutine and points into each section's
 * bytes, so the sections must outlive the list. FindBundledRoutine returns the first name that
 * matches regardless of ASCII case.
 */
#include "container/bundled_routine.h"

#include "platform/names.h"

std::string RoutineName(const std::string& path) {
  std::string base = BaseName(path);
  // Only the last dot counts, so a base name `x.tar.rexx` gives `x.tar`, and a name with no dot is
  // kept whole.
  std::size_t dot = base.rfind('.');
  // A leading dot starts a hidden file's name; it is no extension.
  if (dot != std::string::npos && dot != 0) base.erase(dot);
  return base;
}

bool SameRoutineName(const std::string& a, const std::string& b) {
  return SameIgnoringAsciiCase(a, b);
}

const BundledRoutine* FindBundledRoutine(const std::vector<BundledRoutine>& routines,
                                         const std::string& name) {
  for (const BundledRoutine& routine : routines) {
    if (SameRoutineName(routine.name, name)) return &routine;
  }
  return nullptr;
}

std::vector<BundledRoutine> BundledRoutines(const std::vector<RexxSection>& sections) {
  std::vector<BundledRoutine> routines;
  for (const RexxSection& section : sections) {
    if (section.entry.kind != kSectionRoutine) continue;
    routines.push_back(
        {section.entry.name, section.entry.code_form, section.bytes.get(), section.length});
  }
  return routines;
}
