#pragma once

// Ctrl-C, SIGTERM and SIGHUP do not kill the program outright: the handler only notes the signal,
// and the next check point (a key wait, a progress repaint) raises it as a failure, so the error
// trap closes the files and restores the terminal.

namespace vintrel {

// Idempotent. Installed before the terminal library starts, so that it keeps ours.
void InstallSignalHandlers();
// Raises Failure{kSignalBase + signo} when a signal arrived since the last check, and forgets it
// (the error trap itself prints and must not be thrown out again by the same signal).
void CheckInterrupt();
// The signal noted and not yet raised, or 0.
int PendingSignal();

}  // namespace vintrel
