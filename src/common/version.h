// Every version the product states, in one place.
#pragma once

#include <cstdint>

#include "build_config.h"

// The product's version, which `scripack --version` and `scripack-run
// --version` print and a standalone runtime's note names: the project VERSION
// of CMakeLists.txt, as the generated SCRIPACK_VERSION_TEXT.
constexpr char kScripackVersion[] = SCRIPACK_VERSION_TEXT;

// The runtime version the extraction dialogue names ("Runtime v99.283 found
// Extract request ..."); part of that dialogue's fixed text.
constexpr char kRuntimeVersion[] = "99.283";

// The interface version the entry is built for and the one the run sequence
// implements; they must agree.
constexpr int32_t kExeVersion = 2;
constexpr int32_t kDllVersion = 2;
