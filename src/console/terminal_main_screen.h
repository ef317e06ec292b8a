#pragma once

// The terminal view draws on the terminal's main screen, never on its alternate screen: whether a
// terminal honours the switch (tmux can turn it off, GNU screen has it off by default) cannot be
// told, and only on the main screen does the last screen stay above the prompt exactly once.

namespace vintrel {

// Right after the terminal library started: leaves the alternate screen it entered and keeps it
// from switching again when it ends.
void StayOnMainScreen();
// After the library has ended (it leaves the cursor on the terminal's last line): puts the cursor
// at the start of `line` (0-based), where the shell's prompt then follows.
void PutCursorOnLine(int line);

}  // namespace vintrel
