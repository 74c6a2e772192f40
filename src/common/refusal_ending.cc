/*
 * Keeps the installed ending in one file-wide pointer; installing again replaces it, and
 * installing null disables it.
 */
#include "common/refusal_ending.h"

namespace {
RefusalEnding g_ending = nullptr;
}  // namespace

void InstallRefusalEnding(RefusalEnding ending) { g_ending = ending; }

void EndThroughInstalledEnding(const Verdict& verdict) {
  if (g_ending != nullptr) g_ending(verdict);
}
