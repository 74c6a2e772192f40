// Standalone files: the standalone runtime, found and checked, in front of a
// packed file's image.
#pragma once

#include <string>
#include <vector>

// What a standalone runtime says of itself in its note
// (container/runtime_identity.h).
struct RuntimeIdentity {
  std::string version;
  std::string settings;    // the fingerprint of the scramble settings
  std::string components;  // what is linked into it, with their licences
};

// The identity of the standalone runtime `bytes` holds; false with `why` when
// it is not a statically linked x86-64 executable carrying the note.
bool ReadRuntimeIdentity(const std::string& bytes, RuntimeIdentity* identity, std::string* why);

// Where scripack looks for the standalone runtime when none is named: beside
// itself (the build tree), then PREFIX/lib/scripack for PREFIX/bin/scripack.
std::vector<std::string> StandaloneRuntimePlaces();

// Reads the standalone runtime `named`, or the first found in
// StandaloneRuntimePlaces(), refusing with a one-line `error` a file that is
// not a runtime of this build (another version or other scramble settings).
bool LoadStandaloneRuntime(const std::string& named, std::string* runtime, std::string* error);

// A standalone file: `runtime`, then `image` (a packed file of the stub form),
// then the trailer that says where the image starts.
std::string BuildStandaloneFile(const std::string& runtime, const std::string& image);
