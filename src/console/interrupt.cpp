/*
 * Turns signals into failures raised from ordinary code: the handler stores the number, and
 * CheckInterrupt later takes and raises it.
 */
#include "console/interrupt.h"

#include <csignal>
#include <initializer_list>

#include "console/failure.h"

namespace vintrel {

namespace {

// One slot, not a queue: a second signal before the check replaces the first.
volatile std::sig_atomic_t pendingSignal = 0;

extern "C" void NoteSignal(int signo) {
  pendingSignal = signo;
}

}  // namespace

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked wait returns and notices the signal
  for (int signo : {SIGINT, SIGTERM, SIGHUP}) sigaction(signo, &action, nullptr);
}

void CheckInterrupt() {
  int signo = pendingSignal;
  if (signo == 0) return;
  pendingSignal = 0;
  RaiseFailure(kSignalBase + signo);
}

int PendingSignal() {
  return pendingSignal;
}

}  // namespace vintrel
