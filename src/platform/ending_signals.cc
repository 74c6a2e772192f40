/*
 * Installs one handler, CleanUpAndEnd, on every catchable signal whose default action ends the
 * process, but only while a hold is open. The handler ends and reaps the registered child, removes
 * the registered file, then re-raises the signal so the process ends as it would have.
 * HoldSignalCleanup and ReleaseSignalCleanup nest through g_holds, so only the outermost pair
 * installs handlers and puts back the actions saved in g_saved. The child and the file reach the
 * handler through volatile globals that callers set between the hold and the release.
 */
#include "platform/ending_signals.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>
#include <vector>

namespace {

// The signals whose default action ends the process and that a handler can
// catch; the real-time signals are added at run time.
constexpr int kEndingSignals[] = {
    SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,
    SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
    SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS,
};

// Volatile because the handler may read them at any moment; the path text stays owned by the
// caller.
const char* volatile g_cleanup_file = nullptr;
volatile pid_t g_cleanup_child = 0;
// The nesting depth; the handler never touches it.
int g_holds = 0;

struct SavedAction {
  int signal_number;
  struct sigaction action;
};
std::vector<SavedAction> g_saved;  // the signals handled while held

std::vector<int> EndingSignals() {
  std::vector<int> signals(std::begin(kEndingSignals), std::end(kEndingSignals));
  // The real-time bounds are run-time values, so they cannot sit in the constant table.
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) signals.push_back(number);
  return signals;
}

sigset_t EndingSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int number : EndingSignals()) sigaddset(&set, number);
  return set;
}

extern "C" void CleanUpAndEnd(int signal_number) {
  int saved_errno = errno;
  pid_t child = g_cleanup_child;
  if (child > 0) {
    kill(child, SIGKILL);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  const char* path = g_cleanup_file;
  if (path != nullptr) unlink(path);
  // Ends the process the way the signal would have.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  // The handler's mask keeps this signal blocked, so raise only leaves it pending; the unblock
  // below delivers it with the default action, which ends the process.
  raise(signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  errno = saved_errno;
}

void RestoreSavedActions() {
  for (const SavedAction& saved : g_saved) sigaction(saved.signal_number, &saved.action, nullptr);
  g_saved.clear();
}

}  // namespace

void HoldSignalCleanup() {
  if (g_holds++ > 0) return;
  struct sigaction handler {};
  handler.sa_handler = CleanUpAndEnd;
  handler.sa_mask = EndingSignalSet();  // one cleanup at a time
  for (int number : EndingSignals()) {
    struct sigaction previous {};
    // A signal ignored now is left alone and stays ignored; one whose action cannot be read is
    // skipped too.
    if (sigaction(number, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
    // Only actions actually replaced are saved, so the restore touches nothing else.
    if (sigaction(number, &handler, nullptr) == 0) g_saved.push_back({number, previous});
  }
}

void ReleaseSignalCleanup() {
  // A release without a hold does nothing; only the release that brings the count to zero restores
  // the actions and forgets both registrations.
  if (g_holds == 0 || --g_holds > 0) return;
  RestoreSavedActions();
  g_cleanup_file = nullptr;
  g_cleanup_child = 0;
}

void SetCleanupFile(const char* path) { g_cleanup_file = path; }

void SetCleanupChild(pid_t child) { g_cleanup_child = child; }

void BlockEndingSignals(sigset_t* previous) {
  sigset_t ending = EndingSignalSet();
  sigprocmask(SIG_BLOCK, &ending, previous);
}

void RestoreSignalMask(const sigset_t& previous) {
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void DropSignalCleanupInChild() {
  g_cleanup_file = nullptr;
  RestoreSavedActions();
  // The count restarts at zero, so a hold taken later in the child installs the handlers afresh.
  g_holds = 0;
}
