// Threads of their own for interpreters started from inside a running one.
//
// The interpreter keeps its state per thread, and a start nested on the
// thread of a running program would overwrite that program's. Each nesting
// depth gets a thread of its own, started the first time a call reaches that
// depth and kept, waiting, for the next call there: the calling thread waits
// while the thread one deeper runs, so at most one of them runs at a time.
#pragma once

// How deep the calling thread is: 0 for any thread not started here, n for
// the thread of depth n.
int NestingDepth();

// Runs `job(context)` on the thread one deeper than the calling one and waits
// until it is done. Returns false, with errno set, when that thread could not
// be started.
bool RunOneDeeper(void (*job)(void*), void* context);
