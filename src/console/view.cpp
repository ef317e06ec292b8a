#include "console/view.h"

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/plain_view.h"
#include "console/terminal_type.h"
#include "console/terminal_view.h"
#include "platform/clock.h"
#include "platform/failure.h"
#include "platform/file_io.h"
#include "platform/file_layer.h"

namespace vintrel {

namespace {

bool WantsTerminal() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
  const char* term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

// Why a terminal gets plain mode, on the terminal before the first screen: the operator can do
// something about a missing description. The name is shown in printable ASCII only.
void SayNoTerminfo() {
  std::string line = "vintrel: no terminfo for TERM=";
  for (const char* at = std::getenv("TERM"); *at != '\0'; ++at)
    line.push_back(*at > ' ' && *at < 127 ? *at : '?');
  line +=
      "; using plain mode: install this terminal's terminfo (ncurses-term or the terminal's "
      "own package) or set TERM=xterm-256color\n";
  // No standard error, or one that takes nothing: plain mode all the same.
  WriteAll(STDERR_FILENO, line);
}

}  // namespace

void StartView(Console& console) {
  // The character set of keys, screen and paths. Only the character type: the numeric locale
  // would change how numbers are formatted.
  std::setlocale(LC_CTYPE, "");
  console.today = TodayHook();
  SetBeforeBlocking([&console] { ShowBeforeBlocking(console); });
  if (WantsTerminal()) {
    if (StartTerminalView(console)) return;
    if (!TerminalTypeKnown()) SayNoTerminfo();
  }
  StartPlainView(console, STDIN_FILENO, STDOUT_FILENO);
}

namespace {

void Detach(Console& console) {
  SetBeforeBlocking(nullptr);
  console.show = nullptr;
  console.beep = nullptr;
  console.nextKey = [](bool) -> std::string { RaiseFailure(kInputPastEndOfFile); };
}

// Both views give the terminal back as they found it.
void ReleaseTerminal() {
  StopTerminalView();
  StopPlainView();
}

}  // namespace

void StopView(Console& console) {
  try {
    if (console.show) console.show(console.screen, ShowReason::kFinal);
  } catch (...) {
    // The terminal is given back whatever became of the last screen; the first failure stands.
    Detach(console);
    try {
      ReleaseTerminal();
    } catch (const Failure&) {
    }
    throw;
  }
  Detach(console);
  ReleaseTerminal();
}

}  // namespace vintrel
