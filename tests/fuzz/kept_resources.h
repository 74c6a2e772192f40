// The runtime keeps its streams and buffers until the process ends, and never
// releases them on a fatal path. A process that reads many files must release
// them after each one: while a KeptResources exists, every stream opened and
// every block allocated (through the linker's --wrap of fopen, fdopen, fclose,
// malloc and free) and not yet released is recorded, and released at its end.
#pragma once

class KeptResources {
 public:
  KeptResources();
  ~KeptResources();
  KeptResources(const KeptResources&) = delete;
  KeptResources& operator=(const KeptResources&) = delete;
};
