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
