// Cleaning up before a signal ends the process: a half-written file is
// removed and a child at work is ended and reaped, whichever signal it is.
#pragma once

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

// fork() with the child registered for ending before any signal can come
// between: in the parent the child is the one to end until
// ForgetCleanupChild; in the child the signals handled here are back to what
// they were before the hold, so that the program it executes starts as usual.
pid_t ForkWithCleanup();
void ForgetCleanupChild();
