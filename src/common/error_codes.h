// The error table: every code the runtime ends with of its own. Data only;
// every room may include it.
#pragma once

// Every exit code the launcher produces of its own. They share the exit-status
// space with the program's integer results.
enum ErrorCode : int {
  kErrInvalidRexxRc = 1000,
  kErrProgramInfo = 1001,
  kErrVersionMismatch = 1002,
  kErrAllocate = 1003,
  kErrSeek = 1004,
  kErrOpen = 1005,
  kErrReadOldHeader = 1006,
  kErrReadNewHeader = 1007,
  kErrFindOldHeader = 1008,
  kErrFindNewHeader = 1009,
  kErrNoRexxCode = 1010,
  kErrReadRexxCode = 1011,
  kErrRexxStart = 1012,
  kErrReadCodeHeader = 1013,
  kErrFindCodeHeader = 1014,
  kErrCorruption = 1015,
  kErrDecompress = 1016,
  kErrNoResult = 1017,
  kErrExtractRequest = 1018,
  kErrImageCannotRun = 1019,
  kErrExtensionVersion = 1020,
  kErrSectionTable = 1021,
  kErrNoImageBehindRuntime = 1022,
};
