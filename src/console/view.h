#pragma once

#include "console/console.h"

namespace vintrel {

// Connects the console to the outside world: the clock, and the terminal view when standard input
// and output are a terminal that the terminal library knows, else the plain view on standard
// input and output. The signal handlers must be installed before: the terminal library leaves
// alone the signals that already have one.
void StartView(Console& console);
// Shows the final screen and gives the terminal back. Afterwards nothing is shown and any key
// read is the end of the input (failure 62). Calling it again does nothing.
void StopView(Console& console);

}  // namespace vintrel
