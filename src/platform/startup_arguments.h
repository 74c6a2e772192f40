// The process's argument vector, taken where the C library hands it over at
// start-up, before main: the runtime needs it without main's argv and without
// /proc, which a chroot or sandbox may lack.
#pragma once

// The argument count the process was started with, 0 if start-up passed none.
int StartupArgumentCount();

// The argument vector the process was started with (StartupArgumentCount()
// strings); it lives as long as the process.
char* const* StartupArguments();
