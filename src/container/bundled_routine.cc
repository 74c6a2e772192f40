#include "container/bundled_routine.h"

namespace {
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

std::string RoutineName(const std::string& path) {
  std::size_t slash = path.rfind('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::size_t dot = base.rfind('.');
  // A leading dot starts a hidden file's name; it is no extension.
  if (dot != std::string::npos && dot != 0) base.erase(dot);
  return base;
}

bool SameRoutineName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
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
