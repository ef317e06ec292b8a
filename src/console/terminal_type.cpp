#include "console/terminal_type.h"

#include <curses.h>
#include <term.h>

#include <cstdio>

namespace vintrel {

bool TerminalTypeKnown() {
  int found = 0;
  TERMINAL* previous = cur_term;
  if (setupterm(nullptr, fileno(stdout), &found) != OK) return false;
  del_curterm(cur_term);
  set_curterm(previous);
  return true;
}

}  // namespace vintrel

#if defined(__SANITIZE_ADDRESS__)
// The terminal library keeps no pointer to the screen it began for a terminal type it then found
// no description of: one allocation per run, in the library. The leak check of the sanitizer
// builds is told so, and only about that.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:new_prescr\n";
}
#endif
