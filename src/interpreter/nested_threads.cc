#include "interpreter/nested_threads.h"

#include <pthread.h>
#include <semaphore.h>

#include <cerrno>
#include <mutex>
#include <vector>

#include "platform/stack_exhaustion.h"

namespace {

// A thread of one depth: the caller posts `start` with a job, the thread
// posts `done` when it has run it.
struct Worker {
  int depth = 0;
  sem_t start;
  sem_t done;
  void (*job)(void*) = nullptr;
  void* context = nullptr;
};

thread_local int t_depth = 0;

void Wait(sem_t* semaphore) {
  while (sem_wait(semaphore) != 0 && errno == EINTR) {
  }
}

void* WorkerMain(void* argument) {
  Worker& worker = *static_cast<Worker*>(argument);
  t_depth = worker.depth;
  PrepareThreadForStackExhaustion();
  for (;;) {
    Wait(&worker.start);
    worker.job(worker.context);
    sem_post(&worker.done);
  }
  return nullptr;
}

// The worker of `depth`, started when there is none yet; null when it could
// not be. Workers live as long as the process.
Worker* WorkerAt(int depth) {
  static std::mutex mutex;
  static std::vector<Worker*> workers;
  std::lock_guard<std::mutex> lock(mutex);
  if (static_cast<int>(workers.size()) < depth) workers.resize(depth, nullptr);
  Worker*& worker = workers[depth - 1];
  if (worker != nullptr) return worker;
  Worker* started = new Worker;
  started->depth = depth;
  sem_init(&started->start, 0, 0);
  sem_init(&started->done, 0, 0);
  pthread_t thread;
  int error = pthread_create(&thread, nullptr, WorkerMain, started);
  if (error != 0) {
    sem_destroy(&started->start);
    sem_destroy(&started->done);
    delete started;
    errno = error;
    return nullptr;
  }
  pthread_detach(thread);
  worker = started;
  return worker;
}

}  // namespace

int NestingDepth() { return t_depth; }

bool RunOneDeeper(void (*job)(void*), void* context) {
  Worker* worker = WorkerAt(t_depth + 1);
  if (worker == nullptr) return false;
  worker->job = job;
  worker->context = context;
  sem_post(&worker->start);
  Wait(&worker->done);
  return true;
}
