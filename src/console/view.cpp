#include "console/view.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "console/clock.h"
#include "console/failure.h"
#include "console/interrupt.h"
#include "console/plain_view.h"
#include "console/terminal_view.h"

namespace vintrel {

namespace {

bool WantsTerminal() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
  const char* term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

}  // namespace

void StartView(Console& console) {
  // Before the terminal library starts: it leaves alone the signals that already have a handler.
  InstallSignalHandlers();
  console.today = TodayHook();
  if (WantsTerminal() && StartTerminalView(console)) return;
  StartPlainView(console, STDIN_FILENO, STDOUT_FILENO);
}

void StopView(Console& console) {
  if (console.show) console.show(console.screen, ShowReason::kFinal);
  StopTerminalView();
  console.show = nullptr;
  console.beep = nullptr;
  console.nextKey = [](bool) -> std::string { RaiseFailure(kInputPastEndOfFile); };
}

}  // namespace vintrel
