#include "platform/interrupt.h"

#include <csignal>
#include <initializer_list>

#include "platform/failure.h"

namespace vintrel {

namespace {

// The one mutable value of the platform outside its state record (platform_state.h): a signal
// handler may touch nothing but a volatile sig_atomic_t of its own.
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
  for (int signo : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(signo, &action, nullptr);
  // A reader that went away (a closed pipe on standard output, a dead printer command) shows up
  // as a failed write with EPIPE, and a write past the file-size limit as EFBIG (disk full, with
  // the import's roll-back), instead of killing the program.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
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

void RaiseHangUp() {
  RaiseFailure(kSignalBase + SIGHUP, "terminal hung up");
}

}  // namespace vintrel
