#include <cstdio>
#include <string>

#include "console/view.h"
#include "platform/failure.h"
#include "platform/interrupt.h"

// For the terminal view's tests: the view on the terminal this program runs in, with a few glyphs
// on the screen. Every key's bytes are shown in hex on row 3 until "q"; a failure (Ctrl-C, the
// end of the input) is shown on row 5.

namespace {

void Put(vintrel::Screen& screen, int row, int column, const std::string& bytes) {
  vintrel::SetCursor(screen, row, column);
  for (unsigned char byte : bytes) vintrel::ScreenPutByte(screen, byte);
}

}  // namespace

int main() {
  using namespace vintrel;
  // As the program does before the terminal library starts.
  InstallSignalHandlers();
  Console console;
  StartView(console);
  Put(console.screen, 1, 1, "VIEW DEMO \xC9\xCD\xBB \x01 \x82 end");
  Put(console.screen, 2, 1, "Keys:");
  Put(console.screen, 25, 1, "Bottom row");
  SetCursor(console.screen, 3, 1);
  try {
    for (;;) {
      console.show(console.screen, ShowReason::kBeforeWait);
      std::string key = console.nextKey(true);
      if (key == "q") break;
      for (unsigned char byte : key) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X ", byte);
        Put(console.screen, console.screen.cursorRow, console.screen.cursorColumn, hex);
      }
    }
  } catch (const Failure& failure) {
    Put(console.screen, 5, 1, "FAILURE " + std::to_string(failure.code));
  }
  StopView(console);
  return 0;
}
