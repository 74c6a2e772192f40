// The producer's standard streams: held when it was started without them, and
// standard output closed with its errors seen.
#pragma once

#include <string>

// A standard stream the producer was started without (its descriptor closed)
// gets a descriptor that refuses its use, the root directory read-only
// (reading gives EISDIR, writing EBADF): no file opened later takes its
// number, and what is meant for it fails instead of landing in that file.
void HoldClosedStandardStreams();

// Flushes and closes standard output; false with a one-line `error` when
// anything written to it was lost.
bool CloseStandardOutput(std::string* error);
