// Cleaning up before a signal ends the process: a half-written file is
// removed and a child at work is ended and reaped, whichever signal it is.
#pragma once

#include <signal.h>
#include <sys/types.h>

// From the first Hold to the matching Release, every signal whose default
// action ends the process, and that is not ignored, first ends and reaps the
// registered child and removes the registered file, then ends the process as
// that signal does. A signal ignored when the hold begins stays ignored.
// Holds nest.
void HoldSignalCleanup();
void ReleaseSignalCleanup();

// The file to remove (null: none). The text is read by the handler: it must
// outlive the registration.
void SetCleanupFile(const char* path);

// The child to end and reap (0: none). A fork that registers its child
// blocks the ending signals around it (BlockEndingSignals), so that no signal
// can come between the fork and the registration; the child then calls
// DropSignalCleanupInChild, which puts the signals handled here back to what
// they were before the hold, so that the program it executes starts as usual.
// subprocess.cc does all this.
void SetCleanupChild(pid_t child);
void BlockEndingSignals(sigset_t* previous);
void RestoreSignalMask(const sigset_t& previous);
void DropSignalCleanupInChild();
