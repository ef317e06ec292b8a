#pragma once

#include "console/console.h"

// The full-screen view on a terminal: the 80x25 model drawn at the top left through the terminal
// library, keys read one at a time and turned into the bytes a PC keyboard gives.

namespace vintrel {

// Installs console.show, nextKey and beep. False when the terminal type is unknown (the caller
// then uses the plain view).
bool StartTerminalView(Console& console);
// Restores the terminal; the last screen stays readable above the shell prompt. Does nothing when
// the terminal view is not running. A failed write of that last screen raises its Failure, after
// the terminal has been restored.
void StopTerminalView();

}  // namespace vintrel
