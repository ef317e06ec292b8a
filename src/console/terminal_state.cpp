/*
 * Gives every caller the same TerminalState, built on first use.
 */
#include "console/terminal_state.h"

namespace vintrel {

TerminalState& Terminal() {
  static TerminalState state;
  return state;
}

}  // namespace vintrel
