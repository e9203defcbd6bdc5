// Preloaded into the program by test_wayland_exit.py: holds every thread but the main
// one for 30 ms each time it wakes from waiting on a condition. Qt's Wayland event
// thread waits so for the main thread to prepare each read, and the hold widens the
// moment in which Qt, closing its connection, can leave it in a read that nothing
// finishes: a hang at exit that is rare otherwise.

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <ctime>

extern "C" int pthread_cond_wait(pthread_cond_t* condition, pthread_mutex_t* mutex) {
  using Wait = int (*)(pthread_cond_t*, pthread_mutex_t*);
  // The version that programs built on this glibc call.
  static const auto wait = reinterpret_cast<Wait>(dlvsym(RTLD_NEXT, "pthread_cond_wait", "GLIBC_2.3.2"));
  const int result = wait(condition, mutex);
  if (gettid() != getpid()) {
    const timespec hold{0, 30'000'000};
    nanosleep(&hold, nullptr);
  }
  return result;
}
