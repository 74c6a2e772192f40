// A refusal met where no caller can be handed it: inside the interpreter's own
// calls (a nested routine that cannot start). It goes to the ending the
// program installed at its start; the launcher installs FatalError, so that
// only the launcher decides how the process ends.
#pragma once

#include "common/verdict.h"

using RefusalEnding = void (*)(const Verdict& verdict);

void InstallRefusalEnding(RefusalEnding ending);

// Hands the refusal to the installed ending, which does not return. Returns
// only when none is installed; the caller then fails the call it is in.
void EndThroughInstalledEnding(const Verdict& verdict);
