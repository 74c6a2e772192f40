// A thread that overruns its stack ends the process with the message given;
// any other fault is handled as it was before.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <thread>

#include "platform/stack_exhaustion.h"
#include "tests/support/child_process.h"

namespace {

// Recursion the compiler can neither flatten nor cut short.
int Descend(volatile int depth) {
  if (depth < 0) return 0;  // never: the stack ends first
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  return Descend(depth + 1) + frame[0];
}

void Fault() {
  volatile int* nowhere = nullptr;
  *nowhere = 1;
}

TEST(StackExhaustionTest, AnOverrunStackEndsWithTheMessage) {
  ProcessResult run = RunInChild([] {
    EndOnStackExhaustion("too deep\n", 77);
    Descend(0);
  });
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.exit_code, 77);
  EXPECT_EQ(run.err, "too deep\n");
}

TEST(StackExhaustionTest, OnAPreparedThreadToo) {
  ProcessResult run = RunInChild([] {
    EndOnStackExhaustion("too deep\n", 77);
    std::thread thread([] {
      PrepareThreadForStackExhaustion();
      Descend(0);
    });
    thread.join();
  });
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.exit_code, 77);
  EXPECT_EQ(run.err, "too deep\n");
}

TEST(StackExhaustionTest, AnyOtherFaultIsHandledAsBefore) {
#if defined(SCRIPACK_SANITIZED)
  GTEST_SKIP() << "the sanitizer handles faults itself and reports them its own way";
#endif
  ProcessResult killed = RunInChild([] {
    EndOnStackExhaustion("too deep\n", 77);
    Fault();
  });
  EXPECT_FALSE(killed.exited);
  EXPECT_EQ(killed.signal, SIGSEGV);
  EXPECT_EQ(killed.err, "");

  ProcessResult handled = RunInChild([] {
    signal(SIGSEGV, [](int) { _exit(55); });
    EndOnStackExhaustion("too deep\n", 77);
    Fault();
  });
  EXPECT_TRUE(handled.exited);
  EXPECT_EQ(handled.exit_code, 55);
  EXPECT_EQ(handled.err, "");
}

}  // namespace
