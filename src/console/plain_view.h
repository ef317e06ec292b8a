#pragma once

#include "console/console.h"

// The view for pipes, files and dumb terminals: each screen the program waits on is written as
// plain UTF-8 text (no escape sequences); keys are the input's bytes, or on a terminal what the
// terminal view would make of them.

namespace vintrel {

// Installs console.show, nextKey and beep. Rows are written with trailing blanks and trailing
// blank rows dropped, then a line holding a form feed. A screen that has not changed since it was
// last written is not written again. Keys: every byte is one key; CR, LF and CR LF each give one
// "\r". A poll never sees a key; the end of the input while waiting is failure 62.
// Keys in the locale's character set become code page 437. When the input is a terminal, it is
// switched to single keys (no Enter, no echo) until StopPlainView or the program's exit, and back
// for the time Ctrl-Z stops the program; its keys are decoded as in the terminal view: an escape
// sequence is one key, a byte the locale cannot decode is dropped.
void StartPlainView(Console& console, int inputFd = 0, int outputFd = 1);
// Gives a terminal its mode back; does nothing otherwise.
void StopPlainView();

}  // namespace vintrel
