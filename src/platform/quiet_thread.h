#pragma once

#include <pthread.h>

#include <csignal>
#include <thread>
#include <utility>

// A helper thread that starts with every signal blocked and keeps them so: the program's signal
// handlers then run in the main thread, where the check points that raise a signal as a failure
// are. Throws std::system_error, as std::thread does, when no thread can be had.

namespace vintrel {

template <typename Body, typename... Args>
std::thread StartQuietThread(Body&& body, Args&&... args) {
  sigset_t all;
  sigset_t former;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &former);
  try {
    std::thread thread(std::forward<Body>(body), std::forward<Args>(args)...);
    pthread_sigmask(SIG_SETMASK, &former, nullptr);
    return thread;
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &former, nullptr);
    throw;
  }
}

}  // namespace vintrel
