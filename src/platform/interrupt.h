#pragma once

// Ctrl-C, Ctrl-\, SIGTERM and SIGHUP do not kill the program outright: the handler only notes the
// signal, and the next check point (a key wait, a progress repaint) raises it as a failure, so the
// error trap closes the files and restores the terminal.

namespace vintrel {

// Called once, at start-up, before the terminal library starts, so that it keeps ours. Also
// ignores SIGPIPE and SIGXFSZ: a reader that went away or a file-size limit then shows up as a
// failed write that the error trap reports.
void InstallSignalHandlers();
// Raises Failure{kSignalBase + signo} when a signal arrived since the last check, and forgets it
// (the error trap itself prints and must not be thrown out again by the same signal).
void CheckInterrupt();
// The signal noted and not yet raised, or 0.
int PendingSignal();
// A terminal read that found the line gone (end of file or EIO on a terminal, which comes before
// any SIGHUP): the program ends as that signal ends it, 128 + SIGHUP, "terminal hung up".
[[noreturn]] void RaiseHangUp();

}  // namespace vintrel
