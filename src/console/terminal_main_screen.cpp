#include "console/terminal_main_screen.h"

// term.h names its capabilities by macros (lines, columns ...), so it stays in this file alone.
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

#include <cstdio>

namespace vintrel {

namespace {

bool Present(const char* capability) {
  return capability != nullptr && capability != reinterpret_cast<const char*>(-1);
}

int PutByte(int byte) {
  return std::putchar(byte);
}

// The library keeps two copies of the terminal's description: the one the capability names reach,
// and the one tigetstr reads. Both lose the switch.
void Forget(const char* name) {
  char* capability = tigetstr(name);
  if (Present(capability)) capability[0] = '\0';
}

}  // namespace

void StayOnMainScreen() {
  // The library has queued the switch to the alternate screen; once it is out, switch back.
  refresh();
  if (Present(exit_ca_mode)) {
    tputs(exit_ca_mode, 1, PutByte);
    std::fflush(stdout);
  }
  enter_ca_mode = nullptr;
  exit_ca_mode = nullptr;
  Forget("smcup");
  Forget("rmcup");
}

void PutCursorOnLine(int line) {
  if (!Present(cursor_address)) return;
  tputs(tiparm(cursor_address, line, 0), 1, PutByte);
  std::fflush(stdout);
}

}  // namespace vintrel
