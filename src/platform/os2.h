// The few operating-system services the launcher was designed around, written
// for Linux. The runtime links the real ones (dos_get_info_blocks.cc,
// dos_sleep.cc, rexx_start.cc); tests link recording stand-ins instead.
// The program information keeps the system call's shape (argv joined behind an environment
// area, read back by the launcher) on purpose: the run sequence and its 1001 stay as designed.
#pragma once

#include <cstdint>

// OS error code returned when the process's command line cannot be had.
constexpr uint32_t kErrorInvalidParameter = 87;

// Nothing of the thread information is read; the block only keeps the call's
// shape.
struct ThreadInfoBlock {};

// Of the process information the launcher reads only `environment`: the
// environment strings, an empty string ending them, the full path, the program
// name and the argument string, one after the other.
struct ProcessInfoBlock {
  const char* environment;
};

// Fills both pointers with blocks that live as long as the process. Returns 0,
// or an OS error code when the process's command line cannot be had.
uint32_t DosGetInfoBlocks(ThreadInfoBlock** thread_info, ProcessInfoBlock** process_info);

// Suspends the calling thread for `milliseconds`.
uint32_t DosSleep(uint32_t milliseconds);
