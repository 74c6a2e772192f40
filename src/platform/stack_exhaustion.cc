#include "platform/stack_exhaustion.h"

#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdint>

namespace {

// A fault this close to the stack pointer is the stack running into its
// guard; a stray pointer lands elsewhere.
constexpr std::uintptr_t kNearStackPointer = std::uintptr_t{1} << 20;
constexpr std::size_t kReportStackSize = 64 * 1024;

std::string* g_message = nullptr;
int g_status = 0;
// Whoever handled the signal before: a fault of another kind goes back to it.
struct sigaction g_previous {};

std::uintptr_t StackPointer(const void* context) {
  const ucontext_t* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
  return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
  return static_cast<std::uintptr_t>(uc->uc_mcontext.sp);
#elif defined(__i386__)
  return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_ESP]);
#else
  (void)uc;
  return 0;
#endif
}

void OnFault(int, siginfo_t* info, void* context) {
  std::uintptr_t address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  std::uintptr_t stack = StackPointer(context);
  std::uintptr_t distance = address > stack ? address - stack : stack - address;
  if (stack != 0 && distance < kNearStackPointer) {
    // Only what is safe in a signal handler: the interpreter has written
    // out what the program said so far.
    ssize_t written = write(STDERR_FILENO, g_message->data(), g_message->size());
    (void)written;
    _exit(g_status);
  }
  // Any other fault: back to the handling there was before (by default, the
  // end of the process), which the faulting instruction then meets again.
  sigaction(SIGSEGV, &g_previous, nullptr);
}

}  // namespace

void PrepareThreadForStackExhaustion() {
  thread_local bool prepared = false;
  if (prepared) return;
  prepared = true;
  // Mapped rather than allocated: only the kernel keeps the address, for as
  // long as the thread runs, and no page is touched until a report needs it.
  void* memory = mmap(nullptr, kReportStackSize, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (memory == MAP_FAILED) return;
  stack_t stack{};
  stack.ss_sp = memory;
  stack.ss_size = kReportStackSize;
  sigaltstack(&stack, nullptr);
}

void EndOnStackExhaustion(const std::string& message, int status) {
  if (g_message == nullptr) {
    g_message = new std::string(message);
    g_status = status;
    PrepareThreadForStackExhaustion();
    struct sigaction action {};
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, &g_previous);
    return;
  }
  // Installed already (runs one after another in a test): the later run's
  // message.
  *g_message = message;
  g_status = status;
}
